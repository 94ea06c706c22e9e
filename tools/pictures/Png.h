// SPDX-License-Identifier: MIT
#pragma once

#include "tools/pictures/Canvas.h"

#include <string>

namespace pictures {

// Writes the canvas as an 8-bit PNG: RGB when every pixel is opaque, RGBA
// otherwise. No time stamp or text chunks, so the bytes depend on the pixels
// only. Answers false with a reason in *error.
bool write_png(const Canvas& canvas, const std::string& path, std::string* error);

} // namespace pictures
