// SPDX-License-Identifier: MIT
#include "platform/display/SdlDisplay.h"

#include "platform/display/KeyTable.h"
#include "platform/display/X11Guard.h"
#include "platform/display/X11Hints.h"

#include "platform/app/Application.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/kernel/OS.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include <sys/eventfd.h>
#include <unistd.h>

namespace kit {

namespace {

// Takes SDL's mask of held buttons, whereas button_of takes the number of one button. Buttons
// other than these three are dropped.
uint32 buttons_of(Uint32 state)
{
    uint32 b = 0;
    if (state & SDL_BUTTON_LMASK)
        b |= B_PRIMARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_RMASK)
        b |= B_SECONDARY_MOUSE_BUTTON;
    if (state & SDL_BUTTON_MMASK)
        b |= B_TERTIARY_MOUSE_BUTTON;
    return b;
}

// A button without a counterpart gives 0, which leaves the held set unchanged when HandleButton
// adds or removes it.
uint32 button_of(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return B_PRIMARY_MOUSE_BUTTON;
    case SDL_BUTTON_RIGHT:
        return B_SECONDARY_MOUSE_BUTTON;
    case SDL_BUTTON_MIDDLE:
        return B_TERTIARY_MOUSE_BUTTON;
    default:
        return 0;
    }
}

// The rectangle's right and bottom are inclusive, hence the + 1: 10 to 19 is ten pixels. The
// source pointer starts at the rectangle's first pixel, but the pitch stays that of a full frame
// row. The rectangle must lie inside the frame.
void upload(SDL_Texture* texture, const uint32* frame, int32 width, BRect c)
{
    SDL_Rect r = {int(c.left), int(c.top), int(c.right - c.left) + 1, int(c.bottom - c.top) + 1};
    const uint32* from = frame + size_t(r.y) * size_t(width) + size_t(r.x);
    SDL_UpdateTexture(texture, &r, from, width * 4);
}

// The frame at `dst` (null: the whole window), on black.
void show_texture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* dst)
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, dst);
}

// What the title bar says: a dialog without a title of its own is the game's.
std::string shown_title(const std::string& title)
{
    return title.empty() ? std::string("Drekmor") : title;
}

// DREKMOR_RENDERER=accelerated asks for SDL's renderer.
bool renderer_asked()
{
    const char* asked = getenv("DREKMOR_RENDERER");
    return asked && strcmp(asked, "accelerated") == 0;
}

// Frames are 0xAARRGGBB words: a surface of these formats takes them as they are.
bool takes_frame_pixels(const SDL_Surface* surface)
{
    // RGB888 is also a 32-bit format in SDL, with the top byte unused, so the frame's alpha byte
    // does no harm there.
    Uint32 f = surface->format->format;
    return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

// Copies `area` of a frame into `surface`; answers the surface pixels written.
PixelRect frame_to_surface(
    const uint32* frame, BRect area, const FramePlacement& at, SDL_Surface* surface)
{
    int32 width = at.frameWidth, height = at.frameHeight;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return PixelRect();
    PixelRect r;
    if (takes_frame_pixels(surface)) {
        r = copy_scaled(frame, area, at, static_cast<uint32*>(surface->pixels), surface->pitch,
            surface->w, surface->h);
    } else {
        // Another pixel format: SDL converts while it scales.
        area = area & BRect(0, 0, float(width - 1), float(height - 1));
        r = placed_rect(area, at, surface->w, surface->h);
        // Wraps the frame's memory without copying it. The const_cast holds because this surface
        // is only ever the source of the blit.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32*>(frame), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (from && r.w > 0) {
            SDL_Rect src
                = {int(area.left), int(area.top), int(area.Width()) + 1, int(area.Height()) + 1};
            // FIXME: nearest neighbour at factors that are not whole; no
            // X server we know of offers such a format to a window.
            int32 x0 = at.WindowX(src.x), y0 = at.WindowY(src.y);
            // The far edges are the first window pixels of the column and row after the area, so
            // neighbouring areas meet without a gap or an overlap.
            SDL_Rect dst = {x0, y0, at.WindowX(src.x + src.w) - x0, at.WindowY(src.y + src.h) - y0};
            // A surface with an alpha channel blends by default; the frame has to replace what
            // lies under it.
            SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
            SDL_BlitScaled(from, &src, surface, &dst);
        }
        if (from)
            SDL_FreeSurface(from);
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return r;
}

} // namespace

bool SdlDisplay::Open(std::string* reason)
{
    // Whatever the outcome, nothing waits for the screen any longer.
    struct ScreenKnown {
        // The destructor runs at each return below, so a failed start also clears the pending
        // state that make_unopened_sdl_display set up.
        SdlDisplay* display;
        ~ScreenKnown() { display->SetScreenPending(false); }
    } known {this};
    fAccelerated = renderer_asked();
    // SDL would otherwise back a window surface with a renderer texture too.
    if (!fAccelerated)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL would otherwise send SDL_QUIT when its last window is closed, and Handle would pass that
    // to the application as a request to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Nearest neighbour is the default for textures made from here on; SharpTexture sets linear
    // filtering on its own texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The click that gives a window the focus is also delivered as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Only real desktops: SDL would otherwise fall back to its off-screen
    // driver, and the windows would silently go nowhere.
    if (!getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    catch_stale_window_errors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (reason) {
            *reason = SDL_GetError();
            if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
                *reason += " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        }
        return false;
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        if (reason)
            *reason = "no screen found";
        // SDL did start, so it is shut down here; fOpen is still false, and the destructor will
        // not do it.
        SDL_Quit();
        return false;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        std::lock_guard<std::mutex> lock(fRegistryLock);
        // BRect's right and bottom are inclusive: a usable width of 1920 from 0 ends at 1919. If
        // SDL cannot tell the bounds, fScreen keeps the value it had.
        fScreen = BRect(float(usable.x), float(usable.y), float(usable.x + usable.w - 1),
            float(usable.y + usable.h - 1));
    }
    catch_lost_x_connection();
    // SDL shares one pixel format record per format among all surfaces and
    // frees it with the last of them; window threads make glyph surfaces while
    // this thread drops window surfaces. Held here, the records outlive both.
    for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888})
        fKeptFormats.push_back(SDL_AllocFormat(format));
    // SDL answers Uint32(-1) when no event number is left; Wake tests for that value before it
    // posts.
    fWakeEvent = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    // Made here, not with the pads: Wake reads it from any thread once the
    // display is open. Only the pads' own wait reads from it.
    fWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Set after the wake event and its descriptor exist, because Wake returns early while this is
    // false.
    fOpen = true;
    return true;
}

// The order matters: windows lose their direct presenters, each under its own lock, before the
// natives that own those presenters are destroyed. The kept pixel formats are freed while SDL is
// still running.
SdlDisplay::~SdlDisplay()
{
    if (!fOpen)
        return;
    ClosePads();
    {
        std::lock_guard<std::mutex> registry(fRegistryLock);
        for (DisplayWindow* w : fWindows) {
            std::lock_guard<std::mutex> lock(w->Lock());
            w->direct = nullptr;
        }
    }
    for (auto& [id, n] : fNatives)
        n.Destroy();
    for (SDL_PixelFormat* format : fKeptFormats)
        SDL_FreeFormat(format);
    SDL_Quit();
}

