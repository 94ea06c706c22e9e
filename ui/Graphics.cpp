// SPDX-License-Identifier: MIT
#include "ui/Graphics.h"

#include "platform/interface/Bitmap.h"

SortedList<BitmapHolder, BString> g_bitmaps;
Graphics* g_graphics = nullptr;

namespace {

// The cache owns its pictures until the program ends; emptied then (before
// the list itself goes, being defined after it), once the application has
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

// FindBitmap's steps, on a name the caller already holds.
BBitmap* find_bitmap(const BString& name)
{
    if (BitmapHolder* hit = g_bitmaps.FindItem(name))
        return hit->bitmap;

    BitmapHolder* holder = new BitmapHolder;
    holder->name = name;
    if (holder->Load() != 0) {
        delete holder;
        return nullptr;
    }
    g_bitmaps.AddItem(holder);
    return holder->bitmap;
}

} // namespace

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
}
