// SPDX-License-Identifier: MIT
// Continuing where the player left off.
//
// A main window that closes with a game in progress saves it, through the
// same checked writer as any save, as continue.dks in the game's state
// folder ($XDG_STATE_HOME/drekmor, by default ~/.local/state/drekmor), with
// its record beside it. The new-game dialog offers it back ("Continue", or
// --continue).
//
// The kept game belongs to the game it holds: a game that ends (death,
// leaving the dungeon) removes it only when that game was loaded from this
// very file (Game::origin), so another game, new or opened from a file,
// never costs it. A game quit while another is kept takes its place only
// after the other has been moved to the saves folder, where the open panel
// finds it.
#pragma once

#include "game/DungeonKind.h"

#include <string>

class BMessenger;
class Game;
class MainWindow;

inline constexpr const char* kContinueName = "continue.dks";
// A save's record file is its name with this after it.
inline constexpr const char* kRecordSuffix = ".record";

// $XDG_STATE_HOME/drekmor (the usual fallback to ~/.local/state), not
// created here; empty when unknown.
std::string drekmor_state_folder();
// Where the continue file is; empty when the state folder is unknown. A kept
// game from before, in the data folder, is moved here on the way.
std::string continue_file_path();
// The file is the program's own, in its own folder: it is read only when it
// is a plain file there, never through a link (nor written through one).
// Its path when it is, else empty.
std::string continue_file_to_read();
// Whether it is such a file and its header reads as a save.
bool continue_file_usable();
// The main window's question about a game it could not keep is open.
void set_quit_question_open(bool open);
// Whether the window holds a game in progress that quitting would keep.
bool needs_keeping(const MainWindow* window);
// Saves the game in progress for continuing; nothing for no game or an ended
// one. Empty when kept (or nothing was to keep), else why not, in a few words.
std::string keep_for_continue(MainWindow* window);
// Whether the application should leave its windows alone for now: the main
// window still has a game to keep, or asks what to do with it, or waits for
// the save it was told to make instead (MainWindow::QuitRequested). The main
// window is then told to quit, unless it is asking already.
bool quit_waits_for_game(const BMessenger& mainWindow);

// The game has ended: it is not kept for continuing any more. Another game
// kept there stays.
void game_finished(MainWindow* window);

// The record file beside a save at `path`, read into the game when it
// belongs to the state of the save the game was read from; otherwise the
// game keeps the record it was started with from what the save holds.
void read_record_beside(Game& game, const std::string& path);
// The dungeon the record beside the save at `path` names; false, `kind`
// untouched, when there is no record there to read.
bool record_dungeon_beside(const std::string& path, dungeon_kind* kind);
