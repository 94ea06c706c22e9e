// SPDX-License-Identifier: MIT
// Built twice, as duplicate_a and duplicate_b: both offer the same type names
// and are told apart by the creature kind's flags, TWIN_FLAGS.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"

namespace {

class Kind : public CreatureInfo {
public:
    Kind()
    {
        name = "twin_kind";
        flags = TWIN_FLAGS;
    }
};

class Item : public ObjectInfo {
public:
    Item() { name = "twin_item"; }
};

class Builder : public CreatureBuilder {
public:
    Builder() : CreatureBuilder("Twin"), table {&kind, nullptr} { infos = table; }
    uint32 AddonVersion() override { return 0x101; }
    Kind kind;
    CreatureInfo* table[2];
};

class Items : public ObjectBuilder {
public:
    Items() : ObjectBuilder("TwinItems"), table {&item, nullptr} { infos = table; }
    Item item;
    ObjectInfo* table[2];
};

} // namespace

extern "C" CreatureBuilder* CreateBuilder()
{
    return new Builder();
}

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    return new Items();
}
