// SPDX-License-Identifier: MIT
// Kit-internal: the display back end, behind one interface for SDL2 and for
// headless runs.
//
// Terms. A DisplayWindow is the back end's record of one BWindow: the frame the
// window last published, whether it is shown, its title and place. The window's
// thread draws into its own frame buffer and publishes finished frames here;
// the back end takes them from here. The SDL back end does every SDL call on
// the main thread (in Pump): other threads only change records under their
// lock and Wake() the main thread. The headless back end keeps the frames in
// memory and has nothing to pump; tests post input themselves (Headless.h).
//
// Input reaches a window as messages posted to its looper, the same from both
// back ends: '_KYD'/'_KYU' ("key", "modifiers", "bytes", "raw_char", "when"),
// '_UKD'/'_UKU' for keys that type nothing, '_MDN'/'_MUP'/'_MMV' ("where" in
// window coordinates, "buttons", "modifiers", "clicks", "when"), '_QRQ' for the
// close box, a dragged message on release (WasDropped, DropPoint), and a game
// controller's '_PDN'/'_PUP' ("button", "label", "direction"; GamePad.h).
#pragma once

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BWindow;

namespace kit {

// Puts a window's changed rectangles on screen from the thread that
// publishes them, where the back end offers it (X11Present.h).
class DirectPresenter {
public:
    virtual ~DirectPresenter() = default;
    // False when nothing was put (the frame is not the size it was laid
    // for): the back end is to present it.
    virtual bool Put(
        const uint32* pixels, int32 width, int32 height, const std::vector<BRect>& changed)
        = 0;
};

class DisplayWindow {
public:
    DisplayWindow(BWindow* window, BRect frame, const char* title);
    ~DisplayWindow();

    // From the window's thread (or a thread holding the window's lock).
    // Publishes `changed` (window coordinates) of the frame buffer: copied
    // here, or, where the back end shares frames, read by it in the window's
    // own buffer until the window draws again.
    void Publish(const uint32* pixels, int32 width, int32 height, BRect changed);
    // The same for a few rectangles at once: one frame.
    void Publish(
        const uint32* pixels, int32 width, int32 height, const std::vector<BRect>& changed);
    // The window is about to write into its buffer; what the back end has
    // not taken yet is kept aside first. Ends with the next Publish, or with
    // EndDrawing when nothing came of it.
    void BeginDrawing();
    void EndDrawing();
    void SetShown(bool shown);
    void SetTitle(const char* title);
    void SetFrame(BRect frame);
    // A dialog (an alert, a file panel) stays above the window that had the
    // keyboard when it came up; set before the window is shown.
    void SetDialog(bool dialog);
    // Where the window is on the screen, in screen pixels, as the back end
    // last saw it: larger than the frame when it is scaled, the whole screen
    // in full screen. Before the back end says, the frame itself.
    void SetShownArea(BRect area);
    BRect ShownArea() const;
    // The size, in screen pixels, the window is to open at (its frame shown
    // at the largest size that fits in it); 0 × 0: at the display's factor.
    // Set before the window is first shown.
    void SetOpeningSize(int32 width, int32 height);
    // The size it last had as a window of its own (not full screen nor
    // maximized); false before it was shown.
    bool OwnSize(int32* width, int32* height) const;
    // Raises the window and gives it the keyboard (any thread).
    void Activate();

    // From any thread.
    bool IsShown() const;
    BRect Frame() const;
    std::string Title() const;
    // The published frame; false when nothing was published yet.
    bool CopyFrame(std::vector<uint32>* pixels, int32* width, int32* height) const;
    // 0 when outside or nothing was published.
    uint32 PixelAt(int32 x, int32 y) const;
    // Posts input to the window; fails quietly once the window is gone.
    status_t Post(BMessage* message, const BMessenger& replyTo = BMessenger()) const;
    int32 Id() const { return fId; }

    // Where the back end last saw the pointer over this window.
    void SetMouse(BPoint where)
    {
        std::lock_guard<std::mutex> l(fLock);
        fMouse = where;
    }
    BPoint Mouse() const
    {
        std::lock_guard<std::mutex> l(fLock);
        return fMouse;
    }

