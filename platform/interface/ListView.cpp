// SPDX-License-Identifier: MIT
#include "platform/interface/ListView.h"

#include "platform/app/Message.h"
#include "platform/interface/Control.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

using namespace kit::look;

namespace {

// Shows rows of text with optional icons, with one selection and one scroll position. Selecting
// clicks and keys go through Select, which stores the index, scrolls the row into view, repaints
// and calls SelectionChanged; a click on a row then also reaches ItemClicked. The wheel and bar
// drags move only fTop, by way of ScrollTo, which keeps it in range. Drawing, hit testing and
// scrolling share the geometry of RowHeight, Inner and Bar, so these must change together.
constexpr bigtime_t kDoubleClickTime = 450000;

} // namespace

namespace kit {

ListView::ListView(BRect frame, const char* name, uint32 resizingMode)
    : BView(frame, name, resizingMode, B_WILL_DRAW | B_NAVIGABLE)
{
    SetViewColor(kPanel);
}

// Resets the selection without calling SelectionChanged, and makes pointers from an earlier
// Selected() stale, since those point into fItems.
void ListView::SetItems(std::vector<ListItem> items)
{
    fItems = std::move(items);
    fSelected = -1;
    fTop = 0;
    Invalidate();
}

void ListView::SetEmptyText(const char* text)
{
    fEmptyText = text ? text : "";
    if (fItems.empty())
        Invalidate();
}

void ListView::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    Invalidate();
}

float ListView::RowHeight() const
{
    font_height fh;
    GetFontHeight(&fh);
    return std::ceil(fh.ascent) + std::ceil(fh.descent) + 7;
}

// Only whole rows count, with a minimum of 1. Height() is one less than the pixels covered, hence
// the + 1: 100 pixels with 21-pixel rows give 4.
int32 ListView::VisibleRows() const
{
    return std::max(int32(1), int32((Inner().Height() + 1) / RowHeight()));
}

void ListView::ScrollTo(int32 top)
{
    int32 most = std::max(int32(0), int32(fItems.size()) - VisibleRows());
    top = std::clamp(top, int32(0), most);
    if (top != fTop) {
        fTop = top;
        Invalidate();
    }
}

// Scrolls no further than needed: with rows 0 to 9 in view, selecting 12 makes 12 - 10 + 1 = 3 the
// top, so 12 is the last row shown.
void ListView::KeepSelectedVisible()
{
    if (fSelected < 0)
        return;
    if (fSelected < fTop)
        ScrollTo(fSelected);
    else if (fSelected >= fTop + VisibleRows())
        ScrollTo(fSelected - VisibleRows() + 1);
}

void ListView::BarTo(float y)
{
    BRect bar = Bar();
    float f = (y - bar.top) / std::max(1.0f, bar.Height());
    // Centres the visible rows on the pointer: halfway down the bar, 100 items and 10 rows give 50
    // - 5 = 45. ScrollTo limits positions beyond the ends.
    ScrollTo(int32(std::lround(f * float(fItems.size()) - VisibleRows() / 2.0f)));
}

void ListView::Select(int32 index)
{
    // Selecting the current row again stops here, so the hook hears only real changes.
    if (index < -1 || index >= int32(fItems.size()) || index == fSelected)
        return;
    fSelected = index;
    KeepSelectedVisible();
    Invalidate();
    SelectionChanged();
}

void ListView::DrawIcon(BRect r, list_icon icon, bool lit)
{
    if (icon == LIST_FOLDER_ICON) {
        rgb_color body = lit ? rgb_color {255, 255, 255, 255} : rgb_color {226, 170, 60, 255};
        SetHighColor(body);
        FillRect(BRect(r.left, r.top + 1, r.left + 5, r.top + 2));
        FillRect(BRect(r.left, r.top + 3, r.right, r.bottom));
    } else if (icon == LIST_FILE_ICON) {
        rgb_color edge = lit ? rgb_color {255, 255, 255, 255} : kBorderDark;
        SetHighColor(lit ? kAccent : kField);
        FillRect(BRect(r.left + 1, r.top, r.right - 2, r.bottom));
        SetHighColor(edge);
        StrokeRect(BRect(r.left + 1, r.top, r.right - 2, r.bottom));
        FillRect(BRect(r.left + 3, r.top + 3, r.right - 4, r.top + 3));
        FillRect(BRect(r.left + 3, r.top + 6, r.right - 4, r.top + 6));
        FillRect(BRect(r.left + 3, r.top + 9, r.right - 5, r.top + 9));
    }
}

