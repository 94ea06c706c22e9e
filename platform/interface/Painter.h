// SPDX-License-Identifier: MIT
// Kit-internal: software drawing into a window's frame buffer.
//
// The target is a block of 0xAARRGGBB words (bytes blue, green, red, alpha)
// with a clip rectangle in integer pixel coordinates, edges inclusive. The
// frame buffer is the screen, so everything written is opaque.
//
// Modes. B_OP_COPY writes the source as is. B_OP_OVER skips source pixels that
// are transparent (alpha 0 in B_RGBA32, or the B_TRANSPARENT_COLOR value) and
// copies the others. B_OP_ALPHA blends by the source alpha: the pixel's own
// (B_RGB32 counts as 255), times the high colour's alpha with B_CONSTANT_ALPHA.
// B_OP_ERASE writes the low colour where the source is not transparent;
// B_OP_INVERT inverts the destination there; B_OP_ADD, B_OP_SUBTRACT,
// B_OP_BLEND (average), B_OP_MIN and B_OP_MAX combine channel by channel;
// B_OP_SELECT swaps the high and low colours in the destination.
#pragma once

#include "platform/interface/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

class BBitmap;

namespace kit {

struct Glyph;

struct IntRect {
    int32 left = 0, top = 0, right = -1, bottom = -1;
    bool IsValid() const { return left <= right && top <= bottom; }
    IntRect operator&(const IntRect& o) const;
};

struct DrawState {
    drawing_mode mode = B_OP_COPY;
    source_alpha srcAlpha = B_PIXEL_ALPHA;
    alpha_function alphaFunc = B_ALPHA_OVERLAY;
    rgb_color high = {0, 0, 0, 255};
    rgb_color low = {255, 255, 255, 255};
};

struct Target {
    uint32* pixels = nullptr;
    int32 width = 0; // pixels per row
    int32 height = 0;
    IntRect clip; // already inside 0..width-1, 0..height-1
};

// A filled rectangle in target coordinates.
void fill_rect(const Target& t, IntRect r, const DrawState& s, const pattern& p);
// One pixel wide line between two target points.
void stroke_line(
    const Target& t, int32 x0, int32 y0, int32 x1, int32 y1, const DrawState& s, const pattern& p);
void fill_ellipse(const Target& t, IntRect r, const DrawState& s, const pattern& p);
void stroke_ellipse(const Target& t, IntRect r, const DrawState& s, const pattern& p);
// The part src of the bitmap (bitmap pixels) into dst (target pixels),
// scaled by nearest neighbour when the sizes differ.
void draw_bitmap(
    const Target& t, const BBitmap* bitmap, IntRect src, IntRect dst, const DrawState& s);
// Raw pixels: the same for a block of words with its own row length.
void draw_pixels(const Target& t, const uint32* pixels, int32 rowWords, bool hasAlpha, IntRect src,
    IntRect dst, const DrawState& s);
// A glyph's coverage at a pen position (baseline), in the high colour.
void draw_glyph(const Target& t, const Glyph& g, int32 penX, int32 baseline, const DrawState& s);

} // namespace kit
