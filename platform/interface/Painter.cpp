// SPDX-License-Identifier: MIT
#include "platform/interface/Painter.h"

#include "platform/interface/Bitmap.h"
#include "platform/interface/FontCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// Draws shapes, bitmaps and glyphs by writing words straight into the target's pixels. Lines and
// filled shapes are cut to the clip and end as horizontal runs in fill_span, which chooses between
// a plain fill, a blend and put, the per-pixel case that knows the modes. Bitmaps go through
// draw_pixels, which has short loops for unscaled copy and alpha and otherwise uses put as well.
// Glyphs are blended straight from their coverage. Row addresses are not checked again after
// clipping, so the clip must lie inside the target.
constexpr uint32 kOpaque = 0xFF000000u;
constexpr uint32 kTransparentMagic = 0x00777477u; // B_TRANSPARENT_COLOR as r, g, b

// Packs alpha into the top byte and blue into the lowest: red 255, green 128, blue 0, alpha 255
// gives 0xFFFF8000.
inline uint32 word(rgb_color c)
{
    return uint32(c.alpha) << 24 | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue;
}

// x / 255 rounded, exact for 0 <= x <= 255 * 255.
inline uint32 div255(uint32 x)
{
    // For 128 * 255 = 32640 the sum is 32768, and (32768 + 128) >> 8 gives 128, with no division.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// dst moved toward src by a / 255; the result is opaque.
inline uint32 blend(uint32 d, uint32 s, uint32 a)
{
    // Needs a <= 255, or this wraps round.
    uint32 ia = 255 - a;
    // Red and blue share one word, 16 bits each. A channel reaches at most 255 * 255 + 128 =
    // 65153, so blue can't carry into red.
    uint32 rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32 g = ((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * ia + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return kOpaque | rb | (g << 8);
}

// A row of source pixels blended by their alpha (times `constant` / 255).
void blend_row(uint32* d, const uint32* src, int32 n, uint32 constant)
{
    int32 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(128);
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    const __m128i k = _mm_set1_epi32(int(constant));
    // Takes four pixels a turn and leaves the rest to the plain loop below: for n = 10, two turns
    // and two single pixels. The unaligned loads and stores let a row start at any pixel.
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i a = _mm_srli_epi32(sv, 24);
        if (constant != 255) {
            // a * constant / 255, rounded, in 16-bit lanes (the product fits)
            __m128i p = _mm_add_epi16(_mm_mullo_epi16(a, k), round);
            a = _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
            a = _mm_and_si128(a, full);
        }
        // The mask has one bit per byte, so 0xFFFF means all four alphas are 255 and the
        // destination needn't be read.
        int opaqueMask = _mm_movemask_epi8(_mm_cmpeq_epi32(a, full));
        if (opaqueMask == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(sv, opaque));
            continue;
        }
        // Four fully transparent pixels leave the destination as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF)
            continue;
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Copies each alpha into both halves of its 32-bit lane; the unpacking below doubles that,
        // so all four channels of a pixel are multiplied by the same alpha.
        __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
        __m128i iaLo = _mm_sub_epi16(c255, aLo), iaHi = _mm_sub_epi16(c255, aHi);
        __m128i sLo = _mm_unpacklo_epi8(sv, zero), sHi = _mm_unpackhi_epi8(sv, zero);
        __m128i dLo = _mm_unpacklo_epi8(dv, zero), dHi = _mm_unpackhi_epi8(dv, zero);
        // Each sum is at most 65153, so it fits an unsigned 16-bit lane. The rounding is that of
        // div255, so a pixel comes out the same here as in the plain loop.
        __m128i rLo = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sLo, aLo), _mm_mullo_epi16(dLo, iaLo)), round);
        __m128i rHi = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sHi, aHi), _mm_mullo_epi16(dHi, iaHi)), round);
        rLo = _mm_srli_epi16(_mm_add_epi16(rLo, _mm_srli_epi16(rLo, 8)), 8);
        rHi = _mm_srli_epi16(_mm_add_epi16(rHi, _mm_srli_epi16(rHi, 8)), 8);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(d + i), _mm_or_si128(_mm_packus_epi16(rLo, rHi), opaque));
    }
