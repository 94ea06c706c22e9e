// SPDX-License-Identifier: MIT
// The plug-in's two entry points, and where its kinds are placed.
#include "Extended.h"

#include "dungeon/Dungeon.h"

#include <cstdlib>
#include <cstring>

namespace extended {

template <const char* Name> bool place_monster(int level)
{
    static const rules::Band* band = rules::band_of(rules::kMonsters, Name);
    return band != nullptr && rules::in_band(*band, level, dungeon_depth())
        && random() % band->one_in == 0;
}

template <const char* Name> bool place_item(int level)
{
    static const rules::Band* band = rules::band_of(rules::kItems, Name);
    return band != nullptr && rules::in_band(*band, level, dungeon_depth())
        && random() % band->one_in == 0;
}

// Population asks every kind in turn: the first ask on the bottom level
// places the guardian, every later one finds it there and refuses.
bool place_guardian(int level)
{
    Dungeon* here = current_dungeon;
    if (level != dungeon_depth() || here == nullptr || here->creatures == nullptr)
        return false;
    for (int32 i = 0; i < here->creatures->NumCreatures(); i++) {
        Creature* creature = here->creatures->CreatureAt(i);
        if (creature->pos.level == level && creature->kind != nullptr
            && strcmp(creature->kind, kind::guardian) == 0)
            return false;
    }
    return true;
}

ExtendedBuilder::ExtendedBuilder() : CreatureBuilder("ExtendedBuilder")
{
    infos = kinds.table;
}

uint32 ExtendedBuilder::AddonVersion()
{
    return CREATURE_ADDON_VERSION;
}

ExtendedObjectBuilder::ExtendedObjectBuilder() : ObjectBuilder("ExtendedObjectBuilder")
{
    infos = kinds.table;
}

} // namespace extended

extern "C" CreatureBuilder* CreateBuilder()
{
    return new extended::ExtendedBuilder();
}

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    return new extended::ExtendedObjectBuilder();
}
