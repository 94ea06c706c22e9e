// SPDX-License-Identifier: MIT
// Headless windows for the kit's view and control tests: views are added to
// them, input is posted to them and what reached the screen is read back pixel
// by pixel; windows and loopers that keep what they are sent.
#pragma once

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/display/Headless.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

class KitTest : public ::testing::Test {
protected:
    void SetUp() override { headless::start(); }

    void TearDown() override
    {
        for (BLooper* l : fLoopers)
            if (l->Lock())
                l->Quit();
        headless::wait_idle();
    }

    BWindow* NewWindow(BRect frame = BRect(0, 0, 99, 99))
    {
        BWindow* w = new BWindow(frame, "test", B_TITLED_WINDOW, 0);
        fLoopers.push_back(w);
        return w;
    }

    // Shows the window and waits until its first frame is on screen.
    void ShowAndWait(BWindow* w)
    {
        w->Show();
        ASSERT_TRUE(headless::wait_idle());
    }

    // Runs `f` in the window's thread context (holding its lock), then lets the
    // window catch up.
    template <class F> void Locked(BWindow* w, F f)
    {
        ASSERT_TRUE(w->Lock());
        f();
        w->Unlock();
        ASSERT_TRUE(headless::wait_idle());
    }

    std::vector<BLooper*> fLoopers;
};

// Keeps a copy of every message it does not know, in order.
template <class Base> class Recording : public Base {
public:
    using Base::Base;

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

private:
    std::mutex fLock;
    std::vector<BMessage> fReceived;
};

class RecordingWindow : public Recording<BWindow> {
public:
    explicit RecordingWindow(BRect frame = BRect(0, 0, 349, 349))
        : Recording(frame, "controls", B_TITLED_WINDOW, B_NOT_RESIZABLE)
    {
        fBack = new BView(Bounds(), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        AddChild(fBack);
    }

    BView* Back() const { return fBack; }

private:
    BView* fBack;
};

class RecordingLooper : public Recording<BLooper> {
public:
    RecordingLooper() : Recording("recorder") {}
};

// The controls' tests: recording windows of their own size, and recorders.
class ControlsTest : public KitTest {
protected:
    RecordingWindow* NewWindow(BRect frame = BRect(0, 0, 349, 349))
    {
        RecordingWindow* w = new RecordingWindow(frame);
        fLoopers.push_back(w);
        return w;
    }

    RecordingLooper* NewRecorder()
    {
        RecordingLooper* l = new RecordingLooper;
        l->Run();
        fLoopers.push_back(l);
        return l;
    }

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
};

inline bool same_rgb(rgb_color a, rgb_color b, int tolerance = 0)
{
    return std::abs(int(a.red) - int(b.red)) <= tolerance
        && std::abs(int(a.green) - int(b.green)) <= tolerance
        && std::abs(int(a.blue) - int(b.blue)) <= tolerance;
}

inline std::string rgb_string(rgb_color c)
{
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", "
        + std::to_string(c.blue) + ")";
}

#define EXPECT_RGB(actual, expected, tolerance)                                                    \
    EXPECT_TRUE(same_rgb((actual), (expected), (tolerance)))                                       \
        << "got " << rgb_string(actual) << ", want " << rgb_string(expected)
