// SPDX-License-Identifier: MIT
// A push button: a label in a box that sends its message when pressed.
//
// Pressed by a click (the press must end inside the button), by Enter or the
// space bar while it has the keyboard focus, and, as the window's default
// button, by Enter wherever the focus is. The default button has a stronger,
// accent-coloured frame.
#pragma once

#include "platform/interface/Control.h"

class BButton : public BControl {
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    // Makes this the window's default button (or stops being it). May be
    // called before the button is attached; it takes effect then.
    virtual void MakeDefault(bool flag);
    bool IsDefault() const;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

    // The size the label needs with comfortable padding.
    void GetPreferredSize(float* width, float* height);

private:
    bool fWantsDefault = false;
    bool fTracking = false;
    bool fPressed = false;
    bool fHover = false;
};
