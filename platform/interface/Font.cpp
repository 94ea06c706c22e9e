// SPDX-License-Identifier: MIT
// Fonts through fontconfig and SDL2_ttf, with a glyph cache.
//
// The faces are looked up once: the regular face is "DejaVu Sans", the bold
// face "DejaVu Sans:bold", the fixed face "DejaVu Sans Mono", each falling back
// to fontconfig's best sans-serif (or monospace) match. A glyph is rendered by
// SDL2_ttf into a surface whose baseline is the font's ascent and whose pen
// origin is max(0, -left bearing); its coverage is cropped to the inked pixels
// and kept with its offsets, so drawing a string is only table look-ups and
// blending.
#include "platform/interface/Font.h"

#include "platform/interface/FontCache.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include <strings.h>

// BFont's private constructor is reachable from here only.
class _FontAccess {
public:
    // Must stay constexpr, as must the BFont constructor it calls: the constinit fonts below
    // compile only if this call can be evaluated as a constant.
    static constexpr BFont Make(font_kind kind, float size) { return BFont(kind, size); }
};

namespace {

// Constant-initialised, so they are ready before any other global runs.
constinit const BFont kPlain = _FontAccess::Make(B_PLAIN_FONT_KIND, B_DEFAULT_FONT_SIZE);
constinit const BFont kBold = _FontAccess::Make(B_BOLD_FONT_KIND, B_DEFAULT_FONT_SIZE);
constinit const BFont kFixed = _FontAccess::Make(B_FIXED_FONT_KIND, B_DEFAULT_FONT_SIZE);

} // namespace

namespace {

// What the one-time fontconfig search found. path is indexed by font_kind (0 plain, 1 bold, 2
// fixed), and an empty path means no file. why stays empty unless fontconfig failed to start or
// the plain or bold face is missing.
struct FaceFiles {
    bool looked = false;
    std::string path[3];
    std::string why;
};

FaceFiles& face_files()
{
    static FaceFiles files;
    return files;
}

// Asks fontconfig for the best match to pattern and returns its file path, or an empty string.
// FcFontMatch answers with the nearest font it has, which may belong to another family, so a
// caller that insists on one passes wantFamily and has other families refused. With a null
// wantFamily, whatever matched is accepted.
std::string match_font(const char* pattern, const char* wantFamily)
{
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat)
        return {};
    // fontconfig expects both substitutions, the configured rules and then the defaults, before a
    // pattern is matched.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        bool familyOk = true;
        if (wantFamily) {
            familyOk = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch
                && strcasecmp(reinterpret_cast<const char*>(family), wantFamily) == 0;
        }
        // The string belongs to match, so it is copied into path before the pattern is destroyed.
        if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return path;
}

// Needs font_lock() held.
void look_up_faces()
{
    FaceFiles& files = face_files();
    if (files.looked)
        return;
    // Set before the work is done, so that a failed search is remembered too and not repeated at
    // each draw.
    files.looked = true;
    if (!FcInit()) {
        files.why = "fontconfig could not be initialised";
        return;
    }
    static const struct {
        const char* preferred;
        const char* family;
        const char* fallback;
    } kFaces[3] = {
        {"DejaVu Sans:style=Book", "DejaVu Sans", "sans-serif:weight=regular"},
        {"DejaVu Sans:bold", "DejaVu Sans", "sans-serif:bold"},
        {"DejaVu Sans Mono", "DejaVu Sans Mono", "monospace"},
    };
    for (int i = 0; i < 3; i++) {
        files.path[i] = match_font(kFaces[i].preferred, kFaces[i].family);
        if (files.path[i].empty())
            files.path[i] = match_font(kFaces[i].fallback, nullptr);
    }
    // A missing fixed face is no error: fixed text then uses the regular file. Only the plain and
    // bold faces can set why.
    if (files.path[2].empty())
        files.path[2] = files.path[0];
    if (files.path[0].empty())
        files.why = "fontconfig found no sans-serif face (install fonts-dejavu-core)";
    else if (files.path[1].empty())
        files.why = "fontconfig found no bold sans-serif face (install fonts-dejavu-core)";
}