void SdlDisplay::Wake()
{
    if (!fOpen || fWakeEvent == Uint32(-1))
        return;
    // Many calls between two turns post a single event: only the one that flips the flag pushes
    // it. Pump clears the flag once it is awake.
    if (!fWakePending.exchange(true)) {
        SDL_Event e;
        SDL_zero(e);
        e.type = fWakeEvent;
        SDL_PushEvent(&e);
        // This thread may sleep in poll() rather than in SDL (the pads).
        if (fWakeFd >= 0) {
            // The result may be ignored: the descriptor does not block, and a counter too full to
            // add to is readable already, which is what ends the poll.
            uint64_t one = 1;
            (void)!write(fWakeFd, &one, sizeof one);
        }
    }
}

// Both flags are needed: Sync looks at activate only inside its stateChanged branch. The window's
// lock is released before the display thread is woken.
void SdlDisplay::Activate(DisplayWindow* window)
{
    {
        std::lock_guard<std::mutex> lock(window->Lock());
        window->activate = true;
        window->stateChanged = true;
    }
    Wake();
}

void SdlDisplay::StartDrag(std::unique_ptr<DragState> drag)
{
    {
        std::lock_guard<std::mutex> lock(fDragLock);
        fDrag = std::move(drag);
        // A new serial tells DrawDragImage that its cached texture belongs to an earlier drag and
        // must be made again.
        fDragSerial++;
    }
    Wake();
}

// One turn of the display thread. It shows what the windows changed, sleeps until input, a wake or
// the time-out, handles the whole queue, then syncs again so that the effects of that input appear
// without another wait.
void SdlDisplay::Pump(bigtime_t timeout)
{
    Sync();
    // The pads start once a window is on screen: their start (udev, every
    // input device looked at) need not delay the first frame, and a pad
    // already plugged in is announced by it as before.
    if (!fPadsTried && AnyShown()) {
        fPadsTried = true;
        OpenPadSupport();
    }
    SDL_Event event;
    int got;
    timeout = PadWait(timeout);
    if (OwnWait()) {
        got = WaitForInput(timeout, &event);
    } else if (timeout == B_INFINITE_TIMEOUT) {
        // Sleeps until input comes or Wake() posts its event: no time-out, so
        // an idle program never wakes.
        got = SDL_WaitEvent(&event);
    } else {
        // From microseconds to milliseconds, at most one second a turn: 2500000 sleeps 1000 ms.
        // Anything under 1000 µs becomes 0 and only polls.
        int ms = int(std::clamp<bigtime_t>(timeout / 1000, 0, 1000));
        got = ms > 0 ? SDL_WaitEventTimeout(&event, ms) : SDL_PollEvent(&event);
    }
    // Cleared before the queue is drained and before the closing Sync. A change whose Wake came
    // earlier is picked up by that Sync; a later Wake posts an event of its own. Clearing it after
    // the Sync could lose a wake.
    fWakePending.store(false);
    while (got) {
        Handle(event);
        got = SDL_PollEvent(&event);
    }
    // The queue is empty and no text came for a held-back key press, so it goes out now with its
    // fallback bytes instead of waiting for the next turn.
    FlushKey(nullptr);
    PadTurn();
    // A drag whose button went up before the drag began ends here.
    if (IsDragging() && Buttons() == 0)
        DropAtPointer();
    Sync();
}

// Chooses a window's size on screen. A window with a stored opening size gets that, but never less
// than its frame; a dialog takes the factor of the window it opens over; the rest use the
// display's factor. A 300 × 200 dialog over a window shown at 1.5 opens at 450 × 300.
void SdlDisplay::OpeningSize(const DisplayWindow& record, int* width, int* height)
{
    int32 w = record.width, h = record.height;
    if (!record.dialog && record.openingWidth > 0 && record.openingHeight > 0) {
        *width = std::max(record.openingWidth, w);
        *height = std::max(record.openingHeight, h);
        return;
    }
    double factor = FactorLocked(); // Sync holds the registry
    if (record.dialog) {
        // Over its window, at the size that window shows its frame.
        int32 parent = ParentFor(record.Id());
        if (parent >= 0)
            factor = std::max(1.0, fNatives[parent].place.Factor());
    }
    *width = scaled_side(w, factor);
    *height = scaled_side(h, factor);
}

// Makes the SDL window hidden, with its drawing path and its place ready, so that Sync can show it
// complete. Sync calls this with the registry and the record's lock held. On false it skips the
// record for that pass.
bool SdlDisplay::Create(Native& n, const DisplayWindow& record)
{
    int32 w = record.width, h = record.height;
    n.dialog = record.dialog;
    int x = int(record.screenFrame.left), y = int(record.screenFrame.top);
    int shownWidth = w, shownHeight = h;
    OpeningSize(record, &shownWidth, &shownHeight);
    Uint32 flags = SDL_WINDOW_HIDDEN | (n.dialog ? 0 : SDL_WINDOW_RESIZABLE);
    n.window
        = SDL_CreateWindow(shown_title(record.title).c_str(), x, y, shownWidth, shownHeight, flags);
    if (!n.window)
        return false;
    NoteXConnection(n.window);
    n.width = w;
    n.height = h;
    n.frame = record.screenFrame;
    n.title = record.title;
    // Serial 0 means no icon was given yet, so ApplyIcon will treat the new window as out of date
    // once there is an icon.
    n.iconSerial = 0;
    // The window surface is the normal path. A renderer is made only when asked for or when SDL
    // gives no surface, and from then on n.renderer decides which path Present takes.
    if (fAccelerated || !SurfaceOf(n)) {
        n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_ACCELERATED);
        if (!n.renderer)
            n.renderer = SDL_CreateRenderer(n.window, -1, SDL_RENDERER_SOFTWARE);
        if (!n.renderer) {
            n.Destroy();
            return false;
        }
        // The texture has the frame's size, not the window's: scaling happens when it is
        // presented, so resizing the window does not need a new one.
        n.texture = SDL_CreateTexture(
            n.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!n.texture) {
            n.Destroy();
            return false;
        }
    }
    // After the renderer, which may make the X window anew.
    if (n.dialog) {
        x11_mark_dialog(n.window);
        int32 parent = ParentFor(record.Id());
        if (parent >= 0)
            SDL_SetWindowModalFor(n.window, fNatives[parent].window);
    } else {
        // Freely resized, never below 1×.
        SDL_SetWindowMinimumSize(n.window, w, h);
    }
    Place(n);
    return true;
}

// Picks the window a dialog belongs to: the one with the keyboard, else the one that had it most
// recently, as fOrder keeps the latest at its end. The dialog itself is passed over, and -1 means
// no other window is shown.
int32 SdlDisplay::ParentFor(int32 id)
{
    int32 key = fKeyWindow.load();
    if (key != id && IsShownNative(key))
        return key;
    for (auto it = fOrder.rbegin(); it != fOrder.rend(); ++it) {
        if (*it != id && IsShownNative(*it))
            return *it;
    }
    return -1;
}