#endif
    for (; i < n; i++) {
        uint32 v = src[i];
        // Handles the last few pixels, or the whole row without SSE2.
        uint32 a = constant == 255 ? v >> 24 : div255((v >> 24) * constant);
        if (a == 255)
            d[i] = v | kOpaque;
        else if (a)
            d[i] = blend(d[i], v, a);
    }
}

// Works on blue, green and red in turn, with d as the left operand; the result is opaque. Adding
// 200 and 100 stops at 255, 50 - 80 stops at 0, and the average of 200 and 101 is 150.
inline uint32 per_channel(uint32 d, uint32 s, int op)
{
    uint32 out = kOpaque;
    for (int shift = 0; shift < 24; shift += 8) {
        int32 a = int32((d >> shift) & 0xFF), b = int32((s >> shift) & 0xFF), v;
        switch (op) {
        case B_OP_ADD:
            v = std::min(255, a + b);
            break;
        case B_OP_SUBTRACT:
            v = std::max(0, a - b);
            break;
        case B_OP_BLEND:
            v = (a + b) / 2;
            break;
        case B_OP_MIN:
            v = std::min(a, b);
            break;
        // put passes only five modes, so this is B_OP_MAX.
        default:
            v = std::max(a, b);
            break;
        }
        out |= uint32(v) << shift;
    }
    return out;
}

// The general case: one source word whose alpha is `a` (0 to 255).
inline void put(uint32* d, uint32 src, uint32 a, bool transparent, const DrawState& s)
{
    // Copy and alpha return from this first switch, so `transparent` has no effect on them.
    switch (s.mode) {
    case B_OP_COPY:
        *d = src | kOpaque;
        return;
    case B_OP_ALPHA:
        if (a == 255)
            *d = src | kOpaque;
        else if (a)
            *d = blend(*d, src, a);
        return;
    default:
        break;
    }
    if (transparent)
        return;
    switch (s.mode) {
    case B_OP_ERASE:
        *d = word(s.low) | kOpaque;
        break;
    // The complement flips the alpha byte too; kOpaque sets it again.
    case B_OP_INVERT:
        *d = ~*d | kOpaque;
        break;
    case B_OP_ADD:
    case B_OP_SUBTRACT:
    case B_OP_BLEND:
    case B_OP_MIN:
    case B_OP_MAX:
        *d = per_channel(*d, src, s.mode);
        break;
    case B_OP_SELECT: {
        uint32 high = word(s.high) | kOpaque, low = word(s.low) | kOpaque;
        // The two tests must stay exclusive: a second plain test would turn a pixel just set to
        // low back to high.
        if ((*d | kOpaque) == high)
            *d = low;
        else if ((*d | kOpaque) == low)
            *d = high;
        break;
    }
    default: // B_OP_OVER
        *d = src | kOpaque;
        break;
    }
}

inline bool solid_high(const pattern& p)
{
    for (uint8 b : p.data) {
        if (b != 0xFF)
            return false;
    }
    return true;
}

inline bool solid_low(const pattern& p)
{
    for (uint8 b : p.data) {
        if (b != 0)
            return false;
    }
    return true;
}

inline bool pattern_bit(const pattern& p, int32 x, int32 y)
{
    // The leftmost pixel is the highest bit: x = 10 uses column 2, so a shift by 5. The pattern is
    // anchored to the target's origin and not to the shape, so neighbouring fills line up.
    return (p.data[y & 7] >> (7 - (x & 7))) & 1;
}

// Source alpha of the colour for fills and text.
inline uint32 colour_alpha(const DrawState& s, rgb_color c)
{
    if (s.mode != B_OP_ALPHA)
        return 255;
    // With B_CONSTANT_ALPHA the high colour's alpha also governs pixels drawn in the low colour.
    return s.srcAlpha == B_CONSTANT_ALPHA ? s.high.alpha : c.alpha;
}

