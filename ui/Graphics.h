// SPDX-License-Identifier: MIT
// The picture cache.
//
// Everything drawn on the map and in the item slots is a picture file named
// by a relative path without extension ("gfx/dirt_floor"); a variant adds a
// suffix for a facing, the remembered (shadowed) ground or the slot icon.
// Each file is decoded once and kept in one sorted, program-wide list,
// g_bitmaps, until the program ends or UnloadAll empties it. A name that
// failed (a missing or undecodable file) is remembered apart, so it is looked
// for once and its failure line printed once, until UnloadAll (the reload of
// every picture) forgets it. Names come from save files too: an absolute one
// or one with ".." is refused before any file is opened.
//
// Graphics holds no data; every Graphics object and FindBitmap share
// g_bitmaps. There is no lock: callers hold the main window's lock.
// The bitmaps handed out belong to the cache and stay valid until the next
// UnloadAll.
#pragma once

#include "platform/support/String.h"
#include "ui/BitmapHolder.h"
#include "ui/SortedList.h"

class BBitmap;

// The picture variant. Values 0 to 7 are the eight facing directions, so a
// creature's direction passes as a variant unchanged; 8 (direction none) is
// the plain picture. Any value outside the table is the plain picture too.
enum gfx {
    gfx_up = 0,
    gfx_up_right = 1,
    gfx_right = 2,
    gfx_down_right = 3,
    gfx_down = 4,
    gfx_down_left = 5,
    gfx_left = 6,
    gfx_up_left = 7,
    gfx_normal = 8,
    gfx_inventory = 9,
    gfx_shadow = 10
};

class Graphics {
public:
    Graphics() {}
    ~Graphics() {}

    // The picture of that name and variant, or null when its file cannot be
    // loaded. The caller draws it and never deletes it.
    BBitmap* Bitmap(const char* name, gfx variant);
    // Deletes every cached picture; the next request loads its file again.
    void UnloadAll();
};

// The same as Graphics::Bitmap for a complete file name.
BBitmap* FindBitmap(BString name);

// Whether a picture name may be looked for: relative, and never leaving the
// game's folders ("..").
bool picture_name_allowed(const char* name);

// The suffix a variant appends ("" for the plain picture).
const char* gfx_suffix(int variant);

extern SortedList<BitmapHolder, BString> g_bitmaps;
extern Graphics* g_graphics;
