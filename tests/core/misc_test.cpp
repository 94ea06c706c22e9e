// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "core/misc.h"

namespace {

// Pins down the small value types and number helpers: steps between squares, distances, rounding,
// conversion between whole and fractional positions, and version comparison. Each test is on its
// own and feeds fixed values in, so the edge cases are written out as tables or single
// expectations.
TEST(Pos, DefaultsAndSteps)
{
    EXPECT_EQ(Pos(), Pos(-1, -1, 0));
    const Pos p(3, 4, 1);
    // Directions 0 to 7 go clockwise from y - 1, and 8 stays put. Numbers outside that range stay
    // put as well.
    const Pos expected[] = {Pos(3, 3, 1), Pos(4, 3, 1), Pos(4, 4, 1), Pos(4, 5, 1), Pos(3, 5, 1),
        Pos(2, 5, 1), Pos(2, 4, 1), Pos(2, 3, 1), Pos(3, 4, 1)};
    for (int d = 0; d <= 8; d++)
        EXPECT_EQ(p + direction(d), expected[d]) << d;
    EXPECT_EQ(p + direction(9), p);
    EXPECT_EQ(p + direction(-1), p);
    EXPECT_TRUE(Pos(1, 2, 3) != Pos(1, 2, 4));
    EXPECT_FALSE(Pos(1, 2, 3) != Pos(1, 2, 3));
}

TEST(Distances, DistAndFabs)
{
    EXPECT_EQ(_dist(Pos(0, 0, 1), Pos(3, 4, 1)), 5.0f);
    // Squares on different levels are a flat 100000 apart, however near or far their x and y are.
    EXPECT_EQ(_dist(Pos(0, 0, 1), Pos(0, 0, 2)), 100000.0f);
    EXPECT_EQ(_dist(Pos(9, 9, 1), Pos(-5, 200, 2)), 100000.0f);
    EXPECT_EQ(_dist(Pos(7, 7, 1), Pos(7, 7, 1)), 0.0f);
    EXPECT_EQ(_dist(Pos(1, 1, 1), Pos(2, 2, 1)), float(std::sqrt(2.0)));
    EXPECT_EQ(_fabs(-2.5f), 2.5f);
    EXPECT_EQ(_fabs(2.5f), 2.5f);
}

TEST(Distances, Round)
{
    // The results match adding 0.5 and cutting toward zero: -0.7 becomes -0.2 and then 0, -1.5
    // becomes -1. Values too big for an int stop at its limits, and NaN gives the lowest int.
    const struct {
        float v;
        int rounded;
    } cases[] = {{2.5f, 3}, {2.49f, 2}, {-0.7f, 0}, {-1.5f, -1}, {0.0f, 0}, {7.99f, 8},
        {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}, {NAN, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(_round(c.v), c.rounded) << c.v;
}

TEST(FloatPosTest, Conversions)
{
    EXPECT_EQ(Pos(FloatPos(Pos(3, 4, 1))), Pos(3, 4, 1));
    EXPECT_EQ(Pos(FloatPos(Pos(0, 127, 2))), Pos(0, 127, 2));
    FloatPos f(Pos(3, 4, 1));
    EXPECT_EQ(f.x, float(3.49));
    FloatPos d;
    EXPECT_EQ(d.x, -1.0f);
    EXPECT_EQ(d.level, 0);
    // Equality goes by the square after cutting the fraction: 0.9 and 0.1 both fall in square 0,
    // while 1.0 is already in the next one.
    EXPECT_TRUE(FloatPos(0.9f, 0.2f, 1) == FloatPos(0.1f, 0.7f, 1));
    EXPECT_FALSE(FloatPos(0.9f, 0.2f, 1) == FloatPos(0.1f, 0.7f, 2));
    EXPECT_FALSE(FloatPos(1.0f, 0.2f, 1) == FloatPos(0.9f, 0.2f, 1));
    // x goes from 3.49 to 4.49 and y from 4.49 to 3.49, but the level stays 1: the 5 is not added.
    f += FloatPos(1.0f, -1.0f, 5);
    EXPECT_EQ(Pos(f), Pos(4, 3, 1));
}

TEST(VersionTest, CompareAndPrint)
{
    EXPECT_TRUE(Version(1, 0) < Version(1, 1));
    EXPECT_TRUE(Version(1, 9) < Version(2, 0));
    EXPECT_FALSE(Version(1, 0) < Version(1, 0));
    // Comparing with != prints a line on each call, also when the versions are equal, so three
    // calls give three lines.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Version(1, 0) != Version(1, 0));
    EXPECT_TRUE(Version(2, 0) != Version(1, 0));
    EXPECT_TRUE(Version(1, 1) != Version(1, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "comparing 1.0 to 1.0\ncomparing 2.0 to 1.0\ncomparing 1.1 to 1.0\n");
}

} // namespace
