// SPDX-License-Identifier: MIT
#include "platform/interface/Control.h"

#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/display/Scaling.h"
#include "platform/interface/Window.h"
#include "platform/interface/WindowList.h"
#include "platform/kernel/OS.h"

#include <cmath>
#include <cstring>

// BInvoker ----------------------------------------------------------------

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message)
{
    // With neither given, the target stays unset, so each send asks DefaultTarget(). BControl's
    // constructor relies on this by passing a null handler.
    if (handler || looper)
        SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message)
{
    SetTarget(target);
}

BInvoker::~BInvoker()
{
    delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
    // Handing back the message already held must not delete it. Any other argument, null included,
    // destroys the old model, so pointers obtained earlier from Message() become invalid.
    if (message != fMessage)
        delete fMessage;
    fMessage = message;
    return B_OK;
}

uint32 BInvoker::Command() const
{
    return fMessage ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
    // Two nulls take the target away again, which returns the invoker to DefaultTarget().
    if (!handler && !looper) {
        fTarget = BMessenger();
        fTargetSet = false;
        return B_OK;
    }
    status_t result = B_OK;
    fTarget = BMessenger(handler, looper, &result);
    // A handler or looper that the messenger rejects leaves the target unset, so later sends use
    // DefaultTarget() and the caller learns of the failure only from the status.
    fTargetSet = result == B_OK;
    return result;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
    fTarget = messenger;
    // B_OK is returned here even for an invalid messenger; IsTargetSet() tells whether it was
    // accepted.
    fTargetSet = messenger.IsValid();
    return B_OK;
}

status_t BInvoker::Invoke(BMessage* message)
{
    return SendInvocation(message, nullptr);
}

status_t BInvoker::SendInvocation(BMessage* message, const void* source) const
{
    const BMessage* model = message ? message : fMessage;
    if (!model)
        return B_BAD_VALUE;
    // The fields go into a copy, so the model stays unchanged and repeated sends do not pile up
    // "when" entries in it.
    BMessage copy(*model);
    copy.AddInt64("when", system_time());
    if (source)
        copy.AddPointer("source", source);
    // Chosen at each send, not stored, so a control follows whichever window it is attached to at
    // that moment.
    BMessenger target = fTargetSet ? fTarget : DefaultTarget();
    return target.SendMessage(&copy);
}

// BControl ------------------------------------------------------------------

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr), fLabel(label)
{
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
    if (fLabel == (label ? label : ""))
        return;
    fLabel = label;
    Invalidate();
}

