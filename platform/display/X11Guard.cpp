// SPDX-License-Identifier: MIT
#include "platform/display/X11Guard.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

// The display going away. Xlib's own answer is exit() from whichever thread
// noticed, which runs the static destructors while the window threads still
// draw and post. There is nothing left to show anything on, so the program
// says why and ends at once; saving renames a finished file into place, so
// nothing on disk is half-written.
using XDisplayHandle = void*;
using XIOHandler = int (*)(XDisplayHandle);
using XSetIOErrorHandlerFn = XIOHandler (*)(XIOHandler);
using XDisplayStringFn = char* (*)(XDisplayHandle);

XDisplayStringFn gDisplayString = nullptr;

[[noreturn]] void exit_on_lost_display(const char* name, int error)
{
    // Xlib on xcb leaves EAGAIN behind when the far end hung up.
    bool closed = error == 0 || error == EPIPE || error == ECONNRESET || error == EAGAIN;
    const char* why = closed ? "the display server closed the connection" : strerror(error);
    char line[512];
    int n = snprintf(line, sizeof(line), "lost the connection to the display %s: %s\n",
        name && *name ? name : "(unnamed)", why);
    // Lines already printed reach their pipe, unless another thread is
    // halfway through one.
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    if (n > 0) {
        ssize_t ignored = write(STDERR_FILENO, line, std::min<size_t>(size_t(n), sizeof(line) - 1));
        (void)ignored;
    }
    _exit(1);
}

int x_connection_lost(XDisplayHandle display)
{
    int error = errno;
    exit_on_lost_display(
        gDisplayString && display ? gDisplayString(display) : getenv("DISPLAY"), error);
}

// SDL wakes its waiting main thread by sending an event to one of its
// windows, from whichever thread posted; when the main thread has just
// destroyed that window, the server answers BadWindow, and Xlib's default
// answer to any error is exit(). That one error is harmless and is dropped;
// every other goes to the handler that was there before.
using XErrorHandlerFn = int (*)(::Display*, XErrorEvent*);
using XSetErrorHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);

XErrorHandlerFn gPreviousErrorHandler = nullptr;
bool gErrorHandlerBeforeSdl = false;

std::atomic<::Display*> gOwnConnection {nullptr};
std::atomic<int> gOwnErrors {0};

int x_error(::Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    if (display && display == gOwnConnection.load()) {
        gOwnErrors++;
        return 0;
    }
    return gPreviousErrorHandler ? gPreviousErrorHandler(display, error) : 0;
}

XSetErrorHandlerFn error_handler_setter()
{
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return x11 ? reinterpret_cast<XSetErrorHandlerFn>(dlsym(x11, "XSetErrorHandler")) : nullptr;
}

} // namespace

// SDL puts back, as it quits, the handler that was there when it started, and
// only then closes the connection its wake-up events went out on, which reads
// the answers still pending: one BadWindow among them would end the program
// on its way out. Installed before SDL starts, the handler is the one put back.
void catch_stale_window_errors()
{
    XSetErrorHandlerFn set = error_handler_setter();
    if (!set)
        return;
    XErrorHandlerFn previous = set(x_error);
    // Again after a quit, SDL has put this same handler back.
    if (previous != x_error)
        gPreviousErrorHandler = previous;
    gErrorHandlerBeforeSdl = true;
}

// SDL loads Xlib itself when it uses X11; the handler goes into that same
// copy, and nothing is loaded that SDL did not load.
void catch_lost_x_connection()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0)
        return;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return;
    auto set = reinterpret_cast<XSetIOErrorHandlerFn>(dlsym(x11, "XSetIOErrorHandler"));
    gDisplayString = reinterpret_cast<XDisplayStringFn>(dlsym(x11, "XDisplayString"));
    if (set)
        set(x_connection_lost);
    // Installed over SDL's own, only when Xlib came with SDL.
    XSetErrorHandlerFn setError = error_handler_setter();
    if (setError && !gErrorHandlerBeforeSdl)
        gPreviousErrorHandler = setError(x_error);
    // The handle stays open: the handler lives as long as Xlib does.
}

void x11_drop_errors_of(_XDisplay* display)
{
    gOwnConnection.store(display);
}

int x11_errors_of_own_connection()
{
    return gOwnErrors.load();
}

} // namespace kit
