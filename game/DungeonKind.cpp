// SPDX-License-Identifier: MIT
#include "game/DungeonKind.h"

#include "addons/AddonLoader.h"
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"

// Converts dungeon kinds to and from text, and switches the registries between kinds by folder
// path. use_dungeon and dungeon_in_use each work out that path anew through extended_addon_folder,
// so changing the override between the two calls makes the second ask about another folder.
const char* dungeon_label(dungeon_kind kind)
{
    return kind == dungeon_kind::extended ? "Extended" : "Classic";
}

const char* dungeon_word(dungeon_kind kind)
{
    return kind == dungeon_kind::extended ? "extended" : "classic";
}

bool dungeon_from_word(const std::string& word, dungeon_kind* kind)
{
    dungeon_kind found;
    // Matching is exact: "EXTENDED" returns false and leaves *kind untouched.
    if (word == "classic" || word == "Classic")
        found = dungeon_kind::classic;
    else if (word == "extended" || word == "Extended")
        found = dungeon_kind::extended;
    else
        return false;
    if (kind != nullptr)
        *kind = found;
    return true;
}

namespace {

std::string& extended_override()
{
    static std::string folder;
    return folder;
}

} // namespace

void set_extended_addon_folder(const std::string& folder)
{
    extended_override() = folder;
}

std::string extended_addon_folder()
{
    if (!extended_override().empty())
        return extended_override();
    char folder[4096];
    addon_folder(folder, sizeof(folder));
    // Without this test an empty folder would become "/extended", a path at the root.
    if (folder[0] == '\0')
        return "";
    return std::string(folder) + "/extended";
}

bool use_dungeon(dungeon_kind kind, CreatureInfoSet* creatures, ObjectInfoSet* objects)
{
    const std::string folder = extended_addon_folder();
    const bool use = kind == dungeon_kind::extended;
    bool any = false;
    if (objects != nullptr)
        any = objects->UseFolder(folder.c_str(), use) || any;
    // UseFolder stands left of || so that it runs even when the objects already set any to true.
    if (creatures != nullptr)
        any = creatures->UseFolder(folder.c_str(), use) || any;
    // Classic answers false whatever UseFolder returned.
    return use && any;
}

dungeon_kind dungeon_in_use(const CreatureInfoSet* creatures)
{
    return creatures != nullptr && creatures->UsingFolder(extended_addon_folder().c_str())
        ? dungeon_kind::extended
        : dungeon_kind::classic;
}
