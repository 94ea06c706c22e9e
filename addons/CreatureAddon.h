// SPDX-License-Identifier: MIT
// The creature side of the plug-in interface, and its registry.
//
// A creature plug-in is a shared library in the "add-ons" folder beside the
// program that exports CreateBuilder. The builder lists the plug-in's kinds as
// a null-ended array of CreatureInfo pointers; the registry loads every such
// library it finds, checks the builder's version and registers the kinds in
// folder order, then plug-in order. Kinds are found again by type name, which
// is the key of a saved creature.
#pragma once

#include "addons/AddonKinds.h"
#include "core/List.h"
#include "platform/support/SupportDefs.h"

#include <string>
#include <vector>

class Creature;
class CreatureBuilder;

// The interface version a creature builder must answer.
inline constexpr uint32 CREATURE_ADDON_VERSION = 0x101;
// Bit of CreatureInfo::flags: the kind is offered as a player class.
inline constexpr uint32 CREATURE_PLAYER_CLASS = 0x1;

// One creature kind. Never deleted by the program: it lives in its builder.
class CreatureInfo {
public:
    CreatureInfo();

    // A new creature of this kind, owned by the caller; the base makes none.
    virtual Creature* Create();
    // Whether population may place one on that level; the base answers false.
    virtual bool ShouldPlace(int level);

    const char* name;
    uint32 flags;
    uint32 reserved;
};

// A creature kind made by the class T (see KindInfo); the base never places one.
template <class T, const char* Name, bool (*Place)(int) = nullptr>
using CreatureKind = KindInfo<CreatureInfo, T, Name, Place>;

// A kind offered as a player class in the new-game dialog.
template <class T, const char* Name> class PlayerClassKind : public CreatureKind<T, Name> {
public:
    PlayerClassKind() { this->flags = CREATURE_PLAYER_CLASS; }
};

// A holder of no kinds: where a new builder's infos point.
extern CreatureInfo* fake_info[1];

// Kinds live in their builders: a list of them never destroys its items.
template <> inline void List<CreatureInfo>::DestroyItems()
{
}

class CreatureBuilder {
public:
    explicit CreatureBuilder(const char* name);

    virtual uint32 AddonVersion() = 0;
    // The first listed kind of that exact name creates one; null when none has it.
    virtual Creature* Create(const char* typeName);
    // Declared last so the listed operations keep their places; the registry
    // deletes builders while their library is still loaded.
    virtual ~CreatureBuilder() = default;

    int NumCreatures() const;
    // No range check: callers stay below NumCreatures().
    CreatureInfo* CreatureAt(int index) const { return infos[index]; }

    const char* name;
    CreatureInfo** infos;
};

extern "C" {
// The program's own entry point: a plug-in without one contributes nothing.
CreatureBuilder* CreateBuilder();
}

class CreatureInfoSet {
public:
    CreatureInfoSet();
    ~CreatureInfoSet();
    CreatureInfoSet(const CreatureInfoSet&) = delete;
    CreatureInfoSet& operator=(const CreatureInfoSet&) = delete;

    // Registers the plug-ins of "add-ons" beside the running executable, then
    // those of the user's folder ($XDG_DATA_HOME/drekmor/add-ons).
    void LoadAddons();
    // The same for any folder; prints the same lines.
    void LoadAddons(const char* folder);
    void UnloadAddons();
    // The kinds of the plug-ins of `folder` in use or not. Used the first
    // time, the folder is loaded and its kinds registered after all others;
    // not used, they leave the list but their libraries stay loaded until
    // UnloadAddons (a game may still hold their creatures); used again, they come
    // back at the end in the same order. A kind of the name of one registered
    // before takes that one's place while the folder is in use. False when
    // the folder gave no kind.
    bool UseFolder(const char* folder, bool use);
    // Whether the kinds of `folder` are in use now.
    bool UsingFolder(const char* folder) const;

    int NumCreatures() const { return infos.NumItems(); }
    // Null outside 0 to NumCreatures() - 1.
    CreatureInfo* CreatureAt(int index) const { return infos[index]; }
    CreatureInfo* FindCreature(const char* typeName) const;

    List<CreatureInfo> infos;
    List<CreatureBuilder> builders;
    // Image ids, kept in the pointer slots.
    List<long> images;

private:
    struct extra_kinds;
    extra_kinds* extras = nullptr;
    // Prints the opening and closing lines once around all the folders.
    void LoadFolders(const std::vector<std::string>& folders);
};
