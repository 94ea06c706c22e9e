// SPDX-License-Identifier: MIT
// A gamepad in the kit's own windows: up and down go from control to control
// (over a disabled one), left and right change a menu field's choice, A
// presses the focused button, B takes an alert's way out.
#include "tests/platform_interface/KitFixture.h"

#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/GamePad.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"

#include <future>

namespace {

using PadNavigationTest = ControlsTest;

constexpr int32 kUp = 0, kRight = 2, kDown = 4, kLeft = 6;

TEST_F(PadNavigationTest, DirectionsWalkTheControlsAndAPresses)
{
    RecordingWindow* w = NewWindow();
    BButton* first = new BButton(BRect(10, 10, 100, 40), "first", "First", new BMessage('frst'));
    BButton* off = new BButton(BRect(10, 50, 100, 80), "off", "Off", new BMessage('off '));
    BButton* last = new BButton(BRect(10, 90, 100, 120), "last", "Last", new BMessage('last'));
    BMenu* menu = new BMenu("");
    for (const char* label : {"1", "2", "3"})
        menu->AddItem(new BMenuItem(label, new BMessage('levl')));
    menu->SetRadioMode(true);
    menu->ItemAt(0)->SetMarked(true);
    BMenuField* field = new BMenuField(BRect(10, 130, 200, 160), "levels", "Levels", menu);
    Locked(w, [&] {
        w->Back()->AddChild(first);
        w->Back()->AddChild(off);
        w->Back()->AddChild(last);
        w->Back()->AddChild(field);
        off->SetEnabled(false);
    });
    ShowAndWait(w);

    struct Step {
        int32 direction;
        BView* focus;
    } steps[] = {
        {kDown, first}, // nothing had the focus
        {kDown, last}, // over the disabled button (Tab stopped there before)
        {kDown, field}, {kDown, first}, // round again
        {kUp, field}, {kUp, last}, {kRight, field}, // left and right go on outside a field
    };
    for (const Step& s : steps) {
        headless::pad(w, B_PAD_MOVE, s.direction);
        ASSERT_TRUE(headless::wait_idle());
        ASSERT_TRUE(w->Lock());
        const bool on = w->CurrentFocus() == s.focus;
        w->Unlock();
        EXPECT_TRUE(on) << "after direction " << s.direction << " the focus is not on "
                        << s.focus->Name();
    }
    // On the field, right and left change its choice and keep the focus.
    headless::pad(w, B_PAD_MOVE, kRight);
    headless::pad(w, B_PAD_MOVE, kRight);
    ASSERT_TRUE(headless::wait_idle());
    Locked(w, [&] {
        EXPECT_EQ(menu->FindMarkedIndex(), 2);
        EXPECT_EQ(w->CurrentFocus(), field);
    });
    headless::pad(w, B_PAD_MOVE, kLeft);
    ASSERT_TRUE(headless::wait_idle());
    Locked(w, [&] { EXPECT_EQ(menu->FindMarkedIndex(), 1); });

    // A presses the button with the focus, not the default one.
    Locked(w, [&] { w->SetDefaultButton(first); });
    headless::pad(w, B_PAD_MOVE, kUp);
    headless::pad(w, B_PAD_A);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(w->Count('last'), 1);
    EXPECT_EQ(w->Count('frst'), 0);
    // Start is Enter: the default button.
    headless::pad(w, B_PAD_START);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(w->Count('frst'), 1);
}

// B answers the button Escape stands for, else the default (last) one.
TEST_F(PadNavigationTest, BTakesAnAlertsWayOut)
{
    struct Case {
        const char* first;
        const char* second;
        bool escapeOnFirst;
        int32 answer;
    } cases[] = {
        {"Leave", "Stay", false, 1},
        {"Cancel", "Replace", true, 0},
        {"Ok", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        BAlert* alert = new BAlert("", "Sure?", c.first, c.second, nullptr);
        if (c.escapeOnFirst)
            alert->SetShortcut(0, B_ESCAPE);
        std::future<int32> answer = std::async(std::launch::async, [&] { return alert->Go(); });
        for (int i = 0; i < 500 && alert->IsHidden(); i++)
            snooze(10000);
        ASSERT_TRUE(headless::wait_idle());
        headless::pad(alert, B_PAD_B);
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.answer);
    }
}

// In an alert left and right go between the buttons and A presses the one
// with the focus.
TEST_F(PadNavigationTest, AnAlertsButtonsByTheDpad)
{
    BAlert* alert = new BAlert("", "Leave the dungeon?", "Leave", "Stay", nullptr);
    std::future<int32> answer = std::async(std::launch::async, [&] { return alert->Go(); });
    for (int i = 0; i < 500 && alert->IsHidden(); i++)
        snooze(10000);
    ASSERT_TRUE(headless::wait_idle());
    // From the default button (the last) one to the left, past the first
    // nowhere, and back right.
    headless::pad(alert, B_PAD_MOVE, kLeft);
    headless::pad(alert, B_PAD_MOVE, kLeft);
    headless::pad(alert, B_PAD_MOVE, kRight);
    headless::pad(alert, B_PAD_MOVE, kLeft);
    headless::pad(alert, B_PAD_A);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), 0);
}

} // namespace
