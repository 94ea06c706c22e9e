#include "addons/CreatureAddon.h"

#include "addons/AddonLoader.h"
#include "platform/kernel/image.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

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
    if (!typeName || !infos)
        return nullptr;
    for (CreatureInfo** info = infos; *info; info++)
        if ((*info)->name && strcmp((*info)->name, typeName) == 0)
            return (*info)->Create();
    return nullptr;
}

int CreatureBuilder::NumCreatures() const
{
    int count = 0;
    if (infos)
        while (infos[count])
            count++;
    return count;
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
    scan_addons(folder, "CreateBuilder", [this](image_id image, void* entryPoint) {
        images += reinterpret_cast<long*>(intptr_t(image));
        auto create = reinterpret_cast<CreatureBuilder* (*)()>(entryPoint);
        CreatureBuilder* builder = create();
        if (!builder)
            return;
        uint32 version = builder->AddonVersion();
        printf("  Addon version: 0x%.04lX\n", long(version));
        if (version != CREATURE_ADDON_VERSION) {
            printf("  Invalid version number, unloading addon!\n");
            // The builder's own code lives in the image: delete it first.
            delete builder;
            images -= reinterpret_cast<long*>(intptr_t(image));
            unload_add_on(image);
            return;
        }
        builders += builder;
        int count = builder->NumCreatures();
        for (int i = 0; i < count; i++) {
            CreatureInfo* info = builder->CreatureAt(i);
            printf("  Adding creature type '%s'\n", info->name ? info->name : "");
            infos += info;
        }
    });
    printf("Loading creatures done\n");
}

void CreatureInfoSet::UnloadAddons()
{
    while (CreatureBuilder* builder = builders[0]) {
        builders -= builder;
        delete builder;
    }
    while (long* image = images[0]) {
        images -= image;
        unload_add_on(image_id(intptr_t(image)));
    }
    // The kinds lived in the builders just deleted.
    infos.Clear(false);
}

CreatureInfo* CreatureInfoSet::FindCreature(const char* typeName) const
{
    if (!typeName)
        return nullptr;
    for (int32 i = 0; i < infos.NumItems(); i++) {
        CreatureInfo* info = infos[i];
        if (info->name && strcmp(info->name, typeName) == 0)
            return info;
    }
    return nullptr;
}
