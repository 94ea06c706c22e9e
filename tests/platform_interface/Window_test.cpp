// SPDX-License-Identifier: MIT
// Input through a headless window: focus and shortcut routing, mouse routing,
// and drag and drop with its reply.
#include "KitFixture.h"

#include "platform/display/Display.h"
#include "platform/interface/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Remembers what reached it, for the test thread to read after wait_idle.
class Recorder : public BView {
public:
    Recorder(BRect frame, const char* name, uint32 flags = B_WILL_DRAW | B_NAVIGABLE)
        : BView(frame, name, B_FOLLOW_NONE, flags)
    {
    }
    void KeyDown(const char* bytes, int32) override { Log(std::string("key:") + bytes); }
    void MouseDown(BPoint where) override
    {
        uint32 buttons = 0;
        BPoint at;
        GetMouse(&at, &buttons);
        Log("down:" + Point(where) + " buttons:" + std::to_string(buttons));
    }
    void MouseUp(BPoint where) override { Log("up:" + Point(where)); }
    void MessageReceived(BMessage* message) override
    {
        char code[5] = {char(message->what >> 24), char(message->what >> 16),
            char(message->what >> 8), char(message->what), 0};
        Log(std::string("msg:") + code);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(fLock);
        return fEvents;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(fLock);
        fEvents.clear();
    }

protected:
    void Log(const std::string& s)
    {
        std::lock_guard<std::mutex> lock(fLock);
        fEvents.push_back(s);
    }
    static std::string Point(BPoint p)
    {
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }

private:
    std::mutex fLock;
    std::vector<std::string> fEvents;
};

using Events = std::vector<std::string>;

} // namespace

using WindowTest = KitTest;

TEST_F(WindowTest, KeysGoToShortcutsThenToTheFocus)
{
    BWindow* w = NewWindow();
    Recorder* a = new Recorder(BRect(0, 0, 49, 49), "a");
    Recorder* b = new Recorder(BRect(50, 0, 99, 49), "b");
    w->AddChild(a);
    w->AddChild(b);
    Locked(w, [&] {
        a->MakeFocus(true);
        w->AddShortcut('r', B_SHIFT_KEY, new BMessage('rldg'), a);
        w->AddShortcut('m', 0, new BMessage('togl'), b);
    });
    ShowAndWait(w);
    EXPECT_EQ(w->CurrentFocus(), a);

    headless::key(w, RAW_KEY_Q + 3, "r"); // a plain key reaches the focus
    headless::key(w, RAW_KEY_TAB); // Tab moves the focus on
    headless::key(
        w, RAW_KEY_Q + 3, "R", B_COMMAND_KEY | B_SHIFT_KEY); // the shortcut's target, not the focus
    headless::key(
        w, RAW_KEY_Q + 3, "r", B_COMMAND_KEY); // no shortcut without Shift: the focus gets it
    headless::key(w, RAW_KEY_M, "m", B_COMMAND_KEY);
    ASSERT_TRUE(headless::wait_idle()); // the shortcut's message is posted behind queued keys
    headless::key(w, RAW_KEY_LEFT_SHIFT); // types nothing: an unmapped key for the focus
    ASSERT_TRUE(headless::wait_idle());

    EXPECT_EQ(w->CurrentFocus(), b);
    EXPECT_EQ(a->Events(), (Events {"key:r", "msg:rldg"}));
    EXPECT_EQ(b->Events(), (Events {"key:r", "msg:togl", "msg:_UKD", "msg:_UKU"}));
}

TEST_F(WindowTest, MouseGoesToTheViewUnderItAndReleaseToThePressedOne)
{
    BWindow* w = NewWindow();
    Recorder* back = new Recorder(w->Bounds(), "back");
    Recorder* front = new Recorder(BRect(20, 20, 39, 39), "front");
    back->AddChild(front);
    w->AddChild(back);
    ShowAndWait(w);

    headless::mouse_down(w, BPoint(25, 30), B_SECONDARY_MOUSE_BUTTON);
    headless::mouse_up(w, BPoint(80, 80)); // released outside: still the pressed view
    headless::click(w, BPoint(5, 6));
    ASSERT_TRUE(headless::wait_idle());

    EXPECT_EQ(front->Events(), (Events {"down:5,10 buttons:2", "up:60,60"}));
    EXPECT_EQ(back->Events(), (Events {"down:5,6 buttons:1", "up:5,6"}));
}

