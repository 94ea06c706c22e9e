// SPDX-License-Identifier: MIT
#include "platform/interface/Bitmap.h"

#include "platform/app/Message.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// Allocates, copies and archives the pixel memory of 32-bit bitmaps. The constructors and
// assignment go through _Allocate, which sets the size fields, fBits and fInitStatus together;
// SetBits and Archive then take a non-null fBits as proof that there are pixels. _Allocate
// overwrites the old pointer without freeing it, so an object that already has pixels must pass
// through _Free first.
BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
{
    _Allocate(bounds, space);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space)
{
    _Allocate(bounds, space);
    if (fBits && (flags & B_BITMAP_CLEAR_TO_WHITE))
        memset(fBits, 0xff, size_t(BitsLength()));
}

BBitmap::BBitmap(BMessage* archive)
{
    // Covers the early returns below; _Allocate replaces it once the frame and colour space have
    // been read.
    fInitStatus = B_BAD_VALUE;
    if (!archive)
        return;
    BRect frame;
    int32 space = 0;
    if (archive->FindRect("_frame", &frame) != B_OK
        || archive->FindInt32("_cspace", &space) != B_OK)
        return;
    _Allocate(frame, color_space(space));
    if (!fBits)
        return;
    const void* data = nullptr;
    ssize_t size = 0;
    // A shallow archive carries no pixels: the copy starts cleared.
    if (archive->FindData("_data", B_RAW_TYPE, &data, &size) == B_OK && data) {
        // A short block leaves the remaining pixels zero and a long one is cut, so the copy stays
        // inside the new buffer.
        size_t n = std::min(size_t(size), size_t(BitsLength()));
        memcpy(fBits, data, n);
    }
}

BBitmap::BBitmap(const BBitmap& other)
{
    _Allocate(other.fBounds, other.fSpace);
    if (fBits && other.fBits)
        memcpy(fBits, other.fBits, size_t(BitsLength()));
}

BBitmap& BBitmap::operator=(const BBitmap& other)
{
    if (this == &other)
        return *this;
    _Free();
    _Allocate(other.fBounds, other.fSpace);
    if (fBits && other.fBits)
        memcpy(fBits, other.fBits, size_t(BitsLength()));
    return *this;
}

BBitmap::~BBitmap()
{
    _Free();
}

void BBitmap::_Allocate(BRect bounds, color_space space)
{
    fBounds = bounds;
    fSpace = space;
    fWidth = fHeight = fBytesPerRow = 0;
    fBits = nullptr;
    if (space != B_RGB32 && space != B_RGBA32) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    // NaN would slip through the range tests below, since comparisons with it are false.
    if (!std::isfinite(bounds.left) || !std::isfinite(bounds.top) || !std::isfinite(bounds.right)
        || !std::isfinite(bounds.bottom)) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    // Bounds name the first and last pixel, hence the extra one: left 0 and right 31 give
    // floor(31.5) + 1 = 32 columns.
    double w = std::floor(double(bounds.right) - bounds.left + 0.5) + 1;
    double h = std::floor(double(bounds.bottom) - bounds.top + 0.5) + 1;
    if (w < 1 || h < 1) {
        fInitStatus = B_BAD_VALUE;
        return;
    }
    // At the cap, 16384 x 16384 x 4 is 1073741824 bytes, which still fits the int32 of BitsLength.
    if (w > B_MAX_BITMAP_SIDE || h > B_MAX_BITMAP_SIDE) {
        fInitStatus = B_NO_MEMORY;
        return;
    }
    fWidth = int32(w);
    fHeight = int32(h);
    fBytesPerRow = fWidth * 4;
    fBits = static_cast<uint8*>(calloc(size_t(fBytesPerRow) * size_t(fHeight), 1));
    if (!fBits) {
        fWidth = fHeight = fBytesPerRow = 0;
        fInitStatus = B_NO_MEMORY;
        return;
    }
    fInitStatus = B_OK;
}

void BBitmap::_Free()
{
    free(fBits);
    fBits = nullptr;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space)
{
    if (!fBits || !data || length <= 0 || offset < 0 || offset >= BitsLength())
        return;
    // Cuts the copy at the end of the buffer: with 64 bytes, offset 60 and length 16, 4 bytes are
    // written.
    int32 n = std::min(length, BitsLength() - offset);
    memcpy(fBits + offset, data, size_t(n));
}

status_t BBitmap::Archive(BMessage* into, bool deep) const
{
    if (!into)
        return B_BAD_VALUE;
    if (!fBits)
        return B_NO_INIT;
    status_t status = into->AddRect("_frame", fBounds);
    if (status == B_OK)
        status = into->AddInt32("_cspace", int32(fSpace));
    if (status == B_OK && deep)
        status = into->AddData("_data", B_RAW_TYPE, fBits, BitsLength(), true);
    return status;
}
