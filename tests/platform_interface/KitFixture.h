// A headless window for view tests: views are added to it, input is posted to
// it and what reached the screen is read back pixel by pixel.
#pragma once

#include "platform/app/Message.h"
#include "platform/display/Headless.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

#include <gtest/gtest.h>

class KitTest : public ::testing::Test {
protected:
    void SetUp() override { headless::start(); }

    void TearDown() override
    {
        for (BWindow* w : fWindows) {
            if (w->Lock())
                w->Quit();
        }
        headless::wait_idle();
    }

    BWindow* NewWindow(BRect frame = BRect(0, 0, 99, 99))
    {
        BWindow* w = new BWindow(frame, "test", B_TITLED_WINDOW, 0);
        fWindows.push_back(w);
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

    std::vector<BWindow*> fWindows;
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
