// SPDX-License-Identifier: MIT
#include "platform/display/ScaledCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

void blend_row(const uint32* in, const std::vector<Tap>& columns, uint32* out)
{
    for (const Tap& t : columns)
        *out++ = t.weight == 0 ? in[t.first] : blend(in[t.first], in[t.second], t.weight);
}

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
        int32 x = r.x;
        int32 end = r.x + r.w;
        while (x < end) {
            int32 sx = (x - at.x) / f;
            int32 blockEnd = std::min(end, at.x + (sx + 1) * f);
            uint32 v = in[sx];
            for (; x < blockEnd; x++)
                *out++ = v;
        }
    }
    return r;
}

PixelRect copy_sharp(
    const uint32* frame, const FramePlacement& at, PixelRect r, uint32* to, int32 toPitch)
{
    thread_local std::vector<Tap> columns, rows;
    thread_local std::vector<uint32> lines[2];
    thread_local int32 held[2];
    taps(at.frameWidth, at.width, r.x - at.x, r.x + r.w - at.x, &columns);
    taps(at.frameHeight, at.height, r.y - at.y, r.y + r.h - at.y, &rows);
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
        blend_row(frame + size_t(sy) * size_t(at.frameWidth), columns, lines[i].data());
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
        for (int32 x = 0; x < r.w; x++)
            out[x] = blend(a[x], b[x], t.weight);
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
