// SPDX-License-Identifier: MIT
// Kit-internal: where a window's frame goes on screen, and at what size.
//
// Terms. The frame is the window's w × h pixels as its views draw them; it is
// shown at a factor, w·factor × h·factor screen pixels, with its aspect
// kept. A window larger than that (maximized, full screen, resized freely)
// shows the frame at the largest size that fits, centred on black. At a
// whole factor every frame pixel is a square of screen pixels (pixel-exact);
// at any other the copy smooths the edges between them (ScaledCopy.h).
//
// Every mapping between window pixels and frame points goes through
// FramePlacement, so the present, the pointer, drags and dialogs agree.
#pragma once

#include "platform/interface/Point.h"
#include "platform/support/SupportDefs.h"

namespace kit {

// The size every factor is a multiple of: the game's window.
constexpr int32 kReferenceWidth = 800;
constexpr int32 kReferenceHeight = 600;
constexpr double kMaxFactor = 4;

struct FramePlacement {
    int32 x = 0; // the frame's top left corner in the window
    int32 y = 0;
    int32 width = 0; // its size on screen
    int32 height = 0;
    int32 frameWidth = 0;
    int32 frameHeight = 0;

    double Factor() const;
    // The factor when it is whole (every frame pixel a square), else 0.
    int32 WholeFactor() const;
    // The frame point under a window pixel (by its centre); outside the
    // frame on the black border, as the pointer may be.
    BPoint ToFrame(int32 windowX, int32 windowY) const;
    // The first window column (row) that shows frame column (row) `frame`:
    // ToFrame of it answers `frame` again.
    int32 WindowX(int32 frameX) const;
    int32 WindowY(int32 frameY) const;
};

// A w × h frame at `factor` (sides rounded), its corner at (x, y).
FramePlacement place_at(int32 w, int32 h, double factor, int32 x = 0, int32 y = 0);

// A w × h frame in a window of areaWidth × areaHeight pixels: the largest
// size that fits with the aspect kept (never below 1×), centred. A window
// still smaller than its frame shows its top left part.
FramePlacement place_frame(int32 w, int32 h, int32 areaWidth, int32 areaHeight);

// A side at a factor, as windows are sized.
int32 scaled_side(int32 side, double factor);

// The factor windows open at on a screen whose usable part is screenWidth ×
// screenHeight. Not asked (0): the largest whole one at which the reference
// size, with about 10 % for panels and title bars, fits. Asked (from
// DREKMOR_SCALE): that one, but never more than the reference size fits.
// Never less than 1.
double window_factor(int32 screenWidth, int32 screenHeight, double asked);

// A factor as DREKMOR_SCALE writes it: a decimal number from 1 to 4 ("2",
// "1.5"; a point, whatever the locale). False for anything else.
bool parse_factor(const char* text, double* factor);

// DREKMOR_SCALE as a factor; 0 when not set. A value that is no factor from
// 1 to 4 counts as not set and is said on standard error, once.
double asked_factor();

} // namespace kit
