// SPDX-License-Identifier: MIT
#include "tools/pictures/Png.h"

#include "platform/translation/PngWriter.h"

#include <cerrno>
#include <cstring>

namespace pictures {

namespace {

// Clamping before the cast keeps an overbright channel from wrapping round in the byte; 0.5 gives
// 127.5, which lround takes to 128.
uint8_t to_byte(float v)
{
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}

} // namespace

bool write_png(const Canvas& canvas, const std::string& path, std::string* error)
{
    const int w = canvas.Width(), h = canvas.Height();
    // Judged on the rounded byte, so an alpha of 0.999 (254.7, rounded to 255) still counts as
    // opaque.
    bool opaque = true;
    for (int y = 0; y < h && opaque; y++)
        for (int x = 0; x < w; x++)
            if (to_byte(canvas.At(x, y).a) != 255) {
                opaque = false;
                break;
            }
    const int channels = opaque ? 3 : 4;
    // Widening w first makes the whole product size_t, so a large canvas can't overflow int.
    std::vector<uint8_t> rows(size_t(w) * h * channels);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const Rgba& c = canvas.At(x, y);
            uint8_t* p = &rows[(size_t(y) * w + x) * channels];
            uint8_t a = to_byte(c.a);
            // Fully transparent pixels carry no colour, which keeps them uniform.
            p[0] = a ? to_byte(c.r) : 0;
            p[1] = a ? to_byte(c.g) : 0;
            p[2] = a ? to_byte(c.b) : 0;
            if (!opaque)
                p[3] = a;
        }

    // Cleared so that a failure below can't report an error left by an earlier call; zero
    // afterwards selects the general message.
    errno = 0;
    if (!kit::write_png(path.c_str(), rows.data(), w, h, !opaque)) {
        *error = path + ": " + (errno ? strerror(errno) : "could not write the picture");
        return false;
    }
    return true;
}

} // namespace pictures
