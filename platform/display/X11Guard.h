// SPDX-License-Identifier: MIT
// Kit-internal: what the SDL back end does when the X server goes away.
//
// Xlib's own answer is exit() from whichever thread noticed, which runs the
// static destructors while the window threads still draw and post. With the
// guard in place the program says why on stderr and ends at once instead.
// The same answer to an error about a window SDL has just destroyed is
// dropped; other errors end the program as before.
#pragma once

struct _XDisplay;

namespace kit {

// Installs the answer to errors about destroyed windows in Xlib when the
// program already has it loaded, so that it outlasts SDL_Quit. Main thread,
// before SDL_Init.
void catch_stale_window_errors();

// Installs the guard in the Xlib SDL uses; nothing when SDL's video driver is
// not X11. Main thread, after SDL's video is up.
void catch_lost_x_connection();

// The errors of the kit's own connection (X11Present.h) are counted, never
// fatal: a put to a window that has just gone harms nothing.
void x11_drop_errors_of(_XDisplay* display);
int x11_errors_of_own_connection();

} // namespace kit
