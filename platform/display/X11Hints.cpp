// SPDX-License-Identifier: MIT
#include "platform/display/X11Hints.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace kit {

namespace {

// Xlib as SDL loaded it; nothing is loaded that SDL did not load.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XChangeProperty) changeProperty = nullptr;
    decltype(&XAllocSizeHints) allocSizeHints = nullptr;
    decltype(&XGetWMNormalHints) getNormalHints = nullptr;
    decltype(&XSetWMNormalHints) setNormalHints = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XFlush) flush = nullptr;
    bool ok = false;
};

const Xlib& xlib()
{
    // Looked up once, on the first call, and kept: a call made before libX11 is loaded would leave
    // ok false for the rest of the run. x11_of tests for a window first for that reason.
    static Xlib x = [] {
        Xlib l;
        void* so = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!so)
            return l;
        l.internAtom = reinterpret_cast<decltype(l.internAtom)>(dlsym(so, "XInternAtom"));
        l.changeProperty
            = reinterpret_cast<decltype(l.changeProperty)>(dlsym(so, "XChangeProperty"));
        l.allocSizeHints
            = reinterpret_cast<decltype(l.allocSizeHints)>(dlsym(so, "XAllocSizeHints"));
        l.getNormalHints
            = reinterpret_cast<decltype(l.getNormalHints)>(dlsym(so, "XGetWMNormalHints"));
        l.setNormalHints
            = reinterpret_cast<decltype(l.setNormalHints)>(dlsym(so, "XSetWMNormalHints"));
        l.free = reinterpret_cast<decltype(l.free)>(dlsym(so, "XFree"));
        l.flush = reinterpret_cast<decltype(l.flush)>(dlsym(so, "XFlush"));
        // All or nothing: callers test ok alone and then use any of the pointers unchecked, so a
        // function added to the struct has to join this test.
        l.ok = l.internAtom && l.changeProperty && l.allocSizeHints && l.getNormalHints
            && l.setNormalHints && l.free && l.flush;
        return l;
    }();
    return x;
}

// The X display and window of an SDL window on X11.
bool x11_of(SDL_Window* window, ::Display** display, ::Window* x)
{
    if (!window || !xlib().ok)
        return false;
    SDL_SysWMinfo info;
    // SDL reads the version in the struct to decide how to fill it in, so it is set before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *x = info.info.x11.window;
    return *display != nullptr;
}

} // namespace

void x11_mark_dialog(SDL_Window* window)
{
    ::Display* display = nullptr;
    ::Window x = 0;
    if (!x11_of(window, &display, &x))
        return;
    Atom type = xlib().internAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = xlib().internAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // With format 32 Xlib reads an array of long-sized items, which an Atom is; the count is 1
    // item, not 4 bytes. Replacing drops any type the window had before.
    xlib().changeProperty(display, x, type, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&dialog), 1);
    xlib().flush(display);
}

void x11_size_in_steps(SDL_Window* window, int w, int h)
{
    ::Display* display = nullptr;
    ::Window x = 0;
    // A step or an aspect of zero has no meaning, so sizes that are not positive leave the hints
    // alone.
    if (w <= 0 || h <= 0 || !x11_of(window, &display, &x))
        return;
    XSizeHints* hints = xlib().allocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    // Keeps what SDL set (the minimum size, the position).
    xlib().getNormalHints(display, x, hints, &supplied);
    // Allowed sizes are base + n × step. With a base of 0 and 800 × 600 they are 800 × 600, 1600 ×
    // 1200 and so on; equal least and greatest aspects keep both sides on the same n, and the
    // minimum rules out n = 0.
    hints->flags |= PResizeInc | PBaseSize | PAspect | PMinSize;
    hints->width_inc = w;
    hints->height_inc = h;
    hints->base_width = 0;
    hints->base_height = 0;
    hints->min_width = w;
    hints->min_height = h;
    hints->min_aspect.x = hints->max_aspect.x = w;
    hints->min_aspect.y = hints->max_aspect.y = h;
    xlib().setNormalHints(display, x, hints);
    // The hints came from Xlib's allocator and go back through XFree; the window's property holds
    // its own copy by now.
    xlib().free(hints);
    xlib().flush(display);
}

} // namespace kit
