// SPDX-License-Identifier: MIT
// Decoding picture files into bitmaps.
//
// The format is recognised by the file's content (the game's pictures have no
// extension), and PNG is the only one read. A file that is missing, empty,
// truncated, of any other format, or claims a size over 4096 x 4096 gives
// null; the size in the header is checked before anything is decoded, so a
// lying header never causes a giant allocation.
#pragma once

#include "platform/support/SupportDefs.h"

class BBitmap;
class BTranslatorRoster;

// Largest width and height accepted from a picture file.
inline constexpr int32 B_MAX_PICTURE_SIDE = 4096;

class BTranslationUtils {
public:
    // A new bitmap the caller owns (B_RGBA32 when the picture has an alpha
    // channel, B_RGB32 with opaque pixels otherwise), or null. The roster is
    // ignored: the default decoders are always used.
    static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster = nullptr);
    // The program carries no resources, so this reads the file of that name.
    static BBitmap* GetBitmap(const char* name, BTranslatorRoster* roster = nullptr);
    // Decodes a picture held in memory.
    static BBitmap* GetBitmapFromMemory(const void* data, size_t length);
};
