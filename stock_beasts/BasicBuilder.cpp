#include "stock_beasts/Beasts.h"

#include <cstdlib>

namespace stock_beasts {

PlayerInfo::PlayerInfo()
{
    name = "Warrior";
    flags = CREATURE_PLAYER_CLASS;
}

Creature* PlayerInfo::Create()
{
    Creature* creature = new Player();
    creature->kind = name;
    return creature;
}

OrcInfo::OrcInfo()
{
    name = "orc_basic";
}

Creature* OrcInfo::Create()
{
    Creature* creature = new Orc();
    creature->kind = name;
    return creature;
}

bool OrcInfo::ShouldPlace(int)
{
    return random() % 3 == 0;
}

RatInfo::RatInfo()
{
    name = "rat_white";
}

Creature* RatInfo::Create()
{
    Creature* creature = new Rat();
    creature->kind = name;
    return creature;
}

bool RatInfo::ShouldPlace(int)
{
    return true;
}

BasicBuilder::BasicBuilder() : CreatureBuilder("BasicBuilder"), table {&player, &orc, &rat, nullptr}
{
    infos = table;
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
