// SPDX-License-Identifier: MIT
// The overview map: square colours, the origin arithmetic and the loop bounds,
// the player's square and its clipping, written straight into the bitmap.
#include "ViewFixture.h"

#include "ui/MapView.h"

#include <cstring>

using namespace views_test;

namespace {

// The four bytes stored at pixel (x, y) of the map's bitmap.
uint32 word_at(MapView& map, int x, int y)
{
    uint32 word;
    const uint8* bits = static_cast<const uint8*>(map.bitmap->Bits());
    memcpy(&word, bits + y * map.bitmap->BytesPerRow() + 4 * x, 4);
    return word;
}

uint32 bytes(uint8 b0, uint8 b1, uint8 b2, uint8 b3)
{
    uint8 raw[4] = {b0, b1, b2, b3};
    uint32 word;
    memcpy(&word, raw, 4);
    return word;
}

const uint32 kBackground = bytes(0x40, 0x40, 0x40, 0x40);
const uint32 kUnseen = bytes(0x40, 0x40, 0x40, 0x00);
const uint32 kRock = bytes(0xFF, 0xFF, 0xFF, 0x00);
const uint32 kDoor = bytes(0xFF, 0x00, 0x00, 0x00);
const uint32 kGround = bytes(0x80, 0x80, 0x80, 0x00);
const uint32 kPlayer = bytes(0x00, 0x00, 0xFF, 0x00);

// The main window's map frame: bounds (0, 0)-(262, 158).
MapView* new_map()
{
    return new MapView(BRect(522, 17, 784, 175));
}

} // namespace

TEST(MapView, BitmapHasTheViewsBoundsInRgb32)
{
    MapView map(BRect(522, 17, 784, 175));
    EXPECT_EQ(map.bitmap->Bounds(), BRect(0, 0, 262, 158));
    EXPECT_EQ(map.bitmap->ColorSpace(), B_RGB32);
}

TEST(MapView, SquareColoursFollowTheFlagsFirstMatchFirst)
{
    struct Case {
        const char* what;
        int32 flags;
        uint32 expected;
    } cases[] = {
        {"unexplored rock", tile_rock, kUnseen},
        {"unexplored door", tile_door, kUnseen},
        {"seen rock", tile_rock | tile_seen, kRock},
        {"seen rock with a door flag", tile_rock | tile_door | tile_seen, kRock},
        {"seen shut door", tile_door | tile_seen, kDoor},
        {"seen open door", tile_door | tile_door_open | tile_seen, kDoor},
        {"seen floor", tile_room | tile_seen, kGround},
        {"seen floor in sight", tile_room | tile_seen | tile_lit, kGround},
        {"seen up-stairs", tile_room | tile_stairs_up | tile_seen, kGround},
        {"seen down-stairs", tile_room | tile_stairs_down | tile_seen, kGround},
        {"seen doorway", tile_seen, kGround},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLevel world(40, 40, Pos(30, 30, 1));
        world.At(20, 20).flags = c.flags;
        MapView map(BRect(0, 0, 262, 158));
        // Size 4 around (20, 20): the origin is (20 - 32, 20 - 19) = (-12, 1).
        map.UpdateMap(Pos(20, 20, 1), 4);
        for (int dy = 0; dy < 4; dy++)
            for (int dx = 0; dx < 4; dx++)
                EXPECT_EQ(word_at(map, 4 * 32 + dx, 4 * 19 + dy), c.expected);
    }
}

// The map's own example: size 4 centred on (64, 64) of a 128 x 128 level shows
// columns 32 to 96 and rows 45 to 83, with (32, 45) in the top-left square.
TEST(MapView, OriginAndLoopBoundsAtSizeFour)
{
    TestLevel world(128, 128, Pos(64, 64, 1));
    for (int i = 0; i < 128 * 128; i++)
        world.level.tiles[i].flags = tile_room | tile_seen;
    world.At(32, 45).flags = tile_rock | tile_seen;
    world.At(96, 83).flags = tile_door | tile_seen;
    world.At(31, 45).flags = tile_door | tile_seen; // just left of the map
    world.At(97, 83).flags = tile_door | tile_seen; // just right of it

    std::unique_ptr<MapView> map(new_map());
    map->UpdateMap(Pos(64, 64, 1), 4);

    EXPECT_EQ(word_at(*map, 0, 0), kRock);
    EXPECT_EQ(word_at(*map, 3, 3), kRock);
    EXPECT_EQ(word_at(*map, 4, 0), kGround);
    // Square (64, 38) is position (96, 83), the last column and row drawn.
    EXPECT_EQ(word_at(*map, 4 * 64, 4 * 38), kDoor);
    EXPECT_EQ(word_at(*map, 4 * 64 + 3, 4 * 38 + 3), kDoor);
    // Past the loop bounds the background stays: x 260..262 and y 156..158.
    EXPECT_EQ(word_at(*map, 260, 0), kBackground);
    EXPECT_EQ(word_at(*map, 262, 100), kBackground);
    EXPECT_EQ(word_at(*map, 0, 156), kBackground);
    EXPECT_EQ(word_at(*map, 100, 158), kBackground);
    // The player at (64, 64) is square (32, 19), painted over its floor.
    EXPECT_EQ(word_at(*map, 4 * 32, 4 * 19), kPlayer);
    EXPECT_EQ(word_at(*map, 4 * 32 + 3, 4 * 19 + 3), kPlayer);
    EXPECT_EQ(word_at(*map, 4 * 32 + 4, 4 * 19), kGround);
}

