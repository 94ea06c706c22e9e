// SPDX-License-Identifier: MIT
// The object side of the plug-in interface, and its registry.
//
// An object plug-in exports CreateObjectBuilder; its builder lists item kinds
// as a null-ended array of ObjectInfo pointers. Unlike creature builders, the
// version an object builder reports is the base's and cannot be changed.
#pragma once

#include "addons/AddonKinds.h"
#include "core/List.h"
#include "platform/support/SupportDefs.h"

#include <string>
#include <vector>

class Object;
class ObjectBuilder;

inline constexpr uint32 OBJECT_ADDON_VERSION = 0x101;

// One item kind. Never deleted by the program: it lives in its builder.
class ObjectInfo {
public:
    ObjectInfo();

    // A new object of this kind, owned by the caller; the base makes none.
    virtual Object* Create();
    // Whether population may place one on that level; the base answers true.
    virtual bool ShouldPlace(int level);

    const char* name;
    uint32 reserved[3];
};

// An item kind made by the class T (see KindInfo); the base places it anywhere.
template <class T, const char* Name, bool (*Place)(int) = nullptr>
using ObjectKind = KindInfo<ObjectInfo, T, Name, Place>;

extern ObjectInfo* fake_object_info[1];

// Kinds live in their builders: a list of them never destroys its items.
template <> inline void List<ObjectInfo>::DestroyItems()
{
}

class ObjectBuilder {
public:
    explicit ObjectBuilder(const char* name);

    virtual Object* Create(const char* typeName);
    // Declared last so Create keeps its place; see CreatureBuilder.
    virtual ~ObjectBuilder() = default;

    uint32 AddonVersion() const { return OBJECT_ADDON_VERSION; }
    int NumObjects() const;
    ObjectInfo* ObjectAt(int index) const { return infos[index]; }

    const char* name;
    ObjectInfo** infos;
};

extern "C" {
// The program's own entry point; prints "default CreateObjectBuilder" and makes none.
ObjectBuilder* CreateObjectBuilder();
}

class ObjectInfoSet {
public:
    ObjectInfoSet();
    ~ObjectInfoSet();
    ObjectInfoSet(const ObjectInfoSet&) = delete;
    ObjectInfoSet& operator=(const ObjectInfoSet&) = delete;

    void LoadAddons();
    void LoadAddons(const char* folder);
    void UnloadAddons();
    // The kinds of the plug-ins of `folder` in use or not. Used the first
    // time, the folder is loaded and its kinds registered after all others;
    // not used, they leave the list but their libraries stay loaded until
    // UnloadAddons (a game may still hold their objects); used again, they come
    // back at the end in the same order. A kind of the name of one registered
    // before takes that one's place while the folder is in use. False when
    // the folder gave no kind.
    bool UseFolder(const char* folder, bool use);
    // Whether the kinds of `folder` are in use now.
    bool UsingFolder(const char* folder) const;

    int NumObjects() const { return infos.NumItems(); }
    ObjectInfo* ObjectAt(int index) const { return infos[index]; }
    ObjectInfo* FindObject(const char* typeName) const;

    List<ObjectInfo> infos;
    List<ObjectBuilder> builders;
    List<long> images;

private:
    struct extra_kinds;
    extra_kinds* extras = nullptr;
    // Prints the opening and closing lines once around all the folders.
    void LoadFolders(const std::vector<std::string>& folders);
};
