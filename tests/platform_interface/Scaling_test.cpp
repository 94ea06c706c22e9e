// SPDX-License-Identifier: MIT
// Where a frame goes in its window, the factor windows open at, and the
// mapping between window pixels and frame points.
#include "platform/display/Scaling.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using kit::FramePlacement;
using kit::place_frame;

// An asked factor of 0 means that the function chooses, and it then takes whole factors only: 3840
// x 2160 has room for 3.6 times 800 x 600 and gets 3.
TEST(Scaling, TheOpeningFactorLeavesRoomForPanelsAndTitleBars)
{
    // An asked factor is limited by the tighter side: 1280 x 800 allows 1.6 across but 800 / 600
    // down, so 4 becomes 1.33. The result never goes below 1, even on a screen of 640 x 480.
    struct Case {
        int32 screenW, screenH;
        double asked, expected;
    } cases[] = {
        {1024, 768, 0, 1}, {1920, 1080, 0, 1}, // 1200 rows would fit, not with title bars
        {2560, 1600, 0, 2}, {2560, 1560, 0, 2}, // with a panel
        {3840, 2160, 0, 3}, {7680, 4320, 0, 4}, // never more than 4
        {2560, 1600, 1, 1}, {3840, 2160, 2, 2}, {2560, 1600, 1.5, 1.5},
        // Asked for more than the screen fits: what it fits, for every window
        // alike (a small dialog is not larger than the game beside it).
        {1024, 768, 2, 1.28}, {1920, 1080, 2, 1.8}, {1280, 800, 4, 800.0 / 600}, {640, 480, 0, 1},
        {640, 480, 3, 1}, // a screen smaller than the window still gets 1
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(kit::window_factor(c.screenW, c.screenH, c.asked), c.expected)
            << c.screenW << "x" << c.screenH << " asked " << c.asked;
}

TEST(Scaling, TheFrameFillsWhatFitsWithItsAspectKept)
{
    // The smaller of the two ratios sets the size and the rest is split evenly: at 1280 x 800 the
    // width is 1066.67, cut to 1066, and (1280 - 1066) / 2 gives x 107. A window smaller than the
    // frame gets factor 1 at 0, 0, not a negative offset.
    struct Case {
        const char* what;
        int32 w, h, areaW, areaH;
        FramePlacement expected; // x, y, width, height
        double factor;
        int32 whole;
    } cases[] = {
        {"a window of its own at 2×", 800, 600, 1600, 1200, {0, 0, 1600, 1200}, 2, 2},
        {"1080p full screen", 800, 600, 1920, 1080, {240, 0, 1440, 1080}, 1.8, 0},
        {"a 1280 × 800 handheld", 800, 600, 1280, 800, {107, 0, 1066, 800}, 800.0 / 600, 0},
        {"2560 × 1440", 800, 600, 2560, 1440, {320, 0, 1920, 1440}, 2.4, 0},
        {"4K", 800, 600, 3840, 2160, {480, 0, 2880, 2160}, 3.6, 0},
        {"a wide window: black left and right", 800, 600, 1300, 600, {250, 0, 800, 600}, 1, 1},
        {"a tall window: black above and below", 800, 600, 1200, 1100, {0, 100, 1200, 900}, 1.5, 0},
        {"a small frame on a big screen", 320, 120, 1280, 1024, {0, 272, 1280, 480}, 4, 4},
        {"a window smaller than its frame", 800, 600, 700, 500, {0, 0, 800, 600}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePlacement p = place_frame(c.w, c.h, c.areaW, c.areaH);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        // Widths are cut to whole pixels, so the factor may be slightly off: 1066 / 800 is 1.3325,
        // not 1.3333.
        EXPECT_NEAR(p.Factor(), c.factor, 0.002);
        // 0 says that the factor is not whole.
        EXPECT_EQ(p.WholeFactor(), c.whole);
    }
}

TEST(Scaling, WindowPixelsAndFramePointsMapBothWays)
{
    // Positions round down, not towards zero, and are not clamped: with the frame starting at 480,
    // pixel 479 is -0.5 and must give -1, or the border would pass for column 0. Pixel 0 gives
    // -480 / 2 = -240.
    struct Case {
        const char* what;
        FramePlacement at;
        int32 wx, wy;
        float fx, fy;
    } cases[] = {
        {"2× centred: the corner", place_frame(800, 600, 2560, 1200), 480, 0, 0, 0},
        {"2×: the same frame pixel", place_frame(800, 600, 2560, 1200), 481, 1, 0, 0},
        {"2×: the next one", place_frame(800, 600, 2560, 1200), 482, 3, 1, 1},
        {"2×: the last pixel", place_frame(800, 600, 2560, 1200), 2079, 1199, 799, 599},
        {"2×: on the black border", place_frame(800, 600, 2560, 1200), 479, 0, -1, 0},
        {"2×: far out", place_frame(800, 600, 2560, 1200), 0, 0, -240, 0},
        {"1.8×: the corner", place_frame(800, 600, 1920, 1080), 240, 0, 0, 0},
        {"1.8×: square (10, 10) of 32 pixels", place_frame(800, 600, 1920, 1080), 240 + 330 * 9 / 5,
            330 * 9 / 5, 330, 330},
        {"1.8×: the last pixel", place_frame(800, 600, 1920, 1080), 1679, 1079, 799, 599},
        {"1.8×: left of the frame", place_frame(800, 600, 1920, 1080), 239, 0, -1, 0},
        {"1.8×: right of the frame", place_frame(800, 600, 1920, 1080), 1680, 0, 800, 0},
        {"4/3×: the middle", place_frame(800, 600, 1280, 800), 107 + 533, 400, 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BPoint p = c.at.ToFrame(c.wx, c.wy);
        // Exact comparison is fine here, as whole numbers of this size have exact floats.
        EXPECT_EQ(p.x, c.fx);
        EXPECT_EQ(p.y, c.fy);
    }
    // Every frame column's first window column maps back to it, each window
    // column of the frame to one frame column, in order, and every frame
    // column is shown by at least one window column.
    for (auto [areaW, areaH] : {std::pair {1920, 1080}, {1280, 800}, {1200, 900}, {1600, 1200},
             {1000, 750}, {3840, 2160}}) {
        FramePlacement at = place_frame(800, 600, areaW, areaH);
        SCOPED_TRACE(std::to_string(areaW) + "x" + std::to_string(areaH));
        for (int32 f = 0; f < 800; f++) {
            int32 wx = at.WindowX(f);
            ASSERT_EQ(at.ToFrame(wx, at.y).x, f);
            // The window column just before must belong to the previous frame column. Together
            // with the check above, this shows that WindowX gives the first column of f and that
            // none is skipped. For f = 0 it lands on -1, outside the frame.
            ASSERT_EQ(at.ToFrame(wx - 1, at.y).x, f - 1) << "column " << f << " starts at " << wx;
        }
        for (int32 f = 0; f < 600; f++)
            ASSERT_EQ(at.ToFrame(at.x, at.WindowY(f)).y, f);
        // One past the last column is a valid argument and gives the exclusive right edge: 240 +
        // 1440 = 1680 at 1920 x 1080.
        EXPECT_EQ(at.WindowX(800), at.x + at.width);
        EXPECT_EQ(at.WindowY(600), at.y + at.height);
    }
}

TEST(Scaling, AFactorIsADecimalFromOneToFour)
{
    // The form is checked as well as the range: 1e0 and 00002 have values within 1 to 4 and are
    // still refused, and a point needs digits on both sides.
    struct Case {
        const char* text;
        bool ok;
        double factor;
    } cases[] = {
        {"2", true, 2},
        {"4", true, 4},
        {"1", true, 1},
        {"1.5", true, 1.5},
        {"1.8", true, 1.8},
        {"3.25", true, 3.25},
        {"4.0", true, 4},
        {"0", false, 0},
        {"5", false, 0},
        {"4.01", false, 0},
        {"0.9", false, 0},
        {"2x", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"1,5", false, 0},
        {"2.", false, 0},
        {".5", false, 0},
        {" 2", false, 0},
        {"1e0", false, 0},
        {"00002", false, 0},
    };
    for (const Case& c : cases) {
        double factor = 0;
        EXPECT_EQ(kit::parse_factor(c.text, &factor), c.ok) << "'" << c.text << "'";
        // The factor of a refused text is not compared, so the zeros in those rows are only
        // filler.
        if (c.ok)
            EXPECT_DOUBLE_EQ(factor, c.factor) << "'" << c.text << "'";
    }
}

// A bad DREKMOR_SCALE was once ignored without a word.
TEST(Scaling, ABadScaleIsSaidOnStandardError)
{
    // The variable is changed between calls in one process, so asked_factor has to read it afresh
    // each time.
    setenv("DREKMOR_SCALE", "1.5", 1);
    EXPECT_DOUBLE_EQ(kit::asked_factor(), 1.5);
    setenv("DREKMOR_SCALE", "big", 1);
    testing::internal::CaptureStderr();
    // A bad value gives the same 0 as an unset variable, which window_factor takes as leave to
    // choose; only the message tells the two apart.
    EXPECT_EQ(kit::asked_factor(), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("DREKMOR_SCALE='big' is no factor from 1 to 4"), std::string::npos) << said;
    unsetenv("DREKMOR_SCALE");
    EXPECT_EQ(kit::asked_factor(), 0);
}
