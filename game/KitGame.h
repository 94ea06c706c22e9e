// SPDX-License-Identifier: MIT
// A seeded game played headless with the soak bot's inputs, for the test kit
// of plug-in makers and for drekmor --check-plugin.
//
// The session starts the headless display and the application once per
// process and registers the game's own plug-ins (add-ons/ beside the game's
// library) and then those of one path, a built plug-in or a folder of them;
// the user's plug-in folder is not read. The working folder becomes the
// game's own, as in the game, so its pictures are found. Settings, continue files and game
// records go to a scratch folder of the session's, never the user's.
//
// The inputs come from a generator of their own, seeded with the game's seed:
// random() is drawn by the game's rules alone, in their order, so a seed
// makes the same levels with and without the kit.
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CreatureInfoSet;
class Game;
struct KitKinds;
class Graphics;
class MainWindow;
class ObjectInfoSet;

// How often population asked a kind's ShouldPlace, and how often it said yes,
// level by level of one game (index 0 is level 1).
struct kit_placement {
    std::string kind;
    bool creature;
    bool theirs; // registered from the session's path, not the game's own
    bool player_class;
    std::vector<int32> asked, placed;
};

class KitSession {
public:
    // The one session of the process; `plugins` must be the same on every
    // call. Null, with `why` saying what went wrong, when the path holds no
    // plug-in the game registers a kind from.
    //
    // extended: the path's plug-ins are the Extended dungeon's, as
    // add-ons/extended/ is in the game: their kinds stand in for the game's
    // own of the same name, and every game is an Extended one.
    static KitSession* Start(const std::string& plugins, std::string* why, bool extended = false);

    CreatureInfoSet* creature_kinds;
    ObjectInfoSet* object_kinds;
    Graphics* graphics;
    // What the loaders printed.
    std::string loaded;
    std::string plugins;
    bool extended = false;
    // Kinds registered from `plugins`, in registration order.
    std::vector<std::string> their_creatures, their_objects;
    std::string scratch;
    // Where the game's library and its own add-ons/ lie.
    std::string game_folder;
};

class KitGame {
public:
    // Generates a game of `levels` levels from `seed` with the player class
    // `player_class` (the first offered when empty).
    KitGame(KitSession* session, uint32 seed, int32 levels, const std::string& player_class = "");
    ~KitGame();
    KitGame(const KitGame&) = delete;
    KitGame& operator=(const KitGame&) = delete;

    // Empty when the game was made; otherwise why not.
    const std::string& Failure() const { return failure; }
    // Counted while the game was generated.
    const std::vector<kit_placement>& Placement() const { return placement; }

    // One of the soak bot's inputs (a step, a walk, a wait, the stairs, an
    // item key, a drag between slots, a click), then the whole game's check.
    // Empty, or the fault.
    std::string Turn();
    // Turns, saving and loading every `save_every` (none when 0); the first
    // fault, with its turn, or empty.
    std::string Play(int32 turns, int32 save_every);
    // Saves, loads the file back and saves again: empty when the game
    // loaded, both files are the same bytes and the loaded game is whole.
    std::string SaveAndLoad();
    // The game's consistency check between turns and the panels against it.
    std::string Check();
    // A key as the display posts it, and its turn played out.
    void Key(int32 rawKey, const char* bytes = nullptr);

    // The game's lock: hold it while reading or changing the game.
    bool Lock();
    void Unlock();
    Game& State();
    MainWindow* Window() { return window; }
    int32 TurnsPlayed() const { return turns; }

private:
    uint32 Draw(uint32 below);
    void Heal();
    void Stairs();
    void Walk();
    int32 TowardItem();
    void ItemAction();
    std::string PanelFault();

    KitSession* session;
    // The session's kinds behind counters: what this game plays with.
    std::unique_ptr<KitKinds> kinds;
    MainWindow* window = nullptr;
    std::vector<kit_placement> placement;
    std::string failure;
    uint64 state;
    int32 turns = 0;
};

// drekmor --check-plugin PATH: loads the plug-in after the game's own,
// prints its kinds, how often population asks and places each kind per
// level over a few seeds, plays each seed with every turn checked and saves
// and loads compared byte for byte, and every fault. 0 when there is none,
// 1 otherwise. `out` gets the report; the game's diagnostic lines go nowhere.
int check_plugin(const char* path, FILE* out, int32 seeds = 5, int32 turns = 300);
