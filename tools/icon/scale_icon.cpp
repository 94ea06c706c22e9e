// Makes the desktop icons from a generated picture: every pixel becomes a
// factor × factor block, so the pixel art stays crisp at any icon size.
//
//   scale_icon SOURCE.png FACTOR OUT.png
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

bool parse_factor(const char* text, int* factor)
{
    if (text == nullptr || *text < '1' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > 64)
        return false;
    *factor = (int)value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int factor = 0;
    if (argc != 4 || !parse_factor(argv[2], &factor)) {
        fprintf(stderr, "usage: scale_icon SOURCE.png FACTOR(1-64) OUT.png\n");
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
    const size_t ow = w * factor, oh = h * factor;
    std::vector<uint8_t> scaled(ow * oh * 4);
    for (size_t y = 0; y < oh; y++)
        for (size_t x = 0; x < ow; x++)
            memcpy(&scaled[(y * ow + x) * 4], &pixels[((y / factor) * w + x / factor) * 4], 4);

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
