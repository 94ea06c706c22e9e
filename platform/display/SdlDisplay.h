// SPDX-License-Identifier: MIT
// Kit-internal: the SDL2 back end, with real windows, keyboard, mouse, drag
// and drop.
//
// Every SDL call happens here, on the main thread, inside Pump. Window
// threads only change their DisplayWindow records and Wake() this thread,
// which then creates, shows, hides, moves and retitles the SDL windows to
// match and uploads the frames published since the last turn.
//
// Keys. A key press is posted as '_KYD' with the raw code of its physical key
// (the scancode, so the keypad keeps its codes whatever Num Lock says) and the
// text it typed. SDL reports the text as a separate event right after the
// press, so a press that may type text waits until the end of the batch of
// events for its text; presses with Ctrl (the command key) type none, and get
// the character of their key instead, as shortcuts want.
//
// Scaling. Every window opens at the display's factor (Display::Factor: 800
// × 600 at 2× on 2560 × 1600, 3× on 4K, DREKMOR_SCALE's, or the size the game
// was last given), a dialog at the factor its parent shows its frame at. The
// user may resize a window freely; maximized, full screen (F11, for any
// window but a dialog) or resized, it shows its frame at the largest size
// that fits, centred on black, and dialogs opened later follow that size.
// Scaling.h places the frame; the present and the pointer read the same
// placement, so mouse positions arrive in window coordinates. Without a
// window manager nobody acts on SDL's full-screen request: the window is
// moved over the screen and sized to it here instead.
//
// Presenting. By default a frame goes out through the SDL window's own surface
// (the X server's shared image, no GPU): the rectangle that changed is copied
// into it, scaled by our own copy (ScaledCopy.h), and only that rectangle
// is sent. Our windows draw in software anyway, and on a machine without a GPU
// the renderer's texture path runs a software OpenGL stack, with its libraries,
// threads and CPU, for nothing. DREKMOR_RENDERER=accelerated picks SDL's
// renderer instead (SDL cannot tell a real GPU from the software one).
//
// Game controllers (GamePad.h, PadMap.h). SDL's game controller interface
// with hot plug; the buttons, the d-pad and the sticks are posted as pad
// messages to the window with the keyboard. With a pad open SDL's own wait
// would poll every millisecond, so this thread then sleeps in poll() on the X
// connection, the pads' devices and a wake-up descriptor of its own, and
// wakes only when a device comes or goes (for SDL to see a pad plugged in)
// and for the repeats of a held direction.
//
// Dialogs (alerts, file panels) are transient for the window that had the
// keyboard when they came up, of the dialog type, and titled "Drekmor" when
// their own title is empty.
#pragma once

#include "platform/display/Display.h"
#include "platform/display/PadMap.h"
#include "platform/display/ScaledCopy.h"
#include "platform/display/Scaling.h"
#include "platform/display/X11Present.h"
#include "platform/interface/RectList.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class SdlDisplay : public Display {
public:
    bool Open(std::string* reason);
    bool IsOpen() const { return fOpen.load(); }
    // Made before it opens: the screen is looked up in Open.
    void ScreenComesLater() { SetScreenPending(true); }
    ~SdlDisplay() override;

    bool IsHeadless() const override { return false; }

    void Wake() override;
    void Activate(DisplayWindow* window) override;
    void StartDrag(std::unique_ptr<DragState> drag) override;
    void Pump(bigtime_t timeout) override;

