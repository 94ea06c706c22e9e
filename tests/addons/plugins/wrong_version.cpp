// SPDX-License-Identifier: MIT
// A creature plug-in built for another interface version.
#include "addons/CreatureAddon.h"

#include <cstdio>

namespace {

// Offers a builder whose AddonVersion is 0x102, with one creature kind in a null-ended table that
// lives inside the builder. The static object prints a line on construction and another on
// destruction, so the output shows loading and unloading.
struct Announce {
    Announce() { printf("wrong_version loaded\n"); }
    ~Announce() { printf("wrong_version unloaded\n"); }
} announce;

class Kind : public CreatureInfo {
public:
    Kind() { name = "from_the_future"; }
};

class Builder : public CreatureBuilder {
public:
    Builder() : CreatureBuilder("FutureBuilder"), table {&kind, nullptr} { infos = table; }
    uint32 AddonVersion() override { return 0x102; }
    Kind kind;
    CreatureInfo* table[2];
};

} // namespace

extern "C" CreatureBuilder* CreateBuilder()
{
    return new Builder();
}
