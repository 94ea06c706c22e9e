// SPDX-License-Identifier: MIT
// The headless display for tests: windows keep their frames in memory, and a
// test drives them with the same input messages the SDL back end posts.
//
//     headless::start();                    // before any window exists
//     headless::key(window, RAW_KEY_KP_8);  // '_KYD' then '_KYU'
//     headless::wait_idle();                // every looper has caught up
//     rgb_color c = headless::pixel(window, 10, 10);
//
// Coordinates are window coordinates (the content area starts at 0, 0).
#pragma once

#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Point.h"
#include "platform/support/SupportDefs.h"

class BWindow;

namespace headless {

// Uses the headless display from now on (also chosen by DREKMOR_HEADLESS=1).
void start();
bool active();

// Keys: "bytes" defaults to what the key types (nothing for keys that type
// nothing, which are posted as '_UKD'/'_UKU').
void key_down(BWindow* window, int32 rawKey, const char* bytes = nullptr, uint32 modifiers = 0);
void key_up(BWindow* window, int32 rawKey, const char* bytes = nullptr, uint32 modifiers = 0);
// A press and its release.
void key(BWindow* window, int32 rawKey, const char* bytes = nullptr, uint32 modifiers = 0);
// A typed string: one press and release per character, raw code 0.
void type(BWindow* window, const char* text);
// A pad button (GamePad.h) pressed and let go, as the SDL back end posts it;
// `direction` for B_PAD_MOVE and B_PAD_LOOK.
void pad(BWindow* window, int32 button, int32 direction = -1);
// What a key types with no modifier (for instance "8" for RAW_KEY_KP_8).
const char* key_bytes(int32 rawKey);

// The pointer.
void mouse_down(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
    int32 clicks = 1, uint32 modifiers = 0);
void mouse_up(BWindow* window, BPoint where, uint32 modifiers = 0);
void mouse_moved(BWindow* window, BPoint where, uint32 buttons = 0);
void click(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON);

// Presses at `from` in `source` (whose view may start a drag), moves, and
// releases at `to` in `target`; a drag started meanwhile is dropped there.
// Answers whether a drag was under way at the release.
bool drag_and_drop(BWindow* source, BPoint from, BWindow* target, BPoint to,
    uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
bool dragging();

// What the SDL back end and the window manager do for F11: the window
// covers the whole screen (its frame shown in the middle) and its corner
// moves to the screen's; false puts it back where it was.
void full_screen(BWindow* window, bool on);

// Waits until every looper is idle (a window's pending update included).
bool wait_idle(bigtime_t timeout = 10000000);

// The window's published frame: what is on the screen.
rgb_color pixel(BWindow* window, int32 x, int32 y);
// How many frames the window has put on screen so far.
int32 presents(BWindow* window);
// B_OK, or an error (nothing published yet, or the file cannot be written).
status_t save_png(BWindow* window, const char* path);

} // namespace headless
