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

// The kind name of the 64-byte field ending at `end`, or empty when those
// bytes are no such field (a name, its zero, zeros to the end).
std::string kind_field_before(const uint8* data, size_t end);

// A set record that failed at `end` bytes into `data`: when the 64-byte kind
// field just before names a kind that `known` lacks, "made with NAME, which
// is not installed"; otherwise set_failure's words.
template <class Known>
std::string kind_failure(const char* what, const uint8* data, size_t end, size_t left, Known known)
{
    std::string name = kind_field_before(data, end);
    if (!name.empty() && !known(name.c_str()))
        return "made with " + name + ", which is not installed";
    return set_failure(what, left);
}

// Level `number` of `count` that failed with `status`; `record` is where its
// record starts and `left` how many bytes the file held from there.
std::string level_failure(
    int32 number, int32 count, int32 status, const uint8* record, size_t left);
