// SPDX-License-Identifier: MIT
#include "addons/CreatureAddon.h"

#include "addons/AddonLoader.h"
#include "addons/AddonRegistry.h"

#include <cstdio>

// Keeps the creature kinds that plug-ins offer, leaving scanning, lookup and unloading to the
// addon_registry templates. Both LoadAddons forms and UseFolder go through LoadFolders, which
// fills builders, infos and images together. The kinds in infos live in the builders, so no
// pointer to one may be used after UnloadAddons.
struct CreatureInfoSet::extra_kinds : addon_registry::extra_folders<CreatureInfo> {};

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
    // Until a builder sets its own table, infos points at a lone null, so the search finds
    // nothing.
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
    // Must come before the delete, as UnloadAddons still calls into extras.
    UnloadAddons();
    delete extras;
}

bool CreatureInfoSet::UseFolder(const char* folder, bool use)
{
    if (!extras)
        extras = new extra_kinds;
    // Use takes whatever the loader appends to infos as this folder's kinds, so LoadFolders may
    // only add at the end.
    return extras->Use(infos, folder, use, [this](const char* path) { LoadFolders({path}); });
}

bool CreatureInfoSet::UsingFolder(const char* folder) const
{
    return extras && extras->Using(folder);
}

void CreatureInfoSet::LoadAddons()
{
    LoadFolders(addon_folders());
}

void CreatureInfoSet::LoadAddons(const char* folder)
{
    LoadFolders({folder ? folder : ""});
}

void CreatureInfoSet::LoadFolders(const std::vector<std::string>& folders)
{
    printf("Loading creatures\n");
    // Only a creature builder can answer a version of its own.
    const uint32 required = CREATURE_ADDON_VERSION;
    for (const std::string& folder : folders)
        addon_registry::load_builders(
            folder.c_str(), "CreateBuilder", "creature", &required, builders, infos, images);
    printf("Loading creatures done\n");
}

void CreatureInfoSet::UnloadAddons()
{
    addon_registry::unload_builders(builders, infos, images);
    // The remembered kinds died with their builders; kept, they would be listed again by the next
    // UseFolder.
    if (extras)
        extras->Forget();
}

CreatureInfo* CreatureInfoSet::FindCreature(const char* typeName) const
{
    return addon_registry::find_in_list(infos, typeName);
}
