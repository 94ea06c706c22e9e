// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameMessage.h"
#include "dungeon/Dungeon.h"
#include "dungeon/FIFO.h"
#include "dungeon/Room.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

namespace {

// Half-open bounds make the width r - l and the height b - t with no + 1: l = 62 and r = 67 cover
// columns 62 to 66, five in all.
struct Box {
    int l, t, r, b; // r and b one past the last column and row
};

// The layout grown request by request through CreateRoom, with every room
// and door recorded as it appears.
struct Growth {
    std::vector<Box> rooms;
    std::vector<Room> doors; // doors[i] is the request that built rooms[i]
    std::vector<int> owner; // room index per square, -1 rock, -2 door square
    // The grid after the last request and before any stairs are placed, so CheckGenerated can hold
    // it against a level that has them.
    std::vector<int32> flags;
    int width, height;
};

// Seeds the generator, then feeds requests to CreateRoom until the queue runs dry, comparing the
// flags before and after each call to learn what was carved. Checks here are EXPECT ones because
// gtest's ASSERT macros need a function returning void.
Growth Grow(unsigned seed, int width, int height)
{
    srandom(seed);
    Growth g;
    g.width = width;
    g.height = height;
    g.owner.assign(size_t(width * height), -1);
    Dungeon level;
    level.info.width = width;
    level.info.height = height;
    level.info.level = 1;
    level.tiles = new Tile[size_t(width * height)];
    auto flagsNow = [&] {
        std::vector<int32> f(size_t(width * height));
        for (size_t i = 0; i < f.size(); i++)
            f[i] = level.tiles[i].flags;
        return f;
    };

    FIFO<Room> queue;
    // The first request has its door at the middle of the grid and grows upwards. Further requests
    // come from CreateRoom itself, which gets the queue to add the exits of a room it has built.
    queue.Push(Room(width / 2, height / 2, up));
    Room request;
    std::vector<int32> before = flagsNow();
    while (queue.Pop(request)) {
        bool built = level.CreateRoom(request, queue);
        std::vector<int32> after = flagsNow();
        if (!built) {
            EXPECT_EQ(after, before) << "a refused request changed the grid";
            continue;
        }
        // Starts inside out, so the first carved square sets all four edges through min and max.
        Box box {width, height, -1, -1};
        int carved = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                size_t i = size_t(x + y * width);
                // The request's own square is the door. It may end up with the same flags as
                // floor, so counting it would stretch the box by one row or column and spoil the
                // rectangle check.
                if (after[i] == before[i] || (x == request.x && y == request.y))
                    continue;
                EXPECT_EQ(before[i], int32(tile_rock));
                EXPECT_EQ(after[i], int32(tile_room));
                box = {std::min(box.l, x), std::min(box.t, y), std::max(box.r, x + 1),
                    std::max(box.b, y + 1)};
                carved++;
                // The room is pushed only after the scan, so the present size is the index it will
                // get.
                g.owner[i] = int(g.rooms.size());
            }
        int w = box.r - box.l, h = box.b - box.t;
        // The box is the smallest one around the carved squares, so an equal count means it has no
        // holes or notches.
        EXPECT_EQ(carved, w * h) << "a room is a full rectangle";
        // A side is drawn as 1 to 10. When both come out equal they are redrawn as e + 2 to e + 4
        // with e at most 9, which gives the upper limit of 9 + 4 = 13.
        EXPECT_TRUE(w >= 1 && w <= 13 && h >= 1 && h <= 13) << w << "x" << h;
        size_t door = size_t(request.x + request.y * width);
        EXPECT_EQ(before[door], int32(tile_rock));
        EXPECT_TRUE(after[door] == int32(tile_room) || after[door] == int32(tile_room | tile_door));
        g.owner[door] = -2;
        g.rooms.push_back(box);
        g.doors.push_back(request);
        // Moves on only after a build; a refused request has just been checked to leave the grid
        // as it was.
        before = after;
    }
    g.flags = before;
    return g;
}

// The square next to (x, y) in one of eight directions. Callers pass (dir + 4) % 8 to step the
// opposite way.
Pos Step(int x, int y, int dir)
{
    return Pos(x, y, 1) + direction(dir);
}

