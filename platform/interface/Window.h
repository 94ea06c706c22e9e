// SPDX-License-Identifier: MIT
// A window: a looper with its own thread, a tree of views and a frame buffer.
//
// The window's content area has the size of its frame (right − left + 1 by
// bottom − top + 1 pixels; the frame (50, 50)–(849, 649) gives 800 × 600). Views
// draw in software into the window's RGBA frame buffer, always in the window's
// thread. Invalidated rectangles are merged into one dirty rectangle and
// painted by one update message per turn of the loop. What was drawn is
// published to the display back end, which puts it on screen from the main
// thread, once the window's thread has handled every message waiting in its
// queue: the draws of one turn (a direct Draw, then the update after it)
// reach the screen as one frame. Flush and Sync on the window's thread only
// mark the frame for that; before the thread sleeps (snooze, an alert) it
// publishes at once, so an animation is seen. Any other thread that holds the
// window's lock publishes at once.
//
// Input arrives as messages from the back end. DispatchMessage turns them into
// the typed view handlers: keys go to the window's shortcuts first, then to
// the focus view; mouse messages go to the view under the pointer (or to the
// view that took the button press); drops go to the view under the drop point.
#pragma once

#include "platform/app/Looper.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Rect.h"
#include "platform/interface/RectList.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class BButton;
class BMessage;
class BView;

namespace kit {
class DisplayWindow;
}

class BWindow : public BLooper {
public:
    BWindow(BRect frame, const char* title, window_type type, uint32 flags,
        uint32 workspace = B_CURRENT_WORKSPACE);
    ~BWindow() override;

    // Showing. A window starts hidden; Show starts its thread on first use.
    virtual void Show();
    virtual void Hide();
    bool IsHidden() const;
    void Minimize(bool minimize);
    void Activate(bool active = true);
    bool IsActive() const;

    // The tree of views.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* FindView(const char* name) const;
    BView* FindView(BPoint where) const; // the deepest view under a window point
    BView* CurrentFocus() const { return fFocus; }

    // Shortcuts: the command key plus key (matched without regard to case),
    // with exactly the extra modifiers given (B_SHIFT_KEY, B_OPTION_KEY,
    // B_CONTROL_KEY). The message is posted to target (the window when null).
    // They are matched before the focus view sees the key.
    void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target = nullptr);
    void RemoveShortcut(uint32 key, uint32 modifiers);
    bool HasShortcut(uint32 key, uint32 modifiers) const;

    // The button pressed by Enter. The controls call it; the conversion to a
    // view happens where BButton is a complete type.
    template <class Button = BButton> void SetDefaultButton(Button* button)
    {
        _SetDefaultButton(button, button);
    }
    BButton* DefaultButton() const { return fDefaultButton; }

    // Messages.
    void DispatchMessage(BMessage* message, BHandler* target) override;
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;
    void Quit() override;
    // The zoom control; moves and resizes to (origin, width, height) by default.
    virtual void Zoom(BPoint origin, float width, float height);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);

    // Geometry: the frame is the content area in screen coordinates.
    BRect Frame() const;
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
    // Kit: the size, in screen pixels, the window opens at: its frame is
    // shown at the largest size that fits in it, centred on black. Also the
    // factor every window opens at from then on. Before the window is first
    // shown; nothing when DREKMOR_SCALE asks for a factor.
    void SetOpeningSize(int32 width, int32 height);
    // Kit: the size the window last had on screen as a window of its own
    // (not full screen nor maximized); false before it was shown.
    bool OwnSize(int32* width, int32* height) const;
    void CenterOnScreen();

    const char* Title() const;
    void SetTitle(const char* title);
    window_type Type() const { return fType; }
    uint32 Flags() const { return fFlags; }
    uint32 Workspaces() const { return fWorkspaces; }

    // Updates: while disabled, invalidations are kept and painted on enable.
    void DisableUpdates();
    void EnableUpdates();
    // Paints the dirty rectangle now, if there is one.
    void UpdateIfNeeded();
    bool NeedsUpdate() const;
    // Publishes the frame buffer to the display back end (see the top).
    void Flush() const;
    void Sync() const;

    // The frame buffer: width × height pixels of bytes blue, green, red, alpha.
    // Only the window's thread (or a thread holding its lock) may touch it.
    uint32* FrameBuffer() { return fPixels.data(); }
    int32 FrameWidth() const { return fWidth; }
    int32 FrameHeight() const { return fHeight; }

    // Draws the window afresh into `pixels` (FrameWidth() × FrameHeight()), as
    // onto a screen that showed nothing of it before. The frame buffer, what
    // waits to be painted and what was published stay as they were, so a
    // check can hold the frame on screen against the one the state draws.
    // Only the window's thread, or a thread holding its lock.
    void DrawAfresh(std::vector<uint32>* pixels);
    // While DrawAfresh runs: a view that puts down only what changed since
    // its last draw draws everything instead, and remembers nothing of it.
    bool DrawingAfresh() const { return fAfresh; }

    // The back end's side of the window (kit-internal).
    kit::DisplayWindow* DisplayPeer() const { return fPeer.get(); }

