// SPDX-License-Identifier: MIT
// The test kit for plug-in makers: a plug-in tried in whole games, with no
// display, from a test program of the maker's own (Drekmor::testkit).
//
//     std::string why;
//     ASSERT_TRUE(test_kit_start(PLUGIN_PATH, &why)) << why;
//     TestGame game(7);                        // seed 7, three levels
//     EXPECT_EQ(game.Play(500, 100), "");      // 500 turns, saved every 100
//     EXPECT_GT(game.Count("cave_bat"), 0);
//
// test_kit_start starts the game headless and registers the game's own
// plug-ins, then those of the path (a built plug-in or a folder of them);
// the user's plug-in folder is not read, and nothing is written to the
// user's folders. As in the game, the working folder becomes the game's own
// (the path is taken against the folder it was started in). A TestGame is a seeded game in the
// game's real main window, played with the inputs of the game's soak bot: steps, walks, waits, the
// stairs, the item keys, drags between the item slots, secondary clicks. The
// whole game is checked after every turn (every creature on the tile that
// names it, every item in one place only, ids unique, the panels showing
// what the player has). Every answer is empty when all is well, or the fault
// in words.
//
// The inputs draw from a generator of their own: random() stays the game's,
// so a seed makes the same levels here as `drekmor --seed N` does.
#pragma once

#include "core/misc.h"
#include "platform/support/SupportDefs.h"

#include <memory>
#include <string>
#include <vector>

class Creature;
class Dungeon;
class KitGame;
class Object;

// Once per program, before the first TestGame; the same path on every call.
bool test_kit_start(const std::string& plugins, std::string* why = nullptr);
// The same with the path's plug-ins as the Extended dungeon, the way the game
// loads add-ons/extended/: a kind of the name of one of the game's own (a
// "Warrior") stands in its place, and every TestGame is an Extended game.
// One of the two starts per program.
bool test_kit_start_extended(const std::string& plugins, std::string* why = nullptr);
// What the plug-in loaders printed at the start.
std::string test_kit_loading();
// The kinds registered from the path, in registration order.
std::vector<std::string> test_kit_creature_kinds();
std::vector<std::string> test_kit_object_kinds();

class TestGame {
public:
    // A new game of 1 to 19 levels of 128 x 128 squares, generated from the
    // seed, the player of that class (the first one offered when empty).
    explicit TestGame(uint32 seed, int32 levels = 3, const std::string& playerClass = "");
    ~TestGame();
    TestGame(const TestGame&) = delete;
    TestGame& operator=(const TestGame&) = delete;

    // Empty when the game was made and is whole.
    std::string Failure() const;

    // `turns` of the soak bot's inputs, each checked; every `saveEvery`
    // turns (never when 0) a save, a load and a second save, the two files
    // compared byte for byte. The first fault, with its turn.
    std::string Play(int32 turns, int32 saveEvery = 0);
    std::string Turn();
    std::string SaveAndLoad();
    std::string Check();

    // The player's own keys, each a whole turn with the monsters' after it:
    // a step (an attack onto a creature, opening a door), or a wait for none.
    void Step(direction where);
    // A typed key ("g" picks up, "q" drinks, "w" wields).
    void Type(const char* key);

    // Hold the game's lock while reading or changing the game; the game's
    // own code runs in its window's thread.
    bool Lock();
    void Unlock();
    Dungeon* Level();
    Creature* Player();
    int32 NumCreatures();
    Creature* CreatureAt(int32 index);
    int32 NumObjects();
    Object* ObjectAt(int32 index);
    // Creatures and items of that kind in the game, on every level and in
    // every pack (takes the lock).
    int32 Count(const char* kind);
    // How often level population asked the kind's ShouldPlace while making
    // level `level` (from 1), and how often it said yes.
    int32 Asked(const char* kind, int32 level) const;
    int32 Placed(const char* kind, int32 level) const;
    int32 TurnsPlayed() const;

private:
    std::unique_ptr<KitGame> game;
};
