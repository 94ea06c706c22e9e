// SPDX-License-Identifier: MIT
#include "addons/ObjectAddon.h"

#include "addons/AddonLoader.h"
#include "addons/AddonRegistry.h"

#include <cstdio>

// Keeps the item kinds that plug-ins offer, on the same templates as the creature registry but
// without a version check. A load runs from LoadFolders through load_builders, and UseFolder later
// rebuilds infos from the lists held in extras. Builders own the kinds and images keep the
// builders' code loaded, so UnloadAddons empties all three lists together.
struct ObjectInfoSet::extra_kinds : addon_registry::extra_folders<ObjectInfo> {};

ObjectInfo* fake_object_info[1] = {nullptr};

ObjectInfo::ObjectInfo() : name(nullptr), reserved {0, 0, 0}
{
}

Object* ObjectInfo::Create()
{
    return nullptr;
}

bool ObjectInfo::ShouldPlace(int)
{
    return true;
}

ObjectBuilder::ObjectBuilder(const char* builderName) : name(builderName), infos(fake_object_info)
{
}

Object* ObjectBuilder::Create(const char* typeName)
{
    ObjectInfo* info = addon_registry::find_in_table(infos, typeName);
    // Null can mean an unknown name or a kind that keeps the base Create.
    return info ? info->Create() : nullptr;
}

int ObjectBuilder::NumObjects() const
{
    return addon_registry::count_table(infos);
}

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    printf("default CreateObjectBuilder\n");
    return nullptr;
}

ObjectInfoSet::ObjectInfoSet()
{
}

ObjectInfoSet::~ObjectInfoSet()
{
    UnloadAddons();
    delete extras;
}

bool ObjectInfoSet::UseFolder(const char* folder, bool use)
{
    if (!extras)
        extras = new extra_kinds;
    return extras->Use(infos, folder, use, [this](const char* path) { LoadFolders({path}); });
}

bool ObjectInfoSet::UsingFolder(const char* folder) const
{
    // extras is made by the first UseFolder, so without it no folder can be in use.
    return extras && extras->Using(folder);
}

void ObjectInfoSet::LoadAddons()
{
    LoadFolders(addon_folders());
}

void ObjectInfoSet::LoadAddons(const char* folder)
{
    // A std::string cannot be built from null; the empty name is skipped by scan_addons, leaving
    // just the two printed lines.
    LoadFolders({folder ? folder : ""});
}

void ObjectInfoSet::LoadFolders(const std::vector<std::string>& folders)
{
    printf("Loading objects\n");
    // The version is always the base's: an object builder is never turned away.
    for (const std::string& folder : folders)
        addon_registry::load_builders(
            folder.c_str(), "CreateObjectBuilder", "object", nullptr, builders, infos, images);
    printf("Loading objects done\n");
}

void ObjectInfoSet::UnloadAddons()
{
    addon_registry::unload_builders(builders, infos, images);
    if (extras)
        extras->Forget();
}

ObjectInfo* ObjectInfoSet::FindObject(const char* typeName) const
{
    // The first match wins, so after LoadAddons() a kind beside the program hides one of the same
    // name in the user's folder.
    return addon_registry::find_in_list(infos, typeName);
}
