// SPDX-License-Identifier: MIT
// Buttons: a click that ends inside sends the message once, Enter presses the
// window's default button wherever the focus is, and the default button wears
// the stronger accent frame.
#include "tests/platform_interface/KitFixture.h"

#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/interface/TextControl.h"

namespace {

class ButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        w = NewWindow();
        generate = new BButton(BRect(10, 10, 100, 40), "", "Generate", new BMessage(0));
        other = new BButton(BRect(10, 200, 100, 230), "", "Other", new BMessage('othr'));
        name = new BTextControl(BRect(0, 140, 200, 165), "", "Player name", "Player", nullptr);
        w->Back()->AddChild(generate);
        w->Back()->AddChild(other);
        w->Back()->AddChild(name);
        generate->MakeDefault(true); // before the window shows, as the dialog does
        ShowAndWait(w);
    }

    RecordingWindow* w = nullptr;
    BButton* generate = nullptr;
    BButton* other = nullptr;
    BTextControl* name = nullptr;
};

TEST_F(ButtonTest, EnterPressesTheDefaultButtonFromAnyFocus)
{
    EXPECT_TRUE(generate->IsDefault());
    EXPECT_EQ(w->DefaultButton(), generate);
    Locked(w, [&] { name->MakeFocus(true); });
    Key(w, RAW_KEY_ENTER, "\n");
    ASSERT_EQ(w->Count(0), 1);
    BMessage m = w->Received().back();
    EXPECT_EQ(m.GetPointer("source"), generate);
    EXPECT_TRUE(m.HasInt64("when"));
    // Enter did not type into the field.
    EXPECT_STREQ(name->Text(), "Player");

    Locked(w, [&] { other->MakeFocus(true); });
    Key(w, RAW_KEY_SPACE, " "); // space presses the focused button
    EXPECT_EQ(w->Count('othr'), 1);
    Key(w, RAW_KEY_ENTER, "\n"); // Enter still goes to the default one
    EXPECT_EQ(w->Count(0), 2);
    EXPECT_EQ(w->Count('othr'), 1);
}

TEST_F(ButtonTest, ClickMustEndInsideAndDisabledSendsNothing)
{
    BPoint inside(55, 25);
    headless::click(w, inside);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(w->Count(0), 1);

    headless::mouse_down(w, inside);
    headless::mouse_moved(w, BPoint(300, 300), B_PRIMARY_MOUSE_BUTTON);
    headless::mouse_up(w, BPoint(300, 300));
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(w->Count(0), 1);

    Locked(w, [&] { generate->SetEnabled(false); });
    headless::click(w, inside);
    Key(w, RAW_KEY_ENTER, "\n");
    EXPECT_EQ(w->Count(0), 1);
}

TEST_F(ButtonTest, DefaultButtonHasTheAccentFrame)
{
    // The left edge, half-way down: accent for the default button, the plain
    // border for the other.
    EXPECT_TRUE(same_rgb(headless::pixel(w, 10, 25), kit::look::kAccent, 0));
    EXPECT_TRUE(same_rgb(headless::pixel(w, 11, 25), kit::look::kAccent, 0));
    EXPECT_TRUE(same_rgb(headless::pixel(w, 10, 215), kit::look::kBorder, 0));

    Locked(w, [&] { other->MakeDefault(true); });
    EXPECT_FALSE(generate->IsDefault());
    EXPECT_TRUE(same_rgb(headless::pixel(w, 10, 25), kit::look::kBorder, 0));
    EXPECT_TRUE(same_rgb(headless::pixel(w, 10, 215), kit::look::kAccent, 0));
    Key(w, RAW_KEY_ENTER, "\n");
    EXPECT_EQ(w->Count('othr'), 1);
    EXPECT_EQ(w->Count(0), 0);
}

// A target set explicitly wins over the window.
TEST_F(ButtonTest, SendsToItsTarget)
{
    RecordingLooper* elsewhere = NewRecorder();
    Locked(w, [&] { other->SetTarget(elsewhere); });
    headless::click(w, BPoint(55, 215));
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(w->Count('othr'), 0);
    ASSERT_EQ(elsewhere->Received().size(), 1u);
    EXPECT_EQ(elsewhere->Received()[0].what, uint32('othr'));
    EXPECT_EQ(elsewhere->Received()[0].GetInt32("be:value", -1), 0);
}

} // namespace
