// The keys beside the 16 bindings: vi-style steps, '.' to wait, F1 for help.
#pragma once

#include "core/misc.h"

class BMessage;

// The step of a typed character (h j k l y u b n, either case, and '.'), or
// direction(-1) when the text is no such key.
direction extra_key_direction(const char* bytes);
// A key press the dungeon view answers although it is not bound: F1 or a
// character of extra_key_direction.
bool is_extra_key(BMessage* message);
// Every key and shortcut, for the F1 alert.
const char* key_help_text();
