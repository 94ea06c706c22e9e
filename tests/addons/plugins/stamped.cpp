// SPDX-License-Identifier: MIT
// A plug-in of both sorts, stamped with STAMP (the running game's interface,
// or another). Its static constructor says when any of its code ran.
#include "addons/AddonStamp.h"
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"

#include <cstdio>

namespace {

struct Announce {
    Announce() { printf("stamped code ran\n"); }
} announce;

class Kind : public CreatureInfo {
public:
    Kind() { name = "stamped_kind"; }
};

class Builder : public CreatureBuilder {
public:
    Builder() : CreatureBuilder("StampedBuilder"), table {&kind, nullptr} { infos = table; }
    uint32 AddonVersion() override { return CREATURE_ADDON_VERSION; }
    Kind kind;
    CreatureInfo* table[2];
};

} // namespace

extern "C" __attribute__((visibility("default"), used)) const uint32 drekmor_addon_abi = STAMP;

extern "C" CreatureBuilder* CreateBuilder()
{
    return new Builder();
}

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    return nullptr;
}
