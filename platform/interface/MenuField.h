// SPDX-License-Identifier: MIT
// A labelled pop-up choice: the label on the left of the divider, on the
// right a box that shows the menu's current choice (the marked item's label
// when the menu takes its label from the marked item, else the menu's name).
//
// A click on the box opens the menu as a pop-up list; pressing, dragging to
// an item and releasing chooses it too. With the keyboard focus, Up and Down
// choose the previous or next item at once, and the space bar opens the list.
// The field owns its menu.
#pragma once

#include "platform/interface/Control.h"

class BMenu;

class BMenuField : public BControl {
public:
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BMenuField() override;

    BMenu* Menu() const { return fMenu; }

    // What the box shows now.
    const char* ChoiceLabel() const;

    // The x coordinate where the box starts.
    void SetDivider(float position);
    float Divider() const { return fDivider; }

    void SetEnabled(bool enabled) override;

    // The box, in the field's own coordinates.
    BRect MenuBox() const;

    void AttachedToWindow() override;
    void DetachedFromWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

    // Opens the pop-up list (as a click on the box does).
    void OpenMenu();

private:
    friend class BMenu;

    void Init(BMenu* menu);

    BMenu* fMenu;
    float fDivider;
    bool fTracking = false;
    bool fHover = false;
    bigtime_t fOpenedAt = 0;
    BPoint fPressedAt;
};