// Checks the recorded growth alone: margins, the parent and child on either side of a door, the
// rock around rooms and the count of open squares. It relies on rooms, doors and owner sharing one
// index.
void CheckLayout(const Growth& g)
{
    const int w = g.width, h = g.height;
    auto owner = [&](int x, int y) { return g.owner[size_t(x + y * w)]; };
    int open = 0, area = 0;
    for (int32 f : g.flags)
        open += (f & tile_rock) ? 0 : 1;
    for (size_t i = 0; i < g.rooms.size(); i++) {
        const Box& room = g.rooms[i];
        SCOPED_TRACE(testing::Message() << "room " << i);
        area += (room.r - room.l) * (room.b - room.t);
        // With a width of 128 the columns a room may use are 2 to 124. The margin also keeps the
        // scan of the surrounding ring, from l - 1 to r, inside the grid, since owner() does no
        // bounds check.
        EXPECT_TRUE(room.l > 1 && room.t > 1 && room.r < w - 2 && room.b < h - 2);

        // The room lies against its door square on the request's side.
        const Room& door = g.doors[i];
        Pos inside = Step(door.x, door.y, door.dir);
        EXPECT_EQ(owner(inside.x, inside.y), int(i));
        if (i == 0) {
            EXPECT_EQ(door.x, w / 2);
            EXPECT_EQ(door.y, h / 2);
            // The first request has no parent room, so the square behind its door must have stayed
            // rock.
            EXPECT_EQ(owner(door.x, door.y + 1), -1) << "the first door opens onto rock";
        } else {
            // An exit is queued only once its room stands, so the room behind a door must have a
            // lower index than the room it leads to.
            Pos back = Step(door.x, door.y, (door.dir + 4) % 8);
            int parent = owner(back.x, back.y);
            EXPECT_TRUE(parent >= 0 && parent < int(i)) << "door between parent and child";
        }

        // Around the room there is rock, or a door of the room or of one of its children.
        for (int y = room.t - 1; y <= room.b; y++)
            for (int x = room.l - 1; x <= room.r; x++) {
                bool inRoom = x >= room.l && x < room.r && y >= room.t && y < room.b;
                int o = owner(x, y);
                if (inRoom) {
                    EXPECT_EQ(o, int(i));
                    continue;
                }
                if (o == -1)
                    continue;
                // Any value of 0 or more here is a square of another room, which means two rooms
                // lie side by side with no wall between them.
                ASSERT_EQ(o, -2) << "rooms touch at " << x << "," << y;
                bool linked = false;
                for (size_t k = 0; k < g.doors.size(); k++) {
                    if (g.doors[k].x != x || g.doors[k].y != y)
                        continue;
                    Pos child = Step(x, y, g.doors[k].dir);
                    Pos parent = Step(x, y, (g.doors[k].dir + 4) % 8);
                    // A door may touch room i in three ways: it is the room's own, it leads into
                    // the room, or it leads out of it. A door that only meets the room at a corner
                    // fits none of these and fails.
                    linked |= k == i || owner(child.x, child.y) == int(i)
                        || owner(parent.x, parent.y) == int(i);
                }
                EXPECT_TRUE(linked) << "a stray door at " << x << "," << y;
            }
    }
    // Rooms do not overlap, so the open squares are the summed areas plus one door square each: a
    // single 3 x 5 room gives 15 + 1 = 16.
    EXPECT_EQ(open, area + int(g.rooms.size())) << "every room has exactly one door";
}

// Compares a generated level with the growth from the same seed and size. Flags must match square
// by square except at the two stairs, and the picture must follow from the flags.
void CheckGenerated(Dungeon& level, const Growth& g)
{
    const int w = g.width, h = g.height;
    int down = 0, upStairs = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Tile& t = *level.TileAt(Pos(x, y, 1));
            int32 grown = g.flags[size_t(x + y * w)];
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The cases are whole values, not bit tests, so an unexpected combination of flags
            // lands in default and fails.
            switch (t.flags) {
            case tile_rock:
            case tile_room:
            case tile_room | tile_door:
                EXPECT_EQ(t.flags, grown);
                break;
            case tile_stairs_down:
            case tile_stairs_up:
                // A door square drawn as open carries plain tile_room, just like floor, so stairs
                // are accepted there too. Only squares with tile_door are ruled out.
                EXPECT_EQ(grown, int32(tile_room)) << "stairs stand on floor, never on a door";
                (t.flags == tile_stairs_down ? down : upStairs)++;
                break;
            default:
                ADD_FAILURE() << "flags " << t.flags;
            }
            EXPECT_EQ(t.creature, 0u);
            EXPECT_EQ(t.num_items, 0);

            const char* expected;
            if (t.flags & tile_rock) {
                // Rock shows its front when the square below is open and is not a closed door. The
                // y + 1 < h test comes first so that the last row, which has nothing below it,
                // never asks for a tile outside the grid.
                bool front = y + 1 < h
                    && !(level.TileAt(Pos(x, y + 1, 1))->flags & (tile_rock | tile_door));
                expected = front ? "gfx/rock_wall_front" : "gfx/rock_wall_compact";
            } else if (t.flags & tile_door)
                expected = "gfx/door_closed";
            else if (t.flags == tile_stairs_down)
                expected = "gfx/stairs_down";
            else if (t.flags == tile_stairs_up)
                expected = "gfx/stairs_up";
            else
                expected = "gfx/dirt_floor";
            EXPECT_STREQ(t.picture, expected);
        }
    EXPECT_EQ(down, 1);
    EXPECT_EQ(upStairs, 1);
}

