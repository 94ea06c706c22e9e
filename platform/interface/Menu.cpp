// SPDX-License-Identifier: MIT
#include "platform/interface/Menu.h"

#include "platform/app/Message.h"
#include "platform/interface/Control.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace kit::look;

namespace {

// Keeps an ordered list of items and, on request, puts itself into a window as a pop-up list. Open
// sizes the view to the window, computes the box with LayOut and takes the focus; pointer, key and
// wheel input then moves fHighlight or fScroll until ChooseItem or Close takes the view out again.
// Being attached to a window is what counts as open, so removal can start in several places, and
// fClosing and fDetaching keep it from starting twice. Drawing and hit testing both get their row
// rectangles from ItemFrame.
constexpr float kMargin = 4; // between the box and the window's edges
constexpr float kInset = 4; // between the box and its rows
constexpr float kGutter = 22; // room for the check mark
constexpr float kTightAir = 2; // the least room around a row's text
constexpr float kArrow = 12; // the scroll arrows' strips of a list too tall

// A small solid triangle centred in `r`, pointing up or down.
void draw_arrow(BView* view, BRect r, bool up, rgb_color color)
{
    view->SetHighColor(color);
    float cx = std::floor(r.left + r.Width() / 2);
    float cy = std::floor(r.top + r.Height() / 2);
    for (int32 i = 0; i < 4; i++) {
        // Rows 1, 3, 5 and 7 pixels wide, tip first: pointing up they run down from cy - 2,
        // pointing down they run up from cy + 1.
        float y = up ? cy - 2 + i : cy + 1 - i;
        view->FillRect(BRect(cx - i, y, cx + i, y));
    }
}

} // namespace

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 0, 0), name, B_FOLLOW_NONE, B_WILL_DRAW), fLayout(layout)
{
    SetViewColor(B_TRANSPARENT_COLOR);
}

BMenu::~BMenu()
{
    if (Window())
        RemoveSelf();
    // A window torn down while the list is open deletes it as its child.
    if (fField)
        fField->fMenu = nullptr;
    for (BMenuItem* item : fItems) {
        // The item is cut loose first so that it does not refer to a half-destroyed menu while it
        // is deleted.
        item->fMenu = nullptr;
        delete item;
    }
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // An item belongs to one menu at a time. On false nothing was taken over and the caller still
    // owns it.
    if (!item || item->fMenu || index < 0 || index > CountItems())
        return false;
    fItems.insert(fItems.begin() + index, item);
    item->fMenu = this;
    if (item->IsMarked())
        ItemMarked(item);
    ItemChanged();
    return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    BMenuItem* item = fItems[size_t(index)];
    fItems.erase(fItems.begin() + index);
    item->fMenu = nullptr;
    // Removing the last row would leave the highlight past the end; an emptied menu gets -1.
    if (fHighlight >= CountItems())
        fHighlight = CountItems() - 1;
    ItemChanged();
    return item;
}

// A foreign item gives index -1 and so false. On true the caller owns the item again and must
// delete it or add it elsewhere.
bool BMenu::RemoveItem(BMenuItem* item)
{
    return RemoveItem(IndexOf(item)) != nullptr;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return fItems[size_t(index)];
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
    for (size_t i = 0; i < fItems.size(); i++)
        if (fItems[i] == item)
            return int32(i);
    return -1;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
    if (!label)
        return nullptr;
    for (BMenuItem* item : fItems)
        if (strcmp(item->Label(), label) == 0)
            return item;
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : fItems)
        if (item->Message() && item->Command() == command)
            return item;
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : fItems)
        if (item->IsMarked())
            return item;
    return nullptr;
}

int32 BMenu::FindMarkedIndex() const
{
    return IndexOf(FindMarked());
}

int32 BMenu::CurrentIndex() const
{
    int32 marked = FindMarkedIndex();
    if (marked >= 0 || !fLabelFromMarked)
        return marked;
    return IndexOf(FindItem(Name()));
}

// Turning the mode on keeps the first marked item and clears the other marks; turning it off also
// drops the label from the mark, which depends on it.
void BMenu::SetRadioMode(bool flag)
{
    fRadioMode = flag;
    if (!flag)
        fLabelFromMarked = false;
    else if (BMenuItem* first = FindMarked())
        ItemMarked(first);
    ItemChanged();
}

void BMenu::SetLabelFromMarked(bool flag)
{
    fLabelFromMarked = flag;
    if (flag)
        SetRadioMode(true);
    ItemChanged();
}

void BMenu::SetEnabled(bool enabled)
{
    fEnabled = enabled;
    if (!enabled)
        Close();
    ItemChanged();
}

