// Headless windows for the controls: a window that keeps the messages its
// controls send it, a looper that keeps what it is sent, and input helpers.
#pragma once

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/display/Headless.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

// Keeps a copy of every message it does not know, in order.
class RecordingWindow : public BWindow {
public:
    explicit RecordingWindow(BRect frame = BRect(0, 0, 349, 349))
        : BWindow(frame, "controls", B_TITLED_WINDOW, B_NOT_RESIZABLE)
    {
        fBack = new BView(Bounds(), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        AddChild(fBack);
    }

    void MessageReceived(BMessage* message) override
    {
        // Messages arrive on the window's own thread while the test reads from another, so each
        // access to fReceived takes fLock.
        std::lock_guard<std::mutex> hold(fLock);
        fReceived.push_back(*message);
    }

    // Returns a copy, so the caller can walk it without the lock; messages that arrive later show
    // up only in a new call.
    std::vector<BMessage> Received()
    {
        std::lock_guard<std::mutex> hold(fLock);
        return fReceived;
    }
    // Must not hold fLock itself: Received() takes it, and a std::mutex cannot be locked twice by
    // one thread.
    int Count(uint32 what)
    {
        int n = 0;
        for (const BMessage& m : Received())
            n += m.what == what;
        return n;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> hold(fLock);
        fReceived.clear();
    }

    BView* Back() const { return fBack; }

private:
    BView* fBack;
    std::mutex fLock;
    std::vector<BMessage> fReceived;
};

class RecordingLooper : public BLooper {
public:
    RecordingLooper() : BLooper("recorder") {}
    void MessageReceived(BMessage* message) override
    {
        std::lock_guard<std::mutex> hold(fLock);
        fReceived.push_back(*message);
    }
    std::vector<BMessage> Received()
    {
        std::lock_guard<std::mutex> hold(fLock);
        return fReceived;
    }

private:
    std::mutex fLock;
    std::vector<BMessage> fReceived;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { headless::start(); }

    void TearDown() override
    {
        // Quit() needs the looper locked and ends its life, so no Unlock() follows. A test that
        // quits a window itself must first take it out of fLoopers before this loop runs, or a
        // dead pointer is used here.
        for (BLooper* l : fLoopers)
            if (l->Lock())
                l->Quit();
        headless::wait_idle();
    }

    RecordingWindow* NewWindow(BRect frame = BRect(0, 0, 349, 349))
    {
        RecordingWindow* w = new RecordingWindow(frame);
        fLoopers.push_back(w);
        return w;
    }

    RecordingLooper* NewRecorder()
    {
        RecordingLooper* l = new RecordingLooper;
        // A plain looper handles nothing until Run() starts its loop; a window's loop starts with
        // Show().
        l->Run();
        fLoopers.push_back(l);
        return l;
    }

    void ShowAndWait(BWindow* w)
    {
        w->Show();
        ASSERT_TRUE(headless::wait_idle());
    }

    // Runs `f` holding the window's lock, then lets every looper catch up.
    template <class F> void Locked(BWindow* w, F f)
    {
        // A failed ASSERT leaves only the function it stands in, so one inside `f` still reaches
        // Unlock(). The wait comes after Unlock(), since the window cannot handle messages while
        // the lock is held. Results leave `f` through captured variables.
        ASSERT_TRUE(w->Lock());
        f();
        w->Unlock();
        ASSERT_TRUE(headless::wait_idle());
    }

    // `r` is in the view's own coordinates; a converted rect of 10, 10, 100, 40 gives the point
    // 55, 25.
    static BPoint Center(BView* v, BRect r)
    {
        BRect w = v->ConvertToWindow(r);
        return BPoint(w.left + w.Width() / 2, w.top + w.Height() / 2);
    }

    static void Key(BWindow* w, int32 raw, const char* bytes, uint32 mods = 0)
    {
        headless::key(w, raw, bytes, mods);
        headless::wait_idle();
    }

    std::vector<BLooper*> fLoopers;
};

// Each channel may differ by up to the tolerance, inclusive: with 8, 100 matches 108 but not 109.
// Alpha is not compared.
inline bool near_rgb(rgb_color a, rgb_color b, int tolerance = 8)
{
    return std::abs(int(a.red) - int(b.red)) <= tolerance
        && std::abs(int(a.green) - int(b.green)) <= tolerance
        && std::abs(int(a.blue) - int(b.blue)) <= tolerance;
}