namespace {

// Starts a drag on a press and records the reply to it.
class DragSource : public Recorder {
public:
    DragSource(BRect frame) : Recorder(frame, "source") {}
    void MouseDown(BPoint) override
    {
        BMessage drag('doMG');
        drag.AddInt32("type", 1);
        BBitmap picture(BRect(0, 0, 7, 7), B_RGBA32);
        BMessage archive;
        picture.Archive(&archive, true);
        DragMessage(&drag, new BBitmap(&archive), B_OP_ALPHA, BPoint(3, 3), this);
    }
    void MessageReceived(BMessage* message) override
    {
        int32 type = -1;
        message->FindInt32("type", &type);
        Log(std::string(message->IsReply() ? "reply" : "message")
            + " type:" + std::to_string(type));
    }
};

// Takes drops and answers them.
class DropTarget : public Recorder {
public:
    DropTarget(BRect frame) : Recorder(frame, "target") {}
    void MouseMoved(BPoint, uint32 transit, const BMessage* drag) override
    {
        if (transit == B_ENTERED_VIEW && drag)
            Log("entered with " + std::to_string(drag->GetInt32("type", -1)));
    }
    void MessageReceived(BMessage* message) override
    {
        if (!message->WasDropped()) {
            Recorder::MessageReceived(message);
            return;
        }
        BPoint offset;
        BPoint where = ConvertFromScreen(message->DropPoint(&offset));
        int32 type = -1;
        message->FindInt32("type", &type);
        Log("drop at " + Point(where) + " offset " + Point(offset)
            + " type:" + std::to_string(type));
        BMessage reply('doMG');
        reply.AddInt32("type", 2);
        message->SendReply(&reply);
    }
};

} // namespace

TEST_F(WindowTest, DragAndDropDeliversToTheViewUnderThePointerAndReplies)
{
    BWindow* from = NewWindow(BRect(100, 100, 199, 199));
    BWindow* to = NewWindow(BRect(300, 100, 399, 199));
    DragSource* source = new DragSource(BRect(0, 0, 31, 31));
    DropTarget* near = new DropTarget(BRect(50, 50, 81, 81));
    DropTarget* far = new DropTarget(BRect(10, 10, 41, 41));
    from->AddChild(source);
    from->AddChild(near);
    to->AddChild(far);
    ShowAndWait(from);
    ShowAndWait(to);

    // Within one window, then into another; a drop on no view is not answered.
    EXPECT_TRUE(headless::drag_and_drop(from, BPoint(5, 5), from, BPoint(60, 70)));
    EXPECT_TRUE(headless::drag_and_drop(from, BPoint(5, 5), to, BPoint(20, 21)));
    EXPECT_TRUE(headless::drag_and_drop(from, BPoint(5, 5), to, BPoint(90, 90)));
    EXPECT_FALSE(headless::dragging());
    // A press that starts no drag drops nothing.
    EXPECT_FALSE(headless::drag_and_drop(from, BPoint(60, 60), to, BPoint(20, 20)));
    ASSERT_TRUE(headless::wait_idle());

    auto only = [](Events events, const char* prefix) {
        Events kept;
        for (auto& e : events) {
            if (e.rfind(prefix, 0) == 0)
                kept.push_back(e);
        }
        return kept;
    };
    EXPECT_EQ(only(near->Events(), "drop"), (Events {"drop at 10,20 offset 3,3 type:1"}));
    EXPECT_EQ(only(near->Events(), "entered"), (Events {"entered with 1"})); // it could light up
    EXPECT_EQ(only(far->Events(), "drop"), (Events {"drop at 10,11 offset 3,3 type:1"}));
    EXPECT_EQ(only(source->Events(), "reply"), (Events {"reply type:2", "reply type:2"}));
    EXPECT_EQ(only(source->Events(), "message"), Events {});
}

namespace {

class ModifierRecorder : public BView {
public:
    ModifierRecorder(BRect frame) : BView(frame, "mods", B_FOLLOW_NONE, B_WILL_DRAW) {}
    void KeyDown(const char*, int32) override { seen.push_back(modifiers()); }
    std::vector<uint32> seen; // read after wait_idle
};

} // namespace