    // For the back end, under Lock().
    std::mutex& Lock() const { return fLock; }
    // The published pixels of the pending rectangles (null before the first
    // publish), and those of the whole frame (null too while the window draws
    // into a shared buffer: the whole frame comes with its next publish).
    const uint32* PendingPixels() const;
    const uint32* AllPixels() const;
    bool SharesFrame() const { return fShared; }
    // Copied frames; with a shared buffer, the pending part kept aside.
    std::vector<uint32> frame;
    int32 width = 0;
    int32 height = 0;
    BRect pendingChange; // published since the back end last took the frame
    std::vector<BRect> pendingRects; // the same as rectangles, none overlapping
    bool published = false;
    int32 publishCount = 0; // frames published, each one present on screen
    bool shown = false;
    bool stateChanged = true; // shown, title or frame changed
    bool activate = false; // asked for the keyboard, not yet given it
    std::string title;
    BRect screenFrame;
    BRect shownArea; // invalid until the back end sets it
    int32 openingWidth = 0; // SetOpeningSize
    int32 openingHeight = 0;
    int32 ownWidth = 0; // OwnSize, set by the back end
    int32 ownHeight = 0;
    bool dialog = false;
    void* native = nullptr; // the back end's own data; main thread only
    // Set by the back end: frames published while it is set go on screen
    // through it, from the publishing thread, and the back end is not told.
    DirectPresenter* direct = nullptr;
    bool directPut = false; // frames went out through `direct` since the back end cleared it

private:
    bool Readable() const;
    void KeepPending();

    mutable std::mutex fLock;
    // A shared buffer: the window's own, the one last published.
    const bool fShared;
    const uint32* fLive = nullptr;
    bool fDrawing = false; // the window writes into fLive
    bool fKept = false; // the pending rectangles are copied into `frame`
    std::thread::id fDrawer;
    mutable std::condition_variable fDrawn;
    BMessenger fMessenger;
    int32 fId;
    BPoint fMouse;
};

// What a drag carries while the pointer is held.
struct DragState {
    BMessage message;
    std::unique_ptr<BBitmap> bitmap;
    drawing_mode mode = B_OP_COPY;
    BPoint offset;
    BMessenger replyTo;
    int32 sourceWindow = -1;
};

class Display {
public:
    virtual ~Display();
    virtual bool IsHeadless() const = 0;
    // Whether the back end reads published frames in the windows' own
    // buffers rather than taking copies (set before any window is made).
    bool SharesFrames() const { return fSharesFrames.load(); }
    void SetSharesFrames(bool shares) { fSharesFrames = shares; }

    // Any thread: a record was created, changed (shown, title, frame, new
    // pixels) or is about to be destroyed.
    void Register(DisplayWindow* window);
    void Unregister(DisplayWindow* window);
    virtual void Changed(DisplayWindow* window);
    // Any thread: the window is to have the keyboard. Headless, the change
    // is told to both windows at once; the SDL back end raises and focuses
    // the window on its next turn (and SDL tells them).
    virtual void Activate(DisplayWindow* window);
    // The id of the window that has the keyboard; -1 for none.
    int32 KeyWindow() const { return fKeyWindow.load(); }
    // Wakes Pump.
    virtual void Wake();
    // Main thread: waits up to `timeout` (B_INFINITE_TIMEOUT: until input or
    // a Wake) for events, handles them and puts changed frames on screen.
    virtual void Pump(bigtime_t timeout);

    // Drag and drop (from the dragging window's thread).
    virtual void StartDrag(std::unique_ptr<DragState> drag);
    bool IsDragging() const;
    // Adds the dragged message to a mouse move ("be:drag_message"), so the
    // views under the pointer can show whether they would take it.
    void AddDragTo(BMessage* motion) const;
    // Ends the drag over `target` at a window point (null: over nothing) and
    // delivers the message there. Answers whether a drag was under way.
    bool EndDrag(DisplayWindow* target, BPoint where);

    // Input state, as last seen.
    uint32 Modifiers() const { return fModifiers.load(); }
    void SetModifiers(uint32 mods) { fModifiers.store(mods); }
    uint32 Buttons() const { return fButtons.load(); }
    void SetButtons(uint32 buttons) { fButtons.store(buttons); }

    // The usable part of the main screen (the headless screen is 1024 × 768).
    // While a display opened later is still opening, it waits for it.
    BRect ScreenFrame() const
    {
        AwaitScreen();
        std::lock_guard<std::mutex> lock(fRegistryLock);
        return fScreen;
    }
    // The factor every window opens at, dialogs and the game alike:
    // DREKMOR_SCALE, else the size the game's window was last given, else
    // what the screen fits (window_factor). It follows a window of the game
    // as the user resizes it or puts it full screen, so what opens over it
    // has the size it has.
    double Factor() const;
    void SetFactor(double factor);

