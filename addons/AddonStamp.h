// SPDX-License-Identifier: MIT
// The interface stamp of plug-ins built with the kit for plug-in makers.
//
// CREATURE_ADDON_VERSION (0x101) is what a creature builder answers once its
// code runs; the stamp is read from the library file before anything of it
// runs, so a plug-in built against other class layouts than the running game
// is turned away before its constructors could touch them. The number grows
// whenever a class a plug-in derives from or calls changes its layout or its
// virtual operations. Plug-ins without a stamp load as they always did.
#pragma once

#include "platform/support/SupportDefs.h"

inline constexpr uint32 DREKMOR_ADDON_ABI = 2;

// The data symbol, beside the entry point, that holds a plug-in's stamp.
#define DREKMOR_ADDON_STAMP_SYMBOL "drekmor_addon_abi"

// Defines the stamp; one source file of a plug-in says it once (the kit's
// drekmor_add_plugin adds such a file itself).
#define DREKMOR_ADDON_STAMP()                                                                      \
    extern "C" __attribute__((visibility("default"), used)) const uint32 drekmor_addon_abi         \
        = DREKMOR_ADDON_ABI
