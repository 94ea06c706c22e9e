// SPDX-License-Identifier: MIT
#include "platform/display/ScaledCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// One screen column (or row) of a sharp copy: the two frame pixels its
// sample lies between, and the weight of the second (0 to 256).
struct Tap {
    int32 first;
    int32 second;
    uint32 weight;
};

// The taps of screen pixels [from, to) of a side of `frame` frame pixels
// shown over `shown` screen pixels (from and to counted from the frame's
// edge). In the k× image (k·frame pixels) the centre of screen pixel u lies
// at (u + ½)·k·frame/shown; with the image's pixel centres at j + ½, the
// sample blends pixels j and j + 1 by the distance, exactly in integers.
void taps(int32 frame, int32 shown, int32 from, int32 to, std::vector<Tap>* out)
{
    int64_t k = (int64_t(shown) + frame - 1) / frame;
    int64_t big = k * frame;
    int64_t den = 2 * int64_t(shown);
    out->clear();
    for (int32 u = from; u < to; u++) {
        // (u + ½)·big/shown − ½, as num / den.
        int64_t num = (2 * int64_t(u) + 1) * big - shown;
        int64_t j = num >= 0 ? num / den : -1;
        int64_t rest = num - j * den;
        int64_t j1 = j + 1;
        if (j < 0) {
            j = 0;
            rest = 0;
        }
        if (j1 > big - 1) {
            j1 = big - 1;
            rest = 0;
        }
        int32 a = int32(std::min<int64_t>(j / k, frame - 1));
        int32 b = int32(std::min<int64_t>(j1 / k, frame - 1));
        uint32 w = a == b ? 0 : uint32((rest * 256 + den / 2) / den);
        if (w == 0)
            b = a;
        out->push_back(Tap {a, b, w});
    }
}

// (256 − w)·a + w·b per byte of two 0xAARRGGBB words, w from 0 to 256.
inline uint32 blend(uint32 a, uint32 b, uint32 w)
{
    uint32 v = 256 - w;
    uint32 rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32 ag = ((((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

// A weight as four 16-bit lanes, one for each byte of a pixel.
inline uint64_t wide_weight(uint32 w)
{
    return uint64_t(w) * 0x0001000100010001ull;
}

// out[i] = blend(a[i], b[i], weight of i), the weights as wide_weight gives
// them, `step` 1 for one a pixel or 0 for one for all. Four pixels at a time
// in 16-bit lanes (a product is below 2^16 since the weights sum to 256).
void blend_span(const uint32* __restrict a, const uint32* __restrict b,
    const uint64_t* __restrict weights, size_t step, uint32* __restrict out, size_t n)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    for (; i + 4 <= n; i += 4) {
        __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i wlo = _mm_set_epi64x(int64_t(weights[(i + 1) * step]), int64_t(weights[i * step]));
        __m128i whi
            = _mm_set_epi64x(int64_t(weights[(i + 3) * step]), int64_t(weights[(i + 2) * step]));
        __m128i lo
            = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), _mm_sub_epi16(full, wlo)),
                _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wlo));
        __m128i hi
            = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), _mm_sub_epi16(full, whi)),
                _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), whi));
        __m128i packed = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    for (; i < n; i++)
        out[i] = blend(a[i], b[i], uint32(weights[i * step] & 0xFFFF));
}

// The columns' taps as arrays: the two pixels of each are gathered, then
// blended as plain rows.
struct ColumnTaps {
    std::vector<int32> first, second;
    std::vector<uint64_t> weight;
    std::vector<uint32> a, b;

    void Set(const std::vector<Tap>& taps)
    {
        size_t n = taps.size();
        first.resize(n);
        second.resize(n);
        weight.resize(n);
        a.resize(n);
        b.resize(n);
        for (size_t i = 0; i < n; i++) {
            first[i] = taps[i].first;
            second[i] = taps[i].second;
            weight[i] = wide_weight(taps[i].weight);
        }
    }

    void Row(const uint32* __restrict in, uint32* __restrict out)
    {
        size_t n = first.size();
        uint32* __restrict pa = a.data();
        uint32* __restrict pb = b.data();
        const int32* f = first.data();
        const int32* s = second.data();
        for (size_t i = 0; i < n; i++) {
            pa[i] = in[f[i]];
            pb[i] = in[s[i]];
        }
        blend_span(pa, pb, weight.data(), 1, out, n);
    }
};

