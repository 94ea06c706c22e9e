// SPDX-License-Identifier: MIT
// Loading add-ons: shared libraries opened at run time.
//
// load_add_on is dlopen(RTLD_NOW | RTLD_LOCAL); an image id is a small
// positive number handed out by the kit, never reused while the process runs.
// get_image_symbol finds a symbol defined by that image itself: a symbol the
// library only reaches through its dependencies (the game's own library, say)
// is not found, so a loader can tell a library that offers an entry point from
// one that merely links against a library that does.
#pragma once

#include "platform/support/SupportDefs.h"

enum {
    B_SYMBOL_TYPE_DATA = 0x1,
    B_SYMBOL_TYPE_TEXT = 0x2,
    B_SYMBOL_TYPE_ANY = 0x5,
};

// The image id (> 0), or a negative status: B_ENTRY_NOT_FOUND for a missing
// file, B_BAD_VALUE for a null path, B_ERROR for a file that is not a loadable
// library (the loader's reason is kept for last_add_on_error()). A file that
// is not an ELF shared object of this machine, or whose loadable segments
// reach past its end (a copy cut short), never reaches the loader.
image_id load_add_on(const char* path);
// B_OK, or B_BAD_IMAGE_ID for an id that is not loaded.
status_t unload_add_on(image_id image);
// Looks `name` up among the image's own symbols. `type` is one of the
// B_SYMBOL_TYPE_… values: text is a function, data an object. Answers B_OK
// with *location set, B_BAD_IMAGE_ID, B_BAD_VALUE, or B_ENTRY_NOT_FOUND
// (missing, or of another type).
status_t get_image_symbol(image_id image, const char* name, int32 type, void** location);
// Looks `name` up among the symbols a library file defines, reading the file
// only: nothing of it is loaded or run, so a loader can judge a library before
// it lets the library's code run. `type` is one of the B_SYMBOL_TYPE_…
// values. With `out`, the first `size` bytes of a data symbol's value are
// copied there. Answers B_OK, B_ENTRY_NOT_FOUND (no such symbol, of another
// type, or smaller than `size`), or B_ERROR for a file that is not an ELF
// shared object of this machine or whose tables lie outside it.
status_t peek_add_on_symbol(const char* path, const char* name, int32 type, void* out, size_t size);
// The path an image was loaded from, or null.
const char* image_path(image_id image);
// The dynamic loader's message for the calling thread's last failed load_add_on.
const char* last_add_on_error();
