// SPDX-License-Identifier: MIT
// Kit-internal: where a window's frame goes on screen, and at what size.
//
// Frames are shown at a whole factor only, so every pixel of the frame is a
// square of factor × factor screen pixels. A window larger than its frame at
// that factor (maximized, full screen) shows it centred on black. Presenting
// and mapping the pointer back read the same placement.
#pragma once

#include "platform/interface/Point.h"
#include "platform/support/SupportDefs.h"

namespace kit {

// The size every factor is a multiple of: the game's window.
constexpr int32 kReferenceWidth = 800;
constexpr int32 kReferenceHeight = 600;
constexpr int32 kMaxFactor = 4;

struct FramePlacement {
    int32 factor = 1;
    int32 x = 0; // the frame's top left corner in the window
    int32 y = 0;

    // The frame point under a window pixel; outside the frame on the black
    // border, as the pointer may be.
    BPoint ToFrame(int32 windowX, int32 windowY) const;
};

// A w × h frame in a window of areaWidth × areaHeight pixels: the largest
// whole factor that fits (at least 1), centred.
FramePlacement place_frame(int32 w, int32 h, int32 areaWidth, int32 areaHeight);

// The factor a new w × h window opens at on a screen whose usable part is
// screenWidth × screenHeight: the largest at which the reference size, with
// about 10 % for panels and title bars, fits; `asked` (from DREKMOR_SCALE,
// 0 when not set) wins over that. Never more than the window fits, never
// less than 1.
int32 window_factor(int32 w, int32 h, int32 screenWidth, int32 screenHeight, int32 asked);

// The factor a window the user resized to width × height snaps to: the
// nearest whole one, at least 1 and at most what the screen fits.
int32 snapped_factor(
    int32 w, int32 h, int32 width, int32 height, int32 screenWidth, int32 screenHeight);

// DREKMOR_SCALE as a factor; 0 when not set or no number from 1 to 4.
int32 asked_factor();

} // namespace kit