TEST(DungeonGenerate, LayoutInvariants)
{
    // 19 x 30 is the tightest grid that takes any first room. The door is at (9, 15); a width of
    // 13 gives l = 9 - 6 = 3 and r = 16, below 17, and a height of 13 gives t = 15 - 13 = 2, above
    // 1. The first request is thus never refused for these sizes.
    struct Case {
        unsigned seed;
        int width, height;
    } cases[] = {
        {1, 128, 128},
        {2, 128, 128},
        {7, 128, 128},
        {42, 128, 128},
        {1234, 128, 128},
        {99991, 128, 128},
        {31337, 128, 128},
        {5, 19, 30},
        {6, 19, 30},
        {8, 64, 40},
        {11, 40, 64},
        {12, 200, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.width << "x" << c.height);
        Growth g = Grow(c.seed, c.width, c.height);
        ASSERT_FALSE(g.rooms.empty());
        CheckLayout(g);

        // The same seed again, so Generate repeats the draws of Grow. The stairs are drawn after
        // the rooms and so cannot disturb the comparison.
        srandom(c.seed);
        Dungeon level;
        level.Generate(nullptr, 1, c.width, c.height);
        EXPECT_EQ(current_dungeon, &level);
        EXPECT_EQ(level.Width(), c.width);
        EXPECT_EQ(level.Height(), c.height);
        EXPECT_EQ(level.Level(), 1);
        CheckGenerated(level, g);
    }
}

// The first room, worked out from the draws in their documented order: width,
// then height (redrawn when equal), then the door's parity.
TEST(DungeonGenerate, FirstRoomFollowsTheDraws)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
        SCOPED_TRACE(seed);
        srandom(seed);
        int w = int(random() % 10) + 1;
        int e = int(random() % 10);
        int h = e + 1;
        // Example: a first draw ending in 4 gives w = 5, and a second ending in 4 gives e = 4 and
        // h = 5. They are equal, so both are drawn again from 6 to 8, and may then be equal.
        if (w == h) {
            w = int(random() % 3) + e + 2;
            h = int(random() % 3) + e + 2;
        }
        bool closed = random() & 1;

        // Grow seeds the generator afresh, so the draws made above do not shift its own.
        Growth g = Grow(seed, 128, 128);
        ASSERT_FALSE(g.rooms.empty());
        const Box& first = g.rooms[0];
        // w / 2 rounds down: w = 5 gives columns 62 to 66 with the door column in the middle,
        // while w = 4 gives 62 to 65, one more column left of the door than right of it.
        EXPECT_EQ(first.l, 64 - w / 2);
        EXPECT_EQ(first.r - first.l, w);
        EXPECT_EQ(first.t, 64 - h);
        EXPECT_EQ(first.b, 64);
        // This reads the finished grid, which works because a later room that would touch an open
        // square is refused and so cannot overwrite the door.
        EXPECT_EQ(g.flags[64 + 64 * 128], closed ? int32(tile_room | tile_door) : int32(tile_room));
    }
}

