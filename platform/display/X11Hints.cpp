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
    decltype(&XGetWindowProperty) getProperty = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XDefaultRootWindow) defaultRoot = nullptr;
    decltype(&XFree) free = nullptr;
    decltype(&XFlush) flush = nullptr;
    bool ok = false;
};

const Xlib& xlib()
{
    static Xlib x = [] {
        Xlib l;
        void* so = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!so)
            return l;
        l.internAtom = reinterpret_cast<decltype(l.internAtom)>(dlsym(so, "XInternAtom"));
        l.changeProperty
            = reinterpret_cast<decltype(l.changeProperty)>(dlsym(so, "XChangeProperty"));
        l.getProperty = reinterpret_cast<decltype(l.getProperty)>(dlsym(so, "XGetWindowProperty"));
        l.defaultRoot = reinterpret_cast<decltype(l.defaultRoot)>(dlsym(so, "XDefaultRootWindow"));
        l.setErrorHandler
            = reinterpret_cast<decltype(l.setErrorHandler)>(dlsym(so, "XSetErrorHandler"));
        l.sync = reinterpret_cast<decltype(l.sync)>(dlsym(so, "XSync"));
        l.free = reinterpret_cast<decltype(l.free)>(dlsym(so, "XFree"));
        l.flush = reinterpret_cast<decltype(l.flush)>(dlsym(so, "XFlush"));
        l.ok = l.internAtom && l.changeProperty && l.getProperty && l.defaultRoot
            && l.setErrorHandler && l.sync && l.free && l.flush;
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

// Errors while a check window is read: a manager that died leaves its
// property on the root, naming a window that is gone.
int gCheckErrors = 0;
int count_error(::Display*, XErrorEvent*)
{
    gCheckErrors++;
    return 0;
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

bool x11_window_manager_runs(SDL_Window* window)
{
    ::Display* display = nullptr;
    ::Window x = 0;
    if (!x11_of(window, &display, &x))
        return true;
    // The manager's check window names itself; a stale property (a manager
    // gone) names a window that is no more, and the root is asked again.
    Atom check = xlib().internAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto child_of = [&](::Window on, ::Window* found) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool ok = xlib().getProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format,
                      &count, &after, &data)
                == Success
            && type == XA_WINDOW && format == 32 && count == 1 && data;
        if (ok)
            *found = ::Window(*reinterpret_cast<unsigned long*>(data));
        if (data)
            xlib().free(data);
        return ok;
    };
    ::Window root = xlib().defaultRoot(display), ofRoot = 0, ofChild = 0;
    if (!child_of(root, &ofRoot))
        return false;
    // Only this thread speaks to the server: the handler is ours for the while.
    xlib().sync(display, False);
    gCheckErrors = 0;
    auto previous = xlib().setErrorHandler(count_error);
    bool named = child_of(ofRoot, &ofChild);
    xlib().sync(display, False);
    xlib().setErrorHandler(previous);
    return gCheckErrors == 0 && named && ofChild == ofRoot;
}

} // namespace kit