// Fills x0 to x1, both included, in row y. It doesn't clip, so callers must have done so.
void fill_span(const Target& t, int32 y, int32 x0, int32 x1, const DrawState& s, const pattern& p)
{
    uint32* row = t.pixels + size_t(y) * size_t(t.width);
    bool high = solid_high(p), low = solid_low(p);
    if (high || low) {
        rgb_color c = high ? s.high : s.low;
        uint32 src = word(c);
        uint32 a = colour_alpha(s, c);
        // Here the result doesn't depend on the old pixels, so the run is simply filled. A solid
        // low pattern in B_OP_OVER is left out, since it must draw nothing.
        if (s.mode == B_OP_COPY || ((s.mode == B_OP_OVER) && high)
            || (s.mode == B_OP_ALPHA && a == 255)) {
            // std::fill stops before its end pointer, hence the + 1 for the inclusive x1.
            std::fill(row + x0, row + x1 + 1, src | kOpaque);
            return;
        }
        if (s.mode == B_OP_ALPHA) {
            if (a == 0)
                return;
            for (int32 x = x0; x <= x1; x++)
                row[x] = blend(row[x], src, a);
            return;
        }
        // In the other modes the low colour of a pattern counts as transparent.
        for (int32 x = x0; x <= x1; x++)
            put(row + x, src, a, low, s);
        return;
    }
    // In a mixed pattern each pixel picks its own colour, and clear bits count as transparent.
    for (int32 x = x0; x <= x1; x++) {
        bool bit = pattern_bit(p, x, y);
        rgb_color c = bit ? s.high : s.low;
        put(row + x, word(c), colour_alpha(s, c), !bit, s);
    }
}

} // namespace

// Rectangles that don't meet give crossed edges: 0 to 4 and 8 to 9 give left 8, right 4, which
// IsValid rejects.
IntRect IntRect::operator&(const IntRect& o) const
{
    return IntRect {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
        std::min(bottom, o.bottom)};
}

void fill_rect(const Target& t, IntRect r, const DrawState& s, const pattern& p)
{
    r = r & t.clip;
    if (!r.IsValid())
        return;
    for (int32 y = r.top; y <= r.bottom; y++)
        fill_span(t, y, r.left, r.right, s, p);
}

