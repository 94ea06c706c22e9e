// SPDX-License-Identifier: MIT
#include "game/Game.h"

// Starts a game with no levels; AddLevels fills them later and binds each to this game's own sets.
Game::Game(Graphics* g, CreatureInfoSet* creatureInfos, ObjectInfoSet* objectInfos)
    : graphics(g), creature_infos(creatureInfos), object_infos(objectInfos), current_level(0)
{
}

void Game::AddLevels(int32 count)
{
    // A negative count gives no levels, like zero.
    levels = std::vector<Dungeon>(size_t(count > 0 ? count : 0));
    current_level = 0;
    for (Dungeon& level : levels)
        level.Setup(graphics, creature_infos, object_infos, &creatures, &objects);
}
