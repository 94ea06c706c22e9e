// SPDX-License-Identifier: MIT
// Writing 8-bit PNG files over libpng: the headless display's screenshots and
// the picture generator's set. It depends on libpng alone, so the generator
// builds it into itself without the rest of the kit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// Writes w x h pixels, rows one after another, as bytes red, green, blue and,
// when `alpha`, alpha. No time stamp or text chunks: the bytes depend on the
// pixels only. False when the file cannot be made or written in full (a full
// disk included).
bool write_png(const char* path, const uint8_t* pixels, int w, int h, bool alpha);

} // namespace kit