private:
    friend class BView;
    friend class _ViewPainter;

    struct Shortcut {
        uint32 key;
        uint32 modifiers;
        BMessage* message;
        BHandler* target;
        bool toApplication;
    };

    void _SetDefaultButton(BButton* button, BView* view);
    void _SetFocus(BView* view);
    void _ViewDetached(BView* view);
    void _Invalidate(BRect windowRect);
    void _Update();
    void _DrawTop(const kit::RectList& dirty);
    void _DrawView(BView* view, const kit::RectList& dirty);
    void _HandleKeyDown(BMessage* message);
    void _HandleKeyUp(BMessage* message);
    void _HandleMouse(BMessage* message);
    void _HandleDrop(BMessage* message);
    bool _HandleShortcut(BMessage* message);
    bool _HandleTab(uint32 mods);
    // A pad press in a window that does not answer pads itself: the key it
    // stands for (GamePad.h).
    void _HandlePad(BMessage* message);
    void _DispatchKey(int32 raw, char byte);
    bool _IsAttached(BHandler* handler) const;
    void _ResizeFrameBuffer();
    void QueueDrained() override;
    void WillBlock() override;
    // Puts what was drawn since the last publish on screen now.
    void _Publish() const;
    void _BeginDrawing() const;

    BView* fTop; // covers the content area; the window's children are its children
    BView* fFocus = nullptr;
    BButton* fDefaultButton = nullptr;
    BView* fDefaultButtonView = nullptr;
    std::vector<Shortcut> fShortcuts;

    window_type fType;
    uint32 fFlags;
    uint32 fWorkspaces;
    char* fTitle = nullptr;
    BRect fFrame;
    std::atomic<int32> fShowLevel {1}; // shown while at most 0
    bool fStarted = false;
    bool fActive = false;

    int32 fWidth = 0;
    int32 fHeight = 0;
    std::vector<uint32> fPixels;

    // Dirty rectangles in window coordinates; empty when clean.
    mutable std::mutex fDirtyLock;
    kit::RectList fDirty;
    bool fUpdatePosted = false;
    int32 fUpdatesDisabled = 0;
    bool fInUpdate = false;
    BRect fUpdateClip;
    mutable kit::RectList fChanged; // drawn since the last publish
    mutable bigtime_t fHeldSince = 0; // when a publish was first held back
    mutable bool fDrawing = false; // written into since the last publish
    bool fAfresh = false; // DrawAfresh draws into a scratch frame

    // Mouse tracking.
    BView* fMouseView = nullptr; // took the button press
    BView* fHoverView = nullptr; // under the pointer
    BMessage* fCurrentMouse = nullptr; // the mouse message being handled
    uint32 fLastButtons = 0;
    BPoint fLastWhere;

    std::unique_ptr<kit::DisplayWindow> fPeer;
};
