// SPDX-License-Identifier: MIT
// The creature set's record: every creature re-created by its kind's name.
#include "fuzz/FuzzSupport.h"

#include "creatures/Creature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::load_set<CreatureSet>(data, size, fuzz::game().creatures);
    return 0;
}
