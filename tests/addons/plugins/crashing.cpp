// SPDX-License-Identifier: MIT
// A creature plug-in whose entry point dies: a bad write, or an abort.
#include "addons/CreatureAddon.h"

#include <cstdlib>

extern "C" CreatureBuilder* CreateBuilder()
{
#if CRASH_BY_ABORT
    abort();
#else
    *static_cast<volatile int*>(nullptr) = 1;
    return nullptr;
#endif
}
