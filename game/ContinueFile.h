// SPDX-License-Identifier: MIT
// Continuing where the player left off.
//
// A main window that closes with a game in progress saves it, through the
// same checked writer as any save, as continue.dks in the game's data folder.
// The new-game dialog offers it back ("Continue", or --continue), and a game
// that ends (death, leaving the dungeon) removes it, so a finished game is
// never offered again.
#pragma once

#include <string>

class MainWindow;

inline constexpr const char* kContinueName = "continue.dks";

// Where the continue file is; empty when the data folder is unknown.
std::string continue_file_path();
// The file is the program's own, in its own folder: it is read only when it
// is a plain file there, never through a link (nor written through one).
// Its path when it is, else empty.
std::string continue_file_to_read();
// Whether it is such a file and its header reads as a save.
bool continue_file_usable();
// Saves the game in progress for continuing; nothing for no game or an ended one.
void keep_for_continue(MainWindow* window);
// The game has ended: nothing is kept for continuing.
void game_finished(MainWindow* window);
