// Picture files to bitmaps through SDL2_image.
//
// The whole file is read first (pictures are small; files over 64 MiB are
// refused), then the size its header claims is checked (PNG, JPEG, GIF, BMP,
// QOI, WebP, PNM, PCX, TIFF, XCF, IFF, XPM, SVG), and only then is it decoded.
// Formats whose headers are not read here are checked after decoding. SDL2_image's
// loaders are not known to be thread-safe, so decoding is serialised.
#include "platform/translation/TranslationUtils.h"

#include "platform/interface/Bitmap.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxFileSize = 64u << 20;

uint32 be16(const uint8* p)
{
    return uint32(p[0]) << 8 | p[1];
}
uint32 le16(const uint8* p)
{
    return uint32(p[1]) << 8 | p[0];
}
uint32 be32(const uint8* p)
{
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
}
uint32 le32(const uint8* p)
{
    return uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
}
uint32 le24(const uint8* p)
{
    return uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
}

enum class Claim { kUnknown, kFits, kRefused };

Claim fits(uint64 w, uint64 h)
{
    return (w >= 1 && h >= 1 && w <= uint64(B_MAX_PICTURE_SIDE) && h <= uint64(B_MAX_PICTURE_SIDE))
        ? Claim::kFits
        : Claim::kRefused;
}

Claim check_jpeg(const uint8* d, size_t n)
{
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF)
            return Claim::kRefused;
        uint8 marker = d[i + 1];
        if (marker == 0xFF) { // fill byte
            i++;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        uint32 length = be16(d + i + 2);
        if (length < 2)
            return Claim::kRefused;
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC;
        if (sof) {
            if (i + 9 > n)
                return Claim::kRefused;
            return fits(be16(d + i + 7), be16(d + i + 5));
        }
        if (marker == 0xDA || marker == 0xD9) // image data before any frame header
            return Claim::kRefused;
        i += 2 + length;
    }
    return Claim::kRefused;
}

Claim check_gif(const uint8* d, size_t n)
{
    if (n < 13)
        return Claim::kRefused;
    if (fits(le16(d + 6), le16(d + 8)) == Claim::kRefused)
        return Claim::kRefused;
    size_t i = 13;
    if (d[10] & 0x80)
        i += 3u * (1u << ((d[10] & 7) + 1));
    // Every frame must fit too: walk the blocks up to the end.
    bool sawFrame = false;
    while (i < n) {
        uint8 block = d[i];
        if (block == 0x3B)
            break;
        if (block == 0x21) { // extension: label, then sub-blocks
            i += 2;
            while (i < n && d[i])
                i += 1u + d[i];
            i++;
        } else if (block == 0x2C) {
            if (i + 10 > n)
                return Claim::kRefused;
            uint32 left = le16(d + i + 1), top = le16(d + i + 3);
            uint32 w = le16(d + i + 5), h = le16(d + i + 7);
            if (fits(uint64(left) + w, uint64(top) + h) == Claim::kRefused)
                return Claim::kRefused;
            sawFrame = true;
            uint8 flags = d[i + 9];
            i += 10;
            if (flags & 0x80)
                i += 3u * (1u << ((flags & 7) + 1));
            i++; // LZW minimum code size
            while (i < n && d[i])
                i += 1u + d[i];
            i++;
        } else {
            break;
        }
    }
    return sawFrame ? Claim::kFits : Claim::kRefused;
}

Claim check_bmp(const uint8* d, size_t n)
{
    if (n < 26)
        return Claim::kRefused;
    uint32 headerSize = le32(d + 14);
    if (headerSize == 12)
        return fits(le16(d + 18), le16(d + 20));
    int32 w = int32(le32(d + 18));
    int32 h = int32(le32(d + 22));
    if (h == INT32_MIN)
        return Claim::kRefused;
    return fits(w < 0 ? 0 : uint64(w), uint64(h < 0 ? -int64(h) : h));
}

