// SPDX-License-Identifier: MIT
// What the end-to-end planners share: each plays seeds headless, one new game
// a seed, and ends each game as the program would when its dialog closes.
#pragma once

#include "game/SetupWindow.h"
#include "platform/display/Headless.h"

#include <cstdio>
#include <cstdlib>

// The seed to start from, argv[2] (1 by default); false with the usage said
// when the first argument is missing.
inline bool first_seed(int argc, char** argv, const char* usage, uint32* first)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s\n", usage);
        return false;
    }
    *first = argc > 2 ? uint32(strtoul(argv[2], nullptr, 10)) : 1;
    return true;
}

inline void end_game(SetupWindow* dialog)
{
    if (dialog->Lock())
        dialog->Quit();
    headless::wait_idle();
}
