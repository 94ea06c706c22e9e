// SPDX-License-Identifier: MIT
// The whole-factor copy a present makes: every target pixel of the placed
// area is the frame pixel it lies over, nothing outside it is written, and a
// target too small for the placement cuts the copy instead of overrunning.
#include "platform/display/ScaledCopy.h"

#include <gtest/gtest.h>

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
        kit::Placement at;
        BRect area;
        int32 tw, th;
    } cases[] = {
        {"factor 1, whole frame", {1, 0, 0}, BRect(0, 0, 6, 4), 7, 5},
        {"factor 2, a part", {2, 0, 0}, BRect(2, 1, 4, 3), 14, 10},
        {"factor 3 with an offset", {3, 4, 2}, BRect(0, 0, 6, 4), 30, 20},
        {"factor 4, cut by a small target", {4, 1, 3}, BRect(1, 1, 6, 4), 17, 13},
        {"an area beyond the frame", {2, 0, 0}, BRect(5, 3, 40, 40), 14, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32> target(size_t(c.tw * c.th), kUntouched);
        kit::PixelRect r = kit::copy_scaled(
            frame.data(), fw, fh, c.area, c.at, target.data(), c.tw * 4, c.tw, c.th);
        BRect area = c.area & BRect(0, 0, fw - 1, fh - 1);
        int32 wrong = 0, written = 0;
        for (int32 y = 0; y < c.th; y++) {
            for (int32 x = 0; x < c.tw; x++) {
                int32 fx = (x - c.at.x0) / c.at.factor, fy = (y - c.at.y0) / c.at.factor;
                bool inside = x >= c.at.x0 && y >= c.at.y0 && fx >= area.left && fx <= area.right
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
