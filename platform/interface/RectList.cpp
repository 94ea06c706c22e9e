// SPDX-License-Identifier: MIT
#include "platform/interface/RectList.h"

#include <limits>

namespace kit {

namespace {

double area(BRect r)
{
    return (double(r.right) - r.left + 1) * (double(r.bottom) - r.top + 1);
}

} // namespace

void RectList::Add(BRect rect)
{
    if (!rect.IsValid())
        return;
    // Whatever meets or touches the new rectangle joins it, until nothing
    // does: the tiles of one view drawn one by one make one rectangle.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < fRects.size(); i++) {
            if (fRects[i].InsetByCopy(-1, -1).Intersects(rect)) {
                rect = rect | fRects[i];
                fRects.erase(fRects.begin() + long(i));
                merged = true;
                break;
            }
        }
    }
    if (fRects.size() < kMaxRects) {
        fRects.push_back(rect);
        return;
    }
    size_t best = 0;
    double growth = std::numeric_limits<double>::max();
    for (size_t i = 0; i < fRects.size(); i++) {
        double g = area(fRects[i] | rect) - area(fRects[i]);
        if (g < growth) {
            growth = g;
            best = i;
        }
    }
    BRect joined = fRects[best] | rect;
    fRects.erase(fRects.begin() + long(best));
    Add(joined);
}

void RectList::ClipTo(BRect bounds)
{
    std::vector<BRect> old;
    old.swap(fRects);
    for (const BRect& r : old)
        Add(r & bounds);
}

BRect RectList::Frame() const
{
    BRect frame;
    for (const BRect& r : fRects)
        frame = frame.IsValid() ? (frame | r) : r;
    return frame;
}

} // namespace kit
