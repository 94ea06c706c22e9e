// SPDX-License-Identifier: MIT
// One game: its levels and the two sets that own every creature and item.
//
// Every level is set up with this game's own sets, so a game is never copied
// or moved; the main window holds it by pointer. A loaded game is built whole
// beside the running one and replaces it by swapping the two pointers.
//
// Destruction runs in member order backwards: the levels, then the object set,
// then the creature set, as the window's end wants.
#pragma once

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"

#include <vector>

class CreatureInfoSet;
class Graphics;
class ObjectInfoSet;

class Game {
public:
    Game(Graphics* graphics, CreatureInfoSet* creatureInfos, ObjectInfoSet* objectInfos);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // `count` empty levels, each set up with the cache, the registries and
    // this game's sets; the first is current.
    void AddLevels(int32 count);
    int32 level_count() const { return int32(levels.size()); }

    // What the levels are set up with; the new-game dialog owns them.
    Graphics* graphics;
    CreatureInfoSet* creature_infos;
    ObjectInfoSet* object_infos;

    CreatureSet creatures;
    ObjectSet objects;
    // Index i holds level number i + 1.
    std::vector<Dungeon> levels;
    int32 current_level;
    // Set when the game has ended (death, leaving the dungeon); not saved.
    bool finished = false;
};