// One failure does not stop the rest; the last error is what comes back.
status_t BMenu::SetTargetForItems(BHandler* target)
{
    status_t result = B_OK;
    for (BMenuItem* item : fItems) {
        status_t r = item->SetTarget(target);
        if (r != B_OK)
            result = r;
    }
    return result;
}

status_t BMenu::SetTargetForItems(BMessenger target)
{
    for (BMenuItem* item : fItems)
        item->SetTarget(target);
    return B_OK;
}

void BMenu::ItemMarked(BMenuItem* item)
{
    if (!fRadioMode)
        return;
    for (BMenuItem* other : fItems)
        if (other != item)
            other->fMarked = false;
}

void BMenu::ItemChanged()
{
    if (IsOpen())
        Invalidate();
    if (fField)
        fField->Invalidate();
}

// Invokes last, when the mark is set and Close has taken the list away, so the message goes out
// with the menu settled. A refused item leaves the list open.
bool BMenu::ChooseItem(BMenuItem* item)
{
    if (!item || item->Menu() != this || !item->IsEnabled() || !fEnabled)
        return false;
    if (fRadioMode)
        item->SetMarked(true);
    Close();
    if (fField)
        fField->Invalidate();
    item->Invoke();
    return true;
}

// The pop-up --------------------------------------------------------------

void BMenu::LayOut(BRect anchor, BRect window)
{
    font_height fh;
    GetFontHeight(&fh);
    const float text = std::ceil(fh.ascent) + std::ceil(fh.descent);
    fRowHeight = text + 8;

    float widest = 0;
    for (BMenuItem* item : fItems)
        widest = std::max(widest, StringWidth(item->Label()));
    // The column plus both insets is at least as wide as the field.
    fColumnWidth = std::ceil(std::max(anchor.Width() + 1 - 2 * kInset, widest + kGutter + 14));

    // One column always: a list split into columns reads as two lists. Rows
    // first get tighter, then the list scrolls.
    int32 count = std::max(CountItems(), int32(1));
    float room = window.Height() + 1 - 2 * kMargin - 2 * kInset;
    // An empty menu is laid out with one blank row, which also keeps the division below from
    // having a zero divisor.
    fRows = count;
    fScroll = 0;
    // With 284 pixels of room and 14-pixel text, rows start at 22. 12 items fit (264); 15 shrink
    // to 18 (270); 20 stop at the minimum of 16, which needs 320, so (284 - 24) / 16 gives 16 rows
    // and the list scrolls.
    if (count * fRowHeight > room) {
        fRowHeight = std::max(text + kTightAir, std::floor(room / count));
        if (count * fRowHeight > room)
            fRows = std::max(int32(1), int32((room - 2 * kArrow) / fRowHeight));
    }

    float width = fColumnWidth + 2 * kInset;
    float height = fRows * fRowHeight + 2 * kInset + (Scrolls() ? 2 * kArrow : 0);
    float left = std::min(anchor.left, window.right - kMargin - width + 1);
    left = std::max(window.left + kMargin, left);
    float top = anchor.bottom + 2;
    if (top + height - 1 > window.bottom - kMargin) {
        // Above the field when there is no room below; if neither side fits, as low as the window
        // allows without passing its top margin, even if that covers the field.
        top = anchor.top - 2 - height;
        if (top < window.top + kMargin)
            top = std::max(window.top + kMargin, window.bottom - kMargin - height + 1);
    }
    fBox = BRect(std::floor(left), std::floor(top), std::floor(left + width - 1),
        std::floor(top + height - 1));
}

BRect BMenu::ItemFrame(int32 index) const
{
    float x = fBox.left + kInset;
    float y = fBox.top + kInset + (Scrolls() ? kArrow : 0) + (index - fScroll) * fRowHeight;
    return BRect(x, y, x + fColumnWidth - 1, y + fRowHeight - 1);
}

BRect BMenu::UpArrowFrame() const
{
    return BRect(
        fBox.left + kInset, fBox.top + kInset, fBox.right - kInset, fBox.top + kInset + kArrow - 1);
}

BRect BMenu::DownArrowFrame() const
{
    return BRect(fBox.left + kInset, fBox.bottom - kInset - kArrow + 1, fBox.right - kInset,
        fBox.bottom - kInset);
}

int32 BMenu::ItemAtPoint(BPoint where) const
{
    int32 last = std::min(CountItems(), fScroll + std::max(fRows, int32(1)));
    for (int32 i = fScroll; i < last; i++)
        if (ItemFrame(i).Contains(where))
            return i;
    return -1;
}

