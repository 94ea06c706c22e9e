// SPDX-License-Identifier: MIT
// Every game records itself: the hooks the game calls as it handles inputs.
//
// The recorder is fed on the game's thread only, at the few places where an
// input changes the game. It keeps the events in memory and appends them to
// the recording with each keyframe (every kKeyframeInterval turns), and at
// the end or when the game is kept, so a recording cut short by a crash
// still plays up to its last keyframe. It never draws a random number and
// never touches what the game saves. The keyframe of a load alone is
// finished on a thread of its own: its levels are the bytes the load read,
// which nothing changes, and comparing and deflating 19 of them is most of a
// load's time. Every later call waits for it first.
//
// Recordings live in $XDG_DATA_HOME/drekmor/replays/NAME-YYYYMMDD-HHMMSS.dkr.
// A failure to write one is said once on standard error and never stops the
// game.
#pragma once

#include "core/misc.h"
#include "game/replay/Recording.h"

#include <memory>
#include <string>

class BMessage;
class Creature;
class Game;
class save_bytes;

namespace replay {

// On unless DREKMOR_RECORD=0; the replayer turns it off for its own run.
bool recording_enabled();
void set_recording_enabled(bool on);

// A new game has been made (its record started): a new recording whose
// first keyframe is the whole game.
void game_started(Game& game);
// A game was loaded: into the running recording as a load and a whole
// keyframe, or, with none running, a new recording from it. `read` is what
// it was loaded from, when known: the keyframe's levels are its bytes, and
// the keyframe is written on a thread of its own.
void game_loaded(Game& game, std::shared_ptr<const save_bytes> read = nullptr);
// The loaded game's record has been read from beside its file: a kept
// game goes on writing the recording it was kept with, when that ends in
// the state loaded. The record names the recording written either way.
void game_resumed(Game& game);
void step(direction dir);
void turn_in_place(direction dir);
void level_changed(int32 index);
void item_used(uint32 id);
// After any input handled: a change of what the player holds, made without
// a turn (an item moved), becomes an event.
void input_handled(Game& game);
// Hit points changed from outside the rules.
void hitpoints_set(const Creature& player);
// The game ended, or the window closes on it: the end record and the final
// hash, flushed.
void game_ended(Game& game, end_reason why);

// While a recording is watched: every input of the main window goes here
// instead of to the game; null otherwise.
extern bool (*watch_input)(BMessage* message);

// The recording being written, or "".
std::string current_path();
// The turns recorded so far in the running recording.
int32 current_turn();

} // namespace replay
