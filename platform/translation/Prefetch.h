// SPDX-License-Identifier: MIT
// Pictures decoded ahead, at start-up.
//
// A program that knows which pictures its first windows read can have them
// decoded in threads of their own while the main thread opens the display;
// GetBitmapFile then hands each one over, by its path, instead of reading the
// file again. A picture is handed over once: a second read of the same path
// reads the file as always. A picture that could not be decoded ahead is read
// as always too, so whatever GetBitmapFile answers, and says, stays the same.
#pragma once

#include <functional>
#include <string>
#include <vector>

class BBitmap;

namespace kit {

// In a thread of its own: runs `first` (may be empty) while `paths`
// (absolute) are decoded, each in a thread of its own, then runs `after`
// (what nobody waits for). One prefetch at a time: a second call waits for
// the first.
void start_prefetch(std::vector<std::string> paths, std::function<void()> first = {},
    std::function<void()> after = {});
// Waits for the thread and drops what was not taken.
void finish_prefetch();
// The bitmap decoded ahead from `path` (relative to the working folder, or
// absolute), waiting for it when it is under way; null when it was not asked
// for, already taken, or failed. The caller owns it.
BBitmap* take_prefetched(const char* path);

} // namespace kit