// One open font file at one pixel size, with the glyphs rendered from it so far. It owns the
// TTF_Font and closes it when destroyed.
class TTFFace : public kit::FontFace {
public:
    explicit TTFFace(TTF_Font* font) : fFont(font)
    {
        // The metrics come before the first _Render call, because _Render reads ascent to place a
        // glyph against the baseline.
        ascent = float(TTF_FontAscent(font));
        // SDL2_ttf gives the descent as a negative number and the kit keeps it positive. With
        // ascent 12, descent -3 and line skip 14, descent becomes 3 and leading 14 - 15 = -1,
        // which is raised to 0.
        descent = float(-TTF_FontDescent(font));
        leading = float(TTF_FontLineSkip(font)) - (ascent + descent);
        if (leading < 0)
            leading = 0;
        // Tries U+FFFD, then a question mark, then settles for an empty glyph of no width.
        // fReplacement is therefore set once the constructor ends, which is what lets GlyphFor
        // promise a non-null result.
        fReplacement = _Render(0xFFFD);
        if (!fReplacement)
            fReplacement = _Render('?');
        if (!fReplacement)
            fReplacement = std::make_unique<kit::Glyph>();
    }
    ~TTFFace() override { TTF_CloseFont(fFont); }

    const kit::Glyph* GlyphFor(uint32 cp) override
    {
        // Codes below 256 sit in a plain array and skip the hash look-up. A code that cannot be
        // rendered leaves its slot null and is tried again next time, whereas the map below
        // records the failure as a null entry.
        if (cp < 256) {
            if (!fLatin[cp]) {
                fLatin[cp] = _Render(cp);
                if (!fLatin[cp])
                    return fReplacement.get();
            }
            return fLatin[cp].get();
        }
        auto it = fOthers.find(cp);
        if (it != fOthers.end())
            return it->second ? it->second.get() : fReplacement.get();
        auto glyph = _Render(cp);
        // Taken before the move on the next line empties glyph. The Glyph itself stays where it is
        // on the heap, so the pointer also survives later growth of the map.
        const kit::Glyph* result = glyph ? glyph.get() : fReplacement.get();
        fOthers.emplace(cp, std::move(glyph));
        return result;
    }

private:
    // Renders one character, or returns null when the code is out of range, the font lacks it or
    // its metrics cannot be read. If only the drawing fails, the glyph comes back without coverage
    // but with its advance, so the text after it still moves on.
    std::unique_ptr<kit::Glyph> _Render(uint32 cp)
    {
        if (cp > 0x10FFFF || (cp != ' ' && !TTF_GlyphIsProvided32(fFont, cp)))
            return nullptr;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(fFont, cp, &minx, &maxx, &miny, &maxy, &advance) != 0)
            return nullptr;
        auto glyph = std::make_unique<kit::Glyph>();
        glyph->advance = float(advance);
        if (cp < 0x20 || cp == 0x7f) { // control characters take no room and show nothing
            glyph->advance = 0;
            return glyph;
        }
        SDL_Color white = {255, 255, 255, 255};
        SDL_Surface* surface = TTF_RenderGlyph32_Blended(fFont, cp, white);
        if (!surface)
            return glyph; // a space, for instance: nothing to ink
        SDL_Surface* argb = surface;
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
            argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            SDL_LockSurface(argb);
            // The box starts inside out, so a surface without ink leaves x1 below x0 and the copy
            // further down is skipped.
            int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
            for (int y = 0; y < argb->h; y++) {
                const uint32* row = reinterpret_cast<const uint32*>(
                    static_cast<const uint8*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; x++) {
                    // In ARGB8888 the top byte of the 32-bit value is alpha. The text is rendered
                    // in opaque white, so alpha alone holds the coverage.
                    if (row[x] >> 24) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y);
                    }
                }
            }
            if (x1 >= x0) {
                // A glyph reaching left of the pen has its origin shifted right inside the
                // surface. With minx -2 the origin is column 2, so ink from column 0 gives dx -2.
                // With ascent 12 and ink in rows 3 to 11, dy is -9 and height 9, ending just above
                // the baseline.
                int originX = minx < 0 ? -minx : 0;
                int baseline = int(ascent);
                glyph->dx = x0 - originX;
                glyph->dy = y0 - baseline;
                glyph->width = x1 - x0 + 1;
                glyph->height = y1 - y0 + 1;
                glyph->coverage.resize(size_t(glyph->width) * size_t(glyph->height));
                for (int y = 0; y < glyph->height; y++) {
                    const uint32* row = reinterpret_cast<const uint32*>(
                        static_cast<const uint8*>(argb->pixels) + (y + y0) * argb->pitch);
                    for (int x = 0; x < glyph->width; x++)
                        glyph->coverage[size_t(y) * size_t(glyph->width) + size_t(x)]
                            = uint8(row[x + x0] >> 24);
                }
            }
            SDL_UnlockSurface(argb);
            if (argb != surface)
                SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(surface);
        return glyph;
    }

    TTF_Font* fFont;
    std::unique_ptr<kit::Glyph> fLatin[256];
    std::unordered_map<uint32, std::unique_ptr<kit::Glyph>> fOthers;
    std::unique_ptr<kit::Glyph> fReplacement;
};