PixelRect copy_whole(
    const uint32* frame, int32 f, const FramePlacement& at, PixelRect r, uint32* to, int32 toPitch)
{
    auto row = [&](int32 y) {
        return reinterpret_cast<uint32*>(
            reinterpret_cast<uint8*>(to) + size_t(y) * size_t(toPitch));
    };
    int32 frameWidth = at.frameWidth;
    // Source pixel of a target column: the block it lies in.
    int32 sx0 = (r.x - at.x) / f;
    for (int32 y = r.y; y < r.y + r.h; y++) {
        int32 sy = (y - at.y) / f;
        uint32* out = row(y) + r.x;
        // The rows of one block are alike: the first is made, the rest copied.
        if (y > r.y && (y - at.y) % f != 0) {
            memcpy(out, row(y - 1) + r.x, size_t(r.w) * 4);
            continue;
        }
        const uint32* in = frame + size_t(sy) * size_t(frameWidth);
        if (f == 1) {
            memcpy(out, in + sx0, size_t(r.w) * 4);
            continue;
        }
        // A block cut by the rectangle's left edge, whole blocks, one cut by
        // its right edge.
        int32 x = r.x;
        int32 end = r.x + r.w;
        int32 sx = sx0;
        if ((r.x - at.x) % f != 0) {
            for (int32 cut = std::min(end, at.x + (sx + 1) * f); x < cut; x++)
                *out++ = in[sx];
            sx++;
        }
        if (f == 2) {
            for (; x + 2 <= end; x += 2, sx++, out += 2)
                out[0] = out[1] = in[sx];
        } else {
            for (; x + f <= end; x += f, sx++, out += f)
                for (int32 k = 0; k < f; k++)
                    out[k] = in[sx];
        }
        for (; x < end; x++)
            *out++ = in[sx];
    }
    return r;
}

PixelRect copy_sharp(
    const uint32* frame, const FramePlacement& at, PixelRect r, uint32* to, int32 toPitch)
{
    thread_local std::vector<Tap> columns, rows;
    thread_local ColumnTaps across;
    thread_local std::vector<uint32> lines[2];
    thread_local int32 held[2];
    taps(at.frameWidth, at.width, r.x - at.x, r.x + r.w - at.x, &columns);
    taps(at.frameHeight, at.height, r.y - at.y, r.y + r.h - at.y, &rows);
    across.Set(columns);
    for (auto& l : lines)
        l.resize(size_t(r.w));
    held[0] = held[1] = -1;
    // A frame row across the rectangle, blended sideways; each is used by a
    // row or two of the screen, so the last two are kept.
    int32 next = 0;
    auto line = [&](int32 sy) -> const uint32* {
        for (int32 i = 0; i < 2; i++)
            if (held[i] == sy)
                return lines[i].data();
        int32 i = next;
        next ^= 1;
        across.Row(frame + size_t(sy) * size_t(at.frameWidth), lines[i].data());
        held[i] = sy;
        return lines[i].data();
    };
    for (int32 i = 0; i < r.h; i++) {
        const Tap& t = rows[size_t(i)];
        uint32* out = reinterpret_cast<uint32*>(
                          reinterpret_cast<uint8*>(to) + size_t(r.y + i) * size_t(toPitch))
            + r.x;
        if (t.weight == 0) {
            memcpy(out, line(t.first), size_t(r.w) * 4);
            continue;
        }
        const uint32* a = line(t.first);
        const uint32* b = line(t.second);
        uint64_t w = wide_weight(t.weight);
        blend_span(a, b, &w, 0, out, size_t(r.w));
    }
    return r;
}

} // namespace

PixelRect placed_rect(BRect area, const FramePlacement& at, int32 toWidth, int32 toHeight)
{
    if (!area.IsValid() || at.width <= 0 || at.height <= 0)
        return PixelRect();
    int64_t x0 = at.WindowX(int32(std::floor(area.left)));
    int64_t y0 = at.WindowY(int32(std::floor(area.top)));
    int64_t x1 = at.WindowX(int32(std::floor(area.right)) + 1);
    int64_t y1 = at.WindowY(int32(std::floor(area.bottom)) + 1);
    if (at.WholeFactor() == 0) {
        // The blends on either side of the area's edges.
        x0 = std::max<int64_t>(x0 - 1, at.x);
        y0 = std::max<int64_t>(y0 - 1, at.y);
        x1 = std::min<int64_t>(x1 + 1, int64_t(at.x) + at.width);
        y1 = std::min<int64_t>(y1 + 1, int64_t(at.y) + at.height);
    }
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, toWidth);
    y1 = std::min<int64_t>(y1, toHeight);
    if (x1 <= x0 || y1 <= y0)
        return PixelRect();
    return PixelRect {int32(x0), int32(y0), int32(x1 - x0), int32(y1 - y0)};
}

PixelRect copy_scaled(const uint32* frame, BRect area, const FramePlacement& at, uint32* to,
    int32 toPitch, int32 toWidth, int32 toHeight)
{
    if (at.frameWidth <= 0 || at.frameHeight <= 0)
        return PixelRect();
    area = area & BRect(0, 0, float(at.frameWidth - 1), float(at.frameHeight - 1));
    PixelRect r = placed_rect(area, at, toWidth, toHeight);
    // Never outside the frame's own pixels on screen.
    int32 x1 = std::min(r.x + r.w, at.x + at.width), y1 = std::min(r.y + r.h, at.y + at.height);
    r.x = std::max(r.x, at.x);
    r.y = std::max(r.y, at.y);
    r.w = x1 - r.x;
    r.h = y1 - r.y;
    if (r.w <= 0 || r.h <= 0)
        return PixelRect();
    if (int32 f = at.WholeFactor())
        return copy_whole(frame, f, at, r, to, toPitch);
    return copy_sharp(frame, at, r, to, toPitch);
}

} // namespace kit
