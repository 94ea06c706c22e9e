// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dungeon/Dungeon.h"
#include "tests/dungeon/TextMap.h"

namespace {

// The shape a sweep should leave around (cx, cy): centred rows of the given widths.
std::vector<std::string> Disc(int size, int cx, int cy, const std::vector<int>& widths)
{
    // Nothing here clips to the grid, so the whole shape has to fit inside size by size. Widths
    // are expected odd: 7 around cx = 7 fills x 4 to 10, while an even width would come out one
    // square too wide.
    std::vector<std::string> rows(size_t(size), std::string(size_t(size), '.'));
    // The middle entry of widths falls on row cy: seven rows around cy = 7 start at row 4 and end
    // at row 10.
    int top = cy - int(widths.size()) / 2;
    for (size_t i = 0; i < widths.size(); i++)
        for (int x = cx - widths[i] / 2; x <= cx + widths[i] / 2; x++)
            rows[size_t(top) + i][size_t(x)] = 'x';
    return rows;
}

std::vector<char> Snapshot(const Dungeon& level)
{
    // Raw bytes of the whole tile array, so a change to any field of a tile shows up, not only one
    // in its flags.
    const char* bytes = reinterpret_cast<const char*>(level.tiles);
    return std::vector<char>(
        bytes, bytes + sizeof(Tile) * size_t(level.info.width * level.info.height));
}

TEST(DungeonSight, FullCircleShapes)
{
    // squares is the sum of the row widths, such as 3 + 5 + 7 + 7 + 7 + 5 + 3 = 37, and it
    // includes the origin's own square.
    struct Case {
        float radius;
        std::vector<int> widths;
        int squares;
    } cases[] = {
        {2.7f, {3, 5, 7, 7, 7, 5, 3}, 37},
        {3.7f, {3, 7, 7, 9, 9, 9, 7, 7, 3}, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        Dungeon level;
        LoadOpen(level, 15, 15);
        // Two flags go in with one sweep, and the counts below require both to land on the same
        // number of squares.
        level.DoLOS(Pos(7, 7, 1), c.radius, tile_lit | tile_seen, none);
        EXPECT_EQ(Marks(level, tile_lit), Disc(15, 7, 7, c.widths));
        EXPECT_EQ(CountMarks(level, tile_lit), c.squares);
        EXPECT_EQ(CountMarks(level, tile_seen), c.squares);
    }
}

TEST(DungeonSight, WallsStopSightAndAreMarked)
{
    std::vector<std::string> map = {
        "###########",
        "#.........#",
        "#.........#",
        "#.........#",
        "#....#....#",
        "#.........#",
        "#.........#",
        "#.........#",
        "###########",
    };
    Dungeon level;
    LoadMap(level, map);
    level.DoLOS(Pos(3, 4, 1), 2.7f, tile_lit, none);
    // The whole disc is seen, the pillar and the border walls in it too,
    // except the one square straight behind the pillar.
    std::vector<std::string> expected = map;
    // The disc is drawn on 11 rows though the map has 9; the loop below runs over the map's size,
    // so the spare rows are never read.
    std::vector<std::string> disc = Disc(11, 3, 4, {3, 5, 7, 7, 7, 5, 3});
    for (size_t y = 0; y < map.size(); y++)
        for (size_t x = 0; x < map[y].size(); x++)
            if (disc[y][x] == 'x')
                expected[y][x] = 'x';
    // The origin is at x = 3 and the pillar at x = 5, so x = 6 on the same row is inside the disc
    // but hidden.
    expected[4][6] = '.';
    EXPECT_EQ(Marks(level, tile_lit), expected);
}

TEST(DungeonSight, FanLooksOneWay)
{
    Dungeon level;
    LoadOpen(level, 15, 15);
    level.DoLOS(Pos(7, 7, 1), 3.7f, tile_lit, right);
    // The full sweep from the same origin and radius serves as the outer bound: a fan may only
    // mark squares that the circle marks too.
    Dungeon circle;
    LoadOpen(circle, 15, 15);
    circle.DoLOS(Pos(7, 7, 1), 3.7f, tile_lit, none);
    int marked = 0;
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++) {
            if (!(level.TileAt(Pos(x, y, 1))->flags & tile_lit))
                continue;
            marked++;
            EXPECT_TRUE(circle.TileAt(Pos(x, y, 1))->flags & tile_lit) << x << "," << y;
            EXPECT_GE(x, 7) << x << "," << y; // nothing behind the origin
        }
    // The straight-ahead square at full range and those 60 degrees off it.
    EXPECT_TRUE(level.TileAt(Pos(11, 7, 1))->flags & tile_lit);
    // 60 degrees off at range 3.7 is about 1.85 across and 3.2 up or down, which rounds to 2 and 3
    // squares from (7, 7).
    EXPECT_TRUE(level.TileAt(Pos(9, 4, 1))->flags & tile_lit);
    EXPECT_TRUE(level.TileAt(Pos(9, 10, 1))->flags & tile_lit);
    // Without a lower bound a fan of a few thin rays would satisfy the checks above.
    EXPECT_GT(marked, 15);
}

TEST(DungeonSight, SweepFromOffTheLevelMarksNothing)
{
    // One origin on another level, then one past the left, bottom and right edges. (10, 0) matters
    // because x + y * width gives 10, a valid index that belongs to (0, 1): the coordinates must
    // be checked, not just the index.
    const Pos origins[] = {Pos(5, 5, 2), Pos(-1, 5, 1), Pos(5, 10, 1), Pos(10, 0, 1)};
    for (const Pos& origin : origins) {
        Dungeon level;
        LoadOpen(level, 10, 10);
        level.DoLOS(origin, 2.7f, tile_lit, none);
        EXPECT_EQ(CountMarks(level, tile_lit), 0) << origin.x << "," << origin.y;
    }
    // A level with nothing loaded has no square to look at; the sweep only has to return.
    Dungeon empty;
    empty.DoLOS(Pos(0, 0, 0), 2.7f, tile_lit, none);
}

TEST(DungeonSight, RayEndingOffTheGridMarksNothing)
{
    Dungeon level;
    LoadOpen(level, 10, 10);
    // The target is checked as a whole: (1, 5) and (0, 5) lie on the grid and on the way, yet they
    // stay unmarked as well.
    EXPECT_FALSE(level.CastRay(Pos(2, 5, 1), Pos(-1, 5, 1), tile_lit));
    EXPECT_FALSE(level.CastRay(Pos(2, 5, 1), Pos(5, 10, 1), tile_lit));
    EXPECT_FALSE(level.CastRay(Pos(2, 5, 1), Pos(4, 5, 2), tile_lit));
    EXPECT_EQ(CountMarks(level, tile_lit), 0);

    // Near the edge the sweep is cut short: the ray toward (-1, 10) would cross (0, 10).
    Dungeon edge;
    LoadOpen(edge, 20, 20);
    edge.DoLOS(Pos(1, 10, 1), 2.7f, tile_lit, none);
    EXPECT_FALSE(edge.TileAt(Pos(0, 10, 1))->flags & tile_lit);
    Dungeon middle;
    LoadOpen(middle, 20, 20);
    middle.DoLOS(Pos(10, 10, 1), 2.7f, tile_lit, none);
    // The two origins are 9 columns apart, so x + 9 lines the sweeps up, and stopping at x = 10
    // keeps the shifted column within 19. The check runs one way only: the sweep at the edge may
    // mark fewer squares than the one in the middle, never others.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 11; x++)
            if (edge.TileAt(Pos(x, y, 1))->flags & tile_lit) {
                EXPECT_TRUE(middle.TileAt(Pos(x + 9, y, 1))->flags & tile_lit) << x << "," << y;
            }
    EXPECT_TRUE(edge.TileAt(Pos(3, 10, 1))->flags & tile_lit);
}

TEST(DungeonSight, RayToItselfMarksNothing)
{
    Dungeon level;
    LoadOpen(level, 5, 5);
    // A ray leaves its starting square unmarked, even when that is also the target. A sweep
    // therefore has to mark its origin itself.
    EXPECT_TRUE(level.CastRay(Pos(2, 2, 1), Pos(2, 2, 1), tile_lit));
    EXPECT_EQ(CountMarks(level, tile_lit), 0);
}

TEST(DungeonSight, Doors)
{
    // A square that blocks is marked before the ray stops, and the answer is true only if the
    // target was reached. The same wall at x = 2 thus gives false for a target at x = 4 and true
    // when it is the target, with equal marks. The first column is the start and stays '.'.
    struct Case {
        const char* row;
        Pos to;
        bool reached;
        const char* marks;
    } cases[] = {
        {"..+..", Pos(4, 0, 1), false, ".xx.."}, // the closed door is seen, not what is behind
        {"..+..", Pos(2, 0, 1), true, ".xx.."}, // the door itself is the target
        {"../..", Pos(4, 0, 1), true, ".xxxx"}, // an open door does not stop sight
        {"..#..", Pos(4, 0, 1), false, ".xx.."},
        {"..#..", Pos(2, 0, 1), true, ".xx.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Dungeon level;
        LoadMap(level, {c.row});
        EXPECT_EQ(level.CastRay(Pos(0, 0, 1), c.to, tile_lit), c.reached);
        std::string marks;
        for (int x = 0; x < 5; x++)
            marks += (level.TileAt(Pos(x, 0, 1))->flags & tile_lit) ? 'x' : '.';
        EXPECT_EQ(marks, c.marks);
    }
}

// The horizontal case steps sideways on e >= adx, the vertical one only on e > ady.
TEST(DungeonSight, BresenhamSquares)
{
    // The paths follow from adding twice the shorter difference to e at each step. For (2, 1) e is
    // 2 at once, 2 >= 2 holds and the first square is (1, 1). For (1, 2) e is also 2, but 2 > 2
    // fails, so the first square is (0, 1) and the sideways step comes one later.
    struct Case {
        Pos to;
        std::vector<Pos> path;
    } cases[] = {
        {Pos(2, 1, 1), {Pos(1, 1, 1), Pos(2, 1, 1)}},
        {Pos(1, 2, 1), {Pos(0, 1, 1), Pos(1, 2, 1)}},
        {Pos(3, 3, 1), {Pos(1, 1, 1), Pos(2, 2, 1), Pos(3, 3, 1)}},
        {Pos(4, 1, 1), {Pos(1, 0, 1), Pos(2, 1, 1), Pos(3, 1, 1), Pos(4, 1, 1)}},
        {Pos(1, 4, 1), {Pos(0, 1, 1), Pos(0, 2, 1), Pos(1, 3, 1), Pos(1, 4, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        Dungeon level;
        LoadOpen(level, 5, 5);
        EXPECT_TRUE(level.CastRay(Pos(0, 0, 1), c.to, tile_lit));
        for (const Pos& p : c.path)
            EXPECT_TRUE(level.TileAt(p)->flags & tile_lit) << p.x << "," << p.y;
        // The count rules out squares beside the path, and the start is not part of it.
        EXPECT_EQ(CountMarks(level, tile_lit), int(c.path.size()));

        // Walking back mirrors the rule, not the squares: the reverse walk is its own.
        Dungeon back;
        LoadOpen(back, 5, 5);
        EXPECT_TRUE(back.CastRay(c.to, Pos(0, 0, 1), tile_lit));
        EXPECT_TRUE(back.TileAt(Pos(0, 0, 1))->flags & tile_lit);
    }
}

TEST(DungeonSight, ZeroFlagsChangeNothing)
{
    Dungeon level;
    LoadMap(level,
        {
            ".....",
            "..#..",
            ".+...",
            ".....",
        });
    std::vector<char> before = Snapshot(level);
    // With no flags a ray still answers whether it gets through. This one meets the rock at (2,
    // 1), the next one the closed door at (1, 2), and the third runs along the open top row.
    EXPECT_FALSE(level.CastRay(Pos(0, 0, 1), Pos(4, 2, 1), 0));
    EXPECT_FALSE(level.CastRay(Pos(3, 2, 1), Pos(0, 2, 1), 0));
    EXPECT_TRUE(level.CastRay(Pos(0, 0, 1), Pos(4, 0, 1), 0));
    level.DoLOS(Pos(2, 2, 1), 3.7f, 0, none);
    level.DoLOS(Pos(2, 2, 1), 3.7f, 0, up_left);
    EXPECT_EQ(Snapshot(level), before);
}

} // namespace

namespace {

// The sweep as defined, ray by ray, for comparison: every way of computing
// it must mark exactly these squares.
void ReferenceSweep(Dungeon& level, Pos origin, float radius, uint32 flags, direction facing)
{
    // Angles in radians, indexed by direction starting from up. Since y grows downward, up is
    // about 4.71 (270 degrees) and down about 1.57.
    static const float centre[8]
        = {4.7122498f, 5.497625f, 0.0f, 0.785375f, 1.57075f, 2.3561249f, 3.1415f, 3.926875f};
    if (!level.TileAt(origin))
        return;
    float start = 0.0f, end = 6.283f;
    if (facing != none) {
        // A fan covers 60 degrees to each side. The range may start below zero or end past a full
        // turn, which the sine and cosine accept. The sum is made in double and then narrowed to
        // float; changing either step could move an end point to another square.
        start = float(double(centre[facing]) - 1.0471667);
        end = float(double(centre[facing]) + 1.0471667);
    }
    // Needed because the rays leave their start unmarked.
    level.TileAt(origin)->flags |= int32(flags);
    // The angle is narrowed to float after every step, so its rounding error builds up and is part
    // of the definition; computing it as a multiple of 0.06 could give other squares. A full
    // circle takes 105 rays, a fan 35.
    for (float a = start; a < end; a = float(double(a) + 0.06)) {
        FloatPos to(float(origin.x + radius * cos(double(a))),
            float(origin.y + radius * sin(double(a))), origin.level);
        level.CastRay(origin, Pos(to), flags);
    }
}

TEST(DungeonSight, SweepsMatchTheRayByRayDefinition)
{
    // A fixed seed makes the opened doors and the chosen origins the same on each run.
    srandom(5);
    Dungeon level;
    level.Generate(nullptr, 1, 128, 128);
    // Opened doors too, so that every kind of square is in the way somewhere.
    for (int i = 0; i < 128 * 128; i++)
        if ((level.tiles[i].flags & tile_door) && random() % 2)
            level.tiles[i].flags |= tile_door_open;
    std::vector<Pos> origins;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            if (!(level.TileAt(Pos(x, y, 1))->flags & tile_rock) && random() % 7 == 0)
                origins.push_back(Pos(x, y, 1));
    // Origins on or beside the border, where many rays end off the grid. They are added whatever
    // the square holds, rock included.
    origins.push_back(Pos(0, 0, 1));
    origins.push_back(Pos(127, 64, 1));
    origins.push_back(Pos(64, 1, 1));

    const float radii[] = {2.7f, 3.6f, 3.7f, 0.4f, 1.0f, 2.5f, 5.0f, 9.9f};
    const direction facings[]
        = {none, up, up_right, right, down_right, down, down_left, left, up_left};
    int compared = 0;
    // 8 radii and 9 facings share no factor, so the pairs repeat only after 72 origins and each
    // radius meets each facing.
    for (size_t k = 0; k < origins.size(); k++) {
        const Pos& origin = origins[k];
        float radius = radii[k % 8];
        direction facing = facings[k % 9];
        level.ClearTileFlags(tile_lit | tile_seen);
        level.DoLOS(origin, radius, tile_lit, facing);
        // Kept as text because the reference sweep runs on the same level after the marks are
        // cleared.
        std::vector<std::string> swept = Marks(level, tile_lit);
        level.ClearTileFlags(tile_lit);
        ReferenceSweep(level, origin, radius, tile_lit, facing);
        ASSERT_EQ(swept, Marks(level, tile_lit))
            << origin.x << "," << origin.y << " radius " << radius << " facing " << facing;
        compared++;
    }
    // Fails if the level offers so few origins that the comparison would prove little.
    EXPECT_GT(compared, 500);
}

// Far from column 0 a float holds the end point's coordinates less exactly,
// so an end point close to a half can round to another square than it would
// near the origin of the grid: such sweeps must still come out as defined.
TEST(DungeonSight, FarColumnsMatchTheDefinition)
{
    Dungeon level;
    // Between 8192 and 16384 neighbouring floats are 1/1024 apart, and beyond that 1/512, so the
    // columns below cover both spacings.
    LoadOpen(level, 17000, 40);
    const struct {
        Pos origin;
        float radius;
        direction facing;
    } cases[] = {
        {Pos(9161, 22, 1), 7.18f, down_right},
        {Pos(16538, 17, 1), 2.56f, down_right},
        {Pos(14981, 15, 1), 9.18f, left},
        {Pos(9391, 24, 1), 8.66f, down},
        {Pos(16000, 20, 1), 2.7f, none},
        {Pos(12000, 20, 1), 3.6f, none},
    };
    // Copies the complete flags of all 680000 squares, so a difference in any bit counts, not just
    // in tile_lit.
    auto flags = [&] {
        std::vector<int32> f(size_t(level.Width() * level.Height()));
        for (size_t i = 0; i < f.size(); i++)
            f[i] = level.tiles[i].flags;
        return f;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.origin.x << "," << c.origin.y << " radius " << c.radius << " facing " << c.facing);
        level.ClearTileFlags(tile_lit);
        level.DoLOS(c.origin, c.radius, tile_lit, c.facing);
        std::vector<int32> swept = flags();
        level.ClearTileFlags(tile_lit);
        ReferenceSweep(level, c.origin, c.radius, tile_lit, c.facing);
        EXPECT_TRUE(swept == flags());
        // Two sweeps that both marked next to nothing would also be equal.
        EXPECT_GT(CountMarks(level, tile_lit), 10);
    }
}

} // namespace

// The turn's clearing of what is in sight, by the squares sight lit, leaves
// every tile as clearing the whole level does: sweeps near the edges, fans,
// single rays, open doors, and sweeps wide enough that the list is given up.
TEST(DungeonSight, ClearLitLeavesWhatAWholeClearLeaves)
{
    Dungeon listed, whole;
    for (Dungeon* level : {&listed, &whole}) {
        srandom(11);
        level->Generate(nullptr, 1, 128, 128);
    }
    ASSERT_EQ(Snapshot(listed), Snapshot(whole));
    std::vector<Pos> origins;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            if (!(listed.TileAt(Pos(x, y, 1))->flags & tile_rock) && random() % 5 == 0)
                origins.push_back(Pos(x, y, 1));
    origins.insert(origins.begin() + 3, {Pos(0, 0, 1), Pos(127, 64, 1), Pos(64, 1, 1)});
    ASSERT_GT(origins.size(), 300u);

    const direction facings[] = {none, up, right, down_left};
    for (size_t k = 0; k < origins.size(); k++) {
        const Pos& origin = origins[k];
        // Now and then a door opens, as the player's step does.
        if (Tile* door = listed.TileAt(Pos(origin.x + 1, origin.y, 1));
            door != nullptr && (door->flags & tile_door) && k % 2 == 0) {
            door->flags |= tile_door_open;
            whole.TileAt(Pos(origin.x + 1, origin.y, 1))->flags |= tile_door_open;
        }
        const float radius = k % 40 == 39 ? 60.0f : 2.7f + float(k % 3);
        for (Dungeon* level : {&listed, &whole}) {
            if (level == &listed)
                level->ClearLit();
            else
                level->ClearTileFlags(tile_lit);
            level->DoLOS(origin, radius, tile_lit | tile_seen, facings[k % 4]);
            level->DoLOS(origin, radius + 0.9f, tile_seen, none);
            level->CastRay(origin, Pos(origin.x + 5, origin.y - 3, 1), tile_lit);
        }
        ASSERT_EQ(Snapshot(listed), Snapshot(whole)) << "turn " << k;
    }
}