Claim check_webp(const uint8* d, size_t n)
{
    if (n < 30)
        return Claim::kRefused;
    if (memcmp(d + 12, "VP8X", 4) == 0)
        return fits(uint64(le24(d + 24)) + 1, uint64(le24(d + 27)) + 1);
    if (memcmp(d + 12, "VP8L", 4) == 0) {
        if (d[20] != 0x2F)
            return Claim::kRefused;
        uint32 bits = le32(d + 21);
        return fits((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (memcmp(d + 12, "VP8 ", 4) == 0)
        return fits(le16(d + 26) & 0x3FFF, le16(d + 28) & 0x3FFF);
    return Claim::kRefused;
}

// "P1" to "P6": magic, width, height as decimal text, with # comments.
Claim check_pnm(const uint8* d, size_t n)
{
    size_t i = 2;
    uint64 values[2] = {0, 0};
    for (uint64& v : values) {
        while (i < n) {
            if (d[i] == '#') {
                while (i < n && d[i] != '\n')
                    i++;
            } else if (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n') {
                i++;
            } else {
                break;
            }
        }
        if (i >= n || d[i] < '0' || d[i] > '9')
            return Claim::kRefused;
        while (i < n && d[i] >= '0' && d[i] <= '9') {
            v = v * 10 + uint64(d[i] - '0');
            if (v > 1u << 20)
                return Claim::kRefused;
            i++;
        }
    }
    return fits(values[0], values[1]);
}

// TIFF: the first directory's ImageWidth (256) and ImageLength (257).
Claim check_tiff(const uint8* d, size_t n)
{
    bool little = d[0] == 'I';
    auto u16 = [&](size_t at) { return little ? le16(d + at) : be16(d + at); };
    auto u32 = [&](size_t at) { return little ? le32(d + at) : be32(d + at); };
    if (n < 8)
        return Claim::kRefused;
    size_t ifd = u32(4);
    if (ifd + 2 > n)
        return Claim::kRefused;
    uint32 count = u16(ifd);
    uint64 w = 0, h = 0;
    for (uint32 k = 0; k < count; k++) {
        size_t e = ifd + 2 + size_t(k) * 12;
        if (e + 12 > n)
            return Claim::kRefused;
        uint32 tag = u16(e), type = u16(e + 2);
        uint32 value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256)
            w = value;
        else if (tag == 257)
            h = value;
    }
    return fits(w, h);
}

// The first decimal number after `key` within the first `limit` bytes.
bool number_after(const uint8* d, size_t n, const char* key, uint64* value)
{
    std::string text(reinterpret_cast<const char*>(d), n);
    size_t at = text.find(key);
    if (at == std::string::npos)
        return false;
    at += strlen(key);
    while (at < n && (text[at] == '"' || text[at] == '\'' || text[at] == ' ' || text[at] == '='))
        at++;
    if (at >= n || text[at] < '0' || text[at] > '9')
        return false;
    uint64 v = 0;
    while (at < n && text[at] >= '0' && text[at] <= '9' && v < (1u << 30))
        v = v * 10 + uint64(text[at++] - '0');
    *value = v;
    return true;
}

// SVG: the width, height and view box of the <svg> element.
Claim check_svg(const uint8* d, size_t n)
{
    std::string head(reinterpret_cast<const char*>(d), std::min<size_t>(n, 8192));
    size_t start = head.find("<svg");
    if (start == std::string::npos)
        return Claim::kUnknown;
    size_t end = head.find('>', start);
    std::string tag
        = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const uint8* t = reinterpret_cast<const uint8*>(tag.data());
    for (const char* key : {" width", " height"}) {
        uint64 v = 0;
        if (number_after(t, tag.size(), key, &v) && v > uint64(B_MAX_PICTURE_SIDE))
            return Claim::kRefused;
    }
    size_t box = tag.find("viewBox");
    if (box != std::string::npos) {
        // x y width height: the last two must fit.
        size_t q = tag.find_first_of("\"'", box);
        if (q != std::string::npos) {
            double values[4] = {0, 0, 0, 0};
            if (sscanf(tag.c_str() + q + 1, "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &values[0],
                    &values[1], &values[2], &values[3])
                    == 4
                && (values[2] > B_MAX_PICTURE_SIDE || values[3] > B_MAX_PICTURE_SIDE))
                return Claim::kRefused;
        }
    }
    return Claim::kFits;
}

// XPM: the first string holds "width height colours chars".
Claim check_xpm(const uint8* d, size_t n)
{
    std::string head(reinterpret_cast<const char*>(d), std::min<size_t>(n, 4096));
    size_t q = head.find('"');
    if (q == std::string::npos)
        return Claim::kRefused;
    unsigned long w = 0, h = 0;
    if (sscanf(head.c_str() + q + 1, "%lu %lu", &w, &h) != 2)
        return Claim::kRefused;
    return fits(w, h);
}

Claim check_claimed_size(const uint8* d, size_t n)
{
    static const uint8 kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && memcmp(d, kPng, 8) == 0) {
        if (n < 24 || memcmp(d + 12, "IHDR", 4) != 0)
            return Claim::kRefused;
        return fits(be32(d + 16), be32(d + 20));
    }
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return check_jpeg(d, n);
    if (n >= 6 && (memcmp(d, "GIF87a", 6) == 0 || memcmp(d, "GIF89a", 6) == 0))
        return check_gif(d, n);
    if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        return check_bmp(d, n);
    if (n >= 4 && memcmp(d, "qoif", 4) == 0)
        return n >= 14 ? fits(be32(d + 4), be32(d + 8)) : Claim::kRefused;
    if (n >= 12 && memcmp(d, "RIFF", 4) == 0 && memcmp(d + 8, "WEBP", 4) == 0)
        return check_webp(d, n);
    if (n >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6'
        && (d[2] == ' ' || d[2] == '\n' || d[2] == '\r' || d[2] == '\t'))
        return check_pnm(d, n);
    if (n >= 4 && (memcmp(d, "II*\0", 4) == 0 || memcmp(d, "MM\0*", 4) == 0))
        return check_tiff(d, n);
    if (n >= 9 && memcmp(d, "gimp xcf ", 9) == 0)
        return n >= 22 ? fits(be32(d + 14), be32(d + 18)) : Claim::kRefused;
    if (n >= 12 && memcmp(d, "FORM", 4) == 0
        && (memcmp(d + 8, "ILBM", 4) == 0 || memcmp(d + 8, "PBM ", 4) == 0))
        return (n >= 24 && memcmp(d + 12, "BMHD", 4) == 0) ? fits(be16(d + 20), be16(d + 22))
                                                           : Claim::kRefused;
    if (n >= 9 && memcmp(d, "/* XPM */", 9) == 0)
        return check_xpm(d, n);
    if (n >= 4 && (d[0] == '<' || (d[0] == 0xEF && d[1] == 0xBB)))
        return check_svg(d, n);
    if (n >= 128 && d[0] == 0x0A && d[2] == 0x01) { // PCX
        uint32 w = le16(d + 8) - le16(d + 4) + 1;
        uint32 h = le16(d + 10) - le16(d + 6) + 1;
        return fits(w, h);
    }
    return Claim::kUnknown;
}

std::mutex& decode_lock()
{
    static std::mutex lock;
    return lock;
}

BBitmap* bitmap_from_surface(SDL_Surface* surface)
{
    if (surface->w < 1 || surface->h < 1 || surface->w > B_MAX_PICTURE_SIDE
        || surface->h > B_MAX_PICTURE_SIDE)
        return nullptr;
    bool alpha = SDL_ISPIXELFORMAT_ALPHA(surface->format->format) || SDL_HasColorKey(surface);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb)
        return nullptr;
    BBitmap* bitmap = new (std::nothrow)
        BBitmap(BRect(0, 0, float(argb->w - 1), float(argb->h - 1)), alpha ? B_RGBA32 : B_RGB32);
    if (!bitmap || !bitmap->IsValid()) {
        delete bitmap;
        SDL_FreeSurface(argb);
        return nullptr;
    }
    SDL_LockSurface(argb);
    uint8* dst = static_cast<uint8*>(bitmap->Bits());
    // ARGB8888 in memory on a little-endian machine is blue, green, red, alpha.
    for (int y = 0; y < argb->h; y++) {
        const uint32* src = reinterpret_cast<const uint32*>(
            static_cast<const uint8*>(argb->pixels) + y * argb->pitch);
        uint32* row = reinterpret_cast<uint32*>(dst + size_t(y) * size_t(bitmap->BytesPerRow()));
        if (alpha) {
            memcpy(row, src, size_t(argb->w) * 4);
        } else {
            for (int x = 0; x < argb->w; x++)
                row[x] = src[x] | 0xFF000000u;
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return bitmap;
}

} // namespace

BBitmap* BTranslationUtils::GetBitmapFromMemory(const void* data, size_t length)
{
    if (!data || length == 0 || length > kMaxFileSize)
        return nullptr;
    const uint8* bytes = static_cast<const uint8*>(data);
    if (check_claimed_size(bytes, length) == Claim::kRefused)
        return nullptr;
    std::lock_guard<std::mutex> lock(decode_lock());
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
    if (!rw)
        return nullptr;
    SDL_Surface* surface = IMG_Load_RW(rw, 1);
    if (!surface)
        return nullptr;
    BBitmap* bitmap = bitmap_from_surface(surface);
    SDL_FreeSurface(surface);
    return bitmap;
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster*)
{
    if (!path || !*path)
        return nullptr;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0
        || uint64(st.st_size) > kMaxFileSize)
        return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file)
        return nullptr;
    std::vector<uint8> data(size_t(st.st_size));
    size_t got = fread(data.data(), 1, data.size(), file);
    fclose(file);
    if (got == 0)
        return nullptr;
    return GetBitmapFromMemory(data.data(), got);
}

BBitmap* BTranslationUtils::GetBitmap(const char* name, BTranslatorRoster* roster)
{
    return GetBitmapFile(name, roster);
}