void BMenu::ShowItem(int32 index)
{
    if (index < 0 || !Scrolls())
        return;
    // Moves just far enough: with 16 rows from 0, showing 17 scrolls by 17 - 15 = 2, giving rows 2
    // to 17.
    if (index < fScroll)
        ScrollBy(index - fScroll);
    else if (index >= fScroll + fRows)
        ScrollBy(index - (fScroll + fRows - 1));
}

void BMenu::ScrollBy(int32 rows)
{
    int32 scroll = std::clamp(fScroll + rows, int32(0), std::max(int32(0), CountItems() - fRows));
    if (scroll == fScroll)
        return;
    fScroll = scroll;
    if (IsOpen())
        Invalidate(fBox);
}

void BMenu::Open(BWindow* window, BRect anchor)
{
    if (!window || IsOpen() || !fEnabled)
        return;
    BRect bounds = window->Bounds();
    // At 0, 0 and the window's size, view and window coordinates agree, so LayOut can use the
    // anchor unconverted.
    MoveTo(0, 0);
    ResizeTo(bounds.Width(), bounds.Height());
    LayOut(anchor, bounds);
    fHighlight = CurrentIndex();
    if (fHighlight < 0 && CountItems() > 0)
        fHighlight = 0;
    ShowItem(fHighlight);
    fPressed = false;
    fPressedItem = -1;
    // Must be read before MakeFocus below moves the focus to the list.
    fFocusBefore = window->CurrentFocus();
    // May still be set from an earlier removal; left so, losing the focus would no longer close
    // the list.
    fDetaching = false;
    window->AddChild(this);
    MakeFocus(true);
    Invalidate();
}

// Does nothing when not open. RemoveSelf takes the focus away and can lead back here through
// MakeFocus; fClosing stops that second pass.
void BMenu::Close(bool restoreFocus)
{
    BWindow* window = Window();
    if (!window || fClosing)
        return;
    fClosing = true;
    // The whole window is repainted without the list.
    Invalidate();
    BView* focus = fFocusBefore;
    fFocusBefore = nullptr;
    RemoveSelf();
    // The earlier view may have left this window in the meantime; then the focus is not handed
    // back.
    if (restoreFocus && focus && focus->Window() == window)
        focus->MakeFocus(true);
    if (fField)
        fField->Invalidate();
    fClosing = false;
}

void BMenu::MakeFocus(bool focus)
{
    BView::MakeFocus(focus);
    // While the list is being taken out of the window (by Close or by the
    // window going away) the window also takes the focus from it: that must
    // not start a second removal.
    if (!focus && IsOpen() && !fClosing && !fDetaching)
        Close(false);
}

void BMenu::DetachedFromWindow()
{
    fDetaching = true;
    BView::DetachedFromWindow();
}

void BMenu::Highlight(int32 index)
{
    if (index == fHighlight)
        return;
    // Scrolls first, because the frames to repaint depend on fScroll.
    ShowItem(index);
    if (fHighlight >= 0)
        Invalidate(ItemFrame(fHighlight));
    fHighlight = index;
    if (index >= 0)
        Invalidate(ItemFrame(index));
}

void BMenu::MoveHighlight(int32 step)
{
    int32 count = CountItems();
    if (count == 0)
        return;
    // With no highlight, a step down starts before the first row and a step up after the last, so
    // step 1 lands on 0 and -1 on count - 1.
    int32 at = fHighlight < 0 ? (step > 0 ? -1 : count) : fHighlight;
    int32 target = std::clamp(at + step, int32(0), count - 1);
    // Skip disabled items in the direction of travel.
    int32 dir = step > 0 ? 1 : -1;
    while (target >= 0 && target < count && !ItemAt(target)->IsEnabled())
        target += dir;
    // If only disabled items lie that way the highlight stays: at 3 of 5 with 4 disabled, a step
    // down runs to 5 and is dropped.
    if (target >= 0 && target < count)
        Highlight(target);
}

void BMenu::TrackPointer(BPoint windowPoint)
{
    int32 index = ItemAtPoint(ConvertFromWindow(windowPoint));
    if (index >= 0)
        Highlight(index);
}

bool BMenu::TrackRelease(BPoint windowPoint)
{
    int32 index = ItemAtPoint(ConvertFromWindow(windowPoint));
    return index >= 0 && ChooseItem(ItemAt(index));
}

