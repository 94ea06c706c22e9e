// SPDX-License-Identifier: MIT
// Makes the desktop icons from a generated picture, SIZE × SIZE pixels. At a
// whole multiple of the picture's size every pixel becomes a block, so the
// pixel art stays crisp; any other size averages the area each icon pixel
// covers (alpha-weighted, so transparent pixels lend no colour).
//
//   scale_icon SOURCE.png SIZE OUT.png
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

bool parse_size(const char* text, int* size)
{
    if (text == nullptr || *text < '1' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > 1024)
        return false;
    *size = (int)value;
    return true;
}

// Source pixel `i` of `n` covers [i, i + 1); icon pixel `o` of `m` covers
// [o * n / m, (o + 1) * n / m). The overlap, in units of 1 / m.
double overlap(size_t i, size_t o, size_t n, size_t m)
{
    double lo = std::max<double>(double(i) * m, double(o) * n);
    double hi = std::min<double>(double(i + 1) * m, double(o + 1) * n);
    return hi > lo ? hi - lo : 0;
}

void average(const std::vector<uint8_t>& pixels, size_t w, size_t h, std::vector<uint8_t>& out,
    size_t ow, size_t oh)
{
    for (size_t oy = 0; oy < oh; oy++)
        for (size_t ox = 0; ox < ow; ox++) {
            double sum[4] = {0, 0, 0, 0}, area = 0;
            size_t y0 = oy * h / oh, y1 = std::min(h, ((oy + 1) * h + oh - 1) / oh);
            size_t x0 = ox * w / ow, x1 = std::min(w, ((ox + 1) * w + ow - 1) / ow);
            for (size_t y = y0; y < y1; y++)
                for (size_t x = x0; x < x1; x++) {
                    double a = overlap(y, oy, h, oh) * overlap(x, ox, w, ow);
                    const uint8_t* p = &pixels[(y * w + x) * 4];
                    double alpha = p[3] * a;
                    for (int c = 0; c < 3; c++)
                        sum[c] += p[c] * alpha;
                    sum[3] += alpha;
                    area += a;
                }
            uint8_t* q = &out[(oy * ow + ox) * 4];
            for (int c = 0; c < 3; c++)
                q[c] = sum[3] > 0 ? uint8_t(sum[c] / sum[3] + 0.5) : 0;
            q[3] = area > 0 ? uint8_t(sum[3] / area + 0.5) : 0;
        }
}

} // namespace

int main(int argc, char** argv)
{
    int size = 0;
    if (argc != 4 || !parse_size(argv[2], &size)) {
        fprintf(stderr, "usage: scale_icon SOURCE.png SIZE(1-1024) OUT.png\n");
        return 2;
    }
    const char* source = argv[1];
    const char* out = argv[3];

    png_image in;
    memset(&in, 0, sizeof(in));
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, source)) {
        fprintf(stderr, "scale_icon: cannot read %s: %s\n", source, in.message);
        return 1;
    }
    in.format = PNG_FORMAT_RGBA;
    if (in.width == 0 || in.height == 0 || in.width > 4096 || in.height > 4096) {
        fprintf(stderr, "scale_icon: %s has an unusable size\n", source);
        png_image_free(&in);
        return 1;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, nullptr)) {
        fprintf(stderr, "scale_icon: cannot decode %s: %s\n", source, in.message);
        return 1;
    }

    const size_t w = in.width, h = in.height;
    const size_t ow = size, oh = size;
    std::vector<uint8_t> scaled(ow * oh * 4);
    if (ow % w == 0 && oh % h == 0) {
        const size_t fx = ow / w, fy = oh / h;
        for (size_t y = 0; y < oh; y++)
            for (size_t x = 0; x < ow; x++)
                memcpy(&scaled[(y * ow + x) * 4], &pixels[((y / fy) * w + x / fx) * 4], 4);
    } else {
        average(pixels, w, h, scaled, ow, oh);
    }

    png_image result;
    memset(&result, 0, sizeof(result));
    result.version = PNG_IMAGE_VERSION;
    result.width = (png_uint_32)ow;
    result.height = (png_uint_32)oh;
    result.format = PNG_FORMAT_RGBA;

    // Written aside and renamed, so a failed run never leaves half an icon.
    std::string temporary = std::string(out) + ".tmp";
    if (!png_image_write_to_file(&result, temporary.c_str(), 0, scaled.data(), 0, nullptr)) {
        fprintf(stderr, "scale_icon: cannot write %s: %s\n", out, result.message);
        unlink(temporary.c_str());
        return 1;
    }
    if (rename(temporary.c_str(), out) != 0) {
        fprintf(stderr, "scale_icon: cannot write %s: %s\n", out, strerror(errno));
        unlink(temporary.c_str());
        return 1;
    }
    return 0;
}
