// SPDX-License-Identifier: MIT
// Entry points of both kinds that make no builder.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"

extern "C" CreatureBuilder* CreateBuilder()
{
    return nullptr;
}

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    return nullptr;
}
