// SPDX-License-Identifier: MIT
// Fonts: a face (the system's regular, bold or fixed sans) at a size in pixels.
//
// Faces are found through fontconfig (DejaVu Sans and DejaVu Sans Bold first,
// any sans-serif face after them) and rendered anti-aliased. A BFont is a small
// value; the loaded face and its glyph cache are shared by all fonts of the
// same face and size.
#pragma once

#include "platform/support/SupportDefs.h"

struct font_height {
    float ascent;
    float descent;
    float leading;
};

enum : uint16 {
    B_REGULAR_FACE = 0x0040,
    B_BOLD_FACE = 0x0020,
    B_ITALIC_FACE = 0x0001,
};

// Which face a font draws with.
enum font_kind : int32 {
    B_PLAIN_FONT_KIND = 0,
    B_BOLD_FONT_KIND = 1,
    B_FIXED_FONT_KIND = 2,
};

inline constexpr float B_DEFAULT_FONT_SIZE = 12.0f;

class BFont {
public:
    BFont(); // a copy of be_plain_font
    BFont(const BFont* font);
    constexpr BFont(const BFont& font) = default;
    BFont& operator=(const BFont& font) = default;

    void SetSize(float size); // clamped to 4..256 pixels
    float Size() const { return fSize; }
    // B_BOLD_FACE picks the bold face, anything else the regular one.
    void SetFace(uint16 face);
    uint16 Face() const;
    font_kind Kind() const { return fKind; }

    // Ascent, descent and leading in pixels; all zero without a usable face.
    void GetHeight(font_height* height) const;
    float StringWidth(const char* text) const;
    float StringWidth(const char* text, int32 length) const;

    bool operator==(const BFont& other) const
    {
        return fKind == other.fKind && fSize == other.fSize;
    }
    bool operator!=(const BFont& other) const { return !(*this == other); }

    void PrintToStream() const;

private:
    friend class _FontAccess;
    constexpr BFont(font_kind kind, float size) : fKind(kind), fSize(size) {}

    font_kind fKind = B_PLAIN_FONT_KIND;
    float fSize = B_DEFAULT_FONT_SIZE;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

// Checks that the regular and the bold face can be loaded. On failure, why is
// written to reason (when given) and the answer is false.
bool check_system_fonts(char* reason = nullptr, size_t reasonSize = 0);