// modifiers() answers what came with the key being handled, even when later
// keys have been posted (and the state has changed) meanwhile.
TEST_F(WindowTest, ModifiersAreThoseOfTheKeyBeingHandled)
{
    BWindow* w = NewWindow();
    ModifierRecorder* view = new ModifierRecorder(w->Bounds());
    w->AddChild(view);
    Locked(w, [&] { view->MakeFocus(true); });
    ShowAndWait(w);
    ASSERT_TRUE(w->Lock()); // holds the window while all three are posted
    headless::key(w, RAW_KEY_KP_6, nullptr, B_SHIFT_KEY);
    headless::key(w, RAW_KEY_KP_6, nullptr, 0);
    headless::key(w, RAW_KEY_KP_6, nullptr, B_SHIFT_KEY | B_COMMAND_KEY);
    w->Unlock();
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(view->seen, (std::vector<uint32> {B_SHIFT_KEY, 0, B_SHIFT_KEY | B_COMMAND_KEY}));
}

namespace {

// Takes itself out of the tree when it loses the focus, as a pop-up field may.
class LeavesOnBlur : public BView {
public:
    LeavesOnBlur(BRect frame) : BView(frame, "leaves", B_FOLLOW_NONE, B_WILL_DRAW) {}
    void MakeFocus(bool focus) override
    {
        BView::MakeFocus(focus);
        if (!focus && Parent())
            RemoveSelf();
    }
};

} // namespace

// Catches a null window used when a view's focus hook removes it while it
// leaves the window.
TEST_F(WindowTest, AViewThatRemovesItselfWhileLeavingIsDetachedOnce)
{
    BWindow* w = NewWindow();
    BView* box = new BView(w->Bounds(), "box", B_FOLLOW_NONE, B_WILL_DRAW);
    LeavesOnBlur* field = new LeavesOnBlur(BRect(0, 0, 9, 9));
    box->AddChild(field);
    w->AddChild(box);
    ShowAndWait(w);
    Locked(w, [&] {
        field->MakeFocus(true);
        EXPECT_TRUE(box->RemoveChild(field));
        EXPECT_EQ(field->Window(), nullptr);
        EXPECT_EQ(field->Parent(), nullptr);
        EXPECT_EQ(field->Looper(), nullptr);
        EXPECT_EQ(box->CountChildren(), 0);
        EXPECT_EQ(w->CurrentFocus(), nullptr);
        // Focused again inside the window, it goes with the window's views.
        box->AddChild(field);
        field->MakeFocus(true);
    });
}

// Catches Activate doing nothing on a shown window: without a window manager
// nobody else gives the keyboard back when an alert or a panel closes.
TEST_F(WindowTest, ActivateHandsTheKeyboardOverAndCenterOnScreenCentres)
{
    BWindow* a = NewWindow(BRect(0, 0, 99, 99));
    BWindow* b = NewWindow(BRect(10, 10, 209, 59));
    ShowAndWait(a);
    ShowAndWait(b);
    struct Step {
        BWindow* activate;
        bool aActive, bActive;
    } steps[] = {{b, false, true}, {a, true, false}, {a, true, false}, {b, false, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.activate == a ? "a" : "b");
        step.activate->Activate();
        ASSERT_TRUE(headless::wait_idle());
        EXPECT_EQ(a->IsActive(), step.aActive);
        EXPECT_EQ(b->IsActive(), step.bActive);
        EXPECT_EQ(kit::display()->KeyWindow(), step.activate->DisplayPeer()->Id());
    }

    // The headless screen is 1024 × 768.
    Locked(b, [&] { b->CenterOnScreen(); });
    EXPECT_EQ(b->Frame().LeftTop(), BPoint(412, 359));
    EXPECT_EQ(b->DisplayPeer()->Frame().LeftTop(), BPoint(412, 359));
}

namespace {

// Paints itself in strips of one colour, a new colour each time.
class Painter : public BView {
public:
    explicit Painter(BRect frame) : BView(frame, "painter", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(B_TRANSPARENT_COLOR);
    }
    void Draw(BRect) override
    {
        uint8 shade = uint8(fShade.fetch_add(1));
        SetHighColor(shade, uint8(255 - shade), 7);
        BRect b = Bounds();
        for (float y = b.top; y <= b.bottom; y += 4)
            FillRect(BRect(b.left, y, b.right, std::min(b.bottom, y + 3)));
    }

private:
    std::atomic<int> fShade {0};
};

} // namespace