// Works out anew where the frame lies, from the size the window really has, which need not be the
// size asked for. The display's factor follows only when byUser is set and the window is shown and
// no dialog, so Create and Resize leave it alone.
void SdlDisplay::Place(Native& n, bool byUser)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(n.window, &w, &h);
    FramePlacement place = place_frame(n.width, n.height, w, h);
    if (byUser && !n.dialog && n.shown)
        SetFactor(place.Factor());
    bool moved = place.x != n.place.x || place.y != n.place.y || place.width != n.place.width
        || place.height != n.place.height || place.frameWidth != n.place.frameWidth;
    n.place = place;
    n.needsPresent = true;
    // The window surface holds the frame where it was: lay it again.
    if (moved)
        n.relay = true;
}

namespace {

// The window's client area in desktop coordinates, right and bottom inclusive.
BRect area_of(SDL_Window* window)
{
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    return BRect(float(x), float(y), float(x + w - 1), float(y + h - 1));
}

} // namespace

// Takes the registry lock, so it must not be called with that lock held. Sync holds it and
// therefore sets the shown area on the record directly.
void SdlDisplay::NoteArea(int32 id, Native& n)
{
    BRect area = area_of(n.window);
    std::lock_guard<std::mutex> registry(fRegistryLock);
    if (DisplayWindow* record = FindLocked(id))
        record->SetShownArea(area);
}

// Needs the registry held, as OpeningSize reads state under it. An unchanged size returns early
// and leaves the placement as it is.
void SdlDisplay::Resize(Native& n, const DisplayWindow& record)
{
    int width = 0, height = 0, now_w = 0, now_h = 0;
    OpeningSize(record, &width, &height);
    SDL_GetWindowSize(n.window, &now_w, &now_h);
    if (width == now_w && height == now_h)
        return;
    SDL_SetWindowSize(n.window, width, height);
    Place(n);
}

// A maximized or full-screen size is not recorded, so the record keeps the last size the window
// had in its normal state.
void SdlDisplay::NoteOwnSize(int32 id, Native& n)
{
    Uint32 flags = SDL_GetWindowFlags(n.window);
    if (n.fullscreen
        || (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(n.window, &w, &h);
    std::lock_guard<std::mutex> registry(fRegistryLock);
    if (DisplayWindow* record = FindLocked(id)) {
        std::lock_guard<std::mutex> lock(record->Lock());
        record->ownWidth = w;
        record->ownHeight = h;
    }
}

// Full screen goes through SDL when a window manager runs and is done by hand otherwise. A window
// that went full screen by hand also comes back by hand, even if a window manager has started
// since.
void SdlDisplay::ToggleFullscreen(Native& n)
{
    if (n.dialog)
        return;
    if (n.ownFullscreen || !x11_window_manager_runs(n.window)) {
        OwnFullscreen(n, !n.ownFullscreen);
        // Copied back rather than assumed: OwnFullscreen leaves its flag alone when the screen's
        // bounds cannot be read.
        n.fullscreen = n.ownFullscreen;
        Place(n, true);
        return;
    }
    n.fullscreen = !n.fullscreen;
    if (SDL_SetWindowFullscreen(n.window, n.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        n.fullscreen = !n.fullscreen;
    Place(n, true);
}

void SdlDisplay::OwnFullscreen(Native& n, bool on)
{
    if (on) {
        SDL_Rect screen;
        // A window SDL can place on no display gives a negative index, and display 0 is used.
        // Failing here returns before the saved geometry or the flag is touched.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(n.window)), &screen) != 0)
            return;
        // Taken before the window is moved, as leaving full screen restores exactly these values.
        SDL_GetWindowPosition(n.window, &n.before.x, &n.before.y);
        SDL_GetWindowSize(n.window, &n.before.w, &n.before.h);
        SDL_SetWindowPosition(n.window, screen.x, screen.y);
        SDL_SetWindowSize(n.window, screen.w, screen.h);
        SDL_RaiseWindow(n.window);
    } else {
        SDL_SetWindowSize(n.window, n.before.w, n.before.h);
        SDL_SetWindowPosition(n.window, n.before.x, n.before.y);
    }
    n.ownFullscreen = on;
}

// Brings each window's icon up to the display's serial. Windows already at that serial are
// skipped, so a pass with nothing new copies no pixels.
void SdlDisplay::ApplyIcon()
{
    int32 serial = IconSerial();
    if (serial == 0)
        return;
    std::vector<uint32> pixels;
    int32 w = 0, h = 0;
    for (auto& [id, n] : fNatives) {
        if (!n.window || n.iconSerial == serial)
            continue;
        // The pixels are fetched once, for the first window that needs them, and reused for the
        // others. The serial is filled in by the same call, so windows are marked with the icon
        // that was really copied.
        if (pixels.empty() && !CopyIcon(&pixels, &w, &h, &serial))
            return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!icon)
            return;
        SDL_SetWindowIcon(n.window, icon);
        // SDL keeps its own copy of the icon, so the wrapper can go at once; the pixels behind it
        // live until the function returns.
        SDL_FreeSurface(icon);
        n.iconSerial = serial;
    }
}

// Brings the SDL windows in line with the records. The registry stays locked throughout, and each
// record's lock is held only during its own turn of the first loop. After that, vanished windows
// are removed, focus is repaired, icons are set, waiting frames are presented and settled windows
// are handed over.
void SdlDisplay::Sync()
{
    std::lock_guard<std::mutex> registry(fRegistryLock);
    std::set<int32> alive;
    for (DisplayWindow* w : fWindows) {
        alive.insert(w->Id());
        Native& n = fNatives[w->Id()];
        std::lock_guard<std::mutex> lock(w->Lock());
        if (!w->published && !n.window)
            continue; // nothing to show yet
        if (n.window && (n.width != w->width || n.height != w->height)) {
            // Taken away under the window's lock before the native goes, so the window's thread
            // cannot put a frame through a presenter that is being destroyed.
            w->direct = nullptr;
            n.Destroy(); // resized: made again at the new size
        }
        if (!n.window) {
            // A window that has never been shown costs nothing: its SDL window is made when it is
            // first to be visible.
            if (!w->shown || !Create(n, *w))
                continue;
            n.needsFrame = true;
            // Makes the branch below run for the new window, which is where it is shown and given
            // the focus.
            w->stateChanged = true;
        }
        if (w->stateChanged) {
            w->stateChanged = false;
            if (w->title != n.title) {
                SDL_SetWindowTitle(n.window, shown_title(w->title).c_str());
                n.title = w->title;
            }
            // Compared with the last known position, so only a move made by the program is sent to
            // SDL. A full-screen window stays where it is.
            if (w->screenFrame.LeftTop() != n.frame.LeftTop() && !n.fullscreen)
                SDL_SetWindowPosition(n.window, int(w->screenFrame.left), int(w->screenFrame.top));
            n.frame = w->screenFrame;
            if (w->shown != n.shown) {
                n.shown = w->shown;
                if (n.shown) {
                    // A dialog shown again has the size of what it opens
                    // over now (the game may have gone full screen meanwhile).
                    if (n.dialog)
                        Resize(n, *w);
                    // A window that comes up takes the keyboard, as
                    // window managers do.
                    SDL_ShowWindow(n.window);
                    w->shownArea = area_of(n.window);
                    // Read again just below in the same pass, so the new window gets the focus at
                    // once.
                    w->activate = true;
                } else {
                    SDL_HideWindow(n.window);
                }
                n.needsPresent = n.shown;
            }
            if (w->activate && n.shown) {
                w->activate = false;
                Focus(w->Id(), n);
            }
        }
        if (w->pendingChange.IsValid() || n.needsFrame || n.needsPresent || n.relay) {
            // This thread presents the window now: until it is done, frames
            // come to it, or a put of an older frame could land after theirs.
            w->direct = nullptr;
            // Frames went past the surface: it is laid whole before it is shown.
            if (w->directPut) {
                n.needsFrame = true;
                w->directPut = false;
            }
        }
        if (w->pendingChange.IsValid() || n.needsFrame) {
            if (n.texture) {
                BRect all(0, 0, float(w->width - 1), float(w->height - 1));
                // When the complete frame is not available now, the pending rectangles are
                // uploaded instead and needsFrame stays set, so a later pass fetches the rest.
                if (n.needsFrame && w->AllPixels()) {
                    upload(n.texture, w->AllPixels(), w->width, all);
                    n.needsFrame = false;
                } else if (const uint32* pixels = w->PendingPixels()) {
                    // By rectangle: set aside, only they are kept.
                    for (const BRect& r : w->pendingRects)
                        upload(n.texture, pixels, w->width, r);
                }
            } else if (n.needsFrame) {
                CopyToSurface(n, *w, BRect(0, 0, float(w->width - 1), float(w->height - 1)));
            } else {
                for (const BRect& r : w->pendingRects)
                    CopyToSurface(n, *w, r);
            }
            // The changes are in the texture or the surface now, or needsFrame was set to fetch
            // them whole, so they need not be kept.
            w->pendingChange = BRect();
            w->pendingRects.clear();
            n.needsPresent = true;
        }
    }
    // Records that are gone take their SDL windows with them.
    for (auto it = fNatives.begin(); it != fNatives.end();) {
        // The first loop collected the ids that still have a record. A native without one also
        // leaves fOrder, so neither the focus nor a dialog's parent can fall on it.
        if (!alive.count(it->first)) {
            fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), it->first), fOrder.end());
            it->second.Destroy();
            it = fNatives.erase(it);
        } else {
            ++it;
        }
    }
    // The window that had the keyboard went: the one that had it before
    // gets it back, so keys never go nowhere.
    if (!IsShownNative(fKeyWindow.load())) {
        for (auto it = fOrder.rbegin(); it != fOrder.rend(); ++it) {
            if (IsShownNative(*it)) {
                Focus(*it, fNatives[*it]);
                break;
            }
        }
    }
    ApplyIcon();
    for (auto& [id, n] : fNatives) {
        // Done after the first loop because presenting on a surface may take the window's lock
        // again, and std::mutex cannot be locked twice by one thread.
        if (n.window && n.shown && n.needsPresent)
            Present(id, n);
    }
    HandOver();
}