TEST(MapView, SizeOneShowsTheWholeLevelInDarkGrey)
{
    TestLevel world(128, 128, Pos(10, 10, 1));
    for (int i = 0; i < 128 * 128; i++)
        world.level.tiles[i].flags = tile_rock;
    std::unique_ptr<MapView> map(new_map());
    // 262 x 158 squares: the origin is (64 - 131, 64 - 79) = (-67, -15).
    map->UpdateMap(Pos(64, 64, 1), 1);

    EXPECT_EQ(word_at(*map, 67, 15), kUnseen); // tile (0, 0)
    EXPECT_EQ(word_at(*map, 194, 142), kUnseen); // tile (127, 127)
    EXPECT_EQ(word_at(*map, 66, 15), kBackground); // left of the level
    EXPECT_EQ(word_at(*map, 195, 15), kBackground); // right of it
    EXPECT_EQ(word_at(*map, 67, 14), kBackground); // above
    EXPECT_EQ(word_at(*map, 67, 143), kBackground); // below
    EXPECT_EQ(word_at(*map, 67 + 10, 15 + 10), kPlayer);
}

// The player's rectangle reaches one square past the loop's last row: there
// the square is cut at the bitmap's bottom edge.
TEST(MapView, PlayerInTheRowPastTheLoopIsClippedAtTheEdge)
{
    TestLevel world(128, 128, Pos(64, 64 + 20, 1));
    std::unique_ptr<MapView> map(new_map());
    // rows = 39, origin row 45: the player's row 84 is square row 39, pixels
    // 156..159 of a bitmap 159 pixels high.
    map->UpdateMap(Pos(64, 64, 1), 4);
    EXPECT_EQ(word_at(*map, 4 * 32, 156), kPlayer);
    EXPECT_EQ(word_at(*map, 4 * 32 + 3, 158), kPlayer);
    EXPECT_EQ(word_at(*map, 4 * 32, 155), kGround);

    // One row further is outside the rectangle: not painted at all.
    world.Place(world.player, Pos(64, 64 + 21, 1));
    map->UpdateMap(Pos(64, 64, 1), 4);
    for (int y = 150; y <= 158; y++)
        EXPECT_NE(word_at(*map, 4 * 32, y), kPlayer);
}

TEST(MapView, WithoutPlayerOrLevelOnlyTheBackgroundIsLeft)
{
    std::unique_ptr<MapView> map(new_map());
    {
        TestLevel world(20, 20, Pos(5, 5, 1));
        world.creatures.Remove(world.player);
        delete world.player;
        map->UpdateMap(Pos(5, 5, 1), 4);
        const uint8* bits = static_cast<const uint8*>(map->bitmap->Bits());
        for (int32 i = 0; i < map->bitmap->BitsLength(); i++)
            ASSERT_EQ(bits[i], 0x40) << "byte " << i;
    }
    ASSERT_EQ(current_dungeon, nullptr);
    memset(map->bitmap->Bits(), 0x11, map->bitmap->BitsLength());
    map->UpdateMap(Pos(5, 5, 1), 4);
    EXPECT_EQ(word_at(*map, 100, 100), kBackground);
}

TEST(DrawSquareInBitmap, StoresTheBytesAsGivenAndClipsAtEveryEdge)
{
    BBitmap bitmap(BRect(0, 0, 9, 9), B_RGB32);
    memset(bitmap.Bits(), 0, bitmap.BitsLength());
    const rgb_color color = {1, 2, 3, 4};
    // Square (2, 2) of size 4 covers pixels 8..11: only 8 and 9 exist.
    DrawSquareInBitmap(&bitmap, Pos(2, 2, 7), color, 4);
    const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
    const uint8* corner = bits + 9 * bitmap.BytesPerRow() + 4 * 9;
    EXPECT_EQ(corner[0], 1);
    EXPECT_EQ(corner[1], 2);
    EXPECT_EQ(corner[2], 3);
    EXPECT_EQ(corner[3], 4);
    const uint8* outside = bits + 7 * bitmap.BytesPerRow() + 4 * 9;
    EXPECT_EQ(outside[0], 0);

    // Squares left of or above the bitmap write nothing.
    memset(bitmap.Bits(), 0, bitmap.BitsLength());
    DrawSquareInBitmap(&bitmap, Pos(-1, 0, 0), color, 4);
    DrawSquareInBitmap(&bitmap, Pos(0, -3, 0), color, 4);
    DrawSquareInBitmap(&bitmap, Pos(100, 100, 0), color, 4);
    for (int32 i = 0; i < bitmap.BitsLength(); i++)
        ASSERT_EQ(bits[i], 0);
}

