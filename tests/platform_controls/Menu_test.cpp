// SPDX-License-Identifier: MIT
// Menus: marking in radio mode, the field's label from the marked item, and
// choosing with the keyboard and the mouse through the pop-up list.
#include "tests/platform_interface/KitFixture.h"

#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

BMenu* level_menu(int32 count)
{
    BMenu* menu = new BMenu("1");
    for (int32 i = 1; i <= count; i++) {
        BMessage* m = new BMessage(1);
        m->AddInt32("levels", i);
        menu->AddItem(new BMenuItem(std::to_string(i).c_str(), m));
    }
    menu->SetLabelFromMarked(true);
    return menu;
}

TEST(Menu, RadioModeKeepsOneMarkAndFieldShowsIt)
{
    BMenu* menu = level_menu(3);
    BMenuField field(BRect(0, 50, 200, 80), "num_lev", "Number of levels", menu);
    EXPECT_TRUE(menu->IsRadioMode());
    EXPECT_EQ(menu->CountItems(), 3);
    EXPECT_EQ(menu->FindMarked(), nullptr);
    EXPECT_STREQ(field.ChoiceLabel(), "1"); // the menu's name until a choice

    menu->ItemAt(2)->SetMarked(true);
    menu->ItemAt(1)->SetMarked(true);
    EXPECT_FALSE(menu->ItemAt(2)->IsMarked());
    EXPECT_EQ(menu->MarkedItem(), menu->ItemAt(1));
    EXPECT_EQ(menu->FindMarkedIndex(), 1);
    EXPECT_STREQ(field.ChoiceLabel(), "2");

    // An item added marked takes the mark over.
    BMenuItem* extra = new BMenuItem("4", new BMessage(1));
    extra->SetMarked(true);
    menu->AddItem(extra);
    EXPECT_FALSE(menu->ItemAt(1)->IsMarked());
    EXPECT_EQ(menu->FindMarked(), extra);
    EXPECT_EQ(menu->IndexOf(extra), 3);
    EXPECT_EQ(menu->ItemAt(4), nullptr);
    EXPECT_EQ(menu->FindItem("3"), menu->ItemAt(2));
}

TEST(Menu, WithoutRadioModeMarksAreIndependent)
{
    BMenu menu("m");
    menu.AddItem(new BMenuItem("a", nullptr));
    menu.AddItem(new BMenuItem("b", nullptr));
    menu.ItemAt(0)->SetMarked(true);
    menu.ItemAt(1)->SetMarked(true);
    EXPECT_TRUE(menu.ItemAt(0)->IsMarked());
    EXPECT_TRUE(menu.ItemAt(1)->IsMarked());
    // A field whose menu does not take its label from the mark shows the name.
    BMenuField field(BRect(0, 0, 200, 20), "f", "", new BMenu(""));
    field.Menu()->AddItem(new BMenuItem("Warrior", nullptr));
    field.Menu()->ItemAt(0)->SetMarked(true);
    EXPECT_STREQ(field.ChoiceLabel(), "");
}

class MenuFieldTest : public ControlsTest {
protected:
    void Build(int32 items, BRect frame = BRect(0, 0, 349, 349))
    {
        w = NewWindow(frame);
        menu = level_menu(items);
        field = new BMenuField(BRect(0, 50, 200, 80), "num_lev", "Number of levels", menu);
        generate = new BButton(BRect(10, 10, 100, 40), "", "Generate", new BMessage('gnrt'));
        w->Back()->AddChild(generate);
        w->Back()->AddChild(field);
        generate->MakeDefault(true);
        ShowAndWait(w);
    }

    int32 LastLevels()
    {
        int32 levels = -1;
        for (const BMessage& m : w->Received())
            if (m.what == 1)
                m.FindInt32("levels", &levels);
        return levels;
    }

    RecordingWindow* w = nullptr;
    BMenu* menu = nullptr;
    BMenuField* field = nullptr;
    BButton* generate = nullptr;
};

