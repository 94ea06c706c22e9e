// SPDX-License-Identifier: MIT
// Squares, directions, distances and version stamps.
//
// A Pos names one square of one level: column x (grows right), row y (grows
// down) and the level number (the first level is 1). A step is Pos + direction.
// FloatPos exists only for the sight sweep and is never stored.
#pragma once

#include "platform/support/SupportDefs.h"

enum direction {
    up = 0,
    up_right = 1,
    right = 2,
    down_right = 3,
    down = 4,
    down_left = 5,
    left = 6,
    up_left = 7,
    none = 8,
};

struct Pos {
    int32 x;
    int32 y;
    int32 level;

    Pos() : x(-1), y(-1), level(0) {}
    Pos(int X, int Y, int Level) : x(X), y(Y), level(Level) {}

    bool operator==(const Pos& o) const { return x == o.x && y == o.y && level == o.level; }
    bool operator!=(const Pos& o) const { return !(*this == o); }
    // One step in a direction; none and values outside 0-8 stay put.
    Pos operator+(direction d) const;
};
static_assert(sizeof(Pos) == 12);

struct FloatPos {
    float x;
    float y;
    int32 level;

    FloatPos() : x(-1.0f), y(-1.0f), level(0) {}
    FloatPos(float X, float Y, int Level) : x(X), y(Y), level(Level) {}
    // Just short of the square's middle, so converting back gives the same square.
    FloatPos(const Pos& p);

    operator Pos() const;
    // Same square: both coordinates truncated toward zero agree, and the levels.
    bool operator==(const FloatPos& o) const;
    FloatPos& operator+=(const FloatPos& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
};

struct Version {
    int32 major;
    int32 minor;

    Version(int Major, int Minor) : major(Major), minor(Minor) {}
    bool operator<(const Version& o) const;
    // Prints its "comparing" line on every call.
    bool operator!=(const Version& o) const;
};
static_assert(sizeof(Version) == 8);

// Euclidean distance; 100000 between squares of different levels.
float _dist(Pos a, Pos b);
float _fabs(float v);
// Rounds halves up for positive values; negative values are truncated toward zero.
// Values beyond the int range (and NaN) give INT32_MAX or INT32_MIN.
int _round(float v);
