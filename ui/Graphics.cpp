// SPDX-License-Identifier: MIT
#include "ui/Graphics.h"

#include "platform/interface/Bitmap.h"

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

BBitmap* Graphics::Bitmap(const char* name, gfx variant)
{
    BString file(name);
    file.Append(gfx_suffix(variant));
    return find_bitmap(file);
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
