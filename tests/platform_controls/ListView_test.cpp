// SPDX-License-Identifier: MIT
// The list view: keys and clicks move the selection and reach the hooks, and
// an empty list shows its note.
#include "tests/platform_interface/KitFixture.h"

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/ListView.h"

#include <string>
#include <vector>

namespace {

class CountingList : public kit::ListView {
public:
    explicit CountingList(BRect frame) : ListView(frame, "list") {}
    void SelectionChanged() override { changes++; }
    void ItemClicked(int32 index, bool twice) override
    {
        clicked.push_back(index);
        doubles += twice;
    }
    int changes = 0;
    int doubles = 0;
    std::vector<int32> clicked;
};

class ListViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        w = NewWindow();
        // Room for a few rows of the twenty: Page Down and the bar matter.
        list = new CountingList(BRect(10, 10, 200, 110));
        std::vector<kit::ListItem> items;
        for (const char* label : {"apple", "banana", "blueberry", "cherry"})
            items.push_back({label, kit::LIST_FILE_ICON});
        for (int i = 0; i < 16; i++)
            items.push_back({"item " + std::to_string(i), kit::LIST_NO_ICON});
        list->SetItems(std::move(items));
        w->Back()->AddChild(list);
        ShowAndWait(w);
        Locked(w, [&] { list->MakeFocus(true); });
    }

    int32 Selected()
    {
        int32 index = -2;
        Locked(w, [&] { index = list->SelectedIndex(); });
        return index;
    }

    RecordingWindow* w = nullptr;
    CountingList* list = nullptr;
};

TEST_F(ListViewTest, KeysMoveTheSelection)
{
    const struct {
        int32 raw;
        const char* bytes;
        int32 expected;
    } steps[] = {
        {RAW_KEY_UP, "\x1e", 19}, // from nothing up: the last
        {RAW_KEY_HOME, "\x01", 0}, {RAW_KEY_DOWN, "\x1f", 1},
        {RAW_KEY_Z + 4, "b", 2}, // the next item starting with b
        {RAW_KEY_Z + 4, "b", 1}, // and round again
        {RAW_KEY_Z + 2, "C", 3}, // regardless of case
        {RAW_KEY_Z, "z", 3}, // nothing starts with z
        {RAW_KEY_END, "\x04", 19}, {RAW_KEY_DOWN, "\x1f", 19}, // stays at the end
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.bytes);
        Key(w, step.raw, step.bytes);
        EXPECT_EQ(Selected(), step.expected);
    }
    // A page up goes back by the rows in view: more than one, fewer than all.
    Key(w, RAW_KEY_PAGE_UP, "\x0b");
    EXPECT_GT(Selected(), 0);
    EXPECT_LT(Selected(), 18);
    // One call of the hook per change: Z and the second Down changed nothing.
    EXPECT_EQ(list->changes, 8);
}

TEST_F(ListViewTest, ClicksSelectAndDoubleClicksAreTold)
{
    BPoint second = list->ConvertToWindow(BPoint(40, 2 + 1.5f * 21));
    headless::click(w, second);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Selected(), 1);
    headless::mouse_down(w, second, B_PRIMARY_MOUSE_BUTTON, 2);
    headless::mouse_up(w, second);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(list->clicked, (std::vector<int32> {1, 1}));
    EXPECT_EQ(list->doubles, 1);
    EXPECT_EQ(list->changes, 1);
}

TEST_F(ListViewTest, AnEmptyListShowsItsNote)
{
    // Pixels of the first row that are not the white of the box.
    auto inked = [&] {
        BRect row = list->ConvertToWindow(BRect(4, 4, 180, 20));
        int n = 0;
        for (int32 y = int32(row.top); y <= int32(row.bottom); y++)
            for (int32 x = int32(row.left); x <= int32(row.right); x++)
                n += !same_rgb(headless::pixel(w, x, y), rgb_color {255, 255, 255, 255}, 0);
        return n;
    };
    Locked(w, [&] {
        list->SetItems({});
        list->SetEmptyText("");
    });
    EXPECT_EQ(inked(), 0);
    Locked(w, [&] { list->SetEmptyText("Nothing here."); });
    EXPECT_GT(inked(), 20);
    EXPECT_EQ(list->Selected(), nullptr);
}

} // namespace
