// SPDX-License-Identifier: MIT
// The plug-in's two entry points: the game looks up each by name.
#include "Cave.h"

namespace cave {

CaveBuilder::CaveBuilder() : CreatureBuilder("CaveBuilder")
{
    infos = kinds.table;
}

uint32 CaveBuilder::AddonVersion()
{
    return CREATURE_ADDON_VERSION;
}

CaveObjectBuilder::CaveObjectBuilder() : ObjectBuilder("CaveObjectBuilder")
{
    infos = kinds.table;
}

} // namespace cave

extern "C" CreatureBuilder* CreateBuilder()
{
    return new cave::CaveBuilder();
}

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    return new cave::CaveObjectBuilder();
}
