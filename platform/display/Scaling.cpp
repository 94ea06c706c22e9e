// SPDX-License-Identifier: MIT
#include "platform/display/Scaling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

// C++ division truncates toward zero, so a quotient with a remainder and differing signs is
// lowered by one. Plain truncation would map pixels just left of or above the frame to 0, as if
// they lay on it.
int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b)
{
    return -floor_div(-a, b);
}

// The frame index whose pixels the window pixel `at` (from the frame's edge)
// shows, judged by the pixel's centre: floor((at + ½) · frame / shown).
int32 to_frame(int32 at, int32 frame, int32 shown)
{
    if (shown <= 0 || frame <= 0)
        return at;
    // Both sides are doubled to keep the half in integers. With 800 frame pixels over 1200, pixels
    // 0, 1 and 2 give 800, 2400 and 4000 over 2400, so indexes 0, 1 and 1; pixel -1 gives -1.
    return int32(floor_div((2 * int64_t(at) + 1) * frame, 2 * int64_t(shown)));
}

// The first window pixel to_frame maps to `index`.
int32 to_window(int32 index, int32 frame, int32 shown)
{
    if (shown <= 0 || frame <= 0)
        return index;
    // Solves to_frame's formula for the smallest pixel that reaches the index. With 800 over 1200,
    // index 1 gives 1600 / 1600 = 1 and index 2 gives 4000 / 1600, rounded up to 3. The index one
    // past the frame gives 1200, its far edge.
    return int32(ceil_div(2 * int64_t(shown) * index - frame, 2 * int64_t(frame)));
}

} // namespace

double FramePlacement::Factor() const
{
    return frameHeight > 0 ? double(height) / double(frameHeight) : 1.0;
}

int32 FramePlacement::WholeFactor() const
{
    if (frameWidth <= 0 || frameHeight <= 0 || width % frameWidth != 0)
        return 0;
    int32 f = width / frameWidth;
    // The height must be the same multiple: 800 × 600 shown at 1600 × 1200 answers 2, at 1600 ×
    // 1201 it answers 0. A width of 0 passes the remainder test and is caught by f >= 1.
    return f >= 1 && height == f * frameHeight ? f : 0;
}

BPoint FramePlacement::ToFrame(int32 windowX, int32 windowY) const
{
    return BPoint(float(to_frame(windowX - x, frameWidth, width)),
        float(to_frame(windowY - y, frameHeight, height)));
}

int32 FramePlacement::WindowX(int32 frameX) const
{
    return x + to_window(frameX, frameWidth, width);
}

int32 FramePlacement::WindowY(int32 frameY) const
{
    return y + to_window(frameY, frameHeight, height);
}

int32 scaled_side(int32 side, double factor)
{
    return std::max<int32>(1, int32(std::lround(double(side) * std::max(1.0, factor))));
}

FramePlacement place_at(int32 w, int32 h, double factor, int32 x, int32 y)
{
    FramePlacement p;
    p.frameWidth = w;
    p.frameHeight = h;
    p.x = x;
    p.y = y;
    double rounded = std::round(factor);
    // The tolerance lets a factor that arithmetic left a hair off a whole number still give exact
    // multiples, which WholeFactor needs to answer non-zero. A factor below 1 goes to scaled_side,
    // which raises it to 1.
    if (std::fabs(factor - rounded) < 1e-9 && rounded >= 1) {
        // Whole: exactly so, whatever rounding would make of the sides.
        p.width = w * int32(rounded);
        p.height = h * int32(rounded);
    } else {
        p.width = scaled_side(w, factor);
        p.height = scaled_side(h, factor);
    }
    return p;
}

FramePlacement place_frame(int32 w, int32 h, int32 areaWidth, int32 areaHeight)
{
    FramePlacement p;
    p.frameWidth = w;
    p.frameHeight = h;
    if (w <= 0 || h <= 0)
        return p;
    // The side that runs out first sets the size; the other follows the aspect.
    if (int64_t(areaWidth) * h <= int64_t(areaHeight) * w) {
        p.width = areaWidth;
        p.height = int32(int64_t(areaWidth) * h / w);
    } else {
        // For 800 × 600 in 1920 × 1080 the height runs out first: 1080 · 800 / 600 gives a width
        // of 1440, and x becomes 240.
        p.height = areaHeight;
        p.width = int32(int64_t(areaHeight) * w / h);
    }
    if (p.width < w || p.height < h) {
        p.width = w;
        p.height = h;
    }
    // An area smaller than the frame gives a negative margin; held at 0, the top left corner stays
    // in view.
    p.x = std::max(0, (areaWidth - p.width) / 2);
    p.y = std::max(0, (areaHeight - p.height) / 2);
    return p;
}

// On 1920 × 1080 the reference size fits 1.8 times. Asked for 2, the answer is 1.8; not asked, the
// steps are 19200 / 8800 = 2 and 10800 / 6600 = 1, so 1.
double window_factor(int32 screenWidth, int32 screenHeight, double asked)
{
    // What the reference size fits on the screen at all.
    double fits
        = std::min(double(screenWidth) / kReferenceWidth, double(screenHeight) / kReferenceHeight);
    double factor;
    if (asked > 0) {
        factor = std::min(asked, fits);
    } else {
        // 800 × 600 plus 10 %: 880 × 660 pixels for each step.
        factor = double(std::min(screenWidth * 10 / (kReferenceWidth * 11),
            screenHeight * 10 / (kReferenceHeight * 11)));
    }
    return std::clamp(factor, 1.0, kMaxFactor);
}

bool parse_factor(const char* text, double* factor)
{
    if (!text || !*text)
        return false;
    // By hand: strtod would follow the locale's decimal mark.
    double value = 0;
    const char* c = text;
    int digits = 0;
    for (; *c >= '0' && *c <= '9' && digits < 4; c++, digits++)
        value = value * 10 + (*c - '0');
    // The loop stops at four digits, so a run of four or more is refused here, leading zeros
    // included.
    if (digits == 0 || digits >= 4)
        return false;
    if (*c == '.') {
        c++;
        double unit = 0.1;
        int decimals = 0;
        for (; *c >= '0' && *c <= '9' && decimals < 6; c++, decimals++, unit /= 10)
            value += (*c - '0') * unit;
        if (decimals == 0)
            return false;
    }
    // Anything left over ends here: a trailing letter, or a seventh decimal the loop did not take.
    // The caller's factor is written only after this test.
    if (*c != '\0' || value < 1 || value > kMaxFactor)
        return false;
    *factor = value;
    return true;
}

double asked_factor()
{
    const char* asked = getenv("DREKMOR_SCALE");
    if (!asked)
        return 0;
    double factor = 0;
    if (parse_factor(asked, &factor))
        return factor;
    static std::atomic<bool> said {false};
    if (!said.exchange(true))
        fprintf(stderr,
            "Drekmor: DREKMOR_SCALE='%.40s' is no factor from 1 to 4 (such as 2 or 1.5); "
            "the screen's factor is used\n",
            asked);
    return 0;
}

} // namespace kit