// Before a choice the field shows the menu's name "1", so the arrows start
// from the item of that label.
TEST_F(MenuFieldTest, ArrowKeysChooseAndSendToTheWindow)
{
    Build(19);
    Locked(w, [&] { field->MakeFocus(true); });
    Key(w, RAW_KEY_DOWN, "\x1f");
    EXPECT_EQ(LastLevels(), 2);
    Key(w, RAW_KEY_DOWN, "\x1f");
    Key(w, RAW_KEY_DOWN, "\x1f");
    EXPECT_EQ(LastLevels(), 4);
    Key(w, RAW_KEY_UP, "\x1e");
    EXPECT_EQ(LastLevels(), 3);
    EXPECT_STREQ(field->ChoiceLabel(), "3");
    EXPECT_EQ(w->Count(1), 4);
    EXPECT_EQ(w->Count('gnrt'), 0);
    // The item's message carries where it came from.
    BMessage last = w->Received().back();
    EXPECT_EQ(last.GetInt32("index", -1), 2);
    EXPECT_EQ(last.GetPointer("source"), menu->ItemAt(2));
    // The first item stops the way up.
    for (int i = 0; i < 4; i++)
        Key(w, RAW_KEY_UP, "\x1e");
    EXPECT_EQ(LastLevels(), 1);
    EXPECT_EQ(w->Count(1), 6);
}

TEST_F(MenuFieldTest, ClickOpensListAndClickOnItemChooses)
{
    Build(19);
    BPoint below(150, 200);
    rgb_color before = headless::pixel(w, int32(below.x), int32(below.y));
    headless::click(w, Center(field, field->MenuBox()));
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->Window(), w);

    // The list is one column that fits the window: every item in view, one
    // under the other, each row tall enough for its text, and drawn over the
    // window.
    BRect list;
    BRect seventh;
    std::vector<BRect> rows;
    float text = 0;
    Locked(w, [&] {
        list = menu->ConvertToWindow(menu->ListFrame());
        seventh = menu->ItemFrame(6);
        for (int32 i = 0; i < menu->CountItems(); i++)
            rows.push_back(menu->ConvertToWindow(menu->ItemFrame(i)));
        font_height fh;
        menu->GetFontHeight(&fh);
        text = std::ceil(fh.ascent) + std::ceil(fh.descent);
        EXPECT_EQ(menu->VisibleRows(), 19);
        EXPECT_EQ(menu->FirstVisible(), 0);
    });
    EXPECT_TRUE(w->Bounds().Contains(list));
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(list.Contains(rows[i]));
        EXPECT_EQ(rows[i].left, rows[0].left);
        EXPECT_GE(rows[i].Height() + 1, text + 2);
        if (i > 0)
            EXPECT_EQ(rows[i].top, rows[i - 1].bottom + 1);
    }
    EXPECT_TRUE(getenv("DREKMOR_MENU_PNG") == nullptr
        || headless::save_png(w, getenv("DREKMOR_MENU_PNG")) == B_OK);
    BPoint inside(list.right - 3, list.bottom - 3);
    EXPECT_TRUE(
        same_rgb(headless::pixel(w, int32(inside.x), int32(inside.y)), kit::look::kField, 0));

    headless::click(w, Center(menu, seventh));
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(menu->IsOpen());
    ASSERT_EQ(w->Count(1), 1);
    EXPECT_EQ(LastLevels(), 7);
    EXPECT_STREQ(field->ChoiceLabel(), "7");
    EXPECT_TRUE(menu->ItemAt(6)->IsMarked());
    // Closed again, the window shows what it showed there before.
    EXPECT_TRUE(same_rgb(headless::pixel(w, int32(below.x), int32(below.y)), before, 0));
}

TEST_F(MenuFieldTest, ClickOutsideClosesWithoutChoosing)
{
    Build(3);
    headless::click(w, Center(field, field->MenuBox()));
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_TRUE(menu->IsOpen());
    headless::click(w, BPoint(340, 340));
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(w->Count(1), 0);
    EXPECT_EQ(menu->FindMarked(), nullptr);
}

// While the list is open, Enter chooses in it instead of pressing the
// window's default button; once closed, Enter presses the button again.
TEST_F(MenuFieldTest, EnterInOpenListChoosesNotTheDefaultButton)
{
    Build(5);
    Locked(w, [&] {
        menu->ItemAt(1)->SetMarked(true);
        field->MakeFocus(true);
    });
    Key(w, RAW_KEY_SPACE, " ");
    ASSERT_TRUE(menu->IsOpen());
    Key(w, RAW_KEY_DOWN, "\x1f");
    Key(w, RAW_KEY_ENTER, "\n");
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(LastLevels(), 3);
    EXPECT_EQ(w->Count('gnrt'), 0);
    EXPECT_TRUE(field->IsFocus());

    Key(w, RAW_KEY_ENTER, "\n");
    EXPECT_EQ(w->Count('gnrt'), 1);
}

