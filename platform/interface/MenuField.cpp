// SPDX-License-Identifier: MIT
#include "platform/interface/MenuField.h"

#include "platform/app/Message.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

#include <cmath>

using namespace kit::look;

namespace {

// A press that is released this soon, where it began, was a click that
// opened the list: the list stays open for a second click.
constexpr bigtime_t kClickTime = 300000;

} // namespace

// Turns presses, drags and keys on a labelled box into opening its menu's list or choosing an
// item. A press opens the list and starts tracking; moves are then passed to the menu, and the
// release either leaves the list open or ends the choice. Arrow keys choose without opening
// anything. Painting, hit testing and the list's position all take the box from MenuBox, so the
// three agree.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
    uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, nullptr, resizingMode, flags)
{
    Init(menu);
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
    bool fixedSize, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, nullptr, resizingMode, flags)
{
    Init(menu);
}

// Shared by both constructors; fixedSize plays no part. A label 50.3 wide puts the divider at
// kLabelInset + 51 + 10, while an empty label gives 0, which also makes Draw skip the label.
void BMenuField::Init(BMenu* menu)
{
    fMenu = menu ? menu : new BMenu("");
    fMenu->fField = this;
    const char* label = Label();
    fDivider = *label ? kLabelInset + std::ceil(StringWidth(label)) + 10 : 0;
}

BMenuField::~BMenuField()
{
    if (fMenu) {
        // The list closes while the menu still knows its field; the link is cleared before the
        // delete, so the menu's destructor finds no half-destroyed field.
        fMenu->Close();
        fMenu->fField = nullptr;
        delete fMenu;
    }
}

const char* BMenuField::ChoiceLabel() const
{
    if (!fMenu)
        return "";
    // With no item marked this falls through to the menu's name. The returned pointer belongs to
    // the item or menu, so don't keep it across a label change.
    if (fMenu->IsLabelFromMarked())
        if (BMenuItem* marked = fMenu->FindMarked())
            return marked->Label();
    return fMenu->Name() ? fMenu->Name() : "";
}

void BMenuField::SetDivider(float position)
{
    // Kept to whole pixels and never negative: 12.7 becomes 12, -3 becomes 0.
    fDivider = std::max(0.0f, std::floor(position));
    Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
    if (!enabled && fMenu)
        fMenu->Close();
    BControl::SetEnabled(enabled);
}

BRect BMenuField::MenuBox() const
{
    BRect b = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    // With bounds 30 high and a font of 14.2, the height is 15 + 9 = 24 and the top is 3. In a
    // lower field the box shrinks to fit.
    float height = std::min(b.Height(), std::ceil(fh.ascent + fh.descent) + 9);
    float top = std::floor(b.top + (b.Height() - height) / 2);
    return BRect(b.left + fDivider, top, b.right, top + height);
}

void BMenuField::AttachedToWindow()
{
    BControl::AttachedToWindow();
}

void BMenuField::DetachedFromWindow()
{
    // Closed before the base class handles the detach. Clearing fTracking makes a late MouseUp do
    // nothing.
    if (fMenu)
        fMenu->Close();
    fTracking = false;
    fHover = false;
    BControl::DetachedFromWindow();
}

void BMenuField::Draw(BRect)
{
    if (!fMenu)
        return;
    bool enabled = IsEnabled() && fMenu->IsEnabled();
    BRect box = MenuBox();
    float baseline = baseline_in(this, box);
    if (fDivider > 0)
        draw_label(this, Label(), BPoint(Bounds().left + kLabelInset, baseline),
            fDivider - kLabelInset - 4, enabled ? kText : kTextDisabled);

    bool open = fMenu->IsOpen();
    // The order sets the priority: disabled beats open, and open beats hover.
    rgb_color face = !enabled ? ViewColor() : open ? kFacePressed : fHover ? kFaceHover : kFace;
    fill_box(this, box, face);
    bool focused = IsFocus() && enabled;
    stroke_box(this, box, focused ? kAccent : (fHover && enabled ? kBorderDark : kBorder),
        focused ? 2 : 1);

    // A box 120 wide leaves 120 - 8 - 20 = 92 for the text; the chevron is centred in the last 20.
    float arrowRoom = 20;
    draw_label(this, ChoiceLabel(), BPoint(box.left + 8, baseline), box.Width() - 8 - arrowRoom,
        enabled ? kText : kTextDisabled);
    draw_chevron(this, BPoint(box.right - 10, box.top + (box.Height() + 1) / 2),
        enabled ? kText : kTextDisabled);
}

void BMenuField::OpenMenu()
{
    if (!fMenu || !Window() || !IsEnabled() || !fMenu->IsEnabled() || fMenu->IsOpen())
        return;
    fMenu->Open(Window(), ConvertToWindow(MenuBox()));
    Invalidate();
}

void BMenuField::MouseDown(BPoint where)
{
    if (!fMenu || !IsEnabled() || !MenuBox().Contains(where))
        return;
    OpenMenu();
    // OpenMenu can return without opening, for instance when the menu is disabled, so tracking
    // follows the list's real state.
    fTracking = fMenu->IsOpen();
    fOpenedAt = system_time();
    fPressedAt = where;
}

void BMenuField::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    // The transit is checked too, so leaving the view ends the hover whatever the point says.
    bool hover = MenuBox().Contains(where) && transit != B_EXITED_VIEW && transit != B_OUTSIDE_VIEW;
    if (hover != fHover) {
        fHover = hover;
        Invalidate();
    }
    if (fTracking && fMenu && fMenu->IsOpen())
        fMenu->TrackPointer(ConvertToWindow(where));
}

void BMenuField::MouseUp(BPoint where)
{
    if (!fTracking)
        return;
    fTracking = false;
    if (!fMenu || !fMenu->IsOpen())
        return;
    // Released 200000 after the press and 2 pixels away, this is a click and the list stays open.
    // A move of 4 pixels on either axis makes it a drag, which ends in TrackRelease.
    bool click = system_time() - fOpenedAt < kClickTime && std::fabs(where.x - fPressedAt.x) < 4
        && std::fabs(where.y - fPressedAt.y) < 4;
    if (!click)
        fMenu->TrackRelease(ConvertToWindow(where));
    Invalidate();
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes == 1 && fMenu && IsEnabled() && fMenu->IsEnabled()) {
        uint8 key = uint8(bytes[0]);
        if (key == B_UP_ARROW || key == B_DOWN_ARROW) {
            int32 step = key == B_UP_ARROW ? -1 : 1;
            int32 count = fMenu->CountItems();
            int32 at = fMenu->CurrentIndex();
            // Start just outside the list: with three items and none current, Down first tries 0
            // and Up first tries 2.
            if (at < 0)
                at = step > 0 ? -1 : count;
            // Skips disabled items and stops at the ends without wrapping.
            for (int32 i = at + step; i >= 0 && i < count; i += step) {
                if (fMenu->ItemAt(i)->IsEnabled()) {
                    fMenu->ChooseItem(fMenu->ItemAt(i));
                    break;
                }
            }
            // The arrow key is used up even when no item could be chosen.
            Invalidate();
            return;
        }
        if (key == B_SPACE) {
            OpenMenu();
            return;
        }
    }
    BControl::KeyDown(bytes, numBytes);
}
