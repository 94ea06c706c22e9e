// SPDX-License-Identifier: MIT
// The object set's record: every item re-created by its kind's name.
#include "fuzz/FuzzSupport.h"

#include "creatures/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::load_set<ObjectSet>(data, size, fuzz::game().objects);
    return 0;
}
