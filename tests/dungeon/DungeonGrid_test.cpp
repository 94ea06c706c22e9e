// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "dungeon/Dungeon.h"
#include "tests/dungeon/TextMap.h"

namespace {

// Checks the grid's basic parts: the tile as a fixed record with nine item slots, and the level's
// lookup by position, clearing of flags and lock. Zero stands for no creature or item, and a
// position outside the level gives null, so callers can probe without checking bounds first. The
// maps come from text helpers, and whole tiles are compared as bytes.
TEST(Tile, NewTile)
{
    Tile tile;
    EXPECT_EQ(tile.flags, int32(tile_rock));
    EXPECT_STREQ(tile.picture, "");
    EXPECT_EQ(tile.creature, 0u);
    EXPECT_EQ(tile.num_items, 0);
    EXPECT_EQ(tile.ItemAt(0), 0u);
    // These offsets fix the tile's layout in memory: 32 to 68 leaves 36 bytes, nine ids of four
    // bytes.
    EXPECT_EQ(offsetof(Tile, flags), 24u);
    EXPECT_EQ(offsetof(Tile, creature), 28u);
    EXPECT_EQ(offsetof(Tile, items), 32u);
    EXPECT_EQ(offsetof(Tile, num_items), 68u);
}

TEST(Tile, ItemsKeepOrderAndStopAtNine)
{
    Tile tile;
    for (uint32 id = 1; id <= 9; id++)
        EXPECT_TRUE(tile.AddItem(id * 10));
    EXPECT_FALSE(tile.AddItem(100));
    EXPECT_EQ(tile.num_items, 9);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(tile.ItemAt(i), uint32(i + 1) * 10);
    EXPECT_EQ(tile.ItemAt(9), 0u);
    EXPECT_EQ(tile.ItemAt(-1), 0u);

    Tile three;
    three.AddItem(5);
    three.AddItem(6);
    three.AddItem(7);
    EXPECT_FALSE(three.RemoveItem(8));
    // Removing closes the gap and keeps the order: 5, 6, 7 becomes 6, 7, and the freed slot reads
    // as 0.
    EXPECT_TRUE(three.RemoveItem(5));
    EXPECT_EQ(three.num_items, 2);
    EXPECT_EQ(three.ItemAt(0), 6u);
    EXPECT_EQ(three.ItemAt(1), 7u);
    EXPECT_EQ(three.ItemAt(2), 0u);
    EXPECT_TRUE(three.RemoveItem(7));
    EXPECT_EQ(three.ItemAt(0), 6u);
    EXPECT_EQ(three.ItemAt(1), 0u);
}

// A damaged record may carry any count; the tile never reads past its slots.
TEST(Tile, DamagedCount)
{
    Tile tile;
    tile.num_items = 40;
    EXPECT_EQ(tile.ItemAt(9), 0u);
    EXPECT_FALSE(tile.AddItem(1));
    tile.num_items = -3;
    EXPECT_EQ(tile.ItemAt(0), 0u);
    EXPECT_FALSE(tile.AddItem(1));
    EXPECT_FALSE(tile.RemoveItem(0));
}

TEST(Dungeon, TileAt)
{
    Dungeon level;
    EXPECT_EQ(level.TileAt(Pos(0, 0, 0)), nullptr);
    EXPECT_EQ(level.info.version.major, 1);
    EXPECT_EQ(level.info.version.minor, 0);
    LoadOpen(level, 7, 5, 2);
    EXPECT_EQ(level.TileAt(Pos(0, 0, 2)), &level.tiles[0]);
    // Tiles are stored row by row: 6 + 4 * 7 = 34 is the last of 35.
    EXPECT_EQ(level.TileAt(Pos(6, 4, 2)), &level.tiles[34]);
    EXPECT_EQ(level.TileAt(Pos(3, 2, 2)), &level.tiles[3 + 2 * 7]);
    // Each position is wrong in one way only: the level, or one step past one of the four sides.
    const Pos off[] = {Pos(0, 0, 1), Pos(-1, 0, 2), Pos(7, 0, 2), Pos(0, -1, 2), Pos(0, 5, 2)};
    for (const Pos& p : off)
        EXPECT_EQ(level.TileAt(p), nullptr) << p.x << "," << p.y << "," << p.level;
}

TEST(Dungeon, ClearTileFlagsTouchesOnlyThoseBits)
{
    Dungeon level;
    LoadMap(level, {"#.+", "/@M"});
    for (int i = 0; i < 6; i++) {
        level.tiles[i].flags |= tile_lit | tile_seen;
        strcpy(level.tiles[i].picture, "gfx/dirt_floor");
        level.tiles[i].AddItem(uint32(i + 1));
    }
    std::vector<Tile> before(level.tiles, level.tiles + 6);
    level.ClearTileFlags(tile_lit);
    for (int i = 0; i < 6; i++) {
        Tile expected = before[size_t(i)];
        // Built from a copy of the same tile, so the comparison covers the unused bytes of the
        // picture too.
        expected.flags &= ~int32(tile_lit);
        EXPECT_EQ(0, memcmp(&expected, &level.tiles[i], sizeof(Tile))) << i;
    }
}

TEST(Dungeon, LockIsTheLevelsOwn)
{
    Dungeon level;
    EXPECT_STREQ(level.lock.Name(), "dungeon_lock");
    EXPECT_FALSE(level.lock.IsBenaphore());
    EXPECT_FALSE(level.CheckLock());
    EXPECT_TRUE(level.Lock());
    EXPECT_TRUE(level.CheckLock());
    level.Unlock();
    EXPECT_FALSE(level.CheckLock());
}

} // namespace
