// SPDX-License-Identifier: MIT
// Sends keys to the window with the input focus through XTest: each key's
// press and release in one write, as a player's quick tap reaches a program
// that is busy, then a pause for the turn to end.
//
//     e2e_keys PAUSE_MS KEYSYM...
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s PAUSE_MS KEYSYM...\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!dpy || !XTestQueryExtension(dpy, &event, &error, &major, &minor)) {
        fprintf(stderr, "no X display with XTest\n");
        return 1;
    }
    useconds_t pause = useconds_t(atoi(argv[1])) * 1000;
    for (int i = 2; i < argc; i++) {
        KeySym sym = XStringToKeysym(argv[i]);
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
        if (code == 0) {
            fprintf(stderr, "no key %s\n", argv[i]);
            return 1;
        }
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        XSync(dpy, False);
        usleep(pause);
    }
    XCloseDisplay(dpy);
    return 0;
}
