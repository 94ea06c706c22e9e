// SPDX-License-Identifier: MIT
// Controls: views that the user operates and that send a message when used.
//
// BInvoker is the part that sends: a model message and a target. Invoke()
// sends a copy of the model, with "when" (int64, system time) and "source"
// (pointer to the invoker's view or item) added, to the target. A control
// whose target was never set sends to its window once it is attached, as the
// old platform did, so a dialog only has to handle the messages.
//
// BControl adds a label, a value ("be:value" in every message it sends) and an
// enabled state, and draws in the kit's one plain style. The colours and small
// drawing helpers of that style are in kit::look below, so buttons, fields,
// menus, alerts and the file panel look alike.
#pragma once

#include "platform/app/Messenger.h"
#include "platform/interface/View.h"
#include "platform/support/String.h"

class BHandler;
class BLooper;
class BMessage;
class BWindow;

class BInvoker {
public:
    BInvoker();
    // Takes `message` over (it may be null: nothing is sent then).
    BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
    BInvoker(BMessage* message, BMessenger target);
    virtual ~BInvoker();
    BInvoker(const BInvoker&) = delete;
    BInvoker& operator=(const BInvoker&) = delete;

    // Replaces (and deletes) the model message; the invoker owns `message`.
    virtual status_t SetMessage(BMessage* message);
    BMessage* Message() const { return fMessage; }
    uint32 Command() const;

    virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
    virtual status_t SetTarget(BMessenger messenger);
    bool IsTargetSet() const { return fTargetSet; }
    BMessenger Messenger() const { return fTarget; }

    // Sends `message` (the model when null) to the target. B_BAD_VALUE when
    // there is nothing to send, the send's status otherwise.
    virtual status_t Invoke(BMessage* message = nullptr);

protected:
    // Where Invoke sends while no target was set: nowhere by default; a
    // control sends to its window, a menu item to its menu's window.
    virtual BMessenger DefaultTarget() const { return BMessenger(); }
    // Sends a copy of `message` (or of the model) with "when" and, when not
    // null, "source" added.
    status_t SendInvocation(BMessage* message, const void* source) const;

private:
    BMessage* fMessage = nullptr;
    BMessenger fTarget;
    bool fTargetSet = false;
};

enum : int32 { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

class BControl : public BView, public BInvoker {
public:
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode, uint32 flags);
    ~BControl() override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.String(); }

    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Adds "source" (this control) and "be:value" before sending.
    status_t Invoke(BMessage* message = nullptr) override;

    void AttachedToWindow() override;
    void MakeFocus(bool focus = true) override;
    void WindowActivated(bool active) override;

protected:
    BMessenger DefaultTarget() const override;

private:
    BString fLabel;
    int32 fValue = B_CONTROL_OFF;
    bool fEnabled = true;
};

namespace kit {

// Where a dialog window of `frame`'s size goes: across `over` (centred, a
// third down) when it is a shown window, else across the application's first
// other shown window, else near the top left of the screen. `self` is left
// out of the search. The window is taken where it is on the screen (scaled,
// in full screen), which `hostArea` receives (invalid when none was found).
BPoint dialog_position(
    BRect frame, const BMessenger& over, const BWindow* self, BRect* hostArea = nullptr);

} // namespace kit

// The kit's plain, flat style.
namespace kit::look {

inline constexpr rgb_color kPanel = {236, 236, 236, 255}; // window background
inline constexpr rgb_color kText = {28, 28, 30, 255};
inline constexpr rgb_color kTextDisabled = {150, 150, 154, 255};
inline constexpr rgb_color kBorder = {168, 168, 172, 255};
inline constexpr rgb_color kBorderDark = {120, 120, 126, 255};
inline constexpr rgb_color kFace = {250, 250, 250, 255}; // button face
inline constexpr rgb_color kFaceHover = {255, 255, 255, 255};
inline constexpr rgb_color kFacePressed = {214, 214, 218, 255};
inline constexpr rgb_color kField = {255, 255, 255, 255}; // text and list boxes
inline constexpr rgb_color kAccent = {48, 112, 214, 255}; // focus, default, selection
inline constexpr rgb_color kAccentText = {255, 255, 255, 255};
inline constexpr rgb_color kShadow = {0, 0, 0, 40};
// Room left of a field's label, so that a field placed at a window's edge
// does not start its text on the edge.
inline constexpr float kLabelInset = 6;

// The view colour a control takes over from its parent so that it blends in.
rgb_color panel_color_of(const BView* view);

// A rectangle with corners cut by one pixel, filled in `fill`.
void fill_box(BView* view, BRect r, rgb_color fill);
// The outline of such a rectangle, `width` pixels thick, inward.
void stroke_box(BView* view, BRect r, rgb_color color, int32 width = 1);
// A soft shadow under a floating box (a pop-up list, an alert's content).
void drop_shadow(BView* view, BRect r);
// The baseline that centres one line of the view's font in `r`.
float baseline_in(const BView* view, BRect r);
// Text in `color`, cut with an ellipsis to fit `maxWidth`.
void draw_label(BView* view, const char* text, BPoint baseline, float maxWidth, rgb_color color);
// A small downward chevron centred on `center`.
void draw_chevron(BView* view, BPoint center, rgb_color color);
// A check mark in the square `r`.
void draw_check(BView* view, BRect r, rgb_color color);

} // namespace kit::look
