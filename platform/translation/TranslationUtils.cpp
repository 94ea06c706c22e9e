// SPDX-License-Identifier: MIT
// Picture files to bitmaps: PNG only, decoded here over libpng.
//
// PNG is the one format the game ships and its picture generator writes, so
// nothing else is offered to a decoder: any other content is refused as if
// the file were missing. A picture is small, so the whole file is read first
// (over 64 MiB is refused); the size in its header and the length of every
// chunk are checked before libpng takes any memory, and libpng's own limits
// keep a lying file from taking more. The reader fails on a short read instead of handing libpng
// nothing, and warnings are counted, not printed: a file that keeps warning
// is refused rather than left to spin.
#include "platform/translation/TranslationUtils.h"

#include "platform/interface/Bitmap.h"
#include "platform/storage/RegularFile.h"
#include "platform/translation/Prefetch.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxFileSize = 64u << 20;
// Text, profiles and other side chunks are far smaller in any real picture.
constexpr png_alloc_size_t kMaxChunkSize = 4u << 20;
constexpr png_uint_32 kMaxCachedChunks = 64;
constexpr int kMaxWarnings = 32;

const uint8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32 be32(const uint8* p)
{
    return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
}

// What the decoder works on; it lives outside the frame that calls setjmp,
// so nothing here is lost when libpng jumps back.
struct Decode {
    const uint8* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    int warnings = 0;
    BBitmap* bitmap = nullptr;
    png_bytep* rows = nullptr;
};

void read_bytes(png_structp png, png_bytep out, png_size_t length)
{
    Decode* d = static_cast<Decode*>(png_get_io_ptr(png));
    if (length > d->size - d->position)
        png_error(png, "short read");
    memcpy(out, d->data + d->position, length);
    d->position += length;
}

[[noreturn]] void on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_warning(png_structp png, png_const_charp)
{
    Decode* d = static_cast<Decode*>(png_get_error_ptr(png));
    if (++d->warnings > kMaxWarnings)
        png_error(png, "too many warnings");
}

// The layout alone, before libpng sees the file: the signature, IHDR first
// with a size inside the limit, then every chunk whole inside the file up to
// IEND. libpng takes a chunk's buffer by the length the chunk claims before it
// reads a byte of it, so a length that lies is refused here.
bool layout_fits(const uint8* data, size_t size)
{
    if (size < 33 || memcmp(data, kSignature, 8) != 0 || be32(data + 8) != 13
        || memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    uint32 w = be32(data + 16), h = be32(data + 20);
    if (w < 1 || h < 1 || w > uint32(B_MAX_PICTURE_SIDE) || h > uint32(B_MAX_PICTURE_SIDE))
        return false;
    for (size_t at = 8; size - at >= 12;) {
        size_t length = be32(data + at);
        const uint8* type = data + at + 4;
        if (length > size - at - 12)
            return false;
        if (memcmp(type, "IEND", 4) == 0)
            return true;
        if (memcmp(type, "IDAT", 4) != 0 && length > kMaxChunkSize)
            return false;
        at += 12 + length;
    }
    return false;
}

// Decodes into d->bitmap; false with everything it took freed by the caller.
// Only plain data lives in this frame across setjmp.
bool decode(png_structp png, png_infop info, Decode* d)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, B_MAX_PICTURE_SIDE, B_MAX_PICTURE_SIDE);
    png_set_chunk_malloc_max(png, kMaxChunkSize);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_read_fn(png, d, read_bytes);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

    // Every kind of PNG to bytes blue, green, red, alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!(colour & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        png_error(png, "unexpected row layout");

    d->bitmap = new (std::nothrow)
        BBitmap(BRect(0, 0, float(w - 1), float(h - 1)), alpha ? B_RGBA32 : B_RGB32);
    d->rows = new (std::nothrow) png_bytep[h];
    if (!d->bitmap || !d->bitmap->IsValid() || !d->rows)
        png_error(png, "out of memory");
    uint8* bits = static_cast<uint8*>(d->bitmap->Bits());
    for (png_uint_32 y = 0; y < h; y++)
        d->rows[y] = bits + size_t(y) * size_t(d->bitmap->BytesPerRow());
    png_read_image(png, d->rows);
    return true;
}

} // namespace

BBitmap* BTranslationUtils::GetBitmapFromMemory(const void* data, size_t length)
{
    if (!data || length == 0 || length > kMaxFileSize)
        return nullptr;
    const uint8* bytes = static_cast<const uint8*>(data);
    if (!layout_fits(bytes, length))
        return nullptr;
    Decode d;
    d.data = bytes;
    d.size = length;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    bool ok = decode(png, info, &d);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] d.rows;
    if (!ok) {
        delete d.bitmap;
        return nullptr;
    }
    return d.bitmap;
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster*)
{
    if (!path || !*path)
        return nullptr;
    if (BBitmap* ahead = kit::take_prefetched(path))
        return ahead;
    // Judged on the open file: a FIFO put there in the meantime cannot hold us.
    std::string data;
    bool cut = false;
    if (kit::read_regular(path, kMaxFileSize, &data, &cut) != 0 || cut || data.empty())
        return nullptr;
    return GetBitmapFromMemory(reinterpret_cast<const uint8*>(data.data()), data.size());
}

BBitmap* BTranslationUtils::GetBitmap(const char* name, BTranslatorRoster* roster)
{
    return GetBitmapFile(name, roster);
}
