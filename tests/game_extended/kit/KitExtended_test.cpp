// SPDX-License-Identifier: MIT
// The test kit with a plug-in as the Extended dungeon: its Warrior stands in
// for the stock one, and whole games of it play, save and load.
#include "testkit/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(KitExtended, ThePathIsTheExtendedDungeon)
{
    std::string why;
    ASSERT_TRUE(test_kit_start_extended(DREKMOR_BUILD_DIR "/test-addons/extended-fixture", &why))
        << why;
    const std::vector<std::string> kinds = test_kit_creature_kinds();
    for (const char* kind : {"Warrior", "fx_rogue", "fx_ghost", "fx_biter"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    // The other start is refused while this one runs.
    EXPECT_FALSE(test_kit_start(DREKMOR_BUILD_DIR "/test-addons/extended-fixture", &why));

    TestGame game(7, 2, "Warrior");
    ASSERT_EQ(game.Failure(), "");
    // The Extended Warrior: it starts with its shield.
    EXPECT_EQ(game.Count("fx_shield"), 1);
    // Its first turn's gifts show in the slots, and the game saves and loads.
    EXPECT_EQ(game.Play(300, 50), "");
}
