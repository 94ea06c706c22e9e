// SPDX-License-Identifier: MIT
#include "platform/display/ScaledCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

// Maps rectangles of a frame to whole-factor blocks of target pixels and fills those blocks by
// repeating source pixels. The copy first cuts its area to the frame and then lets the placing
// step clip it to the target, so its loops need no bounds checks. Both treat a factor below 1 as
// 1, and an empty rectangle means nothing was written.
PixelRect placed_rect(BRect area, Placement at, int32 toWidth, int32 toHeight)
{
    int32 f = std::max<int32>(1, at.factor);
    if (!area.IsValid())
        return PixelRect();
    // Block edges are reckoned in 64 bits, so a far-off placement is cut below and does not wrap.
    // With factor 3, x0 10 and columns 2 to 4, the left edge is 16 and the exclusive right edge 10
    // + 5 · 3 = 25.
    int64_t x0 = int64_t(at.x0) + int64_t(std::floor(area.left)) * f;
    int64_t y0 = int64_t(at.y0) + int64_t(std::floor(area.top)) * f;
    int64_t x1 = int64_t(at.x0) + (int64_t(std::floor(area.right)) + 1) * f;
    int64_t y1 = int64_t(at.y0) + (int64_t(std::floor(area.bottom)) + 1) * f;
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, toWidth);
    y1 = std::min<int64_t>(y1, toHeight);
    if (x1 <= x0 || y1 <= y0)
        return PixelRect();
    return PixelRect {int32(x0), int32(y0), int32(x1 - x0), int32(y1 - y0)};
}

PixelRect copy_scaled(const uint32* frame, int32 frameWidth, int32 frameHeight, BRect area,
    Placement at, uint32* to, int32 toPitch, int32 toWidth, int32 toHeight)
{
    int32 f = std::max<int32>(1, at.factor);
    area = area & BRect(0, 0, float(frameWidth - 1), float(frameHeight - 1));
    PixelRect r = placed_rect(area, at, toWidth, toHeight);
    if (r.w == 0 || r.h == 0)
        return r;
    auto row = [&](int32 y) {
        return reinterpret_cast<uint32*>(
            reinterpret_cast<uint8*>(to) + size_t(y) * size_t(toPitch));
    };
    // Source pixel of a target column: the block it lies in.
    int32 sx0 = (r.x - at.x0) / f;
    for (int32 y = r.y; y < r.y + r.h; y++) {
        int32 sy = (y - at.y0) / f;
        uint32* out = row(y) + r.x;
        // The rows of one block are alike: the first is made, the rest copied.
        if (y > r.y && (y - at.y0) % f != 0) {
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
            int32 sx = (x - at.x0) / f;
            // A clipped rectangle may begin or end inside a block, so the run stops at whichever
            // comes first.
            int32 blockEnd = std::min(end, at.x0 + (sx + 1) * f);
            uint32 v = in[sx];
            for (; x < blockEnd; x++)
                *out++ = v;
        }
    }
    return r;
}

} // namespace kit