    // Any thread: the picture every window shows as its icon (copied; B_RGB32
    // or B_RGBA32). Windows made later get it too.
    void SetIcon(const BBitmap* icon);
    // The icon's pixels (0xAARRGGBB) and a serial that grows with each change;
    // false when none was set.
    bool CopyIcon(std::vector<uint32>* pixels, int32* width, int32* height, int32* serial) const;
    int32 IconSerial() const
    {
        std::lock_guard<std::mutex> lock(fIconLock);
        return fIconSerial;
    }

    // The record with that id, with the registry locked; null when gone.
    DisplayWindow* FindLocked(int32 id);
    std::mutex& RegistryLock() { return fRegistryLock; }
    std::vector<DisplayWindow*>& Windows() { return fWindows; }

protected:
    mutable std::mutex fRegistryLock;
    std::vector<DisplayWindow*> fWindows;
    mutable std::mutex fDragLock;
    std::unique_ptr<DragState> fDrag;
    std::atomic<uint32> fModifiers {0};
    std::atomic<uint32> fButtons {0};
    std::atomic<int32> fKeyWindow {-1};
    BRect fScreen {0, 0, 1023, 767};
    std::atomic<bool> fSharesFrames {false};
    std::atomic<double> fFactor {0}; // 0: not set, the screen's
    // Factor, with the registry locked.
    double FactorLocked() const;
    // The screen is not known until the back end has opened (open_display_later):
    // ScreenFrame and Factor wait for it meanwhile.
    void SetScreenPending(bool pending);
    void AwaitScreen() const;

private:
    mutable std::mutex fScreenWait;
    mutable std::condition_variable fScreenKnown;
    bool fScreenPending = false;
    mutable std::mutex fIconLock;
    std::vector<uint32> fIcon;
    int32 fIconWidth = 0;
    int32 fIconHeight = 0;
    int32 fIconSerial = 0;
};

// The display in use; opens the headless one when nothing was opened yet.
Display* display();
// Opens the display for the application: headless when DREKMOR_HEADLESS=1 or
// use_headless_display() was called, SDL otherwise. On failure answers false
// with SDL's reason.
bool open_display(std::string* reason);
// Start-up in two halves, for a program that makes its first windows while
// the display opens (SDL's start takes most of the time before a first
// frame). Called before the application is made, it has open_display install
// the SDL display at once, unopened; finish_display() then opens it on the
// main thread. Windows may be made, shown and drawn meanwhile on other
// threads: they come on screen once it is open, and what reads the screen
// waits for it. The headless display opens at once as always. Called first,
// before any thread is started: it may set what SDL reads from the
// environment.
void open_display_later();
// Opens the display installed by open_display_later (true at once for any
// other); false with SDL's reason when it cannot.
bool finish_display(std::string* reason);
// Whether open_display_later was called.
bool display_opens_later();
// Whether the D-Bus library can find no session bus: none is named, there is
// no user bus, and no dbus-launch in `folders` to find one from the X display.
bool session_bus_unreachable(const std::vector<std::string>& folders);
// Asks for the headless display (before any window exists).
void use_headless_display();
bool headless_requested();
// Closes the display at the very end.
void close_display();

// Puts frames on screen as a shown window does (its surface, or SDL's
// renderer with DREKMOR_RENDERER=accelerated), at a factor; made for
// measuring that path. Needs SDL video (any driver).
class FramePresenter {
public:
    virtual ~FramePresenter() = default;
    static std::unique_ptr<FramePresenter> Create(
        int32 width, int32 height, std::string* reason, double factor = 1);
    // Uploads the rows of `changed` of a width × height frame and presents.
    virtual void Present(const uint32* pixels, BRect changed) = 0;
};

// Implemented by the back ends.
std::unique_ptr<Display> make_headless_display();
std::unique_ptr<Display> make_sdl_display(std::string* reason);
// The SDL display not yet opened, and its opening (open_display_later).
std::unique_ptr<Display> make_unopened_sdl_display();
bool open_sdl_display(Display* display, std::string* reason);
// On the main thread before any other starts: the pixel formats the glyphs'
// surfaces use, made once and kept, so threads rendering text while the
// display opens share none that SDL makes meanwhile.
void hold_sdl_pixel_formats();

// Pixels of the window frames: 0xAARRGGBB words, bytes blue, green, red, alpha.
inline uint32 pixel_of(rgb_color c)
{
    return uint32(c.alpha) << 24 | uint32(c.red) << 16 | uint32(c.green) << 8 | c.blue;
}
inline rgb_color color_of(uint32 p)
{
    return rgb_color {uint8(p >> 16), uint8(p >> 8), uint8(p), uint8(p >> 24)};
}

} // namespace kit