// The layout drawn literally, number by number in the documented order: the
// rooms, their doors and exits, then the stairs (row before column each time).
// Generate must leave exactly these flags, which pins every draw.
std::vector<int32> ReferenceLayout(unsigned seed, int width, int height)
{
    srandom(seed);
    std::vector<int32> f(size_t(width * height), int32(tile_rock));
    auto at = [&](int x, int y) -> int32& { return f[size_t(x + y * width)]; };
    std::vector<Room> queue {Room(width / 2, height / 2, up)};
    for (size_t next = 0; next < queue.size(); next++) {
        // A copy, not a reference: push_back below may move the vector's storage while this
        // request is still in use. The queue is walked by index for the same reason.
        const Room q = queue[next];
        int w = int(random() % 10) + 1;
        int e = int(random() % 10);
        int h = e + 1;
        if (w == h) {
            w = int(random() % 3) + e + 2;
            h = int(random() % 3) + e + 2;
        }
        // Places the room against the door square and roughly centred on it. Going left, l = q.x -
        // w makes r equal to q.x, so the last column is right beside the door.
        int l = 0, t = 0;
        if (q.dir == up)
            l = q.x - w / 2, t = q.y - h;
        else if (q.dir == right)
            l = q.x + 1, t = q.y - h / 2;
        else if (q.dir == down)
            l = q.x - w / 2, t = q.y + 1;
        else if (q.dir == left)
            l = q.x - w, t = q.y - h / 2;
        // The size is drawn before this test, so a refused request still uses up two draws, or
        // four when the sides were equal. The test must also precede the ring scan, whose indices
        // would otherwise leave the grid.
        const int r = l + w, b = t + h;
        if (!(l > 1 && r < width - 2 && t > 1 && b < height - 2))
            continue;
        bool clear = true;
        // Scans one square beyond the room on each side, which keeps a wall between rooms. Doors
        // carry tile_room too, so they block a new room as floor does.
        for (int y = t - 1; y <= b; y++)
            for (int x = l - 1; x <= r; x++)
                clear = clear && !(at(x, y) & tile_room);
        if (!clear)
            continue;
        for (int y = t; y < b; y++)
            for (int x = l; x < r; x++)
                at(x, y) = tile_room;
        at(q.x, q.y) = (random() % 2) ? int32(tile_door | tile_room) : int32(tile_room);
        // A braced list is evaluated from left to right, so the four positions are drawn in the
        // order up, right, down, left. Passing them as plain function arguments would leave that
        // order open.
        const Room exits[4]
            = {Room(int(random() % w) + l, t - 1, up), Room(r, int(random() % h) + t, right),
                Room(int(random() % w) + l, b, down), Room(l - 1, int(random() % h) + t, left)};
        // The keep-or-drop draws come after all four positions, one per exit even when it is
        // dropped; on average four exits in five are kept.
        for (const Room& exit : exits)
            if (random() % 5 != 0)
                queue.push_back(exit);
    }
    // Draws squares until one is plain floor. Masking tile_stairs_down keeps the second pass off
    // the first stairs. The loop ends only if enough floor exists: the smallest room, 1 x 2, has
    // just the two squares needed, and an empty layout would never finish.
    for (int32 stairs : {int32(tile_stairs_down), int32(tile_stairs_up)}) {
        for (;;) {
            int y = int(random() % height);
            int x = int(random() % width);
            if (!(at(x, y) & (tile_rock | tile_door | tile_stairs_down))) {
                at(x, y) = stairs;
                break;
            }
        }
    }
    return f;
}

TEST(DungeonGenerate, SameLevelAsTheDrawsInOrder)
{
    struct Case {
        unsigned seed;
        int width, height;
    } cases[] = {{1, 128, 128}, {4, 128, 128}, {77, 128, 128}, {2026, 128, 128}, {5, 19, 30},
        {8, 64, 40}, {12, 200, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.width << "x" << c.height);
        std::vector<int32> expected = ReferenceLayout(c.seed, c.width, c.height);
        // The number that follows the reference's last draw. If Generate makes one draw more or
        // fewer, its own next number will differ even when the flags agree.
        long following = random();
        srandom(c.seed);
        Dungeon level;
        level.Generate(nullptr, 1, c.width, c.height);
        std::vector<int32> got(expected.size());
        for (size_t i = 0; i < got.size(); i++)
            got[i] = level.tiles[i].flags;
        EXPECT_EQ(got, expected);
        EXPECT_EQ(random(), following) << "Generate drew as many numbers as the reference";
    }
}

