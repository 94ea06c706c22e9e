// SPDX-License-Identifier: MIT
// Kit-internal: what SDL does not tell the X window manager about a window.
// Each does nothing when the window is not on X11.
#pragma once

#include <SDL2/SDL.h>

namespace kit {

// The dialog window type, so window managers keep it above its parent (set
// as transient with SDL_SetWindowModalFor) and give it a dialog's frame.
// Main thread, before the window is first shown.
void x11_mark_dialog(SDL_Window* window);

// Sizes in whole steps of w × h and at its aspect, so a resize by the user
// goes from one whole factor to the next. Main thread.
void x11_size_in_steps(SDL_Window* window, int w, int h);

} // namespace kit
