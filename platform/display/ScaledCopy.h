// SPDX-License-Identifier: MIT
// Kit-internal: puts a window's frame into the pixels of its screen window,
// each frame pixel as a whole-factor block (nearest neighbour), so a present
// copies only the rectangle that changed and needs no GPU.
#pragma once

#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

namespace kit {

// Where a frame sits in its screen window: frame pixel (x, y) covers the
// factor × factor block at (x0 + x·factor, y0 + y·factor).
struct Placement {
    int32 factor = 1;
    int32 x0 = 0;
    int32 y0 = 0;
};

// A rectangle of screen-window pixels; empty when w or h is 0.
struct PixelRect {
    int32 x = 0, y = 0, w = 0, h = 0;
};

// The screen-window pixels that `area` (frame coordinates) covers, cut to
// a window of toWidth × toHeight.
PixelRect placed_rect(BRect area, Placement at, int32 toWidth, int32 toHeight);

// Copies `area` of a frameWidth × frameHeight frame of 32-bit pixels into a
// toWidth × toHeight target of 32-bit pixels, `toPitch` bytes a row. Answers
// the target pixels written.
PixelRect copy_scaled(const uint32* frame, int32 frameWidth, int32 frameHeight, BRect area,
    Placement at, uint32* to, int32 toPitch, int32 toWidth, int32 toHeight);

} // namespace kit
