// SPDX-License-Identifier: MIT
// What the fuzz targets share: a file whose bytes come from memory, and a
// game to load into (the shipped plug-ins, a main window on the headless
// display), made once per process.
#pragma once

#include "platform/storage/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CreatureInfoSet;
class Graphics;
class MainWindow;
class ObjectInfoSet;

namespace fuzz {

// A readable BFile holding exactly these bytes (an in-memory file).
std::unique_ptr<BFile> memory_file(const uint8_t* data, size_t size);

struct Game {
    CreatureInfoSet* creatures;
    ObjectInfoSet* objects;
    Graphics* graphics;
    MainWindow* window;
};

// A temporary folder of the run's own, made on first use, which HOME and the
// XDG folders point to from then on: a run never writes into the user's data
// (settings, the continue file the main window keeps when it closes).
const char* own_home();
// Removes that folder; at exit by itself, by hand before an _exit.
void remove_own_home();

// Made on first use, in that home; the game's own lines go to /dev/null from
// then on. The main window is made only by game_window(), for the targets that need it.
// The calling thread holds the window locked from then on: it runs only in
// let_window_run(), which lets it handle what the input posted and waits until
// it has, so whatever an input sets off happens within that input.
Game& game();
MainWindow* game_window();
void let_window_run();
// The same, answering with Enter, as a player would, whatever alert holds the
// window's thread meanwhile (the player died).
void let_window_play();

// Ends the game made by game(), if any: the application quits the main window
// and joins its thread, so the process can then end normally.
void end_game();

// One set record read into a fresh set, which is emptied again.
template <class Set, class Infos> void load_set(const uint8_t* data, size_t size, Infos* infos)
{
    std::unique_ptr<BFile> file = memory_file(data, size);
    Set set;
    set.Load(file.get(), infos);
    set.Clear();
}

} // namespace fuzz
