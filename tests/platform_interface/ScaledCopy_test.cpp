// SPDX-License-Identifier: MIT
// The copy a present makes. At a whole factor every target pixel of the
// placed area is the frame pixel it lies over, nothing outside it is written,
// and a target too small for the placement cuts the copy instead of
// overrunning. At other factors the copy is sharp: a checkerboard keeps each
// square's colour at its centre and wherever a screen pixel lies wholly in
// it, and blends two neighbours only at the edge between them.
#include "platform/display/ScaledCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint32 kUntouched = 0x12345678u;

} // namespace

TEST(ScaledCopyTest, EachTargetPixelIsTheFramePixelItCovers)
{
    const int32 fw = 7, fh = 5;
    std::vector<uint32> frame(size_t(fw * fh));
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = 0xFF000000u | uint32(i + 1);
    const struct {
        const char* what;
        int32 factor, x0, y0;
        BRect area;
        int32 tw, th;
    } cases[] = {
        {"factor 1, whole frame", 1, 0, 0, BRect(0, 0, 6, 4), 7, 5},
        {"factor 2, a part", 2, 0, 0, BRect(2, 1, 4, 3), 14, 10},
        {"factor 3 with an offset", 3, 4, 2, BRect(0, 0, 6, 4), 30, 20},
        {"factor 4, cut by a small target", 4, 1, 3, BRect(1, 1, 6, 4), 17, 13},
        {"an area beyond the frame", 2, 0, 0, BRect(5, 3, 40, 40), 14, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::FramePlacement at = kit::place_at(fw, fh, c.factor, c.x0, c.y0);
        std::vector<uint32> target(size_t(c.tw * c.th), kUntouched);
        kit::PixelRect r
            = kit::copy_scaled(frame.data(), c.area, at, target.data(), c.tw * 4, c.tw, c.th);
        BRect area = c.area & BRect(0, 0, fw - 1, fh - 1);
        int32 wrong = 0, written = 0;
        for (int32 y = 0; y < c.th; y++) {
            for (int32 x = 0; x < c.tw; x++) {
                int32 fx = (x - c.x0) / c.factor, fy = (y - c.y0) / c.factor;
                bool inside = x >= c.x0 && y >= c.y0 && fx >= area.left && fx <= area.right
                    && fy >= area.top && fy <= area.bottom;
                uint32 want = inside ? frame[size_t(fy * fw + fx)] : kUntouched;
                uint32 got = target[size_t(y * c.tw + x)];
                written += inside;
                if (got != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(r.w * r.h, written) << "the answered rectangle is what was written";
    }
}

namespace {

constexpr uint32 kDark = 0xFF102030u;
constexpr uint32 kLight = 0xFFF0D0B0u;

uint32 square(int32 x, int32 y)
{
    return ((x + y) & 1) ? kLight : kDark;
}

int32 channel(uint32 p, int shift)
{
    return int32((p >> shift) & 0xFF);
}

} // namespace

TEST(ScaledCopyTest, SharpScalingKeepsSquaresAndBlendsOnlyAtTheirEdges)
{
    const int32 fw = 40, fh = 30;
    std::vector<uint32> frame(size_t(fw * fh));
    for (int32 y = 0; y < fh; y++)
        for (int32 x = 0; x < fw; x++)
            frame[size_t(y * fw + x)] = square(x, y);
    for (double f : {1.5, 1.8, 4.0 / 3, 2.4}) {
        SCOPED_TRACE("factor " + std::to_string(f));
        kit::FramePlacement at = kit::place_at(fw, fh, f, 3, 2);
        int32 tw = at.x + at.width + 3, th = at.y + at.height + 2;
        std::vector<uint32> target(size_t(tw * th), kUntouched);
        kit::copy_scaled(
            frame.data(), BRect(0, 0, fw - 1, fh - 1), at, target.data(), tw * 4, tw, th);
        auto at_pixel = [&](int32 x, int32 y) { return target[size_t(y * tw + x)]; };
        double sx = double(at.width) / fw, sy = double(at.height) / fh;
        // Every square's colour at its centre (from 1.5×: below, a square may
        // be narrower than one screen pixel and its half of each neighbour).
        int32 wrongCentres = 0;
        if (f >= 1.5)
            for (int32 y = 0; y < fh; y++)
                for (int32 x = 0; x < fw; x++) {
                    int32 px = at.x + int32(std::floor((x + 0.5) * sx));
                    int32 py = at.y + int32(std::floor((y + 0.5) * sy));
                    wrongCentres += at_pixel(px, py) != square(x, y);
                }
        EXPECT_EQ(wrongCentres, 0);
        // Even: across a row of squares each covers about f screen pixels, as
        // its share of the pixels it is blended into (nearest neighbour would
        // make some one pixel wide and others two, which shimmers as they move).
        if (f >= 1.5) {
            int32 py = at.y + int32(std::floor(3.5 * sy));
            std::vector<double> ink(size_t(fw), 0.0);
            for (int32 u = 0; u < at.width; u++) {
                int32 x0 = int32(std::floor(u / sx)), x1 = int32(std::ceil((u + 1) / sx)) - 1;
                int32 got = channel(at_pixel(at.x + u, py), 16);
                int32 c0 = channel(square(x0, 3), 16), c1 = channel(square(x1, 3), 16);
                double share = x0 == x1 ? 1.0 : double(got - c1) / double(c0 - c1);
                ink[size_t(x0)] += share;
                if (x1 != x0)
                    ink[size_t(x1)] += 1.0 - share;
            }
            double worst = 0;
            for (int32 x = 1; x < fw - 1; x++)
                worst = std::max(worst, std::fabs(ink[size_t(x)] - sx));
            EXPECT_LT(worst, 0.25) << "squares are uneven in width";
        }
        // A screen pixel wholly inside one square is that square's colour;
        // any other lies between its neighbours' colours; nothing outside
        // the frame is written.
        int32 impure = 0, outOfRange = 0, outside = 0, pixels = 0;
        for (int32 y = 0; y < th; y++)
            for (int32 x = 0; x < tw; x++) {
                uint32 got = at_pixel(x, y);
                int32 u = x - at.x, v = y - at.y;
                if (u < 0 || v < 0 || u >= at.width || v >= at.height) {
                    outside += got != kUntouched;
                    continue;
                }
                pixels++;
                int32 x0 = int32(std::floor(u / sx)), x1 = int32(std::ceil((u + 1) / sx)) - 1;
                int32 y0 = int32(std::floor(v / sy)), y1 = int32(std::ceil((v + 1) / sy)) - 1;
                if (x0 == x1 && y0 == y1) {
                    impure += got != square(x0, y0);
                    continue;
                }
                for (int shift : {0, 8, 16})
                    outOfRange += channel(got, shift) < channel(kDark, shift)
                        || channel(got, shift) > channel(kLight, shift);
            }
        EXPECT_EQ(impure, 0);
        EXPECT_EQ(outOfRange, 0);
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(pixels, at.width * at.height);
    }
}

TEST(ScaledCopyTest, APartCopiedAloneMatchesTheWholeCopy)
{
    // A present copies only changed rectangles: each, with the blends at its
    // edges, must give the pixels a copy of the whole frame gives.
    const int32 fw = 50, fh = 40;
    std::vector<uint32> before(size_t(fw * fh)), after;
    for (size_t i = 0; i < before.size(); i++)
        before[i] = 0xFF000000u | uint32(i * 2654435761u >> 8);
    after = before;
    BRect changed(11, 7, 23, 19);
    for (int32 y = 7; y <= 19; y++)
        for (int32 x = 11; x <= 23; x++)
            after[size_t(y * fw + x)] ^= 0x00FFFFFFu;
    for (double f : {1.8, 1.5, 2.0, 4.0 / 3}) {
        SCOPED_TRACE("factor " + std::to_string(f));
        kit::FramePlacement at = kit::place_at(fw, fh, f, 5, 1);
        int32 tw = at.x + at.width, th = at.y + at.height;
        std::vector<uint32> part(size_t(tw * th)), whole(size_t(tw * th));
        BRect all(0, 0, fw - 1, fh - 1);
        kit::copy_scaled(before.data(), all, at, part.data(), tw * 4, tw, th);
        kit::PixelRect r = kit::copy_scaled(after.data(), changed, at, part.data(), tw * 4, tw, th);
        kit::copy_scaled(after.data(), all, at, whole.data(), tw * 4, tw, th);
        EXPECT_EQ(part, whole);
        kit::PixelRect placed = kit::placed_rect(changed, at, tw, th);
        EXPECT_EQ(r.x, placed.x);
        EXPECT_EQ(r.w, placed.w);
    }
}
