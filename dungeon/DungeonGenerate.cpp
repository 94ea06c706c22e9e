// SPDX-License-Identifier: MIT
// Level layout: rooms grown breadth-first from the centre, stairs, pictures.
//
// Every room hangs off a wall square of an earlier room (its door square) and
// keeps a ring of rock around itself, so rooms meet only through their door.
// All chance comes from random(), drawn in a fixed order, so a seed always
// gives the same level.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/GameMessage.h"
#include "dungeon/Dungeon.h"
#include "dungeon/FIFO.h"
#include "dungeon/Room.h"

namespace {

// Picture names padded to the whole field, copied with one memcpy per tile.
struct PictureName {
    char bytes[24];
};

constexpr PictureName MakeName(const char* text)
{
    PictureName name {};
    for (int i = 0; i < 23 && text[i]; i++)
        name.bytes[i] = text[i];
    return name;
}

constexpr PictureName kWallCompact = MakeName("gfx/rock_wall_compact");
constexpr PictureName kWallFront = MakeName("gfx/rock_wall_front");
constexpr PictureName kDoorClosed = MakeName("gfx/door_closed");
constexpr PictureName kStairsDown = MakeName("gfx/stairs_down");
constexpr PictureName kStairsUp = MakeName("gfx/stairs_up");
constexpr PictureName kDirtFloor = MakeName("gfx/dirt_floor");

const Pos kNowhere(0, 0, 0);

// The grid the population counts are made for, 128 x 128.
constexpr int32 kClassicArea = 128 * 128;
// How often the growth of a small grid is drawn again (see Generate).
constexpr int32 kMostGrowths = 1000;

// Draws y, then x, until the square has neither rock nor a door (nor any of
// the extra bits in avoid).
Tile* DrawOpenSquare(Dungeon* level, int32 avoid)
{
    for (;;) {
        int32 y = int32(random() % level->Height());
        int32 x = int32(random() % level->Width());
        Tile* tile = &level->tiles[x + y * level->Width()];
        if (!(tile->flags & (tile_rock | tile_door | avoid)))
            return tile;
    }
}

} // namespace

void Dungeon::Generate(Creature* player, int level, int width, int height)
{
    if (tiles)
        return;
    if (width < 1 || height < 1 || int64(width) * height > INT32_MAX / int32(sizeof(Tile))) {
        fprintf(stderr,
            "Drekmor: cannot generate dungeon level %d: a %d x %d grid is not possible\n", level,
            width, height);
        return;
    }
    Tile* grid = new (std::nothrow) Tile[size_t(width) * size_t(height)];
    if (!grid) {
        fprintf(stderr, "Drekmor: cannot generate dungeon level %d: out of memory\n", level);
        return;
    }

    current_dungeon = this;
    info.level = level;
    info.width = width;
    info.height = height;
    tiles = grid;
    lit_tiles = nullptr;

    char line[64];
    snprintf(line, sizeof(line), "GENERATING DUNGEON LEVEL %d", level);
    game_message(kNowhere, line, TextMode::bold, std_txt);

    // A grid smaller than the classic one may have no room for the first
    // room's draws, or room for a single open square, which cannot hold both
    // stairs: the growth is drawn again until the level has two. On the
    // classic grid the first growth always carves thousands of squares.
    int32 total = width * height;
    int32 used = 0;
    int32 open = 0;
    for (int32 growth = 0; growth < kMostGrowths && open < 2; growth++) {
        if (growth > 0)
            for (int32 i = 0; i < total; i++)
                tiles[i] = Tile();
        FIFO<Room> queue;
        queue.Push(Room(width / 2, height / 2, up));
        Room request;
        while (queue.Pop(request))
            CreateRoom(request, queue);
        used = open = 0;
        for (int32 i = 0; i < total; i++) {
            used += (tiles[i].flags & tile_rock) ? 0 : 1;
            open += (tiles[i].flags & (tile_rock | tile_door)) ? 0 : 1;
        }
    }
    float usedSquares = float(used);
    float allSquares = float(total);
    float usage = usedSquares / allSquares;
    snprintf(line, sizeof(line), "tile usage: %.4f [%.0f of %.0f]", double(usage),
        double(usedSquares), double(allSquares));
    game_message(kNowhere, line, TextMode::plain, std_txt);

    if (open >= 2) {
        // The counts are made for the classic grid's area: a smaller level
        // gets as many creatures and items for each carved square as that
        // one, not as many for each square of its grid, which would crowd
        // every square and leave the player nowhere to arrive.
        float crowd = usedSquares / std::max(allSquares, float(kClassicArea));
        Populate(crowd);
        DrawOpenSquare(this, 0)->flags = tile_stairs_down;
        // Skipping the down stairs keeps one staircase of each kind on every level.
        DrawOpenSquare(this, tile_stairs_down)->flags = tile_stairs_up;
    } else {
        // The stairs draws could never end on a grid without floor.
        snprintf(line, sizeof(line), "no room fits on a %d x %d grid", width, height);
        game_message(kNowhere, line, TextMode::plain, std_txt);
    }

    for (int32 y = 0; y < height; y++) {
        Tile* row = tiles + y * width;
        Tile* below = y + 1 < height ? row + width : nullptr;
        for (int32 x = 0; x < width; x++) {
            Tile& tile = row[x];
            const PictureName* name;
            if (tile.flags & tile_rock) {
                bool faceSeen = below && !(below[x].flags & (tile_rock | tile_door));
                name = faceSeen ? &kWallFront : &kWallCompact;
            } else if (tile.flags & tile_door)
                name = &kDoorClosed;
            else if (tile.flags & tile_stairs_down)
                name = &kStairsDown;
            else if (tile.flags & tile_stairs_up)
                name = &kStairsUp;
            else
                name = &kDirtFloor;
            memcpy(tile.picture, name->bytes, sizeof(tile.picture));
        }
    }

    game_message(kNowhere, "---", TextMode::plain, std_txt);
}

