// SPDX-License-Identifier: MIT
// Kit-internal: puts a window's frame into the pixels of its screen window,
// so a present copies only the rectangle that changed and needs no GPU.
//
// At a whole factor each frame pixel becomes a factor × factor block
// (nearest neighbour). At any other factor f the copy is sharp: the frame is
// taken as enlarged to the next whole factor up, k = ⌈f⌉, by nearest
// neighbour, and that image is sampled bilinearly at the centre of every
// screen pixel. Inside a frame pixel the k× image is one colour, so the
// sample is exactly that colour; only within half a k× pixel of an edge
// between two frame pixels does it blend them. Edges stay crisp, frame
// pixels keep an even width, and a picture moved by one frame pixel looks
// the same at its new place (no shimmer). The enlargement is never made: a
// sample needs at most two frame pixels in each direction, found by table.
#pragma once

#include "platform/display/Scaling.h"
#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

namespace kit {

// A rectangle of screen-window pixels; empty when w or h is 0.
struct PixelRect {
    int32 x = 0, y = 0, w = 0, h = 0;
};

// The screen-window pixels that `area` (frame coordinates) changes, cut to a
// window of toWidth × toHeight: at a factor that is not whole, with the
// pixels beside it that blend its edge with its neighbours.
PixelRect placed_rect(BRect area, const FramePlacement& at, int32 toWidth, int32 toHeight);

// Copies `area` of the placement's frame (frameWidth × frameHeight 32-bit
// pixels) into a toWidth × toHeight target of 32-bit pixels, `toPitch` bytes
// a row. Answers the target pixels written.
PixelRect copy_scaled(const uint32* frame, BRect area, const FramePlacement& at, uint32* to,
    int32 toPitch, int32 toWidth, int32 toHeight);

} // namespace kit
