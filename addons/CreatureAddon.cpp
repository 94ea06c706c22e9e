#include "addons/CreatureAddon.h"

#include "addons/AddonLoader.h"
#include "addons/AddonRegistry.h"

#include <cstdio>

CreatureInfo* fake_info[1] = {nullptr};

CreatureInfo::CreatureInfo() : name(nullptr), flags(0), reserved(0)
{
}

Creature* CreatureInfo::Create()
{
    return nullptr;
}

bool CreatureInfo::ShouldPlace(int)
{
    return false;
}

CreatureBuilder::CreatureBuilder(const char* builderName) : name(builderName), infos(fake_info)
{
}

Creature* CreatureBuilder::Create(const char* typeName)
{
    CreatureInfo* info = addon_registry::find_in_table(infos, typeName);
    return info ? info->Create() : nullptr;
}

int CreatureBuilder::NumCreatures() const
{
    return addon_registry::count_table(infos);
}

extern "C" CreatureBuilder* CreateBuilder()
{
    return nullptr;
}

CreatureInfoSet::CreatureInfoSet()
{
}

CreatureInfoSet::~CreatureInfoSet()
{
    UnloadAddons();
}

void CreatureInfoSet::LoadAddons()
{
    char folder[4096];
    addon_folder(folder, sizeof(folder));
    LoadAddons(folder);
}

void CreatureInfoSet::LoadAddons(const char* folder)
{
    printf("Loading creatures\n");
    // Only a creature builder can answer a version of its own.
    const uint32 required = CREATURE_ADDON_VERSION;
    addon_registry::load_builders(
        folder, "CreateBuilder", "creature", &required, builders, infos, images);
    printf("Loading creatures done\n");
}

void CreatureInfoSet::UnloadAddons()
{
    addon_registry::unload_builders(builders, infos, images);
}

CreatureInfo* CreatureInfoSet::FindCreature(const char* typeName) const
{
    return addon_registry::find_in_list(infos, typeName);
}
