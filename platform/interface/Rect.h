// SPDX-License-Identifier: MIT
// A rectangle whose edges are all inclusive: (0, 0)-(31, 31) is 32 x 32 pixels,
// so Width() is right - left and a pixel count is Width() + 1.
#pragma once

#include "platform/interface/Point.h"

#include <algorithm>

// Stores four edges and derives sizes, tests and moved copies from them. Edges are neither sorted
// nor checked when set, so a rectangle may be invalid, and that is also how an empty intersection
// is reported. Calls that change the rectangle return it for chaining, while the Copy forms leave
// it alone.
class BRect {
public:
    float left = 0;
    float top = 0;
    // With right and bottom at -1, a default rectangle is invalid and holds no pixel.
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint lt, BPoint rb) : left(lt.x), top(lt.y), right(rb.x), bottom(rb.y) {}

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr BPoint LeftTop() const { return BPoint(left, top); }
    constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
    constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
    constexpr BPoint RightTop() const { return BPoint(right, top); }
    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    // The cast drops the fraction: 10.7 becomes 10.
    constexpr int32 IntegerWidth() const { return int32(right - left); }
    constexpr int32 IntegerHeight() const { return int32(bottom - top); }
    // Equal edges are valid: that is one pixel.
    constexpr bool IsValid() const { return left <= right && top <= bottom; }

    constexpr bool Contains(BPoint p) const
    {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    constexpr bool Contains(const BRect& r) const
    {
        // Validity isn't tested: a default rectangle counts as contained in (0, 0)-(5, 5).
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    constexpr bool Intersects(const BRect& r) const
    {
        // A shared edge is enough, since edges are inclusive: 0 to 10 meets 10 to 20.
        return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom
            && r.bottom >= top;
    }
    // Intersection; invalid when the two do not meet.
    constexpr BRect operator&(const BRect& r) const
    {
        // (0, 0)-(4, 4) and (8, 8)-(9, 9) give left 8 and right 4, so test IsValid before use.
        return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
            std::min(bottom, r.bottom));
    }
    // Smallest rectangle holding both.
    constexpr BRect operator|(const BRect& r) const
    {
        // An invalid operand still counts: a default rectangle joined with (5, 5)-(9, 9) gives (0,
        // 0)-(9, 9).
        return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom));
    }
    constexpr bool operator==(const BRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    constexpr bool operator!=(const BRect& r) const { return !(*this == r); }

    BRect& OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
    // Moves by the distance from the present corner, so the size stays.
    BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
    BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
    constexpr BRect OffsetByCopy(float dx, float dy) const
    {
        return BRect(left + dx, top + dy, right + dx, bottom + dy);
    }
    constexpr BRect OffsetToCopy(float x, float y) const { return OffsetByCopy(x - left, y - top); }
    // Moves all four edges, so the width shrinks by 2 * dx: (0, 0)-(10, 10) inset by 2 is (2,
    // 2)-(8, 8). Negative values grow it, and too large ones make it invalid.
    BRect& InsetBy(float dx, float dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    constexpr BRect InsetByCopy(float dx, float dy) const
    {
        return BRect(left + dx, top + dy, right - dx, bottom - dy);
    }
    void PrintToStream() const;
};