// Lets a window's own thread put its frames on screen directly while this thread has nothing left
// to draw for it. Runs at the end of Sync, with the registry held and the presents done, since
// unfinished work here rules the hand-over out.
void SdlDisplay::HandOver()
{
    bool dragging = IsDragging();
    for (DisplayWindow* w : fWindows) {
        auto it = fNatives.find(w->Id());
        if (it == fNatives.end())
            continue;
        Native& n = it->second;
        // Settled means: shown through a surface, nothing waiting to be copied, laid or sent, no
        // drag picture on it, and a pixel format that takes the frame's words as they are. If one
        // of these fails, frames must come through this thread.
        bool idle = n.window && n.shown && !n.texture && n.surface && !n.needsFrame && !n.relay
            && !n.dragDrawn && !n.sendAll && n.unsent.IsEmpty() && !n.needsPresent
            && !(dragging && w->Id() == fDragWindow) && takes_frame_pixels(n.surface);
        // The presenter is made when it is first wanted, and the flag keeps a failed attempt from
        // being repeated at each Sync.
        if (idle && !n.presenterTried) {
            n.presenterTried = true;
            n.presenter = X11Presenter::Create(n.window);
        }
        std::lock_guard<std::mutex> lock(w->Lock());
        // The record must also agree with the native: a pending change still has to be copied
        // here, and a new size means the window is about to be made again.
        bool hand = idle && n.presenter && w->published && !w->pendingChange.IsValid()
            && w->width == n.width && w->height == n.height;
        if (hand && !n.presenter->Lay(n.place, n.surfaceWidth, n.surfaceHeight)) {
            // No image to put from (no shared memory for it): this thread
            // presents, as where there is no presenter at all.
            w->direct = nullptr;
            n.presenter.reset();
            continue;
        }
        w->direct = hand ? n.presenter.get() : nullptr;
    }
}

bool SdlDisplay::AnyShown() const
{
    for (const auto& [id, n] : fNatives)
        if (n.window && n.shown)
            return true;
    return false;
}

// Looks the id up with find, since indexing the map would add an entry for ids such as -1.
bool SdlDisplay::IsShownNative(int32 id) const
{
    auto it = fNatives.find(id);
    return it != fNatives.end() && it->second.window && it->second.shown;
}

void SdlDisplay::Focus(int32 id, Native& n)
{
    SDL_RaiseWindow(n.window);
    SDL_SetWindowInputFocus(n.window);
    // Stored without waiting for SDL's focus event, so keys handled before it arrives already go
    // to this window.
    fKeyWindow.store(id);
    Remember(id);
}

// Moves the id to the end, so it is listed once and the latest is last: 1, 2, 3 becomes 2, 3, 1
// after window 1 is used.
void SdlDisplay::Remember(int32 id)
{
    fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), id), fOrder.end());
    fOrder.push_back(id);
}

void SdlDisplay::Present(int32 id, Native& n)
{
    n.needsPresent = false;
    if (!n.renderer) {
        PresentSurface(id, n);
        return;
    }
    SDL_Rect at = {n.place.x, n.place.y, n.place.width, n.place.height};
    // Null at a whole factor or when the texture cannot be made; the frame's own texture is then
    // scaled straight to the window.
    SDL_Texture* shown = SharpTexture(n);
    show_texture(n.renderer, shown ? shown : n.texture, &at);
    if (id == fDragWindow)
        DrawDragImage(n);
    SDL_RenderPresent(n.renderer);
}

