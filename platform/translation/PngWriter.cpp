// SPDX-License-Identifier: MIT
#include "platform/translation/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace kit {

namespace {

// Kept apart so that nothing it holds lives across libpng's longjmp.
bool encode(FILE* f, const uint8_t* pixels, const int w, const int h, const bool alpha)
{
    // With null handlers libpng keeps its default ones, and its default error handler jumps to the
    // setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, as it stays null when png is null.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Must come before the first call that can raise an error; such an error returns here with a
    // non-zero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Widened before multiplying, so the row size and offsets aren't computed in int.
    const size_t stride = size_t(w) * (alpha ? 4 : 3);
    for (int y = 0; y < h; y++)
        png_write_row(png, pixels + size_t(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_png(const char* path, const uint8_t* pixels, int w, int h, bool alpha)
{
    if (!path || !pixels || w < 1 || h < 1)
        return false;
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = encode(f, pixels, w, h, alpha);
    // ok stands last so that the flush runs even after a failed encode; the close below follows
    // the same order.
    ok = fflush(f) == 0 && !ferror(f) && ok;
    // A full disk may only show when the file is closed.
    return fclose(f) == 0 && ok;
}

} // namespace kit