void BMenu::Draw(BRect)
{
    drop_shadow(this, fBox);
    fill_box(this, fBox, kField);
    stroke_box(this, fBox, kBorder);

    if (Scrolls()) {
        draw_arrow(this, UpArrowFrame(), true, fScroll > 0 ? kText : kTextDisabled);
        draw_arrow(
            this, DownArrowFrame(), false, fScroll + fRows < CountItems() ? kText : kTextDisabled);
    }
    int32 last = std::min(CountItems(), fScroll + std::max(fRows, int32(1)));
    for (int32 i = fScroll; i < last; i++) {
        BMenuItem* item = ItemAt(i);
        BRect r = ItemFrame(i);
        bool enabled = item->IsEnabled() && fEnabled;
        bool lit = i == fHighlight && enabled;
        if (lit)
            fill_box(this, r, kAccent);
        rgb_color text = lit ? kAccentText : enabled ? kText : kTextDisabled;
        if (item->IsMarked()) {
            float s = 10;
            BRect check(r.left + 6, std::floor(r.top + (r.Height() - s) / 2), r.left + 6 + s,
                std::floor(r.top + (r.Height() - s) / 2) + s);
            draw_check(this, check, lit ? kAccentText : kAccent);
        }
        draw_label(this, item->Label(), BPoint(r.left + kGutter, baseline_in(this, r)),
            r.Width() - kGutter - 6, text);
    }
}

void BMenu::MouseDown(BPoint where)
{
    int32 index = ItemAtPoint(where);
    if (index < 0 && Scrolls()) {
        if (UpArrowFrame().Contains(where)) {
            // fPressed stays false, so releasing on an arrow chooses nothing.
            ScrollBy(-1);
            return;
        }
        if (DownArrowFrame().Contains(where)) {
            ScrollBy(1);
            return;
        }
    }
    if (index < 0) {
        // A click outside the list closes it; one on the list's padding does nothing.
        if (!fBox.Contains(where))
            Close();
        return;
    }
    Highlight(index);
    fPressed = true;
    fPressedItem = index;
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    int32 index = ItemAtPoint(where);
    if (index >= 0 && ItemAt(index)->IsEnabled())
        Highlight(index);
}

void BMenu::MouseUp(BPoint where)
{
    if (!fPressed)
        return;
    fPressed = false;
    int32 index = ItemAtPoint(where);
    // The item under the release counts, not the pressed one; letting go elsewhere leaves the list
    // open.
    if (index >= 0)
        ChooseItem(ItemAt(index));
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0)
        return;
    switch (uint8(bytes[0])) {
    case B_UP_ARROW:
        MoveHighlight(-1);
        return;
    case B_DOWN_ARROW:
        MoveHighlight(1);
        return;
    case B_PAGE_UP:
        // One row less than is shown: from the top row the highlight goes to the bottom one before
        // any scrolling.
        MoveHighlight(-std::max(fRows - 1, int32(1)));
        return;
    case B_PAGE_DOWN:
        MoveHighlight(std::max(fRows - 1, int32(1)));
        return;
    case B_HOME:
        // Clearing the highlight makes the next step start from outside the list, so disabled rows
        // at this end are skipped.
        Highlight(-1);
        MoveHighlight(1);
        return;
    case B_END:
        Highlight(-1);
        MoveHighlight(-1);
        return;
    case B_ENTER:
    case B_SPACE:
        if (ItemAt(fHighlight))
            ChooseItem(ItemAt(fHighlight));
        else
            Close();
        return;
    case B_ESCAPE:
    case B_TAB:
        Close();
        return;
    default:
        break;
    }
    // A typed letter or digit jumps to the next item that starts with it.
    if (numBytes == 1 && std::isalnum(uint8(bytes[0]))) {
        int32 count = CountItems();
        for (int32 k = 1; k <= count; k++) {
            // Goes once round from after the highlight and ends on it. The uint8 casts keep
            // negative chars out of the ctype calls, and an empty label cannot match.
            int32 i = (std::max(fHighlight, int32(-1)) + k) % count;
            const char* label = ItemAt(i)->Label();
            if (ItemAt(i)->IsEnabled()
                && std::tolower(uint8(label[0])) == std::tolower(uint8(bytes[0]))) {
                Highlight(i);
                return;
            }
        }
    }
}

void BMenu::MessageReceived(BMessage* message)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED && IsOpen()) {
        float dy = 0;
        message->FindFloat("be:wheel_delta_y", &dy);
        // The wheel moves the highlight by one enabled item at a time; the rows scroll only when
        // it would leave the view.
        if (dy != 0)
            MoveHighlight(dy > 0 ? 1 : -1);
        return;
    }
    BView::MessageReceived(message);
}

void BMenu::WindowActivated(bool active)
{
    if (!active)
        Close();
}

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked) : BMenu(name)
{
    // The order matters: SetRadioMode(false) would undo the label from the mark, whereas
    // SetLabelFromMarked(true) turns radio mode back on, even if radioMode is false.
    SetRadioMode(radioMode);
    if (labelFromMarked)
        SetLabelFromMarked(true);
}