// On 128 x 128 the growth typically ends with 210 to 260 rooms and a usage of
// 0.33 to 0.40. Now and then every exit of the first rooms is refused and the
// level stays a few rooms small; that must stay rare.
TEST(DungeonGenerate, RoomsAndUsageOverManySeeds)
{
    double rooms = 0, usage = 0;
    int grown = 0, stunted = 0;
    const int seeds = 60;
    for (int seed = 100; seed < 100 + seeds; seed++) {
        Growth g = Grow(unsigned(seed), 128, 128);
        int open = 0;
        for (int32 f : g.flags)
            open += (f & tile_rock) ? 0 : 1;
        double u = open / 16384.0;
        // Stunted levels are counted but kept out of the averages, which they would drag down. A
        // level of 100 to 150 rooms is not excused and fails the check below.
        if (g.rooms.size() < 100) {
            stunted++;
            continue;
        }
        EXPECT_GT(g.rooms.size(), 150u) << seed;
        EXPECT_LT(g.rooms.size(), 320u) << seed;
        EXPECT_GT(u, 0.28) << seed;
        EXPECT_LT(u, 0.45) << seed;
        rooms += double(g.rooms.size());
        usage += u;
        grown++;
    }
    // At most 6 of 60 may be stunted, which leaves at least 54 levels behind the averages.
    EXPECT_LE(stunted, seeds / 10);
    EXPECT_GT(rooms / grown, 210);
    EXPECT_LT(rooms / grown, 260);
    EXPECT_GT(usage / grown, 0.33);
    EXPECT_LT(usage / grown, 0.40);
}

TEST(DungeonGenerate, SecondGenerateChangesNothing)
{
    srandom(9);
    Dungeon level;
    level.Generate(nullptr, 3, 128, 128);
    // Takes the tiles as raw bytes, so a change to any field shows up, not just one to the flags.
    std::vector<char> before(reinterpret_cast<char*>(level.tiles),
        reinterpret_cast<char*>(level.tiles) + 16384 * sizeof(Tile));
    srandom(77);
    level.Generate(nullptr, 3, 128, 128);
    // A different level number and size must be ignored as well; the checks on Level and Width
    // below would catch a rebuild.
    level.Generate(nullptr, 4, 64, 64);
    // If neither call drew anything, this is still the first number of seed 77.
    long next = random();
    srandom(77);
    EXPECT_EQ(random(), next) << "the second Generate drew no numbers";
    EXPECT_EQ(level.Level(), 3);
    EXPECT_EQ(level.Width(), 128);
    EXPECT_EQ(0, memcmp(before.data(), level.tiles, before.size()));
}

// Stands in for the main window: collects the lines Generate posts.
class LogWindow : public BLooper {
public:
    struct Line {
        std::string text;
        int32 mode;
    };

    LogWindow() : BLooper("log window") {}
    void MessageReceived(BMessage* message) override
    {
        // Messages are handled on the looper's own thread while the test reads from another, so
        // the mutex guards lines.
        std::lock_guard<std::mutex> hold(mutex);
        if (message->what == MSG_GAME_TEXT)
            lines.push_back({message->GetString("msg", ""), message->GetInt32("mode", -1)});
    }
    std::vector<Line> Take()
    {
        // Comes before the lock: MessageReceived needs the same mutex, so waiting with it held
        // could block both threads.
        WaitForIdle();
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<Line> taken;
        // The swap empties the store, so each Take returns only what arrived since the one before.
        taken.swap(lines);
        return taken;
    }

private:
    std::mutex mutex;
    std::vector<Line> lines;
};

