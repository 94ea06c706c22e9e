// SPDX-License-Identifier: MIT
// The cave plug-in in whole games, through the game's test kit: built
// against the installed game, with no display, from its own build folder.
//
//   cmake --build build && ctest --test-dir build
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "testkit/TestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The kinds' type names.
const char kBat[] = "cave_bat";
const char kTorch[] = "torch";

class CaveGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // googletest runs this once before the suite's first test, so every test here shares one
        // started kit; if the start fails, the reason in why is printed.
        std::string why;
        ASSERT_TRUE(test_kit_start(CAVE_PLUGIN, &why)) << why;
    }

    // The squares in sight after a wait.
    static int LitAfterAWait(TestGame& game)
    {
        // The step comes before the lock, and the level is looked up and read only while the lock
        // is held.
        game.Step(none);
        game.Lock();
        Dungeon* level = game.Level();
        int lit = 0;
        // Each comparison yields 0 or 1, so the sum counts the tiles of the current level that
        // carry tile_lit.
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++)
                lit += (level->TileAt(Pos(x, y, level->Level()))->flags & tile_lit) != 0;
        game.Unlock();
        return lit;
    }
};

TEST_F(CaveGame, RegistersABatAndATorch)
{
    EXPECT_EQ(test_kit_creature_kinds(), std::vector<std::string> {kBat});
    EXPECT_EQ(test_kit_object_kinds(), std::vector<std::string> {kTorch});
}

TEST_F(CaveGame, BatsAreAcceptedOneTimeInTwoAndTorchesOneInThree)
{
    TestGame game(11);
    ASSERT_EQ(game.Failure(), "");
    int32 bats = 0, batAsks = 0, torches = 0, torchAsks = 0;
    for (int32 level = 1; level <= 3; level++) {
        bats += game.Placed(kBat, level);
        batAsks += game.Asked(kBat, level);
        torches += game.Placed(kTorch, level);
        torchAsks += game.Asked(kTorch, level);
    }
    // Enough asks keep the ratios below steady and the divisors above zero. With 120 bat asks, the
    // 0.1 tolerance accepts 48 to 72 bats.
    ASSERT_GT(batAsks, 100);
    ASSERT_GT(torchAsks, 100);
    EXPECT_NEAR(double(bats) / batAsks, 1.0 / 2, 0.1);
    EXPECT_NEAR(double(torches) / torchAsks, 1.0 / 3, 0.1);
    // Every bat placed on levels 1 to 3 must be in the game, and no others.
    EXPECT_EQ(game.Count(kBat), bats);
}

TEST_F(CaveGame, SeededGamesPlaySaveAndLoadWhole)
{
    for (uint32 seed : {1u, 2u, 3u}) {
        TestGame game(seed);
        EXPECT_EQ(game.Play(600, 150), "") << "seed " << seed;
        EXPECT_EQ(game.TurnsPlayed(), 600);
        EXPECT_EQ(game.SaveAndLoad(), "") << "seed " << seed;
    }
}

TEST_F(CaveGame, AWornTorchWidensSight)
{
    TestGame game(5);
    ASSERT_EQ(game.Failure(), "");
    // The baseline is taken before the torch exists, in the same game, so the torch is the change
    // under test.
    const int dark = LitAfterAWait(game);
    game.Lock();
    Object* torch = game.Level()->CreateObject(kTorch);
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->slots, equip_off_hand);
    // The same id goes into both sets: a worn object stays in the inventory too, as with the
    // starting weapon in Hero::Start.
    game.Player()->inventory.Add(torch->id);
    game.Player()->equipment.Add(torch->id);
    game.Unlock();
    EXPECT_GT(LitAfterAWait(game), dark);
}

} // namespace
