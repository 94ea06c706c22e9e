// SPDX-License-Identifier: MIT
#include "core/misc.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

Pos Pos::operator+(direction d) const
{
    static const int8 dx[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    static const int8 dy[9] = {-1, -1, 0, 1, 1, 1, 0, -1, 0};
    int i = int(d);
    if (i < 0 || i > 8)
        return *this;
    return Pos(x + dx[i], y + dy[i], level);
}

FloatPos::FloatPos(const Pos& p)
    : x(float(double(p.x) + 0.49)), y(float(double(p.y) + 0.49)), level(p.level)
{
}

FloatPos::operator Pos() const
{
    return Pos(_round(x), _round(y), level);
}

bool FloatPos::operator==(const FloatPos& o) const
{
    return int32(x) == int32(o.x) && int32(y) == int32(o.y) && level == o.level;
}

bool Version::operator<(const Version& o) const
{
    return major < o.major || (major == o.major && minor < o.minor);
}

bool Version::operator!=(const Version& o) const
{
    printf("comparing %d.%d to %d.%d\n", int(major), int(minor), int(o.major), int(o.minor));
    return major != o.major || minor != o.minor;
}

float _dist(Pos a, Pos b)
{
    if (a.level != b.level)
        return 100000.0f;
    int32 dx = a.x > b.x ? a.x - b.x : b.x - a.x;
    int32 dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    // The sum is formed in 32-bit arithmetic, as stored distances expect.
    int32 sum = int32(uint32(dx) * uint32(dx) + uint32(dy) * uint32(dy));
    return float(std::sqrt(double(sum)));
}

float _fabs(float v)
{
    return v >= 0 ? v : -v;
}

int _round(float v)
{
    // Beyond the int range (or NaN) the conversion is undefined; such a point
    // is off every grid, so saturate.
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    int t = int(v);
    return (v - float(t) >= 0.5f) ? t + 1 : t;
}
