// SPDX-License-Identifier: MIT
// Why a saved game could not be read, in a player's words.
//
// The loader refuses a file at the first thing wrong with it; these say what
// that was, for the line after "Error reading file" and the alert that names
// the file ("level 3 of 4 is cut short", "made by a newer version").
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstddef>
#include <string>

// The reasons given before a file is known as a save.
inline constexpr const char* kNotASavedGame = "not a saved game";
inline constexpr const char* kCouldNotOpen = "the file could not be opened";
inline constexpr const char* kCouldNotRead = "the file could not be read whole";

// True for the reason a save gives that is damaged, as opposed to a file that
// is no save (for which the alert keeps its own words) or that did not open.
bool a_damaged_save(const std::string& failure);

// The header: `got` bytes of it arrived.
std::string header_failure(const void* bytes, size_t got);

// A set record ("creatures", "items") that failed with `left` bytes unread.
std::string set_failure(const char* what, size_t left);

// Level `number` of `count` that failed with `status`; `record` is where its
// record starts and `left` how many bytes the file held from there.
std::string level_failure(
    int32 number, int32 count, int32 status, const uint8* record, size_t left);