TEST_F(MenuFieldTest, EscapeOrTabClosesAndPressDragReleaseChooses)
{
    Build(3);
    Locked(w, [&] { field->MakeFocus(true); });
    Key(w, RAW_KEY_SPACE, " ");
    ASSERT_TRUE(menu->IsOpen());
    Key(w, RAW_KEY_ESCAPE, "\x1b");
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(field->IsFocus());
    Key(w, RAW_KEY_SPACE, " ");
    ASSERT_TRUE(menu->IsOpen());
    Key(w, RAW_KEY_TAB, "\t");
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(w->Count(1), 0);

    // Press on the field, move onto the last item, release there.
    BPoint press = Center(field, field->MenuBox());
    headless::mouse_down(w, press);
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_TRUE(menu->IsOpen());
    BPoint target;
    Locked(w, [&] { target = Center(menu, menu->ItemFrame(2)); });
    headless::mouse_moved(w, target, B_PRIMARY_MOUSE_BUTTON);
    snooze(350000); // longer than a click, so the release chooses
    headless::mouse_up(w, target);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(LastLevels(), 3);
}

// Closing the window while the list is open: the window deletes the open
// list as its child, and the field (deleted after it) must not delete it again.
TEST_F(MenuFieldTest, WindowClosedWithTheListOpen)
{
    Build(3);
    headless::click(w, Center(field, field->MenuBox()));
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_TRUE(menu->IsOpen());
    int32 loopers = be_count_loopers();
    ASSERT_TRUE(w->Lock());
    w->Quit();
    fLoopers.clear();
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(be_count_loopers(), loopers - 1);
}

} // namespace

// A window too short even for tight rows: the one column scrolls. The
// keyboard brings the last item into view, the arrows scroll by a row, and a
// click chooses the item under the pointer, not the one of its old place.
TEST_F(MenuFieldTest, TooShortWindowScrollsOneColumn)
{
    Build(19, BRect(0, 0, 249, 179));
    headless::click(w, Center(field, field->MenuBox()));
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_TRUE(menu->IsOpen());
    int32 shown = 0;
    BRect list;
    Locked(w, [&] {
        shown = menu->VisibleRows();
        list = menu->ConvertToWindow(menu->ListFrame());
    });
    EXPECT_LT(shown, 19);
    EXPECT_GT(shown, 3);
    EXPECT_TRUE(w->Bounds().Contains(list));

    // The wheel and Page Down move the highlight down and the list follows.
    for (int i = 0; i < shown; i++) {
        BMessage wheel(B_MOUSE_WHEEL_CHANGED);
        wheel.AddFloat("be:wheel_delta_y", 1);
        w->PostMessage(&wheel);
    }
    ASSERT_TRUE(headless::wait_idle());
    Locked(w, [&] { EXPECT_EQ(menu->FirstVisible(), 1); });
    Key(w, RAW_KEY_PAGE_DOWN, headless::key_bytes(RAW_KEY_PAGE_DOWN));
    // The highlight went from item shown to item 2 * shown - 1, the last row.
    Locked(w, [&] { EXPECT_EQ(menu->FirstVisible(), shown); });

    Key(w, RAW_KEY_END, headless::key_bytes(RAW_KEY_END));
    EXPECT_TRUE(getenv("DREKMOR_MENU_SCROLL_PNG") == nullptr
        || headless::save_png(w, getenv("DREKMOR_MENU_SCROLL_PNG")) == B_OK);
    Locked(w, [&] {
        EXPECT_EQ(menu->FirstVisible(), 19 - shown);
        EXPECT_TRUE(list.Contains(menu->ConvertToWindow(menu->ItemFrame(18))));
    });
    // The up arrow strip at the list's top scrolls back one row.
    headless::click(w, BPoint(list.left + list.Width() / 2, list.top + 8));
    ASSERT_TRUE(headless::wait_idle());
    BRect top;
    Locked(w, [&] {
        EXPECT_EQ(menu->FirstVisible(), 18 - shown);
        top = menu->ItemFrame(menu->FirstVisible());
    });
    ASSERT_TRUE(menu->IsOpen());
    headless::click(w, Center(menu, top));
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(LastLevels(), 19 - shown);
}
