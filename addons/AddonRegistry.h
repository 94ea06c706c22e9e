// SPDX-License-Identifier: MIT
// What the creature and object registries do alike: kinds listed in
// null-ended tables, found by type name, and builders kept with the images
// their code lives in. Each registry keeps its own lines and checks.
#pragma once

#include "addons/AddonLoader.h"
#include "core/List.h"
#include "platform/kernel/image.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace addon_registry {

// Kinds before the null that ends a table; none for a missing table.
template <class Info> int count_table(Info* const* table)
{
    int count = 0;
    if (table)
        while (table[count])
            count++;
    return count;
}

// The first kind of that exact name in a table; null when none has it.
template <class Info> Info* find_in_table(Info* const* table, const char* typeName)
{
    if (!typeName || !table)
        return nullptr;
    for (Info* const* info = table; *info; info++)
        if ((*info)->name && strcmp((*info)->name, typeName) == 0)
            return *info;
    return nullptr;
}

// The first registered kind of that exact name; null when none has it.
template <class Info> Info* find_in_list(const List<Info>& infos, const char* typeName)
{
    if (!typeName)
        return nullptr;
    for (int32 i = 0; i < infos.NumItems(); i++) {
        Info* info = infos[i];
        if (info->name && strcmp(info->name, typeName) == 0)
            return info;
    }
    return nullptr;
}

// Keeps the builder of every plug-in in folder that exports symbol and adds
// its kinds in table order, printing a line for each ("  Adding <sort> type").
// With a required version, a builder answering another is deleted and its
// image unloaded again.
template <class Builder, class Info>
void load_builders(const char* folder, const char* symbol, const char* sort, const uint32* required,
    List<Builder>& builders, List<Info>& infos, List<long>& images)
{
    scan_addons(folder, symbol, [&](image_id image, void* entryPoint) {
        images += reinterpret_cast<long*>(intptr_t(image));
        AddonCrashGuard guard(image_path(image));
        auto create = reinterpret_cast<Builder* (*)()>(entryPoint);
        Builder* builder = create();
        if (!builder)
            return;
        uint32 version = builder->AddonVersion();
        printf("  Addon version: 0x%.04lX\n", long(version));
        if (required && version != *required) {
            printf("  Invalid version number, unloading addon!\n");
            // The builder's own code lives in the image: delete it first.
            delete builder;
            images -= reinterpret_cast<long*>(intptr_t(image));
            unload_add_on(image);
            return;
        }
        builders += builder;
        int count = count_table(builder->infos);
        for (int i = 0; i < count; i++) {
            Info* info = builder->infos[i];
            printf("  Adding %s type '%s'\n", sort, info->name ? info->name : "");
            infos += info;
        }
    });
}

// Builders first, while their code is still loaded, then the images.
template <class Builder, class Info>
void unload_builders(List<Builder>& builders, List<Info>& infos, List<long>& images)
{
    while (Builder* builder = builders[0]) {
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

// The kinds a registry has from folders put in use and out of it
// (UseFolder), and those it had before the first of them.
template <class Info> struct extra_folders {
    struct folder {
        std::string path;
        std::vector<Info*> kinds;
        bool used = false;
    };
    std::vector<folder> folders;
    std::vector<Info*> own;
    bool own_known = false;

    folder* Find(const char* path)
    {
        for (folder& f : folders)
            if (f.path == path)
                return &f;
        return nullptr;
    }

    // The registry's list again: its own kinds, then each used folder's in
    // the order the folders were first used. A kind of the name of one
    // listed already takes its place, so a folder's kinds can stand in for
    // the game's own of the same name while it is in use.
    void Rebuild(List<Info>& infos) const
    {
        std::vector<Info*> list = own;
        for (const folder& f : folders) {
            if (!f.used)
                continue;
            for (Info* kind : f.kinds) {
                bool replaced = false;
                for (Info*& held : list) {
                    if (kind->name && held->name && strcmp(kind->name, held->name) == 0) {
                        held = kind;
                        replaced = true;
                        break;
                    }
                }
                if (!replaced)
                    list.push_back(kind);
            }
        }
        infos.Clear(false);
        for (Info* kind : list)
            infos += kind;
    }

    // load(path) registers the folder's plug-ins at the end of infos.
    template <class Load> bool Use(List<Info>& infos, const char* path, bool use, Load load)
    {
        if (!path || !*path)
            return false;
        if (!own_known) {
            for (int32 i = 0; i < infos.NumItems(); i++)
                own.push_back(infos[i]);
            own_known = true;
        }
        folder* f = Find(path);
        if (!f && !use)
            return false;
        if (!f) {
            Rebuild(infos);
            const int32 before = infos.NumItems();
            load(path);
            folders.push_back(folder {path, {}, false});
            f = &folders.back();
            for (int32 i = before; i < infos.NumItems(); i++)
                f->kinds.push_back(infos[i]);
        }
        f->used = use;
        Rebuild(infos);
        return !use || !f->kinds.empty();
    }

    bool Using(const char* path) const
    {
        for (const folder& f : folders)
            if (path && f.path == path)
                return f.used;
        return false;
    }

    void Forget()
    {
        folders.clear();
        own.clear();
        own_known = false;
    }
};

} // namespace addon_registry
