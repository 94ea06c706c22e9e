// SPDX-License-Identifier: MIT
// Playing a recording back into a real main window.
//
// The window runs headless (or on screen, for watching); the player's
// recorded inputs go through the same view and window calls the game used
// when it was played, so every random draw comes again in the same order.
// Keyframes restore the game through its own loader, which is also how any
// turn is reached quickly: the nearest keyframe before it, then forward.
#pragma once

#include "game/replay/Recording.h"

#include <string>

class MainWindow;

namespace replay {

// Where in the recording a play has got to, and what it found.
struct verdict {
    int32 turns = 0; // turns played
    bool differs = false;
    std::string what; // the first difference, or the damage the play stopped at
    bool ended = false; // an end record was reached and matched
};

// Plays every record of `r` into `window` (locked by the caller for each
// record as it goes), checking each keyframe and the final hash.
verdict verify(MainWindow* window, const reading& r);

// Restores the state of keyframe `index` of `r` (records[index] is one);
// `state` holds the sections up to the keyframe before it and is updated.
bool restore(MainWindow* window, const keyframe& k, const sections& state, std::string* why);

// `Drekmor --verify-replay FILE`: the whole program's run, headless; the
// exit status.
int verify_replay_main(const char* path);

} // namespace replay
