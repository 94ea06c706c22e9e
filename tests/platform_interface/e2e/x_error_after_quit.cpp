// SPDX-License-Identifier: MIT
// The SDL back end opened and closed again, then an X error about a window
// that is gone: what SDL's connection reads as it closes when a wake-up event
// went to a window just destroyed. The program lives on past it (Xlib's own
// answer would print the error and exit with status 1).
#include "platform/display/SdlDisplay.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>

int main()
{
    {
        kit::SdlDisplay display;
        std::string reason;
        if (!display.Open(&reason)) {
            fprintf(stderr, "cannot open a display: %s\n", reason.c_str());
            return 2;
        }
    }
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        fprintf(stderr, "no X connection\n");
        return 2;
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.format = 32;
    // No client owns this id: the server answers BadWindow.
    Window gone = 0x7ffffff0;
    event.xclient.window = gone;
    XSendEvent(x, gone, False, NoEventMask, &event);
    XSync(x, False);
    XCloseDisplay(x);
    printf("lived past the error\n");
    return 0;
}
