// SPDX-License-Identifier: MIT
// A library that links against the game but offers no entry point.
#include "addons/CreatureAddon.h"

#include <cstdio>

namespace {

struct Announce {
    Announce() { printf("no_entry loaded\n"); }
    ~Announce() { printf("no_entry unloaded\n"); }
} announce;

} // namespace

extern "C" int NotAnEntryPoint()
{
    return fake_info[0] == nullptr;
}
