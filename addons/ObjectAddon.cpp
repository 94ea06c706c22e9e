#include "addons/ObjectAddon.h"

#include "addons/AddonLoader.h"
#include "platform/kernel/image.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

ObjectInfo* fake_object_info[1] = {nullptr};

ObjectInfo::ObjectInfo() : name(nullptr), reserved{0, 0, 0}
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
    if (!typeName || !infos)
        return nullptr;
    for (ObjectInfo** info = infos; *info; info++)
        if ((*info)->name && strcmp((*info)->name, typeName) == 0)
            return (*info)->Create();
    return nullptr;
}

int ObjectBuilder::NumObjects() const
{
    int count = 0;
    if (infos)
        while (infos[count])
            count++;
    return count;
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
}

void ObjectInfoSet::LoadAddons()
{
    char folder[4096];
    addon_folder(folder, sizeof(folder));
    LoadAddons(folder);
}

void ObjectInfoSet::LoadAddons(const char* folder)
{
    printf("Loading objects\n");
    scan_addons(folder, "CreateObjectBuilder", [this](image_id image, void* entryPoint) {
        images += reinterpret_cast<long*>(intptr_t(image));
        auto create = reinterpret_cast<ObjectBuilder* (*)()>(entryPoint);
        ObjectBuilder* builder = create();
        if (!builder)
            return;
        // Always the base's value: an object builder is never turned away.
        printf("  Addon version: 0x%.04lX\n", long(builder->AddonVersion()));
        builders += builder;
        int count = builder->NumObjects();
        for (int i = 0; i < count; i++) {
            ObjectInfo* info = builder->ObjectAt(i);
            printf("  Adding object type '%s'\n", info->name ? info->name : "");
            infos += info;
        }
    });
    printf("Loading objects done\n");
}

void ObjectInfoSet::UnloadAddons()
{
    while (ObjectBuilder* builder = builders[0]) {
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

ObjectInfo* ObjectInfoSet::FindObject(const char* typeName) const
{
    if (!typeName)
        return nullptr;
    for (int32 i = 0; i < infos.NumItems(); i++) {
        ObjectInfo* info = infos[i];
        if (info->name && strcmp(info->name, typeName) == 0)
            return info;
    }
    return nullptr;
}