void stroke_line(
    const Target& t, int32 x0, int32 y0, int32 x1, int32 y1, const DrawState& s, const pattern& p)
{
    // Level and upright lines become rectangles one pixel thick, which are clipped first and so
    // have no length limit.
    if (y0 == y1) {
        fill_rect(t, IntRect {std::min(x0, x1), y0, std::max(x0, x1), y0}, s, p);
        return;
    }
    if (x0 == x1) {
        fill_rect(t, IntRect {x0, std::min(y0, y1), x0, std::max(y0, y1)}, s, p);
        return;
    }
    int32 dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int32 dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int32 err = dx + dy;
    // Far-off lines are walked only across the target.
    int64 steps = int64(std::max(dx, -dy)) + 1;
    // A sloped line of more than 1048576 steps is not drawn at all.
    if (steps > 1 << 20)
        return;
    for (;;) {
        // The walk may pass outside the clip, and fill_span would write there, so each pixel is
        // tested.
        if (x0 >= t.clip.left && x0 <= t.clip.right && y0 >= t.clip.top && y0 <= t.clip.bottom)
            fill_span(t, y0, x0, x0, s, p);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the error from before this step, so one turn can move in x and y. From
        // (0, 0) to (4, 2) the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
        int32 e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void fill_ellipse(const Target& t, IntRect r, const DrawState& s, const pattern& p)
{
    if (!r.IsValid())
        return;
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // Half the pixel count, so edges 0 to 9 give a radius of 5 round the centre 4.5.
    double rx = (r.right - r.left + 1) / 2.0, ry = (r.bottom - r.top + 1) / 2.0;
    // Rows outside the clip are never visited, so a huge ellipse costs only its visible rows.
    int32 y0 = std::max(r.top, t.clip.top), y1 = std::min(r.bottom, t.clip.bottom);
    for (int32 y = y0; y <= y1; y++) {
        double dy = (y - cy) / ry;
        double span = 1 - dy * dy;
        if (span < 0)
            continue;
        double half = rx * std::sqrt(span);
        // Keeps pixels whose centres lie inside; the 0.001 drops one exactly on the edge. For
        // edges 0 to 9, row 0 has a half width of about 2.18 and fills 3 to 6.
        int32 a = int32(std::ceil(cx - half + 0.001)), b = int32(std::floor(cx + half - 0.001));
        a = std::max(a, t.clip.left);
        b = std::min(b, t.clip.right);
        if (a <= b)
            fill_span(t, y, a, b, s, p);
    }
}

void stroke_ellipse(const Target& t, IntRect r, const DrawState& s, const pattern& p)
{
    if (!r.IsValid())
        return;
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    // No + 1 here, unlike the fill: the outline runs through the centres of the edge pixels.
    double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    // The outline is a polygon of n short lines: edges 0 to 9 give 4 * (4.5 + 4.5) = 36. Above
    // 65536 nothing is drawn.
    int32 n = int32(std::max(8.0, 4 * (rx + ry)));
    if (n > 1 << 16)
        return;
    int32 px = 0, py = 0;
    // The first turn only sets the starting point; the turn with i == n closes the ring.
    for (int32 i = 0; i <= n; i++) {
        double angle = 2 * 3.14159265358979 * i / n;
        int32 x = int32(std::lround(cx + rx * std::cos(angle)));
        int32 y = int32(std::lround(cy + ry * std::sin(angle)));
        if (i > 0)
            stroke_line(t, px, py, x, y, s, p);
        px = x;
        py = y;
    }
}

void draw_pixels(const Target& t, const uint32* pixels, int32 rowWords, bool hasAlpha, IntRect src,
    IntRect dst, const DrawState& s)
{
    if (!src.IsValid() || !dst.IsValid())
        return;
    // Only the loops use the clipped part. Source positions are still counted from dst, so
    // clipping doesn't shift or rescale the picture.
    IntRect vis = dst & t.clip;
    if (!vis.IsValid())
        return;
    int32 srcW = src.right - src.left + 1, srcH = src.bottom - src.top + 1;
    int32 dstW = dst.right - dst.left + 1, dstH = dst.bottom - dst.top + 1;
    bool scaled = srcW != dstW || srcH != dstH;
    uint32 constant = (s.mode == B_OP_ALPHA && s.srcAlpha == B_CONSTANT_ALPHA) ? s.high.alpha : 255;
    for (int32 y = vis.top; y <= vis.bottom; y++) {
        // Two source rows over four target rows are read as 0, 0, 1, 1. The product is taken in 64
        // bits so that it can't overflow. src must already lie inside the pixel block.
        int32 sy
            = scaled ? src.top + int32(int64(y - dst.top) * srcH / dstH) : src.top + (y - dst.top);
        const uint32* srow = pixels + size_t(sy) * size_t(rowWords);
        uint32* drow = t.pixels + size_t(y) * size_t(t.width);
        if (!scaled && s.mode == B_OP_COPY) {
            // Skips the source pixels that fall left of the clip.
            const uint32* from = srow + src.left + (vis.left - dst.left);
            for (int32 x = vis.left; x <= vis.right; x++)
                drow[x] = *from++ | kOpaque;
            continue;
        }
        if (!scaled && s.mode == B_OP_ALPHA) {
            const uint32* from = srow + src.left + (vis.left - dst.left);
            if (!hasAlpha && constant == 255) {
                for (int32 x = vis.left; x <= vis.right; x++)
                    drow[x] = *from++ | kOpaque;
            } else if (!hasAlpha) {
                for (int32 x = vis.left; x <= vis.right; x++)
                    drow[x] = blend(drow[x], *from++, constant);
            } else {
                blend_row(drow + vis.left, from, vis.right - vis.left + 1, constant);
            }
            continue;
        }
        for (int32 x = vis.left; x <= vis.right; x++) {
            int32 sx = scaled ? src.left + int32(int64(x - dst.left) * srcW / dstW)
                              : src.left + (x - dst.left);
            uint32 v = srow[sx];
            uint32 sa = hasAlpha ? v >> 24 : 255;
            // The magic colour is compared without its top byte, so it counts as transparent
            // whatever its alpha.
            bool transparent = (hasAlpha && sa == 0) || (v & 0x00FFFFFFu) == kTransparentMagic;
            uint32 a = constant == 255 ? sa : div255(sa * constant);
            put(drow + x, v, a, transparent, s);
        }
    }
}

void draw_bitmap(
    const Target& t, const BBitmap* bitmap, IntRect src, IntRect dst, const DrawState& s)
{
    if (!bitmap || !bitmap->Bits())
        return;
    // The source is cut to the bitmap; the destination keeps its scale.
    IntRect whole {0, 0, bitmap->Width() - 1, bitmap->Height() - 1};
    IntRect cut = src & whole;
    if (!cut.IsValid() || !dst.IsValid())
        return;
    int32 srcW = src.right - src.left + 1, srcH = src.bottom - src.top + 1;
    int32 dstW = dst.right - dst.left + 1, dstH = dst.bottom - dst.top + 1;
    if (cut.left != src.left || cut.top != src.top || cut.right != src.right
        || cut.bottom != src.bottom) {
        // Cuts the destination in proportion. Source -2 to 7 of a 10 pixel wide bitmap, shown at 0
        // to 19, is cut to 0 to 7 and lands on 4 to 19. The right edge is worked out as an
        // exclusive end less one.
        IntRect d;
        d.left = dst.left + int32(int64(cut.left - src.left) * dstW / srcW);
        d.top = dst.top + int32(int64(cut.top - src.top) * dstH / srcH);
        d.right = dst.left + int32(int64(cut.right - src.left + 1) * dstW / srcW) - 1;
        d.bottom = dst.top + int32(int64(cut.bottom - src.top + 1) * dstH / srcH) - 1;
        // Replaced only now, since the lines above need the uncut values.
        src = cut;
        dst = d;
    }
    draw_pixels(t, static_cast<const uint32*>(bitmap->Bits()), bitmap->BytesPerRow() / 4,
        bitmap->ColorSpace() == B_RGBA32, src, dst, s);
}

void draw_glyph(const Target& t, const Glyph& g, int32 penX, int32 baseline, const DrawState& s)
{
    if (g.width <= 0 || g.height <= 0)
        return;
    IntRect dst {
        penX + g.dx, baseline + g.dy, penX + g.dx + g.width - 1, baseline + g.dy + g.height - 1};
    IntRect vis = dst & t.clip;
    if (!vis.IsValid())
        return;
    uint32 colour = word(s.high);
    // Outside B_OP_ALPHA the high colour counts as opaque; the glyph's edges are blended by
    // coverage in every mode.
    uint32 ha = s.mode == B_OP_ALPHA ? s.high.alpha : 255;
    for (int32 y = vis.top; y <= vis.bottom; y++) {
        // Coverage holds one byte per pixel in rows of g.width; the start skips what the clip cuts
        // off above and to the left.
        const uint8* cov = g.coverage.data() + size_t(y - dst.top) * size_t(g.width)
            + size_t(vis.left - dst.left);
        uint32* drow = t.pixels + size_t(y) * size_t(t.width);
        for (int32 x = vis.left; x <= vis.right; x++) {
            uint32 c = *cov++;
            if (!c)
                continue;
            // Coverage 128 with a high alpha of 128 gives 64.
            uint32 a = ha == 255 ? c : div255(c * ha);
            drow[x] = a == 255 ? (colour | kOpaque) : blend(drow[x], colour, a);
        }
    }
}

} // namespace kit
