// SPDX-License-Identifier: MIT
// Where a frame goes in its window, and the factor a window opens and snaps at.
#include "platform/display/Scaling.h"

#include <gtest/gtest.h>

#include <cstdlib>

using kit::FramePlacement;
using kit::place_frame;

TEST(Scaling, TheOpeningFactorLeavesRoomForPanelsAndTitleBars)
{
    struct Case {
        int32 screenW, screenH, asked, expected;
    } cases[] = {
        {1024, 768, 0, 1}, {1920, 1080, 0, 1}, // 1200 rows would fit, not with title bars
        {2560, 1600, 0, 2}, {2560, 1560, 0, 2}, // with a panel
        {3840, 2160, 0, 3}, {7680, 4320, 0, 4}, // never more than 4
        {1024, 768, 2, 1}, // asked, yet 1600 × 1200 does not fit
        {2560, 1600, 1, 1}, {3840, 2160, 2, 2},
        {640, 480, 0, 1}, // a screen smaller than the window still gets 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::window_factor(800, 600, c.screenW, c.screenH, c.asked), c.expected)
            << c.screenW << "x" << c.screenH << " asked " << c.asked;
    // A small window (an alert) opens at the same factor as the game.
    EXPECT_EQ(kit::window_factor(300, 100, 2560, 1600, 0), 2);
}

TEST(Scaling, AResizedWindowSnapsToTheNearestWholeFactor)
{
    EXPECT_EQ(kit::snapped_factor(800, 600, 1500, 1150, 2560, 1600), 2);
    EXPECT_EQ(kit::snapped_factor(800, 600, 1100, 900, 2560, 1600), 1);
    EXPECT_EQ(kit::snapped_factor(800, 600, 2400, 1000, 2560, 1600), 2); // the narrower side
    EXPECT_EQ(kit::snapped_factor(800, 600, 3200, 2400, 2560, 1600), 2); // what the screen fits
    EXPECT_EQ(kit::snapped_factor(800, 600, 10, 10, 2560, 1600), 1);
}

TEST(Scaling, TheFrameIsCentredAtTheLargestFactorThatFits)
{
    FramePlacement own = place_frame(800, 600, 1600, 1200);
    EXPECT_EQ(own.factor, 2);
    EXPECT_EQ(own.x, 0);
    EXPECT_EQ(own.y, 0);
    // Full screen on 2560 × 1440: 2×, with black on every side.
    FramePlacement full = place_frame(800, 600, 2560, 1440);
    EXPECT_EQ(full.factor, 2);
    EXPECT_EQ(full.x, 480);
    EXPECT_EQ(full.y, 120);
    // A window smaller than its frame shows it from its top left corner.
    FramePlacement small = place_frame(800, 600, 700, 500);
    EXPECT_EQ(small.factor, 1);
    EXPECT_EQ(small.x, 0);
    EXPECT_EQ(small.y, 0);
}

TEST(Scaling, WindowPixelsMapBackToFramePoints)
{
    FramePlacement full = place_frame(800, 600, 2560, 1440);
    struct Case {
        int32 x, y;
        float fx, fy;
    } cases[] = {
        {480, 120, 0, 0},
        {481, 121, 0, 0}, // the same frame pixel
        {482, 123, 1, 1},
        {2079, 1319, 799, 599}, // the last pixel
        {479, 119, -1, -1}, // on the black border
        {0, 0, -240, -60},
    };
    for (const Case& c : cases) {
        BPoint p = full.ToFrame(c.x, c.y);
        EXPECT_EQ(p.x, c.fx) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.fy) << c.x << "," << c.y;
    }
}

TEST(Scaling, OnlyAWholeFactorFromOneToFourIsAsked)
{
    const char* values[] = {"2", "4", "0", "5", "2x", "", "-1"};
    const int32 expected[] = {2, 4, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < std::size(values); i++) {
        setenv("DREKMOR_SCALE", values[i], 1);
        EXPECT_EQ(kit::asked_factor(), expected[i]) << "'" << values[i] << "'";
    }
    unsetenv("DREKMOR_SCALE");
    EXPECT_EQ(kit::asked_factor(), 0);
}