void BControl::SetValue(int32 value)
{
    if (value == fValue)
        return;
    fValue = value;
    Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    // MakeFocus() refuses only to take focus while disabled, so giving it up still works although
    // fEnabled is already false.
    if (!enabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
    const BMessage* model = message ? message : Message();
    if (!model)
        return B_BAD_VALUE;
    BMessage copy(*model);
    copy.AddInt32("be:value", fValue);
    // The pointer sent is the address of the BControl, not of its BInvoker base, which lies
    // elsewhere in the object. A receiver must cast "source" back accordingly.
    return SendInvocation(&copy, this);
}

BMessenger BControl::DefaultTarget() const
{
    return Window() ? BMessenger(Window()) : BMessenger();
}

void BControl::AttachedToWindow()
{
    SetViewColor(kit::look::panel_color_of(this));
    SetLowColor(ViewColor());
    BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus)
{
    if (focus && !fEnabled)
        return;
    BView::MakeFocus(focus);
    Invalidate();
}

void BControl::WindowActivated(bool active)
{
    BView::WindowActivated(active);
    if (IsFocus())
        Invalidate();
}

// Dialog placement ---------------------------------------------------------

namespace kit {

namespace {

// Where a shown window is on the screen, read under its lock (briefly: a
// window busy elsewhere is passed over rather than waited for). Found by
// token: the window may be gone by now. Its frame is not enough: scaled or
// in full screen the window covers more of the screen than its frame says.
bool shown_area(const BMessenger& target, const BWindow* self, BRect* area)
{
    // The timeout is in microseconds, so 50 ms for each window tried. Once the lock is taken,
    // every path must reach the Unlock() below.
    if (target.LockTargetWithTimeout(50000) != B_OK)
        return false;
    BLooper* looper = nullptr;
    target.Target(&looper);
    // The target may be a looper that is no window; the cast then gives null and the area is left
    // untouched.
    BWindow* window = dynamic_cast<BWindow*>(looper);
    bool shown = window && window != self && !window->IsHidden();
    if (shown)
        *area = window->DisplayPeer() ? window->DisplayPeer()->ShownArea() : window->Frame();
    looper->Unlock();
    return shown;
}

} // namespace

BPoint dialog_position(BRect frame, const BMessenger& over, const BWindow* self, BRect* hostArea)
{
    BRect host;
    bool found = shown_area(over, self, &host);
    if (!found && be_app) {
        for (const BMessenger& window : window_messengers())
            if (!found)
                found = shown_area(window, self, &host);
    }
    if (hostArea != nullptr)
        *hostArea = found ? host : BRect();
    if (!found)
        return BPoint(120, 100);
    // The dialog's size on the screen, at the factor it opens at.
    int32 w = int32(frame.Width()) + 1, h = int32(frame.Height()) + 1;
    // Host edges are screen pixels, so the dialog is scaled before centring. BRect edges are
    // inclusive, hence the + 1. For a host at (100, 50) of 800 by 600 pixels and a scaled dialog
    // of 600 by 300, x is 100 + 200 / 2 = 200 and y is 50 + 300 / 3 = 150.
    double factor = display()->Factor();
    float sw = float(scaled_side(w, factor)), sh = float(scaled_side(h, factor));
    float x = host.left + (host.Width() + 1 - sw) / 2;
    float y = host.top + (host.Height() + 1 - sh) / 3;
    // Kept on the screen when the host reaches past its edge.
    BRect screen = display()->ScreenFrame();
    // The right and bottom limits come first and the left and top limits last, so a dialog larger
    // than the screen keeps its top left corner visible and overflows at the other side.
    x = std::min(x, screen.right + 1 - sw);
    y = std::min(y, screen.bottom + 1 - sh);
    return BPoint(std::floor(std::max(screen.left, x)), std::floor(std::max(screen.top, y)));
}

} // namespace kit

// The style ----------------------------------------------------------------

namespace kit::look {

rgb_color panel_color_of(const BView* view)
{
    for (const BView* v = view ? view->Parent() : nullptr; v; v = v->Parent())
        if (v->ViewColor() != B_TRANSPARENT_COLOR)
            return v->ViewColor();
    // A control added to the window itself stands on the window's own root
    // view, which has the colour every new view starts with.
    static const rgb_color fresh = BView(BRect(0, 0, 0, 0), nullptr, B_FOLLOW_NONE, 0).ViewColor();
    return fresh;
}

void fill_box(BView* view, BRect r, rgb_color fill)
{
    if (!r.IsValid())
        return;
    view->SetHighColor(fill);
    // A side of one or two pixels has no middle left once its corners are cut, so the box is
    // filled whole.
    if (r.Width() < 2 || r.Height() < 2) {
        view->FillRect(r);
        return;
    }
    // The middle takes the full height and the two side columns leave out the corners. The three
    // parts do not overlap, so no pixel is painted twice.
    view->FillRect(BRect(r.left + 1, r.top, r.right - 1, r.bottom));
    view->FillRect(BRect(r.left, r.top + 1, r.left, r.bottom - 1));
    view->FillRect(BRect(r.right, r.top + 1, r.right, r.bottom - 1));
}

void stroke_box(BView* view, BRect r, rgb_color color, int32 width)
{
    view->SetHighColor(color);
    // Each ring lies one pixel inside the last, and drawing stops when the box is used up. A box
    // from 0 to 4 on both axes gets at most two rings, whatever the width asked for.
    for (int32 i = 0; i < width && r.Width() >= 2 && r.Height() >= 2; i++) {
        view->FillRect(BRect(r.left + 1, r.top, r.right - 1, r.top));
        view->FillRect(BRect(r.left + 1, r.bottom, r.right - 1, r.bottom));
        view->FillRect(BRect(r.left, r.top + 1, r.left, r.bottom - 1));
        view->FillRect(BRect(r.right, r.top + 1, r.right, r.bottom - 1));
        r.InsetBy(1, 1);
    }
}

void drop_shadow(BView* view, BRect r)
{
    drawing_mode mode = view->DrawingMode();
    view->SetDrawingMode(B_OP_ALPHA);
    view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    for (int32 i = 1; i <= 3; i++) {
        rgb_color c = kShadow;
        // The strips fade outward: an alpha of 40 gives 40, 20 and 13.
        c.alpha = uint8(kShadow.alpha / i);
        view->SetHighColor(c);
        view->FillRect(BRect(r.left + i, r.bottom + i, r.right + i, r.bottom + i));
        // Ends one pixel above the bottom strip, which already covers the corner; overlapping
        // there would blend it twice and leave a dark dot.
        view->FillRect(BRect(r.right + i, r.top + i, r.right + i, r.bottom + i - 1));
    }
    view->SetDrawingMode(mode);
}

float baseline_in(const BView* view, BRect r)
{
    font_height fh;
    view->GetFontHeight(&fh);
    float textHeight = std::ceil(fh.ascent) + std::ceil(fh.descent);
    // Ascent and descent are rounded up separately to keep whole pixel rows. With top 10, 20 rows,
    // ascent 11 and descent 3, the baseline is 10 + (20 - 14) / 2 + 11 = 24.
    return std::floor(r.top + (r.Height() + 1 - textHeight) / 2 + std::ceil(fh.ascent));
}

void draw_label(BView* view, const char* text, BPoint baseline, float maxWidth, rgb_color color)
{
    if (!text || !*text || maxWidth <= 0)
        return;
    view->SetHighColor(color);
    drawing_mode mode = view->DrawingMode();
    view->SetDrawingMode(B_OP_OVER);
    int32 length = int32(strlen(text));
    if (view->StringWidth(text, length) <= maxWidth) {
        view->DrawString(text, length, baseline);
    } else {
        // Cut on a character boundary and end with an ellipsis.
        static const char kEllipsis[] = "\xE2\x80\xA6";
        float room = maxWidth - view->StringWidth(kEllipsis);
        int32 cut = length;
        // Drops one character per round until the rest fits beside the ellipsis. If nothing fits,
        // cut reaches 0 and the ellipsis is drawn alone, even when it is wider than maxWidth.
        while (cut > 0 && view->StringWidth(text, cut) > room) {
            cut--;
            // UTF-8 continuation bytes have the form 10xxxxxx. While the first dropped byte is
            // one, the cut is inside a character and moves back to its lead byte: a two-byte
            // letter after "a" takes cut from 3 to 1.
            while (cut > 0 && (uint8(text[cut]) & 0xC0) == 0x80)
                cut--;
        }
        BString shown(text, cut);
        shown.Append(kEllipsis);
        view->DrawString(shown.String(), baseline);
    }
    view->SetDrawingMode(mode);
}

void draw_chevron(BView* view, BPoint center, rgb_color color)
{
    view->SetHighColor(color);
    float x = std::floor(center.x);
    float y = std::floor(center.y) - 1;
    // Two arms start three pixels either side of x and meet at x when i is 3, giving a mark 7
    // pixels wide and 5 high around the centre.
    for (int32 i = 0; i < 4; i++) {
        view->FillRect(BRect(x - 3 + i, y + i - 1, x - 3 + i, y + i));
        view->FillRect(BRect(x + 3 - i, y + i - 1, x + 3 - i, y + i));
    }
}

void draw_check(BView* view, BRect r, rgb_color color)
{
    view->SetHighColor(color);
    // The mark is scaled to the shorter side and centred vertically, but starts at the left edge
    // of a wide box.
    float s = std::min(r.Width(), r.Height());
    float x = r.left;
    float y = r.top + (r.Height() - s) / 2;
    // Two strokes, two pixels thick: down to the bottom left, up to the top right.
    BPoint a(x + s * 0.15f, y + s * 0.55f);
    BPoint b(x + s * 0.40f, y + s * 0.80f);
    BPoint c(x + s * 0.88f, y + s * 0.20f);
    view->SetPenSize(2);
    view->StrokeLine(a, b);
    view->StrokeLine(b, c);
    // The pen goes back to 1, not to the size the caller had set.
    view->SetPenSize(1);
}

} // namespace kit::look