// Loaded faces by font kind and whole pixel size. A null entry marks a face that could not be
// opened.
std::map<std::pair<int, int>, std::unique_ptr<TTFFace>>& face_table()
{
    static std::map<std::pair<int, int>, std::unique_ptr<TTFFace>> table;
    return table;
}

// Starts SDL2_ttf at most once and remembers the outcome, failure included. The flags are plain
// bools, so callers hold font_lock().
bool ttf_ready()
{
    static bool tried = false;
    static bool ready = false;
    if (!tried) {
        tried = true;
        ready = TTF_WasInit() || TTF_Init() == 0;
    }
    return ready;
}

float clamp_size(float size)
{
    if (!(size >= 4)) // also catches NaN
        return 4;
    return size > 256 ? 256 : size;
}

} // namespace

namespace kit {

std::mutex& font_lock()
{
    // Created on first use, so text can be measured even while other globals are being
    // constructed. The mutex is not recursive: code that holds it must not call GetHeight or
    // StringWidth, which lock it themselves.
    static std::mutex lock;
    return lock;
}

FontFace* face_for(const BFont& font)
{
    if (!ttf_ready())
        return nullptr;
    look_up_faces();
    int kind = int(font.Kind());
    // The kind indexes a three-entry array, so an unknown value falls back to the plain face.
    if (kind < 0 || kind > 2)
        kind = 0;
    // Sizes that round to the same pixel share a face: 11.5 and 12.4 both use 12.
    int pixels = int(std::lround(font.Size()));
    auto key = std::make_pair(kind, pixels);
    auto& table = face_table();
    auto it = table.find(key);
    if (it != table.end())
        return it->second.get();
    const std::string& path = face_files().path[kind];
    TTFFace* face = nullptr;
    if (!path.empty()) {
        if (TTF_Font* ttf = TTF_OpenFont(path.c_str(), pixels))
            face = new TTFFace(ttf);
    }
    // A face that failed stays null in the table: it is not retried every draw.
    table.emplace(key, std::unique_ptr<TTFFace>(face));
    return face;
}

// The caller ensures *index is below length, as the first byte is read unchecked. For E2 82 AC,
// the lead byte gives cp 0x02 and two bytes to follow, which make it 0x82 and then 0x20AC.
uint32 next_code_point(const char* text, int32 length, int32* index)
{
    const uint8* s = reinterpret_cast<const uint8*>(text);
    int32 i = *index;
    uint8 c = s[i];
    if (c < 0x80) {
        *index = i + 1;
        return c;
    }
    int extra = 0;
    uint32 cp = 0;
    uint32 min = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        *index = i + 1;
        return 0xFFFD;
    }
    // The sequence would run past the end: at index 4 of 6 bytes, a three-byte lead needs index 6.
    // Only the lead byte is consumed.
    if (i + extra >= length) {
        *index = i + 1;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; k++) {
        uint8 n = s[i + k];
        if ((n & 0xC0) != 0x80) {
            *index = i + 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    *index = i + 1 + extra;
    // Refuses overlong forms, surrogates and values beyond Unicode. C0 AF decodes to 0x2F, below
    // the two-byte minimum 0x80. The index has already moved past the whole sequence here.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

} // namespace kit

const BFont* be_plain_font = &kPlain;
const BFont* be_bold_font = &kBold;
const BFont* be_fixed_font = &kFixed;

BFont::BFont() : BFont(kPlain)
{
}

// A null font leaves the member defaults, plain at 12 pixels.
BFont::BFont(const BFont* font)
{
    if (font)
        *this = *font;
}

void BFont::SetSize(float size)
{
    fSize = clamp_size(size);
}

// Only the bold bit counts and the size is kept. A fixed font ignores the call, so it cannot turn
// into a proportional one.
void BFont::SetFace(uint16 face)
{
    if (fKind == B_FIXED_FONT_KIND)
        return;
    fKind = (face & B_BOLD_FACE) ? B_BOLD_FONT_KIND : B_PLAIN_FONT_KIND;
}

uint16 BFont::Face() const
{
    return fKind == B_BOLD_FONT_KIND ? B_BOLD_FACE : B_REGULAR_FACE;
}

void BFont::GetHeight(font_height* height) const
{
    if (!height)
        return;
    std::lock_guard<std::mutex> lock(kit::font_lock());
    kit::FontFace* face = kit::face_for(*this);
    if (!face) {
        *height = font_height {0, 0, 0};
        return;
    }
    *height = font_height {face->ascent, face->descent, face->leading};
}

float BFont::StringWidth(const char* text) const
{
    return text ? StringWidth(text, int32(strlen(text))) : 0;
}

float BFont::StringWidth(const char* text, int32 length) const
{
    if (!text || length <= 0)
        return 0;
    int32 n = 0;
    // Stops at length or at a terminating zero, whichever comes first, so length may exceed the
    // string.
    while (n < length && text[n])
        n++;
    std::lock_guard<std::mutex> lock(kit::font_lock());
    kit::FontFace* face = kit::face_for(*this);
    if (!face)
        return 0;
    float width = 0;
    int32 i = 0;
    // The width is the plain sum of advances, without kerning. Each decode moves i by at least one
    // byte, so the loop ends.
    while (i < n)
        width += face->GlyphFor(kit::next_code_point(text, n, &i))->advance;
    return width;
}

void BFont::PrintToStream() const
{
    static const char* kNames[] = {"plain", "bold", "fixed"};
    printf("BFont(%s, %.1f)\n", kNames[int(fKind) % 3], double(fSize));
}

bool check_system_fonts(char* reason, size_t reasonSize)
{
    // The lock is held throughout, so the faces are tested through face_for and not through
    // BFont's own locking methods. The fixed face is not tested.
    std::lock_guard<std::mutex> lock(kit::font_lock());
    std::string why;
    if (!ttf_ready()) {
        why = std::string("the TrueType renderer failed: ") + TTF_GetError();
    } else {
        look_up_faces();
        if (!face_files().why.empty())
            why = face_files().why;
        else if (!kit::face_for(kPlain))
            why = "cannot load " + face_files().path[0] + ": " + TTF_GetError();
        else if (!kit::face_for(kBold))
            why = "cannot load " + face_files().path[1] + ": " + TTF_GetError();
    }
    if (why.empty())
        return true;
    if (reason && reasonSize)
        snprintf(reason, reasonSize, "%s", why.c_str());
    return false;
}
