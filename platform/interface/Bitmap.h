// SPDX-License-Identifier: MIT
// An off-screen picture in memory.
//
// Both colour spaces keep 4 bytes per pixel, blue, green, red, alpha, rows
// packed without padding (BytesPerRow is 4 x width). B_RGB32 has no alpha
// channel: its fourth byte is never shown, so drawing treats it as opaque.
#pragma once

#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

class BMessage;

// Largest side a bitmap may have; bigger requests fail with B_NO_MEMORY.
inline constexpr int32 B_MAX_BITMAP_SIDE = 16384;

enum : uint32 {
    B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
    B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
};

class BBitmap {
public:
    // The pixels start as zero bytes (transparent black).
    BBitmap(
        BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
    BBitmap(BRect bounds, uint32 flags, color_space space);
    // A deep copy from an archive made by Archive().
    explicit BBitmap(BMessage* archive);
    BBitmap(const BBitmap& other);
    BBitmap& operator=(const BBitmap& other);
    virtual ~BBitmap();

    // B_OK, or B_BAD_VALUE / B_NO_MEMORY when the bitmap has no pixels.
    status_t InitCheck() const { return fBits ? B_OK : fInitStatus; }
    bool IsValid() const { return fBits != nullptr; }

    void* Bits() const { return fBits; }
    int32 BytesPerRow() const { return fBytesPerRow; }
    int32 BitsLength() const { return fBytesPerRow * fHeight; }
    BRect Bounds() const { return fBounds; }
    color_space ColorSpace() const { return fSpace; }
    int32 Width() const { return fWidth; } // in pixels
    int32 Height() const { return fHeight; } // in pixels

    // Copies length bytes of 4-byte pixels into the bitmap at offset.
    void SetBits(const void* data, int32 length, int32 offset, color_space space);

    // Stores the frame, the colour space and (when deep) the pixels.
    status_t Archive(BMessage* into, bool deep = true) const;

private:
    void _Allocate(BRect bounds, color_space space);
    void _Free();

    BRect fBounds;
    color_space fSpace = B_NO_COLOR_SPACE;
    int32 fWidth = 0;
    int32 fHeight = 0;
    int32 fBytesPerRow = 0;
    uint8* fBits = nullptr;
    status_t fInitStatus = B_NO_INIT;
};