bool Dungeon::CreateRoom(Room room, FIFO<Room>& queue)
{
    if (!tiles)
        return false;

    int32 w = int32(random() % 10) + 1;
    int32 e = int32(random() % 10);
    int32 h = e + 1;
    if (w == h) {
        w = int32(random() % 3) + e + 2;
        h = int32(random() % 3) + e + 2;
    }

    int64 l, t;
    switch (room.dir) {
    case up:
        l = int64(room.x) - w / 2;
        t = int64(room.y) - h;
        break;
    case right:
        l = int64(room.x) + 1;
        t = int64(room.y) - h / 2;
        break;
    case down:
        l = int64(room.x) - w / 2;
        t = int64(room.y) + 1;
        break;
    case left:
        l = int64(room.x) - w;
        t = int64(room.y) - h / 2;
        break;
    default:
        l = 0;
        t = 0;
        break;
    }
    int64 r = l + w;
    int64 b = t + h;
    if (!(l > 1 && r < info.width - 2 && t > 1 && b < info.height - 2))
        return false;

    const int32 width = info.width;
    for (int64 y = t - 1; y <= b; y++) {
        const Tile* row = tiles + y * width;
        for (int64 x = l - 1; x <= r; x++)
            if (row[x].flags & tile_room)
                return false;
    }

    for (int64 y = t; y < b; y++) {
        Tile* row = tiles + y * width;
        for (int64 x = l; x < r; x++)
            row[x].flags = tile_room;
    }

    // The ring checked above holds the door square, so it lies on the grid.
    Tile& door = tiles[room.x + room.y * width];
    door.flags = (random() & 1) ? (tile_door | tile_room) : tile_room;

    const int32 L = int32(l), T = int32(t), R = int32(r), B = int32(b);
    Room exits[4];
    exits[0] = Room(int32(random() % w) + L, T - 1, up);
    exits[1] = Room(R, int32(random() % h) + T, right);
    exits[2] = Room(int32(random() % w) + L, B, down);
    exits[3] = Room(L - 1, int32(random() % h) + T, left);
    for (const Room& exit : exits)
        if (random() % 5 != 0)
            queue.Push(exit);
    return true;
}
