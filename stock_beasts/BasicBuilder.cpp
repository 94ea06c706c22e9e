// SPDX-License-Identifier: MIT
#include "stock_beasts/Beasts.h"

namespace stock_beasts {

BasicBuilder::BasicBuilder() : CreatureBuilder("BasicBuilder")
{
    infos = kinds.table;
}

uint32 BasicBuilder::AddonVersion()
{
    return CREATURE_ADDON_VERSION;
}

Creature* BasicBuilder::Create(const char*)
{
    // Creatures are made through the descriptors only.
    return nullptr;
}

} // namespace stock_beasts

extern "C" CreatureBuilder* CreateBuilder()
{
    return new stock_beasts::BasicBuilder();
}
