// SPDX-License-Identifier: MIT
// Kit-internal: loaded font faces and their glyph cache.
//
// A face is one font file at one pixel size. Glyphs are rendered once, as 8-bit
// coverage, and kept for the life of the program, so a pointer to a glyph stays
// valid once handed out. The TrueType library is not thread-safe: every call
// into it, and every look-up in the cache, happens under font_lock().
#pragma once

#include "platform/interface/Font.h"

#include <mutex>
#include <vector>

namespace kit {

struct Glyph {
    int32 dx = 0; // left edge of the coverage relative to the pen
    int32 dy = 0; // top row of the coverage relative to the baseline (negative: above)
    int32 width = 0;
    int32 height = 0;
    float advance = 0;
    std::vector<uint8> coverage; // width × height, row by row
};

class FontFace {
public:
    virtual ~FontFace() = default;
    // Needs font_lock() held. Never null: a missing glyph gives the face's
    // replacement glyph.
    virtual const Glyph* GlyphFor(uint32 codePoint) = 0;
    float ascent = 0;
    float descent = 0;
    float leading = 0;
};

std::mutex& font_lock();
// The face a font draws with, or null when no usable face exists. Needs
// font_lock() held.
FontFace* face_for(const BFont& font);

// Decodes one UTF-8 character at text[*index] (advancing it); malformed bytes
// give U+FFFD, one byte at a time.
uint32 next_code_point(const char* text, int32 length, int32* index);

} // namespace kit
