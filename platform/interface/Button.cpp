// SPDX-License-Identifier: MIT
#include "platform/interface/Button.h"

#include "platform/interface/Menu.h"
#include "platform/interface/Window.h"

#include <cmath>

using namespace kit::look;

// Turns mouse and key events into Invoke() calls and draws the button to match. A press sets
// fTracking, moves keep fPressed and fHover in step with the pointer, and the release invokes if
// it lands inside. Which button is the default is held by the window; fWantsDefault only carries
// the wish while there is no window to ask.
BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton()
{
    // The window keeps a plain pointer to its default button, which must not outlive the button.
    if (Window() && Window()->DefaultButton() == this)
        Window()->SetDefaultButton<BButton>(nullptr);
}

void BButton::MakeDefault(bool flag)
{
    fWantsDefault = flag;
    BWindow* window = Window();
    if (!window)
        return;
    // Fetched before the switch so that the old default can be redrawn without its accent frame.
    BButton* current = window->DefaultButton();
    if (flag && current != this) {
        window->SetDefaultButton(this);
        if (current)
            current->Invalidate();
    } else if (!flag && current == this) {
        window->SetDefaultButton<BButton>(nullptr);
    }
    Invalidate();
}

bool BButton::IsDefault() const
{
    if (Window())
        return Window()->DefaultButton() == this;
    return fWantsDefault;
}

void BButton::AttachedToWindow()
{
    BControl::AttachedToWindow();
    if (fWantsDefault)
        MakeDefault(true);
}

void BButton::DetachedFromWindow()
{
    // Keep the wish so that the button is the default again when re-attached.
    bool wanted = IsDefault();
    // IsDefault() asks the window, so the answer had to be taken before this clears it.
    if (wanted)
        Window()->SetDefaultButton<BButton>(nullptr);
    fWantsDefault = wanted;
    fTracking = fPressed = fHover = false;
    BControl::DetachedFromWindow();
}

void BButton::Draw(BRect)
{
    BRect b = Bounds();
    bool enabled = IsEnabled();
    // Disabled wins over pressed, and pressed over hover.
    rgb_color face = !enabled ? ViewColor() : fPressed ? kFacePressed : fHover ? kFaceHover : kFace;
    fill_box(this, b, face);
    if (IsDefault() && enabled)
        stroke_box(this, b, kAccent, 2);
    else
        stroke_box(this, b, enabled && fHover ? kBorderDark : kBorder, 1);
    // The focus ring leaves a one-pixel gap: inset 3 inside the two-pixel default frame, inset 2
    // inside the one-pixel border.
    if (IsFocus() && enabled) {
        float inset = IsDefault() ? 3 : 2;
        stroke_box(this, b.InsetByCopy(inset, inset), kAccent, 1);
    }

    float width = StringWidth(Label());
    float room = b.Width() - 8;
    // Width() is one less than the pixel count. At Width() 99 a 40-pixel label starts at (100 -
    // 40) / 2 = 30; a label wider than the room of 91 starts at 4 and is shortened by draw_label.
    float x = std::floor(b.left + (b.Width() + 1 - std::min(width, room)) / 2);
    float y = baseline_in(this, b) + (fPressed ? 1 : 0);
    draw_label(this, Label(), BPoint(x, y), room, enabled ? kText : kTextDisabled);
}

void BButton::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    fTracking = true;
    fPressed = true;
    Invalidate();
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    // The transit code can overrule the point, so leaving the view ends the hover and pressed
    // look.
    bool inside = Bounds().Contains(where) && transit != B_EXITED_VIEW && transit != B_OUTSIDE_VIEW;
    bool pressed = fTracking && inside;
    if (inside != fHover || pressed != fPressed) {
        fHover = inside;
        fPressed = pressed;
        Invalidate();
    }
}

void BButton::MouseUp(BPoint where)
{
    if (!fTracking)
        return;
    bool inside = Bounds().Contains(where);
    // The pressed state is cleared before Invoke(), and enabled is tested again because it may
    // have changed since the press.
    fTracking = false;
    fPressed = false;
    fHover = inside;
    Invalidate();
    if (inside && IsEnabled())
        Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
    // The window hands Enter to its default button first; an open pop-up list
    // has the focus then and Enter is meant to choose in it.
    if (numBytes == 1 && bytes[0] == B_ENTER && Window() && Window()->CurrentFocus() != this) {
        BMenu* menu = dynamic_cast<BMenu*>(Window()->CurrentFocus());
        if (menu && menu->IsOpen()) {
            menu->KeyDown(bytes, numBytes);
            return;
        }
    }
    if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE) && IsEnabled()) {
        Invoke();
        return;
    }
    BControl::KeyDown(bytes, numBytes);
}

void BButton::GetPreferredSize(float* width, float* height)
{
    font_height fh;
    GetFontHeight(&fh);
    // A 40.2-pixel label needs 41 + 24 = 65 and gets the minimum of 75; an 80-pixel one gets 104.
    if (width)
        *width = std::max(75.0f, std::ceil(StringWidth(Label())) + 24);
    if (height)
        *height = std::ceil(fh.ascent + fh.descent) + 12;
}
