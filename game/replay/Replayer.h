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
#include <vector>

class BMessage;
class CreatureInfoSet;
class ObjectInfoSet;
class MainWindow;

namespace replay {

// Where in the recording a play has got to, and what it found.
struct verdict {
    int32 turns = 0; // turns played
    bool differs = false;
    std::string what; // the first difference, or the damage the play stopped at
    bool ended = false; // an end record was reached and matched
};

// Plays a recording record by record; the caller holds the window locked.
class Playback {
public:
    Playback(MainWindow* window, const reading& r);
    // Plays the next record; false when there is none or it went wrong
    // (v says how).
    bool Next();
    bool Done() const;
    // Reaches the state after `turn` turns: the nearest keyframe before it,
    // then forward.
    bool Seek(int32 turn);
    // The turns of the whole recording.
    int32 Turns() const;
    // The index of the record played next.
    size_t Position() const { return index; }

    verdict v;

private:
    MainWindow* window;
    const reading& r;
    size_t index = 0;
    sections reference;
    bool loading = true; // the next keyframe is restored, not compared
    // After a seek in a recording whose keyframes lack the live state
    // (format 2): every keyframe is restored, not compared, and the end not
    // checked, since a path or a rat's anger is lost at the seek.
    bool resync = false;
    std::vector<bool> touched;
    int32 last_same = 0;
};

// What a watch does to reach `turn`: the log and its history show what they
// showed at that turn, the lines of the turns before it as they came, none
// of the loading's. The caller holds the window locked; the window's input
// goes through watch_input (log_input below) for the lines to be sorted.
bool seek_with_log(MainWindow* window, Playback& play, int32 turn);
// Turns played before a seek's turn so the log holds what it held then:
// in a quiet game too, more lines than the panel shows.
inline constexpr int32 kLogTurns = 2000;
// The watch's share of the window's input: false for a message it leaves
// to the window.
bool log_input(MainWindow* window, BMessage* message);

// Plays every record of `r` into `window` (locked by the caller for each
// record as it goes), checking each keyframe and the final hash.
verdict verify(MainWindow* window, const reading& r);

// Restores the state of keyframe `index` of `r` (records[index] is one);
// `state` holds the sections up to the keyframe before it and is updated.
bool restore(MainWindow* window, const keyframe& k, const sections& state, std::string* why);

// Reads a recording this program can play; false after a line on standard
// error saying why not.
bool open_recording(const char* path, bytes* data, reading* r);

// The kinds a recording was made with: every plug-in folder's, in the
// Extended dungeon's order when it lists Extended's; then the working folder
// is the program's, where the pictures are. False when that folder is missing.
bool load_recording_kinds(const reading& r, const std::vector<std::string>& folders,
    CreatureInfoSet* creatures, ObjectInfoSet* objects);

// `Drekmor --verify-replay FILE`: the whole program's run, headless; the
// exit status.
int verify_replay_main(const char* path);

// `Drekmor --replay FILE`: the recording in the game's window; the exit status.
int watch_replay_main(const char* path);

} // namespace replay
