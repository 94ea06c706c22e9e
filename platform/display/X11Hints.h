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

// Whether a window manager runs on the window's screen (one that says so,
// as EWMH asks); true off X11, where the compositor is one. Without one,
// nothing acts on a request for full screen. Main thread.
bool x11_window_manager_runs(SDL_Window* window);

} // namespace kit