// Where the back end reads frames in the window's own buffer, a frame read
// from any thread is a whole one, never one the window is still drawing.
TEST_F(WindowTest, SharedFramesAreReadWholeNeverHalfDrawn)
{
    kit::display()->SetSharesFrames(true);
    BWindow* w = NewWindow(BRect(0, 0, 79, 59));
    w->AddChild(new Painter(w->Bounds()));
    ShowAndWait(w);
    ASSERT_TRUE(w->DisplayPeer()->SharesFrame());
    // The window is asked to draw again and again while frames are read,
    // until the reader has seen a few of its frames go by.
    std::atomic<bool> enough {false};
    std::thread asker([&] {
        while (!enough) {
            if (!w->Lock())
                break;
            w->ChildAt(0)->Invalidate();
            w->Unlock();
            std::this_thread::yield();
        }
    });
    int frames = 0, torn = 0;
    std::vector<uint32> seen;
    const bigtime_t deadline = system_time() + 20000000;
    while ((frames < 200 || seen.size() < 5) && system_time() < deadline) {
        std::vector<uint32> pixels;
        int32 width = 0, height = 0;
        ASSERT_TRUE(w->DisplayPeer()->CopyFrame(&pixels, &width, &height));
        ASSERT_EQ(pixels.size(), size_t(80 * 60));
        frames++;
        if (std::any_of(pixels.begin(), pixels.end(), [&](uint32 p) { return p != pixels[0]; }))
            torn++;
        if (std::find(seen.begin(), seen.end(), pixels[0]) == seen.end())
            seen.push_back(pixels[0]);
        uint32 one = w->DisplayPeer()->PixelAt(79, 59);
        EXPECT_NE(one, 0u);
    }
    enough = true;
    asker.join();
    ASSERT_TRUE(headless::wait_idle());
    kit::display()->SetSharesFrames(false);
    EXPECT_EQ(torn, 0) << "of " << frames;
    EXPECT_GE(seen.size(), 5u);
}

namespace {

constexpr uint32 kFlash = 'flsh';

// Fills itself with one colour on kFlash, then sleeps as an animation does.
class Flasher : public BView {
public:
    explicit Flasher(BRect frame) : BView(frame, "flasher", B_FOLLOW_NONE, B_WILL_DRAW) {}
    void Draw(BRect) override
    {
        SetHighColor(fColor);
        FillRect(Bounds());
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kFlash) {
            BView::MessageReceived(message);
            return;
        }
        fColor = {255, 0, 0, 255};
        Draw(Bounds());
        Sync();
        snooze(fPause);
    }
    rgb_color fColor = {0, 0, 255, 255};
    bigtime_t fPause = 0;
};

// Hands kFlash to the view itself when `around` is set, as a game window does
// with the messages it routes straight to a view.
class RoutingWindow : public BWindow {
public:
    RoutingWindow(BRect frame, bool around)
        : BWindow(frame, "routing", B_TITLED_WINDOW, 0), fAround(around)
    {
    }
    void DispatchMessage(BMessage* message, BHandler* target) override
    {
        if (fAround && message->what == kFlash && CountChildren() > 0) {
            ChildAt(0)->MessageReceived(message);
            return;
        }
        BWindow::DispatchMessage(message, target);
    }

private:
    bool fAround;
};

} // namespace

// Catches a frame held back while the window's thread sleeps: what a handler
// drew before a snooze is on screen during it, whether the message went
// through the window's own dispatch or a subclass handed it on by itself.
TEST_F(WindowTest, WhatIsDrawnBeforeASleepIsOnScreenDuringIt)
{
    for (bool around : {false, true}) {
        SCOPED_TRACE(around ? "routed around the window's dispatch" : "through it");
        auto* w = new RoutingWindow(BRect(0, 0, 39, 29), around);
        fLoopers.push_back(w);
        auto* view = new Flasher(w->Bounds());
        view->fPause = 3000000;
        w->AddChild(view);
        ShowAndWait(w);
        ASSERT_EQ(w->DisplayPeer()->PixelAt(20, 15), 0xFF0000FFu);
        BMessage flash(kFlash);
        w->PostMessage(&flash, view);
        // Read while the window's thread sleeps: it is never idle meanwhile.
        const bigtime_t sent = system_time();
        uint32 seen = 0;
        while (system_time() - sent < 2000000
            && (seen = w->DisplayPeer()->PixelAt(20, 15)) != 0xFFFF0000u)
            snooze(5000);
        EXPECT_EQ(seen, 0xFFFF0000u);
        EXPECT_LT(system_time() - sent, bigtime_t(2500000)) << "read after the sleep";
        ASSERT_TRUE(headless::wait_idle());
    }
}
