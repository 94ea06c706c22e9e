// SPDX-License-Identifier: MIT
#include "ui/Graphics.h"

#include "platform/interface/Bitmap.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

SortedList<BitmapHolder, BString> g_bitmaps;
Graphics* g_graphics = nullptr;

namespace {

// Names that failed, as holders without a picture, in the same order as
// the cache: a miss is looked for once, not on every redraw of every square
// that shows it, until UnloadAll forgets it with the pictures.
SortedList<BitmapHolder, BString> failed_names;

// The cache owns its pictures until the program ends; emptied then (before
// the lists themselves go, being defined after them), once the application has
// joined every window thread, so a leak report means a real leak.
struct EmptyCacheAtExit {
    ~EmptyCacheAtExit() { Graphics().UnloadAll(); }
} empty_cache_at_exit;

} // namespace

const char* gfx_suffix(int variant)
{
    static const char* const kSuffixes[] = {".up", ".up_right", ".right", ".down_right", ".down",
        ".down_left", ".left", ".up_left", "", ".inventory", ".shadow"};
    if (variant < 0 || variant >= int(sizeof(kSuffixes) / sizeof(kSuffixes[0])))
        return "";
    return kSuffixes[variant];
}

namespace {

void remember_failure(const BString& name)
{
    BitmapHolder* holder = new BitmapHolder;
    holder->name = name;
    failed_names.AddItem(holder);
}

// FindBitmap's steps, on a name the caller already holds.
BBitmap* find_bitmap(const BString& name)
{
    if (BitmapHolder* hit = g_bitmaps.FindItem(name))
        return hit->bitmap;
    if (failed_names.FindItem(name) != nullptr)
        return nullptr;
    if (!picture_name_allowed(name.String())) {
        printf("picture name refused: %s\n", name.String());
        remember_failure(name);
        return nullptr;
    }

    BitmapHolder* holder = new BitmapHolder;
    holder->name = name;
    if (holder->Load() != 0) {
        delete holder;
        remember_failure(name);
        return nullptr;
    }
    g_bitmaps.AddItem(holder);
    return holder->bitmap;
}

void forget_failures()
{
    for (int i = 0; i < failed_names.NumItems(); i++)
        delete failed_names.ItemAt(i);
    failed_names.RemoveAll();
}

} // namespace

bool picture_name_allowed(const char* name)
{
    // Names are relative to the game's own folders, and stay inside them.
    return name != nullptr && name[0] != '/' && strstr(name, "..") == nullptr;
}

namespace {

// The answers of recent requests, by name and variant: a view asks for the
// same few pictures on every square of every draw, and composing the file
// name and searching the cache for each cost more than drawing most of
// them. An answer holds while neither list changed since. One table a thread,
// so a window drawing in its own thread never shares an entry.
struct RecentPicture {
    uint32 bitmaps_serial = 0;
    uint32 failed_serial = 0;
    int32 variant = INT32_MIN; // none yet
    uint32 length = 0;
    BBitmap* bitmap = nullptr;
    char name[84];
};

constexpr size_t kRecentPictures = 256;
thread_local RecentPicture recent_pictures[kRecentPictures];

} // namespace

BBitmap* Graphics::Bitmap(const char* name, gfx variant)
{
    if (name == nullptr)
        name = "";
    // One pass gives the length and the table slot.
    uint32 hash = 2166136261u ^ uint32(variant);
    size_t length = 0;
    while (name[length] != '\0' && length < sizeof(RecentPicture::name)) {
        hash = (hash ^ uint8(name[length])) * 16777619u;
        length++;
    }
    RecentPicture* recent = nullptr;
    if (length < sizeof(RecentPicture::name)) {
        recent = &recent_pictures[(hash ^ (hash >> 16)) % kRecentPictures];
        if (recent->variant == int32(variant) && recent->length == length
            && recent->bitmaps_serial == g_bitmaps.Serial()
            && recent->failed_serial == failed_names.Serial()
            && memcmp(recent->name, name, length) == 0)
            return recent->bitmap;
    }
    BString file(name);
    file.Append(gfx_suffix(variant));
    BBitmap* bitmap = find_bitmap(file);
    if (recent != nullptr) {
        recent->variant = int32(variant);
        recent->length = uint32(length);
        memcpy(recent->name, name, length);
        recent->bitmap = bitmap;
        // Taken after the search, which may have added to either list.
        recent->bitmaps_serial = g_bitmaps.Serial();
        recent->failed_serial = failed_names.Serial();
    }
    return bitmap;
}

BBitmap* FindBitmap(BString name)
{
    return find_bitmap(name);
}

void Graphics::UnloadAll()
{
    for (int i = 0; i < g_bitmaps.NumItems(); i++)
        delete g_bitmaps.ItemAt(i);
    g_bitmaps.RemoveAll();
    // A reload looks again for what was missing: the files may be there now.
    forget_failures();
}
