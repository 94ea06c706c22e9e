// SPDX-License-Identifier: MIT
#include "platform/display/Scaling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

int32 floor_div(int32 a, int32 b)
{
    int32 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The largest factor at which w × h fits the area, 0 when not even 1 does.
int32 fitting(int32 w, int32 h, int32 areaWidth, int32 areaHeight)
{
    if (w <= 0 || h <= 0)
        return 0;
    return std::max(0, std::min(areaWidth / w, areaHeight / h));
}

} // namespace

BPoint FramePlacement::ToFrame(int32 windowX, int32 windowY) const
{
    int32 f = std::max(1, factor);
    return BPoint(float(floor_div(windowX - x, f)), float(floor_div(windowY - y, f)));
}

FramePlacement place_frame(int32 w, int32 h, int32 areaWidth, int32 areaHeight)
{
    FramePlacement p;
    p.factor = std::max(1, fitting(w, h, areaWidth, areaHeight));
    // A window still smaller than its frame shows its top left part.
    p.x = std::max(0, (areaWidth - w * p.factor) / 2);
    p.y = std::max(0, (areaHeight - h * p.factor) / 2);
    return p;
}

int32 window_factor(int32 w, int32 h, int32 screenWidth, int32 screenHeight, int32 asked)
{
    // 800 × 600 plus 10 %: 880 × 660 pixels for each step.
    int32 factor = std::min(
        screenWidth * 10 / (kReferenceWidth * 11), screenHeight * 10 / (kReferenceHeight * 11));
    if (asked > 0)
        factor = asked;
    factor = std::min(factor, fitting(w, h, screenWidth, screenHeight));
    return std::clamp(factor, 1, kMaxFactor);
}

int32 snapped_factor(
    int32 w, int32 h, int32 width, int32 height, int32 screenWidth, int32 screenHeight)
{
    if (w <= 0 || h <= 0)
        return 1;
    // Nearest by the side that grew or shrank the least.
    int32 byWidth = (width + w / 2) / w;
    int32 byHeight = (height + h / 2) / h;
    int32 factor = std::min(byWidth, byHeight);
    factor = std::min(factor, fitting(w, h, screenWidth, screenHeight));
    return std::clamp(factor, 1, kMaxFactor);
}

int32 asked_factor()
{
    const char* asked = getenv("DREKMOR_SCALE");
    if (!asked || strlen(asked) != 1 || asked[0] < '1' || asked[0] > '0' + kMaxFactor)
        return 0;
    return asked[0] - '0';
}

} // namespace kit
