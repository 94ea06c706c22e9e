// SPDX-License-Identifier: MIT
// A point in view or window coordinates (floats, y grows downward).
#pragma once

#include "platform/support/SupportDefs.h"

// Holds a pair of floats with plain arithmetic; the compound operators change the point in place
// and return it, so calls can be chained.
class BPoint {
public:
    float x = 0;
    float y = 0;

    constexpr BPoint() = default;
    constexpr BPoint(float X, float Y) : x(X), y(Y) {}

    void Set(float X, float Y)
    {
        x = X;
        y = Y;
    }
    constexpr BPoint operator+(const BPoint& p) const { return BPoint(x + p.x, y + p.y); }
    constexpr BPoint operator-(const BPoint& p) const { return BPoint(x - p.x, y - p.y); }
    BPoint& operator+=(const BPoint& p)
    {
        x += p.x;
        y += p.y;
        return *this;
    }
    BPoint& operator-=(const BPoint& p)
    {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    // Compares exactly, with no tolerance, so points reached by different roundings may differ.
    constexpr bool operator==(const BPoint& p) const { return x == p.x && y == p.y; }
    constexpr bool operator!=(const BPoint& p) const { return !(*this == p); }
    void PrintToStream() const;
};

// Being inline, this is one object shared by every file that includes it.
inline constexpr BPoint B_ORIGIN(0, 0);