void ListView::Draw(BRect)
{
    BRect b = Bounds();
    fill_box(this, b, kField);
    stroke_box(this, b, IsFocus() ? kAccent : kBorder, IsFocus() ? 2 : 1);

    BRect in = Inner();
    float row = RowHeight();
    float right = HasBar() ? Bar().left - 2 : in.right;
    if (fItems.empty()) {
        draw_label(this, fEmptyText.c_str(),
            BPoint(
                in.left + 8, baseline_in(this, BRect(in.left, in.top, in.right, in.top + row - 1))),
            in.Width() - 16, kTextDisabled);
        return;
    }
    int32 last = std::min(int32(fItems.size()), fTop + VisibleRows());
    for (int32 i = fTop; i < last; i++) {
        BRect r(in.left, in.top + (i - fTop) * row, right, in.top + (i - fTop + 1) * row - 1);
        bool lit = i == fSelected;
        if (lit) {
            // Without the focus the selection is paler, and its text and icon keep their normal
            // colours.
            rgb_color fill = IsFocus() ? kAccent : rgb_color {206, 222, 246, 255};
            SetHighColor(fill);
            FillRect(r);
        }
        const ListItem& item = fItems[size_t(i)];
        float textLeft = 8;
        if (item.icon != LIST_NO_ICON) {
            float iconTop = std::floor(r.top + (r.Height() - 12) / 2);
            DrawIcon(
                BRect(r.left + 6, iconTop, r.left + 19, iconTop + 12), item.icon, lit && IsFocus());
            textLeft = 26;
        }
        rgb_color text = lit && IsFocus() ? kAccentText : kText;
        draw_label(this, item.label.c_str(), BPoint(r.left + textLeft, baseline_in(this, r)),
            r.Width() - textLeft - 6, text);
    }
    if (HasBar()) {
        BRect bar = Bar();
        SetHighColor(236, 236, 238);
        FillRect(bar);
        float n = float(fItems.size());
        float h = bar.Height() + 1;
        // The thumb takes the visible rows' share of the bar: 100 pixels, 50 items, 10 rows and
        // fTop 20 give 40 to 59. HasBar means n is above zero.
        float thumbTop = bar.top + std::floor(h * float(fTop) / n);
        float thumbBottom = bar.top + std::ceil(h * float(fTop + VisibleRows()) / n) - 1;
        fill_box(this,
            BRect(bar.left + 2, thumbTop, bar.right - 1, std::min(thumbBottom, bar.bottom)),
            rgb_color {178, 178, 184, 255});
    }
}

void ListView::MouseDown(BPoint where)
{
    if (!IsFocus())
        MakeFocus(true);
    // The bar lies inside Inner(), so it has to be tested before the rows.
    if (HasBar() && Bar().Contains(where)) {
        fDraggingBar = true;
        BarTo(where.y);
        return;
    }
    BRect in = Inner();
    if (!in.Contains(where))
        return;
    int32 index = fTop + int32((where.y - in.top) / RowHeight());
    if (index >= int32(fItems.size())) {
        Select(-1);
        return;
    }
    int32 clicks = 1;
    if (Window() && Window()->CurrentMessage())
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    bigtime_t now = system_time();
    // Either the server's count or two clicks on one row within 0.45 seconds make a pair. The row
    // is then forgotten, so timing alone cannot pair a third click.
    bool twice = clicks >= 2 || (index == fLastClickRow && now - fLastClickTime < kDoubleClickTime);
    fLastClickRow = twice ? -1 : index;
    fLastClickTime = now;
    Select(index);
    // Called even when Select had nothing to change, as on the second click of a pair.
    ItemClicked(index, twice);
}

void ListView::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fDraggingBar)
        BarTo(where.y);
}

void ListView::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0)
        return;
    int32 count = int32(fItems.size());
    // An empty list needs no case of its own: the targets come out as -1 or 0, and Select ignores
    // both.
    switch (uint8(bytes[0])) {
    case B_UP_ARROW:
        Select(fSelected < 0 ? count - 1 : std::max(0, fSelected - 1));
        return;
    case B_DOWN_ARROW:
        Select(std::min(count - 1, fSelected + 1));
        return;
    case B_PAGE_UP:
        Select(std::max(0, fSelected - VisibleRows()));
        return;
    case B_PAGE_DOWN:
        Select(std::min(count - 1, std::max(0, fSelected + VisibleRows())));
        return;
    case B_HOME:
        Select(count ? 0 : -1);
        return;
    case B_END:
        Select(count - 1);
        return;
    default:
        break;
    }
    // A typed character jumps to the next item that starts with it.
    if (numBytes == 1 && uint8(bytes[0]) > 0x20 && uint8(bytes[0]) < 0x7f) {
        for (int32 k = 1; k <= count; k++) {
            // Starts after the selection and wraps round to end on it: with 5 items and 3 selected
            // the order is 4, 0, 1, 2, 3. With no items the loop is not entered, so the divisor is
            // not zero.
            int32 i = (std::max(fSelected, int32(-1)) + k) % count;
            if (strncasecmp(fItems[size_t(i)].label.c_str(), bytes, 1) == 0) {
                Select(i);
                return;
            }
        }
    }
    BView::KeyDown(bytes, numBytes);
}

void ListView::MessageReceived(BMessage* message)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        float dy = 0;
        message->FindFloat("be:wheel_delta_y", &dy);
        if (dy != 0)
            ScrollTo(fTop + (dy > 0 ? 3 : -3));
        return;
    }
    BView::MessageReceived(message);
}

} // namespace kit
