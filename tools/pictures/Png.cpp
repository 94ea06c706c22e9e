#include "tools/pictures/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pictures {

namespace {

uint8_t to_byte(float v)
{
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}

struct File {
    FILE* f = nullptr;
    ~File()
    {
        if (f)
            fclose(f);
    }
};

// Kept apart so that nothing it holds lives across libpng's longjmp.
bool encode(FILE* f, const uint8_t* rows, const int w, const int h, const bool opaque)
{
    const int channels = opaque ? 3 : 4;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
        png_write_row(png, rows + size_t(y) * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_png(const Canvas& canvas, const std::string& path, std::string* error)
{
    const int w = canvas.Width(), h = canvas.Height();
    bool opaque = true;
    for (int y = 0; y < h && opaque; y++)
        for (int x = 0; x < w; x++)
            if (to_byte(canvas.At(x, y).a) != 255) {
                opaque = false;
                break;
            }
    const int channels = opaque ? 3 : 4;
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

    File file;
    file.f = fopen(path.c_str(), "wb");
    if (!file.f) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    if (!encode(file.f, rows.data(), w, h, opaque)) {
        *error = path + ": could not write the picture";
        return false;
    }
    bool failed = fflush(file.f) != 0 || ferror(file.f);
    // A full disk may only show when the file is closed.
    failed = fclose(file.f) != 0 || failed;
    file.f = nullptr;
    if (failed) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    return true;
}

} // namespace pictures