// Draws the dragged picture over the frame on the renderer path. The drag's lock is held
// throughout, because StartDrag replaces the drag under that lock.
void SdlDisplay::DrawDragImage(Native& n)
{
    std::lock_guard<std::mutex> lock(fDragLock);
    if (!fDrag || !fDrag->bitmap || !fDrag->bitmap->IsValid())
        return;
    BBitmap* b = fDrag->bitmap.get();
    // The texture is kept from one present to the next and made again only for another drag.
    if (n.dragSerial != fDragSerial || !n.dragTexture) {
        if (n.dragTexture)
            SDL_DestroyTexture(n.dragTexture);
        n.dragTexture = SDL_CreateTexture(n.renderer, SDL_PIXELFORMAT_ARGB8888,
            SDL_TEXTUREACCESS_STATIC, b->Width(), b->Height());
        if (!n.dragTexture)
            return;
        SDL_UpdateTexture(n.dragTexture, nullptr, b->Bits(), b->BytesPerRow());
        // The picture is see-through only if the drag asks for alpha and its pixels carry it;
        // otherwise its alpha bytes are ignored.
        bool blend = fDrag->mode == B_OP_ALPHA && b->ColorSpace() == B_RGBA32;
        SDL_SetTextureBlendMode(n.dragTexture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        n.dragSerial = fDragSerial;
    }
    SDL_Rect dst = DragRect(n, fDragWhere - fDrag->offset, b->Width(), b->Height());
    SDL_RenderCopy(n.renderer, n.dragTexture, nullptr, &dst);
}

// Maps both edges of the picture through the frame's placement, so it scales as the frame does. At
// 1.5 a one-pixel picture is one pixel wide at column 0 and two at column 1. Rounding down keeps
// positions left of the frame in step.
SDL_Rect SdlDisplay::DragRect(const Native& n, BPoint at, int32 w, int32 h) const
{
    int32 fx = int32(std::floor(at.x)), fy = int32(std::floor(at.y));
    int32 x0 = n.place.WindowX(fx), y0 = n.place.WindowY(fy);
    return SDL_Rect {x0, y0, n.place.WindowX(fx + w) - x0, n.place.WindowY(fy + h) - y0};
}

// Enlarges the frame on the graphics side for factors that are not whole. The texture is kept
// until the factor it was made for changes; the frame is drawn into it anew at each present.
SDL_Texture* SdlDisplay::SharpTexture(Native& n)
{
    int32 whole = n.place.WholeFactor();
    if (whole > 0 || n.place.frameHeight <= 0)
        return nullptr;
    // The frame enlarged to the next whole factor up, then reduced smoothly
    // to the window, as the surface path's copy does it.
    int32 k = (n.place.height + n.place.frameHeight - 1) / n.place.frameHeight;
    // A frame 600 high shown at 900 gives k = 1499 / 600 = 2, so an 800 × 600 frame is enlarged to
    // 1600 × 1200.
    if (!n.sharpTexture || n.sharpFactor != k) {
        if (n.sharpTexture)
            SDL_DestroyTexture(n.sharpTexture);
        n.sharpTexture = SDL_CreateTexture(n.renderer, SDL_PIXELFORMAT_ARGB8888,
            SDL_TEXTUREACCESS_TARGET, n.width * k, n.height * k);
        n.sharpFactor = k;
        if (!n.sharpTexture)
            return nullptr;
        // The reduction to the window blends, the enlargement into this texture must not: that
        // keeps frame pixels even inside and blends only their edges.
        SDL_SetTextureScaleMode(n.sharpTexture, SDL_ScaleModeLinear);
        SDL_SetTextureScaleMode(n.texture, SDL_ScaleModeNearest);
    }
    SDL_SetRenderTarget(n.renderer, n.sharpTexture);
    SDL_RenderCopy(n.renderer, n.texture, nullptr, nullptr);
    // Drawing goes back to the window; without this, Present would clear and draw into the texture
    // it is about to show.
    SDL_SetRenderTarget(n.renderer, nullptr);
    return n.sharpTexture;
}

// SDL may replace a window's surface when the window changes size, so it is fetched anew on each
// use and not trusted to be the earlier one. Null means the window has no surface.
SDL_Surface* SdlDisplay::SurfaceOf(Native& n)
{
    SDL_Surface* surface = SDL_GetWindowSurface(n.window);
    if (!surface)
        return nullptr;
    // The size is compared as well as the pointer, since a new surface may turn up at the old
    // one's address.
    if (surface != n.surface || surface->w != n.surfaceWidth || surface->h != n.surfaceHeight) {
        // A new surface holds nothing of ours yet.
        n.surface = surface;
        n.surfaceWidth = surface->w;
        n.surfaceHeight = surface->h;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        n.sendAll = true;
        // These rectangles told what was not yet sent from the old surface; sendAll covers the new
        // one whole.
        n.unsent.Clear();
    }
    return surface;
}

// Copies a changed area into the surface and notes it as unsent. Both callers hold the window's
// lock, which keeps its pixels in place during the copy. The area grows to the whole frame when
// the surface is new, must be sent whole, or still lacks a complete frame.
void SdlDisplay::CopyToSurface(Native& n, const DisplayWindow& w, BRect area)
{
    SDL_Surface* before = n.surface;
    SDL_Surface* surface = SurfaceOf(n);
    if (!surface)
        return;
    BRect all(0, 0, float(w.width - 1), float(w.height - 1));
    bool whole = surface != before || n.sendAll || n.needsFrame;
    const uint32* pixels = whole ? w.AllPixels() : w.PendingPixels();
    if (!pixels) {
        // The window is drawing its next frame: the whole frame goes with it.
        n.needsFrame = true;
        return;
    }
    if (whole) {
        area = all;
        n.needsFrame = false;
    }
    frame_to_surface(pixels, area, n.place, surface);
    // Kept in frame coordinates and turned into surface rectangles only when it is sent.
    n.unsent.Add(area);
}

// Sends the surface to the screen, laying the frame again first when it moved or a drag picture
// lies on it. Needs the registry held, for FindLocked, but not the window's own lock, which it
// takes itself.
void SdlDisplay::PresentSurface(int32 id, Native& n)
{
    bool dragHere = id == fDragWindow && IsDragging();
    if (n.relay) {
        // Placed anew: black around the frame, the whole frame at its new place.
        if (SDL_Surface* surface = SurfaceOf(n))
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        // Makes the next branch lay the frame, whether or not a drag is going on.
        n.dragDrawn = true;
        n.relay = false;
    }
    if (dragHere || n.dragDrawn) {
        // The picture moves with the pointer: the frame is laid again under it.
        if (DisplayWindow* w = FindLocked(id)) {
            std::lock_guard<std::mutex> lock(w->Lock());
            // Makes CopyToSurface take the whole frame rather than only the pending part, so no
            // trace of the old picture is left.
            n.sendAll = true;
            CopyToSurface(n, *w, BRect(0, 0, float(w->width - 1), float(w->height - 1)));
        }
        n.dragDrawn = false;
        if (dragHere)
            DrawDragOnSurface(n);
    }
    if (!n.surface)
        return;
    if (n.sendAll) {
        SDL_UpdateWindowSurface(n.window);
    } else if (!n.unsent.IsEmpty()) {
        SDL_Rect rects[RectList::kMaxRects];
        int count = 0;
        for (const BRect& area : n.unsent.Rects()) {
            // The same mapping the copy uses, so at a factor that is not whole the blended pixels
            // beside the area are sent too.
            PixelRect r = placed_rect(area, n.place, n.surfaceWidth, n.surfaceHeight);
            if (r.w > 0 && r.h > 0)
                rects[count++] = SDL_Rect {r.x, r.y, r.w, r.h};
        }
        if (count > 0)
            SDL_UpdateWindowSurfaceRects(n.window, rects, count);
    }
    n.sendAll = false;
    n.unsent.Clear();
}

void SdlDisplay::DrawDragOnSurface(Native& n)
{
    std::lock_guard<std::mutex> lock(fDragLock);
    if (!fDrag || !fDrag->bitmap || !fDrag->bitmap->IsValid() || !n.surface)
        return;
    BBitmap* b = fDrag->bitmap.get();
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
        b->Bits(), b->Width(), b->Height(), 32, b->BytesPerRow(), SDL_PIXELFORMAT_ARGB8888);
    if (!picture)
        return;
    bool blend = fDrag->mode == B_OP_ALPHA && b->ColorSpace() == B_RGBA32;
    SDL_SetSurfaceBlendMode(picture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Rect dst = DragRect(n, fDragWhere - fDrag->offset, b->Width(), b->Height());
    SDL_BlitScaled(picture, nullptr, n.surface, &dst);
    SDL_FreeSurface(picture);
    // Remembered so that the next present covers this picture with a clean frame, even if the drag
    // has ended or moved to another window.
    n.dragDrawn = true;
}

// Answers -1 when no native has this SDL window, as for an event still queued after its window was
// destroyed.
int32 SdlDisplay::IdFor(Uint32 sdlId)
{
    for (auto& [id, n] : fNatives) {
        if (n.window && SDL_GetWindowID(n.window) == sdlId)
            return id;
    }
    return -1;
}

// The kit's own key window comes first, because a click moves it without SDL being asked for the
// focus. The window SDL names is used only when that one is not shown.
int32 SdlDisplay::KeyWindowFor(Uint32 sdlId)
{
    int32 key = fKeyWindow.load();
    if (IsShownNative(key))
        return key;
    int32 id = IdFor(sdlId);
    return IsShownNative(id) ? id : -1;
}

// Keeps the pointer in desktop coordinates, the one system in which WindowAtPointer can compare it
// with each window.
void SdlDisplay::TrackPointer(int32 id, int x, int y)
{
    auto it = fNatives.find(id);
    if (it == fNatives.end() || !it->second.window)
        return;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(it->second.window, &wx, &wy);
    fPointerX = wx + x;
    fPointerY = wy + y;
}

BPoint SdlDisplay::FramePoint(int32 id, int x, int y)
{
    auto it = fNatives.find(id);
    if (it == fNatives.end())
        return BPoint(float(x), float(y));
    return it->second.place.ToFrame(x, y);
}

// Finds the window from the position TrackPointer stored last, so that must be up to date. The
// right and bottom edges are exclusive: a window 100 wide at 50 takes 50 to 149. With -1, where is
// left as it was.
int32 SdlDisplay::WindowAtPointer(BPoint* where)
{
    int gx = fPointerX, gy = fPointerY;
    for (auto& [id, n] : fNatives) {
        if (!n.window || !n.shown)
            continue;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(n.window, &x, &y);
        SDL_GetWindowSize(n.window, &w, &h);
        if (gx >= x && gx < x + w && gy >= y && gy < y + h) {
            *where = n.place.ToFrame(gx - x, gy - y);
            return id;
        }
    }
    return -1;
}

// Takes the registry lock itself, so callers must not hold it. A message for a window that is gone
// is dropped.
void SdlDisplay::Post(int32 id, BMessage* message)
{
    std::lock_guard<std::mutex> registry(fRegistryLock);
    if (DisplayWindow* w = FindLocked(id))
        w->Post(message);
}

void SdlDisplay::SetMouse(int32 id, BPoint where)
{
    std::lock_guard<std::mutex> registry(fRegistryLock);
    if (DisplayWindow* w = FindLocked(id))
        w->SetMouse(where);
}

// Ends the drag on the window under the pointer, or on none. The window that showed the picture is
// marked for a present, which removes it.
void SdlDisplay::DropAtPointer()
{
    BPoint where;
    int32 target = WindowAtPointer(&where);
    std::lock_guard<std::mutex> registry(fRegistryLock);
    EndDrag(target >= 0 ? FindLocked(target) : nullptr, where);
    if (fDragWindow >= 0) {
        auto it = fNatives.find(fDragWindow);
        if (it != fNatives.end())
            it->second.needsPresent = true;
    }
    fDragWindow = -1;
}

// The wake event carries nothing: its arrival has already ended the sleep, and Pump's closing Sync
// does the work.
void SdlDisplay::Handle(const SDL_Event& e)
{
    if (e.type == fWakeEvent)
        return;
    switch (e.type) {
    case SDL_QUIT:
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        break;
    case SDL_WINDOWEVENT:
        HandleWindow(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(e.key);
        break;
    case SDL_TEXTINPUT:
        HandleText(e.text);
        break;
    case SDL_MOUSEMOTION:
        HandleMotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleButton(e.button);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        PadAdded(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        PadRemoved(e.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        HandlePadButton(e.cbutton);
        break;
    case SDL_CONTROLLERAXISMOTION:
        HandlePadAxis(e.caxis);
        break;
    case SDL_MOUSEWHEEL: {
        int32 id = IdFor(e.wheel.windowID);
        if (id < 0)
            break;
        BMessage m(B_MOUSE_WHEEL_CHANGED);
        m.AddInt64("when", system_time());
        m.AddFloat("be:wheel_delta_x", float(e.wheel.x));
        // SDL counts a turn away from the user as positive; the message has it the other way
        // round, so 1 becomes -1.
        m.AddFloat("be:wheel_delta_y", float(-e.wheel.y));
        Post(id, &m);
        break;
    }
    default:
        break;
    }
}

void SdlDisplay::HandleWindow(const SDL_WindowEvent& e)
{
    int32 id = IdFor(e.windowID);
    if (id < 0)
        return;
    Native& n = fNatives[id];
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: {
        BMessage m(B_QUIT_REQUESTED);
        Post(id, &m);
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        n.needsPresent = true;
        // The surface still holds the picture but the screen has lost it, so all of it is sent,
        // not just what changed.
        n.sendAll = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Place(n, true);
        NoteArea(id, n);
        NoteOwnSize(id, n);
        break;
    // SDL sends this after SIZE_CHANGED when the change came from outside the program; the same
    // size gives the same placement again.
    case SDL_WINDOWEVENT_RESIZED:
        Place(n, true);
        NoteArea(id, n);
        NoteOwnSize(id, n);
        break;
    case SDL_WINDOWEVENT_MOVED: {
        NoteArea(id, n);
        BMessage m(B_WINDOW_MOVED);
        m.AddInt64("when", system_time());
        m.AddPoint("where", BPoint(float(e.data1), float(e.data2)));
        // Keeps the known position equal to the real one, which Sync compares with the record
        // before it moves a window.
        n.frame.OffsetTo(float(e.data1), float(e.data2));
        Post(id, &m);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        if (e.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            fKeyWindow.store(id);
            Remember(id);
        }
        BMessage m(B_WINDOW_ACTIVATED);
        m.AddInt64("when", system_time());
        m.AddBool("active", e.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        Post(id, &m);
        break;
    }
    case SDL_WINDOWEVENT_LEAVE:
        // A point of (-1, -1) lies outside any view, so nothing stays lit under a pointer that has
        // left. During a drag the motion handler tells the windows where the pointer is.
        if (!IsDragging()) {
            BMessage m(B_MOUSE_MOVED);
            m.AddInt64("when", system_time());
            m.AddPoint("where", BPoint(-1, -1));
            m.AddInt32("buttons", int32(Buttons()));
            m.AddInt32("modifiers", int32(Modifiers()));
            Post(id, &m);
        }
        break;
    default:
        break;
    }
}

// Sends a key as typed when it has bytes and is no modifier key, else as unmapped. Without a
// window to go to, the key is dropped.
void SdlDisplay::PostKey(
    int32 id, bool down, int32 raw, uint32 mods, const char* bytes, bool repeat)
{
    if (id < 0)
        return;
    bool typed = bytes && *bytes && !is_modifier_key(raw);
    BMessage m(
        typed ? (down ? B_KEY_DOWN : B_KEY_UP) : (down ? B_UNMAPPED_KEY_DOWN : B_UNMAPPED_KEY_UP));
    m.AddInt64("when", system_time());
    m.AddInt32("key", raw);
    m.AddInt32("modifiers", int32(mods));
    if (typed) {
        m.AddString("bytes", bytes);
        // The key's character without modifiers: what shortcuts match.
        uint8 c = uint8(bytes[0]);
        const char* plain = raw_key_bytes(raw, false);
        // Capitals are lowered, so 'Q' gives 'q'. Control codes and bytes from 0x7f up take the
        // key's own unshifted character if it has one.
        if (c >= 'A' && c <= 'Z')
            c = uint8(c - 'A' + 'a');
        else if (c < 0x20 || c >= 0x7f)
            c = uint8(plain[0] ? plain[0] : c);
        m.AddInt32("raw_char", int32(c));
        // One entry per byte, so a character of two UTF-8 bytes adds two.
        for (const char* b = bytes; *b; b++)
            m.AddInt8("byte", int8(*b));
    }
    if (repeat)
        m.AddInt32("be:key_repeat", 1);
    Post(id, &m);
}

// The bytes a key stands for when no text event gives them. A letter is built in fLetter, which
// the next letter overwrites, so the result must be used before another call.
const char* SdlDisplay::FallbackBytes(int32 raw, uint32 mods, SDL_Keycode symbol)
{
    if (is_keypad_key(raw) && !(mods & B_NUM_LOCK))
        return keypad_navigation_bytes(raw);
    bool shift = (mods & B_SHIFT_KEY) != 0;
    if (symbol >= 'a' && symbol <= 'z') {
        // Caps lock turns shift round for letters only, so both together give a small letter.
        if (mods & B_CAPS_LOCK)
            shift = !shift;
        fLetter[0] = char(shift ? symbol - 'a' + 'A' : symbol);
        fLetter[1] = 0;
        return fLetter;
    }
    return raw_key_bytes(raw, shift);
}

// Sends the held-back key press, if there is one, with the text that came for it or, for null,
// with its fallback bytes. The press is marked as done first, so it goes out once.
void SdlDisplay::FlushKey(const char* text)
{
    if (!fPending.active)
        return;
    fPending.active = false;
    const char* bytes = text ? text : FallbackBytes(fPending.raw, fPending.mods, fPending.symbol);
    PostKey(fPending.windowId, true, fPending.raw, fPending.mods, bytes, fPending.repeat);
}

void SdlDisplay::HandleKey(const SDL_KeyboardEvent& e)
{
    // An earlier press still waiting goes out before this key, so presses and releases keep their
    // order.
    FlushKey(nullptr);
    int32 id = KeyWindowFor(e.windowID);
    int32 raw = raw_key_for_scancode(e.keysym.scancode);
    uint32 mods = modifiers_for_keymod(e.keysym.mod);
    SetModifiers(mods);
    // F11 is the kit's, for every window but a dialog: full screen or back.
    if (e.keysym.scancode == SDL_SCANCODE_F11 && IsShownNative(id) && !fNatives[id].dialog) {
        if (e.type == SDL_KEYDOWN && !e.repeat)
            ToggleFullscreen(fNatives[id]);
        // Releases and repeats of F11 are swallowed too, so a held key toggles once and no window
        // sees half a press.
        return;
    }
    if (e.type == SDL_KEYUP) {
        // SDL gives no text for a release, so its bytes come from the key and the modifiers alone.
        PostKey(id, false, raw, mods, FallbackBytes(raw, mods, e.keysym.sym), false);
        return;
    }
    // Keys that may type text wait for it; with the command key they type none.
    const char* plain = raw_key_bytes(raw, false);
    bool printable = plain[0] >= 0x20 && plain[0] != 0x7f;
    bool mayType = printable && !(mods & (B_COMMAND_KEY | B_CONTROL_KEY))
        && !(is_keypad_key(raw) && !(mods & B_NUM_LOCK));
    if (raw >= 0x80)
        mayType = !(mods & (B_COMMAND_KEY | B_CONTROL_KEY)); // keys of other layouts
    if (mayType) {
        // Held until HandleText brings its text, another key event arrives, or Pump finds the
        // queue empty, whichever comes first.
        fPending = PendingKey {true, id, raw, mods, e.repeat != 0, e.keysym.sym};
        return;
    }
    PostKey(id, true, raw, mods, FallbackBytes(raw, mods, e.keysym.sym), e.repeat != 0);
}

void SdlDisplay::HandleText(const SDL_TextInputEvent& e)
{
    if (fPending.active) {
        FlushKey(e.text);
        return;
    }
    // Text without a press of its own (an input method, a compose key).
    PostKey(KeyWindowFor(e.windowID), true, 0, Modifiers(), e.text, false);
    // A release follows at once, as no key will ever be let go for this text; key 0 stands in both
    // messages.
    PostKey(KeyWindowFor(e.windowID), false, 0, Modifiers(), e.text, false);
}

void SdlDisplay::MouseMessage(int32 id, uint32 what, BPoint where, uint32 buttons, int32 clicks)
{
    BMessage m(what);
    m.AddInt64("when", system_time());
    m.AddPoint("where", where);
    m.AddInt32("buttons", int32(buttons));
    // Asked of SDL now rather than taken from the last key event, which may be older than the
    // click or motion.
    m.AddInt32("modifiers", int32(modifiers_for_keymod(SDL_GetModState())));
    if (what == B_MOUSE_DOWN)
        m.AddInt32("clicks", clicks);
    if (what == B_MOUSE_MOVED)
        AddDragTo(&m);
    Post(id, &m);
}

void SdlDisplay::HandleMotion(const SDL_MouseMotionEvent& e)
{
    int32 id = IdFor(e.windowID);
    if (id < 0)
        return;
    BPoint where = FramePoint(id, e.x, e.y);
    SetMouse(id, where);
    // Must come before WindowAtPointer below, which works from the position stored here.
    TrackPointer(id, e.x, e.y);
    if (IsDragging()) {
        // The picture follows the pointer into whichever window it is over.
        BPoint at;
        int32 over = WindowAtPointer(&at);
        // The window the picture leaves is presented again without it; the one it enters is
        // presented with it.
        if (over != fDragWindow && fNatives.count(fDragWindow))
            fNatives[fDragWindow].needsPresent = true;
        fDragWindow = over;
        fDragWhere = at;
        if (over >= 0)
            fNatives[over].needsPresent = true;
        // While a button is held, motion may still be reported for the window where it went down,
        // so the one really under the pointer gets its own message in its own coordinates.
        if (over >= 0 && over != id) {
            SetMouse(over, at);
            MouseMessage(over, B_MOUSE_MOVED, at, Buttons(), 0);
        }
    }
    MouseMessage(id, B_MOUSE_MOVED, where, buttons_of(e.state), 0);
}

void SdlDisplay::HandleButton(const SDL_MouseButtonEvent& e)
{
    int32 id = IdFor(e.windowID);
    uint32 button = button_of(e.button);
    uint32 held = Buttons();
    held = e.type == SDL_MOUSEBUTTONDOWN ? (held | button) : (held & ~button);
    // Stored before the window is looked up, so a release over no known window still counts and
    // Pump can end the drag.
    SetButtons(held);
    if (id < 0)
        return;
    BPoint where = FramePoint(id, e.x, e.y);
    SetMouse(id, where);
    TrackPointer(id, e.x, e.y);
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        // Click to focus, without raising: with no window manager a
        // raise could bury a modal alert under the window clicked.
        fKeyWindow.store(id);
        Remember(id);

        MouseMessage(id, B_MOUSE_DOWN, where, held, e.clicks);
        return;
    }
    // The drop happens once the last button is up, and is handled before the window gets its
    // mouse-up.
    if (held == 0 && IsDragging())
        DropAtPointer();
    MouseMessage(id, B_MOUSE_UP, where, held, 0);
}

namespace {

// Puts frames into a hidden window of its own, outside the display and its window records. Open
// picks the surface or the renderer, and a null fRenderer afterwards tells Present that the
// surface is in use.
class SdlPresenter : public FramePresenter {
public:
    // Each part is tested because Open may have stopped halfway. They go in the reverse order of
    // their making, the video subsystem last.
    ~SdlPresenter() override
    {
        if (fTexture)
            SDL_DestroyTexture(fTexture);
        if (fRenderer)
            SDL_DestroyRenderer(fRenderer);
        if (fWindow)
            SDL_DestroyWindow(fWindow);
        if (fInit)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The same path a shown window takes: its surface unless the renderer is
    // asked for, with the frame at `factor`.
    bool Open(int32 w, int32 h, double factor, std::string* reason)
    {
        bool accelerated = renderer_asked();
        if (!accelerated)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        fInit = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        fPlace = place_at(w, h, factor);
        if (fInit)
            fWindow
                = SDL_CreateWindow("present", 0, 0, fPlace.width, fPlace.height, SDL_WINDOW_HIDDEN);
        fWidth = w;
        fHeight = h;
        // Returning here leaves the renderer null on purpose; the code below is reached only if
        // there is no surface or the renderer was asked for.
        if (fWindow && !accelerated && SDL_GetWindowSurface(fWindow))
            return true;
        if (fWindow) {
            fRenderer = SDL_CreateRenderer(fWindow, -1, SDL_RENDERER_ACCELERATED);
            if (!fRenderer)
                fRenderer = SDL_CreateRenderer(fWindow, -1, SDL_RENDERER_SOFTWARE);
        }
        if (fRenderer)
            fTexture = SDL_CreateTexture(
                fRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!fTexture && reason)
            *reason = SDL_GetError();
        return fTexture != nullptr;
    }

    void Present(const uint32* pixels, BRect changed) override
    {
        if (!fRenderer) {
            SDL_Surface* surface = SDL_GetWindowSurface(fWindow);
            if (!surface)
                return;
            PixelRect r = frame_to_surface(pixels, changed, fPlace, surface);
            SDL_Rect rect = {r.x, r.y, r.w, r.h};
            if (r.w > 0 && r.h > 0)
                SDL_UpdateWindowSurfaceRects(fWindow, &rect, 1);
            return;
        }
        upload(fTexture, pixels, fWidth, changed);
        // With no target rectangle the frame fills the window, which Open made exactly as large as
        // the scaled frame.
        show_texture(fRenderer, fTexture, nullptr);
        SDL_RenderPresent(fRenderer);
    }

private:
    bool fInit = false;
    SDL_Window* fWindow = nullptr;
    SDL_Renderer* fRenderer = nullptr;
    SDL_Texture* fTexture = nullptr;
    int32 fWidth = 0;
    int32 fHeight = 0;
    FramePlacement fPlace;
};

} // namespace

// Answers null when Open fails; the presenter is destroyed on the way out and releases whatever
// Open had made.
std::unique_ptr<FramePresenter> FramePresenter::Create(
    int32 width, int32 height, std::string* reason, double factor)
{
    auto presenter = std::make_unique<SdlPresenter>();
    if (!presenter->Open(width, height, factor, reason))
        return nullptr;
    return presenter;
}

std::unique_ptr<Display> make_unopened_sdl_display()
{
    auto display = std::make_unique<SdlDisplay>();
    display->ScreenComesLater();
    // Before any window is made: each record reads it once.
    display->SetSharesFrames(true);
    return display;
}

// Keeps one reference to the shared format record for the life of the process, so it is not freed
// with the last surface that uses it. Later calls allocate nothing, as the static is set once.
void hold_sdl_pixel_formats()
{
    static SDL_PixelFormat* const held = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    (void)held;
}

// Opens the display only if it is an SDL display not yet open. Any other kind, or one already
// open, counts as success, and reason is left alone.
bool open_sdl_display(Display* display, std::string* reason)
{
    auto* sdl = dynamic_cast<SdlDisplay*>(display);
    return sdl == nullptr || sdl->IsOpen() || sdl->Open(reason);
}

std::unique_ptr<Display> make_sdl_display(std::string* reason)
{
    auto display = std::make_unique<SdlDisplay>();
    if (!display->Open(reason))
        return nullptr;
    // Frames are read in the windows' own buffers: a turn's frame is copied
    // once, onto the screen, rather than once more on its way there.
    display->SetSharesFrames(true);
    return display;
}

} // namespace kit