TEST(DungeonGenerate, ProgressLines)
{
    // Created with new because Quit deletes a running looper; it must not live on the stack.
    LogWindow* window = new LogWindow;
    window->Run();
    game_messenger = BMessenger(window);

    srandom(21);
    Dungeon level;
    level.Generate(nullptr, 3, 128, 128);
    int open = 0;
    for (int i = 0; i < 16384; i++)
        open += (level.tiles[i].flags & tile_rock) ? 0 : 1;
    char usage[64];
    // Built from the finished tiles in the expected format: 6000 open squares would read "tile
    // usage: 0.3662 [6000 of 16384]".
    snprintf(usage, sizeof(usage), "tile usage: %.4f [%d of 16384]", open / 16384.0, open);

    std::vector<LogWindow::Line> lines = window->Take();
    // Only the first two lines and the last are pinned, so other lines may stand between them.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "GENERATING DUNGEON LEVEL 3");
    EXPECT_EQ(lines[0].mode, int32(TextMode::bold));
    EXPECT_EQ(lines[1].text, usage);
    EXPECT_EQ(lines[1].mode, int32(TextMode::plain));
    EXPECT_EQ(lines.back().text, "---");
    EXPECT_EQ(lines.back().mode, int32(TextMode::plain));

    level.Generate(nullptr, 3, 128, 128);
    EXPECT_TRUE(window->Take().empty()) << "a second Generate posts nothing";

    Dungeon tiny;
    tiny.Generate(nullptr, 4, 6, 6);
    lines = window->Take();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].text, "tile usage: 0.0000 [0 of 36]");
    EXPECT_EQ(lines[2].text, "no room fits on a 6 x 6 grid");
    EXPECT_EQ(lines[3].text, "---");

    // The global messenger is cleared before its target goes away, and current_dungeon because
    // Generate points it at a level that is local to this test.
    game_messenger = BMessenger();
    current_dungeon = nullptr;
    // Quit requires the looper to be locked by the caller.
    window->Lock();
    window->Quit();
}

// A grid where no first room can fit (below 7 x 7) ends Generate: nothing carved, no stairs.
TEST(DungeonGenerate, GridTooSmallEnds)
{
    // For size 6 the door is at (3, 3), and a room needs l > 1 and r < 4. Widths 1, 2 and 3 give r
    // = 4, 4 and 5, and wider ones give l of 1 or less, so none fits. At size 7 a 2 x 1 room does,
    // with l = 2 and r = 4 below 5.
    for (int size : {1, 5, 6}) {
        SCOPED_TRACE(size);
        srandom(1);
        Dungeon level;
        level.Generate(nullptr, 1, size, size);
        ASSERT_NE(level.TileAt(Pos(0, 0, 1)), nullptr);
        for (int i = 0; i < size * size; i++) {
            EXPECT_EQ(level.tiles[i].flags, int32(tile_rock));
            EXPECT_STREQ(level.tiles[i].picture, "gfx/rock_wall_compact");
        }
    }
    Dungeon none;
    // A zero or negative width must return before any tiles are allocated.
    none.Generate(nullptr, 1, 0, 10);
    none.Generate(nullptr, 1, -5, 10);
    EXPECT_EQ(none.tiles, nullptr);
}

// Calls CreateRoom on a grid set up by hand and checks that a refusal leaves no trace: nothing
// carved and no exits queued.
TEST(DungeonGenerate, RefusedRequests)
{
    Dungeon level;
    level.info.width = 40;
    level.info.height = 40;
    level.info.level = 1;
    level.tiles = new Tile[1600];
    FIFO<Room> queue;
    srandom(3);
    // Values that are not one of the four straight directions, some of them outside 0 to 7, must
    // be refused even with plenty of room around (20, 20).
    for (int dir : {1, 3, 8, -1, 42})
        EXPECT_FALSE(level.CreateRoom(Room(20, 20, dir), queue)) << dir;
    // Against the left margin nothing fits.
    EXPECT_FALSE(level.CreateRoom(Room(1, 20, left), queue));
    // The room would start at row 39, so b is at least 40 and can never be below 40 - 2 = 38.
    EXPECT_FALSE(level.CreateRoom(Room(20, 38, down), queue));
    Room r;
    EXPECT_FALSE(queue.Pop(r));
    for (int i = 0; i < 1600; i++)
        EXPECT_EQ(level.tiles[i].flags, int32(tile_rock));
}

} // namespace

namespace {

TEST(FIFOTest, FirstInFirstOut)
{
    FIFO<Room> queue;
    // Starts with values that are never pushed, so a failed Pop that wrote to its argument would
    // show.
    Room out(7, 7, 7);
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(out.x, 7) << "an empty queue leaves the argument alone";
    // The second round checks that a queue emptied once takes and returns items in order again.
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 5; i++)
            queue.Push(Room(i, round, i * 2));
        for (int i = 0; i < 5; i++) {
            ASSERT_TRUE(queue.Pop(out));
            EXPECT_EQ(out.x, i);
            EXPECT_EQ(out.y, round);
            EXPECT_EQ(out.dir, i * 2);
        }
        EXPECT_TRUE(queue.IsEmpty());
        EXPECT_FALSE(queue.Pop(out));
    }
    queue.Push(Room(1, 2, 3)); // left for the destructor
}

} // namespace
