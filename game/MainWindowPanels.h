// SPDX-License-Identifier: MIT
// Where games live: the folder both panels start in, the name the save panel
// offers, and the file the replace question leaves alone.
//
// The first time, the panels open in the saves folder (created when first
// needed); afterwards in the folder last saved to or loaded from, which the
// settings file keeps beside the window frame.
#pragma once

#include <string>

class MainWindow;

// $XDG_DATA_HOME/drekmor (the usual fallback to ~/.local/share), not
// created here; empty when unknown.
std::string drekmor_data_folder();
// The saves folder inside it, created when missing; empty when it cannot be.
std::string saves_folder();

// Puts the panel in its folder (and the save panel's name, its question) and
// shows it; a panel showing already only comes to the front. The open panel
// asks first when turns were played since the game was last saved or loaded.
void show_save_panel(MainWindow* window);
void show_open_panel(MainWindow* window);
// Turns played since the game was started, loaded or last saved.
bool has_unsaved_turns(const MainWindow* window);
// A file panel of the window is showing: the game behind it takes no input.
bool file_panel_showing(const MainWindow* window);
// A game was saved to or loaded from `path`: it is this game's file now, and
// its folder the one the panels open in next.
void game_file_used(MainWindow* window, const char* path);
