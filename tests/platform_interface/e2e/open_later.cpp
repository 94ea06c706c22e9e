// SPDX-License-Identifier: MIT
// A display opened later (open_display_later): a window made, shown and drawn
// on another thread while the main thread opens the display reads the real
// screen, not a stand-in, and comes on screen with its pixels once the
// display is open. Run on a 640 × 480 screen with no window manager.
#include "platform/app/Application.h"
#include "platform/display/Display.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char kTitle[] = "made while the display opens";

Window find_named(Display* x, Window under)
{
    char* name = nullptr;
    bool match = XFetchName(x, under, &name) && name && strcmp(name, kTitle) == 0;
    if (name)
        XFree(name);
    if (match)
        return under;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++)
        found = find_named(x, children[i]);
    if (children)
        XFree(children);
    return found;
}

// The pixel at (x, y) of the named window as the X server has it; false
// while there is no such window shown.
bool pixel_on_screen(Display* x, int px, int py, unsigned long* pixel)
{
    Window w = find_named(x, DefaultRootWindow(x));
    XWindowAttributes a;
    if (!w || !XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(x, w, px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    *pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return true;
}

} // namespace

int main()
{
    kit::open_display_later();
    BApplication app("application/x-vnd.drekmor-open-later");
    BRect screen;
    std::thread maker([&screen] {
        screen = kit::display()->ScreenFrame();
        BWindow* window = new BWindow(BRect(40, 40, 139, 119), kTitle, B_TITLED_WINDOW, 0);
        BView* view = new BView(window->Bounds(), "red", B_FOLLOW_ALL, B_WILL_DRAW);
        view->SetViewColor(200, 30, 40);
        window->AddChild(view);
        window->Show();
    });
    bool started = app.FinishStart();
    maker.join();
    if (!started)
        return 2;

    int failures = 0;
    if (screen != BRect(0, 0, 639, 479)) {
        printf("FAIL: the window read the screen as %.0f, %.0f, %.0f, %.0f\n", screen.left,
            screen.top, screen.right, screen.bottom);
        failures++;
    }

    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        printf("FAIL: no X connection of the test's own\n");
        return 1;
    }
    unsigned long pixel = 0;
    bool shown = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        kit::display()->Pump(20000);
        if (pixel_on_screen(x, 50, 40, &pixel) && pixel == 0xC81E28) {
            shown = true;
            break;
        }
    }
    XCloseDisplay(x);
    if (!shown) {
        printf("FAIL: the window is not on screen in its colour (last pixel %06lx)\n", pixel);
        failures++;
    }
    if (failures == 0)
        printf("PASS\n");
    return failures == 0 ? 0 : 1;
}
