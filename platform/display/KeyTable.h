// SPDX-License-Identifier: MIT
// Kit-internal: what the keys of the raw key table type by themselves, and
// which raw key SDL's names stand for (KeyTableSdl.cpp).
#pragma once

#include "platform/support/SupportDefs.h"

namespace kit {

// The bytes a key types with Num Lock on (Shift only changes letters): a
// letter, a digit, a control character of InterfaceDefs.h (B_ENTER,
// B_LEFT_ARROW, B_FUNCTION_KEY, ...), or "" for keys that type nothing
// (modifier keys, Caps Lock, unknown codes).
const char* raw_key_bytes(int32 rawKey, bool shift);
// The bytes of a keypad key with Num Lock off: the cursor key it doubles as.
const char* keypad_navigation_bytes(int32 rawKey);
// Whether the key is one of the modifier or lock keys.
bool is_modifier_key(int32 rawKey);
// Whether the key is a keypad key that doubles as a cursor key.
bool is_keypad_key(int32 rawKey);
// The raw code of the physical key SDL names by this scancode; keys the table
// does not name get 0x80 + the scancode, a code of our own.
int32 raw_key_for_scancode(int32 scancode);
// The kit's modifier bits (B_SHIFT_KEY, ...) for SDL's key modifier state.
uint32 modifiers_for_keymod(uint32 keymod);

} // namespace kit