// A map repainted turn after turn, only where squares changed, shows byte
// for byte what a map painted whole shows: squares seen, doors opened, the
// player walking (off the tiles at the edge too), scrolls, zooms and a level
// of another size.
TEST(MapView, RepaintsOfChangedSquaresMatchAWholePaint)
{
    auto same = [](MapView& a, MapView& b) {
        return memcmp(a.bitmap->Bits(), b.bitmap->Bits(), size_t(a.bitmap->BitsLength())) == 0;
    };
    std::unique_ptr<MapView> kept(new_map());
    srandom(3);
    {
        TestLevel world(128, 128, Pos(64, 64, 1));
        for (int i = 0; i < 128 * 128; i++)
            world.level.tiles[i].flags = (i % 7 == 0) ? tile_rock : tile_room;
        Pos center(64, 64, 1);
        int size = 4;
        for (int turn = 0; turn < 400; turn++) {
            SCOPED_TRACE(turn);
            Pos p = world.player->pos;
            // Sight marks a patch around the player; now and then a door opens.
            for (int dy = -3; dy <= 3; dy++)
                for (int dx = -3; dx <= 3; dx++)
                    if (Tile* tile = world.level.TileAt(Pos(p.x + dx, p.y + dy, 1)))
                        tile->flags |= tile_seen;
            if (turn % 9 == 0)
                world.At(int(random() % 128), int(random() % 128)).flags = tile_door | tile_seen;
            Pos next(std::clamp(p.x + int(random() % 3) - 1, 0, 127),
                std::clamp(p.y + int(random() % 3) - 1, 0, 127), 1);
            if (world.level.TileAt(next)->creature == 0)
                world.Place(world.player, next);
            if (turn % 50 == 49)
                center = Pos(int(random() % 128), int(random() % 128), 1);
            if (turn % 70 == 69)
                size = (int[]) {1, 2, 4, 8, 16}[random() % 5];
            // Near the map's edges the player is painted past the tiles.
            if (turn % 25 == 0)
                center = Pos(world.player->pos.x - 32, world.player->pos.y - 19, 1);
            kept->UpdateMap(center, size);
            std::unique_ptr<MapView> fresh(new_map());
            fresh->UpdateMap(center, size);
            ASSERT_TRUE(same(*kept, *fresh));
        }
    }
    TestLevel small(40, 30, Pos(5, 5, 1));
    kept->UpdateMap(Pos(20, 15, 1), 4);
    std::unique_ptr<MapView> fresh(new_map());
    fresh->UpdateMap(Pos(20, 15, 1), 4);
    EXPECT_TRUE(same(*kept, *fresh));
}

// A step's update writes only the player's square: it must show what a
// whole paint shows while nothing was explored since the last one, and fall
// back to a whole paint once sight or a revealed map explored squares.
TEST(MapView, APlayerOnlyUpdateShowsWhatAWholePaintShows)
{
    auto same = [](MapView& a, MapView& b) {
        return memcmp(a.bitmap->Bits(), b.bitmap->Bits(), size_t(a.bitmap->BitsLength())) == 0;
    };
    srandom(5);
    TestLevel world(128, 128, Pos(64, 64, 1));
    for (int i = 0; i < 128 * 128; i++)
        world.level.tiles[i].flags = (i % 11 == 0) ? tile_rock : tile_room;
    std::unique_ptr<MapView> kept(new_map());
    const Pos center(64, 64, 1);
    kept->UpdateMap(center, 4);
    // How squares get explored between the step's update and the last whole one.
    enum Explored { kNothing, kSight, kRevealed };
    for (int turn = 0; turn < 120; turn++) {
        SCOPED_TRACE(turn);
        const Explored between = Explored(turn % 3);
        if (between == kSight)
            world.level.DoLOS(world.player->pos, 3.0f, tile_seen, none);
        if (between == kRevealed && turn == 50)
            world.level.RevealMap();
        Pos p = world.player->pos;
        world.Place(world.player,
            Pos(std::clamp(p.x + int(random() % 3) - 1, 40, 88),
                std::clamp(p.y + int(random() % 3) - 1, 50, 78), 1));
        kept->UpdatePlayer(center, 4);
        std::unique_ptr<MapView> fresh(new_map());
        fresh->UpdateMap(center, 4);
        ASSERT_TRUE(same(*kept, *fresh));
        // The turn's end: sight, then the whole update.
        world.level.DoLOS(world.player->pos, 2.0f, tile_seen, none);
        kept->UpdateMap(center, 4);
    }
}
