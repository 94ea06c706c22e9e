// SPDX-License-Identifier: MIT
// What the program says about itself: its options, its environment and its
// files, in tables. `--help` prints them and the build writes the manual page
// from the same rows (with the key list of KeyBindings), so neither can lag
// behind the other.
#pragma once

#include <cstdio>
#include <span>

struct command_row {
    const char* name; // "--seed N", "DREKMOR_SCALE=N", "$XDG_DATA_HOME/drekmor/saves/"
    // One line or more, split with '\n' where --help breaks them.
    const char* help;
    // The manual page's further sentences, or null.
    const char* more;
};

std::span<const command_row> command_options();
std::span<const command_row> command_environment();
std::span<const command_row> command_files();

// "Drekmor 1.0.0", the project's version set by the build, and the day it was
// released ("2026-12-31").
const char* version_line();
const char* release_date();

// Writes the help or the version line; false when the output could not be
// written whole (a full disk, a closed pipe).
bool print_usage(FILE* out);
bool print_version(FILE* out);