private:
    // One SDL window with its renderer and the texture holding the frame.
    struct Native {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        SDL_Texture* dragTexture = nullptr;
        SDL_Texture* sharpTexture = nullptr; // the k× image between, at factors not whole
        int32 sharpFactor = 0;
        int32 dragSerial = -1;
        // The window-surface path (no renderer).
        SDL_Surface* surface = nullptr;
        int32 surfaceWidth = 0;
        int32 surfaceHeight = 0;
        RectList unsent; // frame areas copied to the surface, not yet sent
        bool sendAll = false; // the whole surface is to be sent
        bool dragDrawn = false; // the surface shows a drag picture
        bool relay = false; // placed anew: the surface needs the whole frame again
        bool needsFrame = false; // the whole frame is to be copied when it can be read
        int32 width = 0;
        int32 height = 0;
        FramePlacement place; // where the frame goes in the window now
        bool dialog = false;
        bool fullscreen = false;
        bool ownFullscreen = false; // made by us, with no window manager
        SDL_Rect before = {0, 0, 0, 0}; // the window's place before that
        int32 iconSerial = 0;
        bool shown = false;
        bool needsPresent = false;
        BRect frame;
        std::string title;
        // Puts the window's frames from its own thread while nothing else
        // is to be presented (X11Present.h).
        std::unique_ptr<X11Presenter> presenter;
        bool presenterTried = false;

        void Destroy()
        {
            presenter.reset(); // before the X window goes
            if (dragTexture)
                SDL_DestroyTexture(dragTexture);
            if (sharpTexture)
                SDL_DestroyTexture(sharpTexture);
            if (texture)
                SDL_DestroyTexture(texture);
            if (renderer)
                SDL_DestroyRenderer(renderer);
            if (window)
                SDL_DestroyWindow(window);
            *this = Native();
        }
    };

    struct PendingKey {
        bool active = false;
        int32 windowId = -1;
        int32 raw = 0;
        uint32 mods = 0;
        bool repeat = false;
        SDL_Keycode symbol = 0;
    };

    // Windows -------------------------------------------------------------

    // The size a window opens at: the size asked for it, else its frame at
    // the factor of its parent (a dialog) or of the display.
    void OpeningSize(const DisplayWindow& w, int* width, int* height);

    bool Create(Native& n, const DisplayWindow& w);
    // A dialog's parent: the window with the keyboard, else the one that had
    // it last; -1 for none.
    int32 ParentFor(int32 id);
    // The placement of the frame in the window's current size. `byUser`:
    // the window was resized or put full screen, and what opens later
    // follows its factor.
    void Place(Native& n, bool byUser = false);
    // Tells the window's record where the window is on the screen, for
    // placing dialogs over it (full screen, scaled).
    void NoteArea(int32 id, Native& n);
    // Sizes a hidden window to its opening size (registry and record locked).
    void Resize(Native& n, const DisplayWindow& record);
    // After a resize by the user or the window manager: the size of a
    // window of its own (neither maximized nor full screen), for its record.
    void NoteOwnSize(int32 id, Native& n);
    void ToggleFullscreen(Native& n);
    // Full screen by hand, where no window manager acts on SDL's request.
    void OwnFullscreen(Native& n, bool on);
    void ApplyIcon();

    // Brings the SDL windows in line with the records.
    void Sync();
    // Gives each window its presenter while nothing else is to be shown on
    // it, and takes it away otherwise (registry locked).
    void HandOver();

    bool IsShownNative(int32 id) const;
    bool AnyShown() const;

    // Raises the window and gives it the input focus. Without a window
    // manager nothing else moves the X focus, and keys would go nowhere.
    void Focus(int32 id, Native& n);

    // The order windows had the keyboard in, latest last.
    void Remember(int32 id);

    void Present(int32 id, Native& n);
    void DrawDragImage(Native& n);
    // On the renderer path at a factor that is not whole: the frame drawn
    // into the k× texture that is then reduced to the window; null at whole
    // factors.
    SDL_Texture* SharpTexture(Native& n);
    // The window pixels a dragged picture of w × h covers with its corner at
    // frame point `at`.
    SDL_Rect DragRect(const Native& n, BPoint at, int32 w, int32 h) const;

    // The window-surface path ----------------------------------------------

    // The window's surface, made again (and cleared) when SDL replaced it.
    SDL_Surface* SurfaceOf(Native& n);
    // Copies `area` of the record's frame to the surface (record locked).
    void CopyToSurface(Native& n, const DisplayWindow& w, BRect area);
    void PresentSurface(int32 id, Native& n);
    void DrawDragOnSurface(Native& n);

    // Which of our windows the window with that SDL id is; -1 for none.
    int32 IdFor(Uint32 sdlId);

    // Keys go to the window that has the keyboard as the kit knows it (last
    // shown, activated, clicked or focused): without a window manager SDL's
    // idea of the focus may be none, or a window that was hidden since.
    int32 KeyWindowFor(Uint32 sdlId);

    // Remembers where the pointer is on the screen, from an event of a window
    // (in window pixels). (SDL's global mouse state is not kept up to date on
    // every X server.)
    void TrackPointer(int32 id, int x, int y);
    // A window pixel of an event as a point of the window's frame.
    BPoint FramePoint(int32 id, int x, int y);

    // Our window under the pointer, with the pointer in its coordinates.
    int32 WindowAtPointer(BPoint* where);

    void Post(int32 id, BMessage* message);
    void SetMouse(int32 id, BPoint where);
    void DropAtPointer();

    // Events --------------------------------------------------------------

    void Handle(const SDL_Event& e);
    void HandleWindow(const SDL_WindowEvent& e);
    void PostKey(int32 id, bool down, int32 raw, uint32 mods, const char* bytes, bool repeat);

    // What a key types when SDL sends no text for it (with the command key,
    // or on release). Letters follow the keyboard layout (`symbol` is SDL's
    // key of the layout), so command + Z is Z wherever the layout puts it.
    const char* FallbackBytes(int32 raw, uint32 mods, SDL_Keycode symbol);

    // Posts a waiting press, with `text` when SDL typed some for it.
    void FlushKey(const char* text);

    void HandleKey(const SDL_KeyboardEvent& e);
    void HandleText(const SDL_TextInputEvent& e);
    void MouseMessage(int32 id, uint32 what, BPoint where, uint32 buttons, int32 clicks);
    void HandleMotion(const SDL_MouseMotionEvent& e);
    void HandleButton(const SDL_MouseButtonEvent& e);

    // Game controllers ----------------------------------------------------

    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        std::string name;
        pad_family family = B_PAD_XBOX;
        int fd = -1; // its device, watched while this thread sleeps
        bool dpad[4] = {}; // up, right, down, left
        int32 axes[SDL_CONTROLLER_AXIS_MAX] = {};
        PadTrigger triggers[2];
        // A stick moved in this batch of events: its direction is read once
        // the batch is done, so x and y of one move make one direction.
        bool leftMoved = false;
        bool rightMoved = false;
    };

    void OpenPadSupport();
    // Remembers the X connection this thread sleeps on (from any window).
    void NoteXConnection(SDL_Window* window);
    void ClosePads();
    void PadAdded(int32 deviceIndex);
    void PadRemoved(SDL_JoystickID id);
    Pad* FindPad(SDL_JoystickID id);
    void HandlePadButton(const SDL_ControllerButtonEvent& e);
    void HandlePadAxis(const SDL_ControllerAxisEvent& e);
    // The move direction from the d-pad, else the left stick.
    void UpdateMove(const Pad& pad);
    void UpdateLook(const Pad& pad);
    void PostPad(pad_button button, bool down, int32 direction, bool repeat);
    void PostToAll(BMessage* message);
    // Repeats of held directions and the test script's lines that are due.
    void PadTurn();
    // How long Pump may sleep for the pads' sake, at most `timeout`.
    bigtime_t PadWait(bigtime_t timeout);
    // Whether this thread waits in poll() itself (see the top).
    bool OwnWait() const;
    int WaitForInput(bigtime_t timeout, SDL_Event* event);

    // The test hook (DREKMOR_TEST_PAD, PadMap.h).
    void OpenScript(const char* path);
    void ReadScript();
    void RunScript();
    void RunPadCommand(const PadCommand& c);

    bool fPadsOn = false;
    bool fPadsTried = false; // the first Pump starts them
    std::vector<Pad> fPads;
    PadDirection fMove;
    PadDirection fLook;
    int fWakeFd = -1;
    int fXFd = -1;
    // Input devices coming and going (inotify on /dev/input): SDL learns of
    // a pad plugged in only while it is pumped, so a change wakes this thread
    // for a few pumps. -1 where there is none: then it pumps once a second.
    int fDevicesFd = -1;
    bigtime_t fSettleUntil = 0;
    bool fPadUnwatched = false; // a pad whose device cannot be watched
    int fScriptFd = -1;
    std::string fScriptPartial;
    std::deque<std::string> fScriptLines;
    bigtime_t fScriptResume = 0;
    SDL_JoystickID fVirtual = -1;

    std::atomic<bool> fOpen {false}; // read by Wake, from any thread
    bool fAccelerated = false; // SDL's renderer instead of the window surface
    std::vector<SDL_PixelFormat*> fKeptFormats; // see Open
    Uint32 fWakeEvent = Uint32(-1);
    std::atomic<bool> fWakePending {false};
    std::map<int32, Native> fNatives;
    PendingKey fPending;
    int32 fDragSerial = 0;
    int32 fDragWindow = -1;
    BPoint fDragWhere;
    std::vector<int32> fOrder;
    int fPointerX = -1;
    int fPointerY = -1;
    char fLetter[2] = {};
};

} // namespace kit
