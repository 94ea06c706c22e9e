// SPDX-License-Identifier: MIT
// The text field: UTF-8 editing at the caret, whole characters removed, and
// length limits cut on a character boundary.
#include "tests/platform_interface/KitFixture.h"

#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"

#include <string>

namespace {

TEST(Utf8Cut, NeverSplitsACharacter)
{
    struct Case {
        const char* text;
        int32 max;
        int32 want;
    } cases[] = {{"Player", 63, 6}, {"Player", 3, 3}, {"", 10, 0}, {"abc", 0, 0},
        {"a\xC3\xA9", 2, 1}, // a é: é needs two bytes
        {"a\xC3\xA9", 3, 3}, {"\xE2\x82\xAC\xE2\x82\xAC", 4, 3}, // €€ cut after the first
        {"\xF0\x9F\x90\x89x", 3, 0}, // a four-byte dragon does not fit
        {"\xF0\x9F\x90\x89x", 4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8_cut_length(c.text, c.max), c.want);
    }
    // A 100-character name cut to 63 bytes, all two-byte characters: 62.
    std::string wide;
    for (int i = 0; i < 100; i++)
        wide += "\xC3\xA9";
    EXPECT_EQ(utf8_cut_length(wide.c_str(), 63), 62);
}

TEST(TextControl, SetTextKeepsTheLimit)
{
    BTextControl field(BRect(0, 140, 200, 165), "", "Player name", "Player", nullptr);
    EXPECT_STREQ(field.Text(), "Player");
    EXPECT_STREQ(field.Label(), "Player name");
    EXPECT_GT(field.Divider(), 0);
    field.SetMaxBytes(5);
    EXPECT_STREQ(field.Text(), "Playe");
    field.SetText("\xC3\xA9\xC3\xA9\xC3\xA9"); // ééé, 6 bytes
    EXPECT_STREQ(field.Text(), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(field.CaretOffset(), 4);
    field.SetText(nullptr);
    EXPECT_STREQ(field.Text(), "");
}

class TextFieldTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        w = NewWindow();
        field = new BTextControl(BRect(0, 140, 200, 165), "", "Player name", "", nullptr);
        w->Back()->AddChild(field);
        ShowAndWait(w);
        Locked(w, [&] { field->MakeFocus(true); });
    }
    std::string Text()
    {
        std::string t;
        Locked(w, [&] { t = field->Text(); });
        return t;
    }

    RecordingWindow* w = nullptr;
    BTextControl* field = nullptr;
};

TEST_F(TextFieldTest, TypesAndDeletesWholeCharacters)
{
    headless::type(w, "Zo\xC3\xAB\xE2\x82\xAC"); // Zoë€
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Text(), "Zo\xC3\xAB\xE2\x82\xAC");

    Key(w, RAW_KEY_BACKSPACE, "\x08");
    EXPECT_EQ(Text(), "Zo\xC3\xAB");
    Key(w, RAW_KEY_LEFT, "\x1c");
    Key(w, RAW_KEY_BACKSPACE, "\x08");
    EXPECT_EQ(Text(), "Z\xC3\xAB");
    headless::type(w, "\xC3\xB6"); // ö goes in at the caret
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Text(), "Z\xC3\xB6\xC3\xAB");
    Key(w, RAW_KEY_HOME, "\x01");
    Key(w, RAW_KEY_DELETE, "\x7f");
    EXPECT_EQ(Text(), "\xC3\xB6\xC3\xAB");
    Key(w, RAW_KEY_END, "\x04");
    headless::type(w, "!");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Text(), "\xC3\xB6\xC3\xAB!");
    Key(w, RAW_KEY_HOME, "\x01");
    Key(w, RAW_KEY_BACKSPACE, "\x08"); // nothing before the caret
    EXPECT_EQ(Text(), "\xC3\xB6\xC3\xAB!");
}

TEST_F(TextFieldTest, IgnoresCommandKeysAndControlCharacters)
{
    headless::type(w, "ab");
    ASSERT_TRUE(headless::wait_idle());
    Key(w, RAW_KEY_A + 2, "d", B_COMMAND_KEY);
    Key(w, RAW_KEY_TAB - 1, "\x07");
    EXPECT_EQ(Text(), "ab");
}

TEST_F(TextFieldTest, TypingStopsAtTheLimitOnACharacterBoundary)
{
    Locked(w, [&] { field->SetMaxBytes(4); });
    headless::type(w, "ab\xC3\xA9\xC3\xA9"); // the second é would make 6 bytes
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Text(), "ab\xC3\xA9");
    Locked(w, [&] { field->SetMaxBytes(3); });
    EXPECT_EQ(Text(), "ab");
}

// Coming in with the keyboard selects the text, so typing replaces it; a
// double click selects it again and Backspace clears it.
TEST_F(TextFieldTest, FocusSelectsAllAndTypingReplaces)
{
    BTextControl* second = nullptr;
    Locked(w, [&] {
        field->SetText("Player");
        second = new BTextControl(BRect(0, 200, 200, 225), "", "Other", "", nullptr);
        w->Back()->AddChild(second);
        second->MakeFocus(true);
    });
    Key(w, RAW_KEY_TAB, "\t", B_SHIFT_KEY); // back to the name field
    bool selected = false;
    Locked(w, [&] { selected = field->IsFocus() && field->IsAllSelected(); });
    EXPECT_TRUE(selected);
    headless::type(w, "Kit");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Text(), "Kit");

    BRect frame = field->Frame();
    BPoint inside(frame.left + field->Divider() + 10, frame.top + 12);
    headless::mouse_down(w, inside, B_PRIMARY_MOUSE_BUTTON, 2);
    headless::mouse_up(w, inside);
    ASSERT_TRUE(headless::wait_idle());
    Key(w, RAW_KEY_BACKSPACE, "\x08");
    EXPECT_EQ(Text(), "");
}

// A click in the box focuses the field and puts the caret near the click.
TEST_F(TextFieldTest, ClickPlacesTheCaret)
{
    Locked(w, [&] {
        field->SetText("WWWWWWWW");
        field->MakeFocus(false);
    });
    BRect frame = field->Frame();
    headless::click(w, BPoint(frame.left + field->Divider() + 2, frame.top + 12));
    ASSERT_TRUE(headless::wait_idle());
    int32 caret = -1;
    bool focus = false;
    Locked(w, [&] {
        caret = field->CaretOffset();
        focus = field->IsFocus();
    });
    EXPECT_TRUE(focus);
    EXPECT_EQ(caret, 0);
    headless::click(w, BPoint(frame.right - 2, frame.top + 12));
    ASSERT_TRUE(headless::wait_idle());
    Locked(w, [&] { caret = field->CaretOffset(); });
    EXPECT_EQ(caret, 8);
}

} // namespace
