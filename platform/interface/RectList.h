// SPDX-License-Identifier: MIT
// Kit-internal: a few rectangles that cover what changed, kept apart so that
// two small changes far from each other do not repaint, copy and send all
// that lies between them, as their bounding box would.
//
// The rectangles never overlap: one that meets another is merged with it.
// Past kMaxRects the new one joins the rectangle it grows least.
#pragma once

#include "platform/interface/Rect.h"

#include <vector>

namespace kit {

class RectList {
public:
    static constexpr size_t kMaxRects = 4;

    void Add(BRect rect);
    void Add(const RectList& other)
    {
        for (const BRect& r : other.fRects)
            Add(r);
    }
    // Cuts every rectangle to `bounds`.
    void ClipTo(BRect bounds);
    void Clear() { fRects.clear(); }
    bool IsEmpty() const { return fRects.empty(); }
    // The bounding box; invalid when empty.
    BRect Frame() const;
    const std::vector<BRect>& Rects() const { return fRects; }

private:
    std::vector<BRect> fRects;
};

} // namespace kit
