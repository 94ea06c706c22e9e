// SPDX-License-Identifier: MIT
#include "platform/interface/View.h"

#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/FontCache.h"
#include "platform/interface/Painter.h"
#include "platform/interface/Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds to the nearest pixel, halves upwards: 2.5 gives 3 and -2.5 gives -2. The limits of 100
// million keep the conversion to int32 defined and leave room to add an origin and a size without
// overflow.
int32 pix(float v)
{
    if (!(v == v)) // NaN
        return 0;
    double r = std::floor(double(v) + 0.5);
    if (r > 1e8)
        return 100000000;
    if (r < -1e8)
        return -100000000;
    return int32(r);
}

// All four edges are inclusive pixel positions: 0 to 9 is ten pixels.
kit::IntRect int_rect(BRect r)
{
    return kit::IntRect {pix(r.left), pix(r.top), pix(r.right), pix(r.bottom)};
}

} // namespace

// Builds drawing targets for a view: the window's frame buffer, clipped to
// the view's visible frame and, during an update, to the area being painted.
class _ViewPainter {
public:
    // Fills in the target and the state for one drawing call. When it returns false (no window, no
    // pixels or an empty clip) both are left as they were and the caller must not paint.
    static bool Begin(const BView* view, kit::Target* target, kit::DrawState* state)
    {
        BWindow* window = view->fWindow;
        if (!window || window->fPixels.empty())
            return false;
        kit::IntRect clip = Visible(view);
        // During an update, drawing stays inside the area being painted, even if Draw paints the
        // whole view.
        if (window->fInUpdate)
            clip = clip & int_rect(window->fUpdateClip);
        clip = clip & kit::IntRect {0, 0, window->fWidth - 1, window->fHeight - 1};
        if (!clip.IsValid())
            return false;
        // Reached only when some pixel can be painted, so a call that is clipped away does not
        // begin drawing in the window.
        window->_BeginDrawing();
        // The target only borrows the window's pixels. It is built anew for every drawing call and
        // must not be kept.
        target->pixels = window->fPixels.data();
        target->width = window->fWidth;
        target->height = window->fHeight;
        target->clip = clip;
        state->mode = view->fDrawingMode;
        state->srcAlpha = view->fSourceAlpha;
        state->alphaFunc = view->fAlphaFunction;
        state->high = view->fHighColor;
        state->low = view->fLowColor;
        return true;
    }

    // The view's bounds cut by every ancestor, in window pixels.
    static kit::IntRect Visible(const BView* view)
    {
        kit::IntRect r = Bounds(view);
        // The loop starts at the view itself, for its own hide level; its bounds are in r already.
        for (const BView* v = view; v; v = v->fParent) {
            if (v->fHideLevel > 0)
                return kit::IntRect {};
            if (v != view)
                r = r & Bounds(v);
        }
        return r;
    }

    // Rounds the origin and the size separately, so a view has the same number of pixels wherever
    // it lies. At x 0.4 with a width of 9.4 it covers 0 to 9; rounding the right edge, 9.8, would
    // give 10.
    static kit::IntRect Bounds(const BView* v)
    {
        int32 x = pix(v->fWindowOrigin.x), y = pix(v->fWindowOrigin.y);
        return kit::IntRect {x, y, x + pix(v->fFrame.Width()), y + pix(v->fFrame.Height())};
    }

    // Notes painted pixels in the window's list of changes. Callers may pass the full shape, since
    // it is cut to the clip here.
    static void Touched(const BView* view, kit::IntRect r, const kit::Target& t)
    {
        r = r & t.clip;
        if (!r.IsValid())
            return;
        BWindow* w = view->fWindow;
        BRect b(float(r.left), float(r.top), float(r.right), float(r.bottom));
        w->fChanged.Add(b);
    }

    static kit::IntRect ToWindow(const BView* v, BRect r)
    {
        return int_rect(r.OffsetByCopy(v->fWindowOrigin.x, v->fWindowOrigin.y));
    }
};

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags)
{
}

// Deletes the children along with the view. The derived part of the object is gone by now, so
// hooks called for this view from here run the versions of BView, not the overrides.
BView::~BView()
{
    if (fParent)
        RemoveSelf();
    // RemoveChild changes the list, so the last child is taken anew each time. It is removed
    // before it is deleted, so its own destructor finds no parent to leave.
    while (!fChildren.empty()) {
        BView* child = fChildren.back();
        RemoveChild(child);
        delete child;
    }
    delete fViewBitmap;
}

// Typed handlers: the defaults do nothing.
void BView::AttachedToWindow()
{
}
void BView::AllAttached()
{
}
void BView::DetachedFromWindow()
{
}
void BView::AllDetached()
{
}
void BView::Draw(BRect)
{
}
void BView::DrawAfterChildren(BRect)
{
}
void BView::MouseDown(BPoint)
{
}
void BView::MouseUp(BPoint)
{
}
void BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}
void BView::KeyDown(const char*, int32)
{
}
void BView::KeyUp(const char*, int32)
{
}
void BView::FrameMoved(BPoint)
{
}
void BView::FrameResized(float, float)
{
}
void BView::WindowActivated(bool)
{
}

void BView::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

// Does nothing without a window. Giving up the focus works only for the view that has it, so a
// late MakeFocus(false) cannot take it from another view.
void BView::MakeFocus(bool focus)
{
    if (!fWindow)
        return;
    if (focus) {
        if (fWindow->fFocus != this)
            fWindow->_SetFocus(this);
    } else if (fWindow->fFocus == this) {
        fWindow->_SetFocus(nullptr);
    }
}

bool BView::IsFocus() const
{
    return fWindow && fWindow->fFocus == this;
}

// The tree ----------------------------------------------------------------

void BView::AddChild(BView* child, BView* before)
{
    // A child must be taken out of its old parent before it can be added elsewhere. The top view
    // of a window is never a child.
    if (!child || child->fParent || child == this || child->fIsTop)
        return;
    // If `before` is not among the children, find returns the end and the child is added last.
    auto at = std::find(fChildren.begin(), fChildren.end(), before);
    fChildren.insert(before ? at : fChildren.end(), child);
    child->fParent = this;
    // The origins come before attaching, so that the AttachedToWindow hooks can already convert
    // coordinates.
    child->_SetWindowOrigin();
    if (fWindow) {
        child->_Attach(fWindow);
        child->_InvalidateFrameInParent();
    }
}

// Takes the child out without deleting it; it then belongs to the caller.
bool BView::RemoveChild(BView* child)
{
    if (!child || child->fParent != this)
        return false;
    if (fWindow) {
        // Must come before _Detach, which clears the child's window and with it the way to have
        // the place redrawn.
        child->_InvalidateFrameInParent();
        child->_Detach();
    }
    // A hook of the child may have taken it out already.
    auto it = std::find(fChildren.begin(), fChildren.end(), child);
    if (it != fChildren.end())
        fChildren.erase(it);
    child->fParent = nullptr;
    return true;
}

bool BView::RemoveSelf()
{
    return fParent ? fParent->RemoveChild(this) : false;
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || index >= int32(fChildren.size()))
        return nullptr;
    return fChildren[size_t(index)];
}

BView* BView::Parent() const
{
    // The top view stays internal: a view placed directly in the window reports no parent.
    return (fParent && !fParent->fIsTop) ? fParent : nullptr;
}

BView* BView::FindView(const char* name) const
{
    if (!name)
        return nullptr;
    // Depth first: everything below one child is searched before the next child. The view itself
    // is not compared.
    for (BView* child : fChildren) {
        if (child->Name() && strcmp(child->Name(), name) == 0)
            return child;
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BView* BView::NextSibling() const
{
    if (!fParent)
        return nullptr;
    auto& s = fParent->fChildren;
    // A view not found in the list, like the last one, has no next sibling.
    auto it = std::find(s.begin(), s.end(), this);
    return (it == s.end() || it + 1 == s.end()) ? nullptr : *(it + 1);
}

BView* BView::PreviousSibling() const
{
    if (!fParent)
        return nullptr;
    auto& s = fParent->fChildren;
    auto it = std::find(s.begin(), s.end(), this);
    return (it == s.end() || it == s.begin()) ? nullptr : *(it - 1);
}

// A view gets AttachedToWindow before its children are attached and AllAttached after them.
// Messages it does not handle go on to its parent, or to the window if it lies directly under the
// top view.
void BView::_Attach(BWindow* window)
{
    fWindow = window;
    window->AddHandler(this);
    SetNextHandler(fParent && !fParent->fIsTop ? static_cast<BHandler*>(fParent)
                                               : static_cast<BHandler*>(window));
    AttachedToWindow();
    // Children added by AttachedToWindow are attached by AddChild itself.
    for (size_t i = 0; i < fChildren.size(); i++) {
        // Counted by index, as a hook may add children and so move the storage of the list. Those
        // that have a window already are not attached twice.
        if (!fChildren[i]->fWindow)
            fChildren[i]->_Attach(window);
    }
    AllAttached();
}

void BView::_Detach()
{
    // The hooks may change the tree (a view that loses the focus may remove
    // itself), so the window and the children are taken first.
    BWindow* window = fWindow;
    DetachedFromWindow();
    std::vector<BView*> children = fChildren;
    for (BView* child : children) {
        // Passes over a child that a hook has moved to another parent or already detached.
        if (child->fParent == this && child->fWindow)
            child->_Detach();
    }
    AllDetached();
    if (window) {
        window->_ViewDetached(this);
        window->RemoveHandler(this);
    }
    // Cleared last, so that both hooks can still use the window.
    fWindow = nullptr;
}

// fWindowOrigin keeps the sum of all offsets up to the window: a child at (5, 5) in a parent at
// (10, 20) gets (15, 25). It must be worked out again, with everything below, whenever a parent or
// the corner of a frame changes.
void BView::_SetWindowOrigin()
{
    if (fParent)
        fWindowOrigin = fParent->fWindowOrigin + fFrame.LeftTop();
    else
        fWindowOrigin = fIsTop ? BPoint(0, 0) : fFrame.LeftTop();
    for (BView* child : fChildren)
        child->_SetWindowOrigin();
}

// Finds the deepest visible view at a point given in this view's own coordinates. A child is not
// hit where it reaches outside its parent, since the parent's bounds are tested first.
BView* BView::_ViewAt(BPoint where)
{
    if (fHideLevel > 0 || !Bounds().Contains(where))
        return nullptr;
    // Later children are drawn over earlier ones, so they are hit first.
    for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it) {
        BView* child = *it;
        if (BView* hit = child->_ViewAt(where - child->fFrame.LeftTop()))
            return hit;
    }
    return this;
}

// Goes to the window directly, not through Invalidate, so the area is not cut to what is visible
// of the view.
void BView::_InvalidateFrameInParent()
{
    if (!fWindow)
        return;
    BRect r = Bounds().OffsetByCopy(fWindowOrigin.x, fWindowOrigin.y);
    fWindow->_Invalidate(r);
}

// Geometry ------------------------------------------------------------------

BRect BView::Bounds() const
{
    // Width is right minus left, so a frame from 10 to 19 gives 0 to 9, which is ten pixels.
    return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

bool BView::IsHidden() const
{
    for (const BView* v = this; v; v = v->fParent) {
        if (v->fHideLevel > 0)
            return true;
    }
    return fWindow ? fWindow->IsHidden() : false;
}

// Calls nest: a view hidden twice needs two calls of Show. Only the first Hide and the last Show
// have the area redrawn.
void BView::Hide()
{
    if (fHideLevel == 0)
        _InvalidateFrameInParent();
    fHideLevel++;
}

void BView::Show()
{
    // A Show without a Hide before it changes nothing; the level does not go below zero.
    if (fHideLevel > 0 && --fHideLevel == 0)
        _InvalidateFrameInParent();
}

void BView::MoveTo(BPoint where)
{
    if (where == fFrame.LeftTop())
        return;
    // Redraws the old place, and after the move the new one. The origin has to be updated in
    // between, as the area is computed from it.
    _InvalidateFrameInParent();
    fFrame.OffsetTo(where);
    _SetWindowOrigin();
    _InvalidateFrameInParent();
    if (fWindow && (fFlags & B_FRAME_EVENTS))
        FrameMoved(where);
}

void BView::MoveBy(float dx, float dy)
{
    MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
    float dw = width - fFrame.Width(), dh = height - fFrame.Height();
    if (dw == 0 && dh == 0)
        return;
    _InvalidateFrameInParent();
    fFrame.right = fFrame.left + width;
    fFrame.bottom = fFrame.top + height;
    // The children are laid out before FrameResized is called, so the hook sees them in their new
    // places.
    for (BView* child : fChildren)
        child->_ParentResized(dw, dh);
    _InvalidateFrameInParent();
    if (fWindow && (fFlags & B_FRAME_EVENTS))
        FrameResized(width, height);
}

void BView::ResizeBy(float dw, float dh)
{
    ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

// Moves each edge by its own rule when the parent has grown by dw and dh (negative when it
// shrank).
void BView::_ParentResized(float dw, float dh)
{
    auto shift = [](uint32 rule, float d, bool farEdge) -> float {
        switch (rule) {
        case _VIEW_RIGHT_:
        case _VIEW_BOTTOM_:
            return d;
        case _VIEW_CENTER_:
            // Half the growth keeps a centred edge at the same distance from the middle of the
            // parent.
            return d / 2;
        default:
            (void)farEdge;
            return 0;
        }
    };
    // The mode holds one rule of four bits per edge: top, left, bottom, right, from high to low.
    // If the left edge stays and the right one follows, a parent 20 wider makes the view 20 wider;
    // if both follow, the view moves by 20.
    uint32 top = (fResizingMode >> 12) & 0xF, left = (fResizingMode >> 8) & 0xF;
    uint32 bottom = (fResizingMode >> 4) & 0xF, right = fResizingMode & 0xF;
    BRect f = fFrame;
    f.left += shift(left, dw, false);
    f.right += shift(right, dw, true);
    f.top += shift(top, dh, false);
    f.bottom += shift(bottom, dh, true);
    if (f.Width() != fFrame.Width() || f.Height() != fFrame.Height()) {
        // The move goes first, with the old size; ResizeTo then passes the change of size on to
        // this view's own children.
        MoveTo(f.LeftTop());
        ResizeTo(f.Width(), f.Height());
    } else {
        MoveTo(f.LeftTop());
    }
}

BPoint BView::ConvertToWindow(BPoint p) const
{
    return p + fWindowOrigin;
}

BRect BView::ConvertToWindow(BRect r) const
{
    return r.OffsetByCopy(fWindowOrigin.x, fWindowOrigin.y);
}

BPoint BView::ConvertFromWindow(BPoint p) const
{
    return p - fWindowOrigin;
}

void BView::ConvertToScreen(BPoint* p) const
{
    *p = ConvertToScreen(*p);
}

BPoint BView::ConvertToScreen(BPoint p) const
{
    BPoint w = ConvertToWindow(p);
    // Without a window the result stays in the coordinates of the topmost ancestor.
    if (fWindow)
        w += fWindow->Frame().LeftTop();
    return w;
}

void BView::ConvertToScreen(BRect* r) const
{
    *r = ConvertToScreen(*r);
}

BRect BView::ConvertToScreen(BRect r) const
{
    // Only the corner is converted; the size stays, as no conversion here scales.
    BPoint lt = ConvertToScreen(r.LeftTop());
    return r.OffsetToCopy(lt.x, lt.y);
}

void BView::ConvertFromScreen(BPoint* p) const
{
    *p = ConvertFromScreen(*p);
}

BPoint BView::ConvertFromScreen(BPoint p) const
{
    // Undoes ConvertToScreen in reverse order: first the window's corner, then the view's origin.
    if (fWindow)
        p -= fWindow->Frame().LeftTop();
    return ConvertFromWindow(p);
}

void BView::ConvertFromScreen(BRect* r) const
{
    *r = ConvertFromScreen(*r);
}

BRect BView::ConvertFromScreen(BRect r) const
{
    BPoint lt = ConvertFromScreen(r.LeftTop());
    return r.OffsetToCopy(lt.x, lt.y);
}

void BView::ConvertToParent(BPoint* p) const
{
    *p = ConvertToParent(*p);
}

BPoint BView::ConvertToParent(BPoint p) const
{
    return p + fFrame.LeftTop();
}

BRect BView::ConvertToParent(BRect r) const
{
    return r.OffsetByCopy(fFrame.left, fFrame.top);
}

void BView::ConvertFromParent(BPoint* p) const
{
    *p = ConvertFromParent(*p);
}

BPoint BView::ConvertFromParent(BPoint p) const
{
    return p - fFrame.LeftTop();
}

BRect BView::ConvertFromParent(BRect r) const
{
    return r.OffsetByCopy(-fFrame.left, -fFrame.top);
}

// State ----------------------------------------------------------------------

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
    fSourceAlpha = srcAlpha;
    fAlphaFunction = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
    if (srcAlpha)
        *srcAlpha = fSourceAlpha;
    if (alphaFunc)
        *alphaFunc = fAlphaFunction;
}

void BView::SetViewBitmap(
    const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32, uint32 options)
{
    // The view owns the BBitmap object it keeps, so the old one is deleted here. A null or invalid
    // bitmap leaves the view without one.
    delete fViewBitmap;
    fViewBitmap = nullptr;
    if (bitmap && bitmap->IsValid()) {
        fViewBitmap = new BBitmap(*bitmap);
        // A copy that could not be made is dropped, so fViewBitmap is either null or valid and the
        // painting code need not check it again.
        if (!fViewBitmap->IsValid()) {
            delete fViewBitmap;
            fViewBitmap = nullptr;
        }
    }
    fViewBitmapSrc = srcRect;
    fViewBitmapDst = dstRect;
    fViewBitmapOptions = options;
    Invalidate();
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32 followFlags, uint32 options)
{
    BRect b = bitmap ? bitmap->Bounds() : BRect();
    // The whole picture at its own size, placed at the view's top left corner.
    SetViewBitmap(bitmap, b, b.OffsetToCopy(0, 0), followFlags, options);
}

void BView::ClearViewBitmap()
{
    delete fViewBitmap;
    fViewBitmap = nullptr;
    Invalidate();
}

// Takes over only the parts named by the mask and does not redraw the view.
void BView::SetFont(const BFont* font, uint32 mask)
{
    if (!font)
        return;
    if (mask & B_FONT_FAMILY_AND_STYLE) {
        // The assignment replaces the whole font, so the old size is put back unless the mask asks
        // for the new one too.
        float size = fFont.Size();
        fFont = *font;
        if (!(mask & B_FONT_SIZE))
            fFont.SetSize(size);
    } else if (mask & B_FONT_FACE) {
        fFont.SetFace(font->Face());
    }
    if (mask & B_FONT_SIZE)
        fFont.SetSize(font->Size());
}

void BView::SetFontSize(float size)
{
    fFont.SetSize(size);
}

// Drawing --------------------------------------------------------------------

void BView::FillRect(BRect rect, pattern p)
{
    kit::Target t;
    kit::DrawState s;
    if (!rect.IsValid() || !_ViewPainter::Begin(this, &t, &s))
        return;
    kit::IntRect r = _ViewPainter::ToWindow(this, rect);
    kit::fill_rect(t, r, s, p);
    // Every drawing method ends this way: the painted area is added to the window's changes.
    _ViewPainter::Touched(this, r, t);
}

void BView::StrokeRect(BRect rect, pattern p)
{
    kit::Target t;
    kit::DrawState s;
    if (!rect.IsValid() || !_ViewPainter::Begin(this, &t, &s))
        return;
    kit::IntRect r = _ViewPainter::ToWindow(this, rect);
    // Top and bottom take the full width and the sides only the rows between, so no corner is
    // painted twice, which would show in a mode that blends or inverts.
    kit::fill_rect(t, kit::IntRect {r.left, r.top, r.right, r.top}, s, p);
    if (r.bottom > r.top)
        kit::fill_rect(t, kit::IntRect {r.left, r.bottom, r.right, r.bottom}, s, p);
    // A rectangle of one or two rows is covered by the lines above and has no rows left for the
    // sides.
    if (r.bottom - r.top > 1) {
        kit::fill_rect(t, kit::IntRect {r.left, r.top + 1, r.left, r.bottom - 1}, s, p);
        if (r.right > r.left)
            kit::fill_rect(t, kit::IntRect {r.right, r.top + 1, r.right, r.bottom - 1}, s, p);
    }
    _ViewPainter::Touched(this, r, t);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
    // The pen moves even when nothing is visible, so a following StrokeLine(end) starts at the
    // right point.
    fPenLocation = end;
    kit::Target t;
    kit::DrawState s;
    if (!_ViewPainter::Begin(this, &t, &s))
        return;
    BPoint a = ConvertToWindow(start), b = ConvertToWindow(end);
    kit::stroke_line(t, pix(a.x), pix(a.y), pix(b.x), pix(b.y), s, p);
    // A line may run in any direction, so its corners are sorted first; a rectangle with its right
    // edge left of its left edge would not be valid.
    _ViewPainter::Touched(this,
        kit::IntRect {std::min(pix(a.x), pix(b.x)), std::min(pix(a.y), pix(b.y)),
            std::max(pix(a.x), pix(b.x)), std::max(pix(a.y), pix(b.y))},
        t);
}

void BView::StrokeLine(BPoint end, pattern p)
{
    StrokeLine(fPenLocation, end, p);
}

void BView::FillEllipse(BRect rect, pattern p)
{
    kit::Target t;
    kit::DrawState s;
    if (!rect.IsValid() || !_ViewPainter::Begin(this, &t, &s))
        return;
    kit::IntRect r = _ViewPainter::ToWindow(this, rect);
    kit::fill_ellipse(t, r, s, p);
    _ViewPainter::Touched(this, r, t);
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
    kit::Target t;
    kit::DrawState s;
    if (!rect.IsValid() || !_ViewPainter::Begin(this, &t, &s))
        return;
    kit::IntRect r = _ViewPainter::ToWindow(this, rect);
    kit::stroke_ellipse(t, r, s, p);
    _ViewPainter::Touched(this, r, t);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
    if (!bitmap || !bitmap->IsValid())
        return;
    kit::Target t;
    kit::DrawState s;
    if (!_ViewPainter::Begin(this, &t, &s))
        return;
    BPoint w = ConvertToWindow(where);
    int32 x = pix(w.x), y = pix(w.y);
    kit::IntRect src {0, 0, bitmap->Width() - 1, bitmap->Height() - 1};
    // The same size as the source, so nothing is scaled.
    kit::IntRect dst {x, y, x + bitmap->Width() - 1, y + bitmap->Height() - 1};
    kit::draw_bitmap(t, bitmap, src, dst, s);
    _ViewPainter::Touched(this, dst, t);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
    if (!bitmap)
        return;
    DrawBitmap(bitmap, bitmap->Bounds(), dstRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
    if (!bitmap || !bitmap->IsValid() || !srcRect.IsValid() || !dstRect.IsValid())
        return;
    kit::Target t;
    kit::DrawState s;
    if (!_ViewPainter::Begin(this, &t, &s))
        return;
    BRect b = bitmap->Bounds();
    // Bounds need not start at zero, but pixels do: with bounds starting at 10, a source at 12
    // begins at pixel 2.
    kit::IntRect src = int_rect(srcRect.OffsetByCopy(-b.left, -b.top));
    kit::IntRect dst = _ViewPainter::ToWindow(this, dstRect);
    kit::draw_bitmap(t, bitmap, src, dst, s);
    _ViewPainter::Touched(this, dst, t);
}

void BView::DrawString(const char* text, BPoint where)
{
    DrawString(text, text ? int32(strlen(text)) : 0, where);
}

void BView::DrawChar(char c, BPoint where)
{
    // Passes a single byte, so this can draw only characters that take one byte. The length stands
    // in for the missing terminator.
    DrawString(&c, 1, where);
}

void BView::DrawString(const char* text, int32 length, BPoint where)
{
    if (!text || length <= 0)
        return;
    // The text ends at `length` or at a zero byte, whichever comes first.
    int32 n = 0;
    while (n < length && text[n])
        n++;
    // Look the glyphs up under the font lock; draw them without it.
    const kit::Glyph* inline_glyphs[128];
    std::vector<const kit::Glyph*> more;
    const kit::Glyph** glyphs = inline_glyphs;
    int32 count = 0;
    {
        std::lock_guard<std::mutex> lock(kit::font_lock());
        kit::FontFace* face = kit::face_for(fFont);
        // Without a font face nothing is drawn and the pen stays where it was.
        if (!face)
            return;
        // A character takes at least one byte, so n places always suffice. Texts of up to 128
        // bytes need no allocation.
        if (n > 128) {
            more.resize(size_t(n));
            glyphs = more.data();
        }
        int32 i = 0;
        while (i < n)
            glyphs[count++] = face->GlyphFor(kit::next_code_point(text, n, &i));
    }
    float advance = 0;
    kit::Target t;
    kit::DrawState s;
    bool visible = _ViewPainter::Begin(this, &t, &s);
    BPoint w = ConvertToWindow(where);
    int32 baseline = pix(w.y);
    // A generous box, 256 pixels above and below the baseline, in place of the exact glyph
    // heights; Touched cuts it to the clip.
    kit::IntRect touched {pix(w.x), baseline - 256, pix(w.x), baseline + 256};
    for (int32 k = 0; k < count; k++) {
        const kit::Glyph* g = glyphs[k];
        // The exact sum is rounded for each glyph, so errors do not add up: advances of 7.4 put
        // the pen at 0, 7 and 15, not 14.
        int32 pen = pix(w.x + advance);
        if (visible) {
            if (pen > t.clip.right)
                visible = false; // the rest is past the clip
            else
                kit::draw_glyph(t, *g, pen, baseline, s);
        }
        // Goes on past the clip, because the pen has to end up behind the whole text.
        advance += g->advance;
    }
    touched.right = pix(w.x + advance) + 4;
    touched.left -= 4;
    // `visible` may have been cleared at the right edge of the clip, after glyphs were drawn.
    // Asking again tells whether there was anything to paint on at all.
    if (_ViewPainter::Begin(this, &t, &s))
        _ViewPainter::Touched(this, touched, t);
    fPenLocation = BPoint(where.x + advance, where.y);
}

void BView::Invalidate()
{
    Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
    if (!fWindow || !rect.IsValid())
        return;
    // Only the part that can be seen is passed on; a rectangle wholly outside it causes no redraw.
    kit::IntRect r = _ViewPainter::ToWindow(this, rect) & _ViewPainter::Visible(this);
    if (!r.IsValid())
        return;
    fWindow->_Invalidate(BRect(float(r.left), float(r.top), float(r.right), float(r.bottom)));
}

void BView::Sync() const
{
    if (fWindow)
        fWindow->Sync();
}

void BView::Flush() const
{
    if (fWindow)
        fWindow->Flush();
}

// Input ------------------------------------------------------------------

void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
    BPoint where;
    uint32 held = 0;
    if (fWindow) {
        // While the window has a current mouse message, position and buttons come from that
        // message, so they match each other; otherwise the present state is asked for.
        if (fWindow->fCurrentMouse) {
            fWindow->fCurrentMouse->FindPoint("where", &where);
            int32 b = 0;
            fWindow->fCurrentMouse->FindInt32("buttons", &b);
            held = uint32(b);
        } else {
            where = fWindow->fPeer->Mouse();
            held = kit::display()->Buttons();
        }
    }
    if (location)
        *location = ConvertFromWindow(where);
    if (buttons)
        *buttons = held;
}

// Takes over `bitmap` in every case: it is deleted at once if no drag can start, and otherwise
// belongs to the drag. The message stays with the caller.
void BView::DragMessage(
    BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset, BHandler* replyTo)
{
    if (!fWindow || !message) {
        delete bitmap;
        return;
    }
    auto drag = std::make_unique<kit::DragState>();
    drag->message = *message;
    drag->bitmap.reset(bitmap);
    drag->mode = dragMode;
    drag->offset = offset;
    drag->replyTo = BMessenger(replyTo ? replyTo : this);
    drag->sourceWindow = fWindow->fPeer->Id();
    kit::display()->StartDrag(std::move(drag));
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
    // Without a picture the outline of the rectangle is dragged.
    int32 w = std::max(1, pix(dragRect.Width()) + 1), h = std::max(1, pix(dragRect.Height()) + 1);
    // Limits the outline to 1024 by 1024 pixels, about 4 MB at four bytes each, however large the
    // rectangle is.
    w = std::min(w, 1024);
    h = std::min(h, 1024);
    BBitmap* outline = new BBitmap(BRect(0, 0, float(w - 1), float(h - 1)), B_RGBA32);
    if (outline->IsValid()) {
        uint32* p = static_cast<uint32*>(outline->Bits());
        for (int32 y = 0; y < h; y++) {
            for (int32 x = 0; x < w; x++) {
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    p[size_t(y) * size_t(w) + size_t(x)] = 0xC0000000u;
            }
        }
    }
    BPoint where;
    GetMouse(&where, nullptr);
    // The offset is the place of the mouse inside the rectangle: a mouse at (15, 30) over a
    // rectangle starting at (10, 20) gives (5, 10).
    DragMessage(message, outline, B_OP_ALPHA, where - dragRect.LeftTop(), replyTo);
}

namespace {

// Rounds down for negative values too, where the plain division rounds towards zero: -1 by 8 gives
// -1, not 0, and -8 by 8 gives -1. `b` must be positive.
int32 floor_div(int32 a, int32 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The parts of r not covered by cut (at most four).
void subtract(const kit::IntRect& r, const kit::IntRect& cut, std::vector<kit::IntRect>* out)
{
    kit::IntRect c = r & cut;
    if (!c.IsValid()) {
        out->push_back(r);
        return;
    }
    // The strips above and below take the full width, those at the sides only the height of the
    // cut, so the pieces never overlap. Cutting 3 to 5 both ways out of 0 to 9 leaves rows 0 to 2,
    // rows 6 to 9, and columns 0 to 2 and 6 to 9 of rows 3 to 5.
    if (r.top < c.top)
        out->push_back(kit::IntRect {r.left, r.top, r.right, c.top - 1});
    if (c.bottom < r.bottom)
        out->push_back(kit::IntRect {r.left, c.bottom + 1, r.right, r.bottom});
    if (r.left < c.left)
        out->push_back(kit::IntRect {r.left, c.top, c.left - 1, c.bottom});
    if (c.right < r.right)
        out->push_back(kit::IntRect {c.right + 1, c.top, r.right, c.bottom});
}

} // namespace

void BView::_PaintBackground()
{
    kit::Target t;
    kit::DrawState s;
    if (!_ViewPainter::Begin(this, &t, &s))
        return;
    if (fViewColor == B_TRANSPARENT_COLOR && !fViewBitmap)
        return;
    // Children cover their part of the view: it is not erased under them, so
    // a transparent child shows what was there before.
    std::vector<kit::IntRect> parts {t.clip}, next;
    for (BView* child : fChildren) {
        // A hidden child covers nothing, so the background is painted in its place.
        if (child->fHideLevel > 0)
            continue;
        kit::IntRect cut = _ViewPainter::Bounds(child);
        next.clear();
        for (const kit::IntRect& part : parts)
            subtract(part, cut, &next);
        parts.swap(next);
    }
    // The parts do not overlap, so a picture with alpha is blended only once onto each pixel.
    for (const kit::IntRect& part : parts) {
        kit::Target piece = t;
        piece.clip = part;
        _PaintBackgroundPart(piece);
        _ViewPainter::Touched(this, part, piece);
    }
}

void BView::_PaintBackgroundPart(const kit::Target& t)
{
    // Uses its own state, as the view's colours and drawing mode are meant for Draw. The colour
    // comes first, so it shows through a picture with alpha.
    if (fViewColor != B_TRANSPARENT_COLOR) {
        kit::DrawState erase;
        erase.mode = B_OP_COPY;
        erase.high = fViewColor;
        kit::fill_rect(t, t.clip, erase, B_SOLID_HIGH);
    }
    if (!fViewBitmap)
        return;
    BRect bb = fViewBitmap->Bounds();
    kit::IntRect asked = int_rect(fViewBitmapSrc.OffsetByCopy(-bb.left, -bb.top));
    kit::IntRect src
        = asked & kit::IntRect {0, 0, fViewBitmap->Width() - 1, fViewBitmap->Height() - 1};
    kit::IntRect dst = _ViewPainter::ToWindow(this, fViewBitmapDst);
    if (!src.IsValid() || !dst.IsValid() || !asked.IsValid())
        return;
    // A source reaching past the picture (the view's bounds over a smaller
    // picture) loses the same part of the destination, so the picture keeps
    // its scale and tiles at its own size rather than being stretched.
    if (src.left != asked.left || src.top != asked.top || src.right != asked.right
        || src.bottom != asked.bottom) {
        // 64 bits, because the products below can exceed an int32.
        int64 aw = asked.right - asked.left + 1, ah = asked.bottom - asked.top + 1;
        int64 dw = dst.right - dst.left + 1, dh = dst.bottom - dst.top + 1;
        kit::IntRect cut;
        cut.left = int32(dst.left + (src.left - asked.left) * dw / aw);
        cut.top = int32(dst.top + (src.top - asked.top) * dh / ah);
        // Edges are inclusive, hence the + 1 before scaling and the - 1 after. For a source of 0
        // to 99 over a picture 40 wide and a destination of 0 to 199, this gives 40 * 200 / 100 -
        // 1 = 79, which keeps the scale of 2.
        cut.right = int32(dst.left + (src.right + 1 - asked.left) * dw / aw - 1);
        cut.bottom = int32(dst.top + (src.bottom + 1 - asked.top) * dh / ah - 1);
        dst = cut;
        if (!dst.IsValid())
            return;
    }
    kit::DrawState draw;
    // Only a format with alpha is blended; others replace the pixels.
    draw.mode = fViewBitmap->ColorSpace() == B_RGBA32 ? B_OP_ALPHA : B_OP_COPY;
    draw.srcAlpha = B_PIXEL_ALPHA;
    int32 tw = dst.right - dst.left + 1, th = dst.bottom - dst.top + 1;
    bool tileX = fViewBitmapOptions & B_TILE_BITMAP_X, tileY = fViewBitmapOptions & B_TILE_BITMAP_Y;
    // Tiles start at the destination's corner and repeat both ways across the clip.
    int32 x0 = tileX ? dst.left + floor_div(t.clip.left - dst.left, tw) * tw : dst.left;
    // Goes to the last tile that starts at or before the clip: from 5, with tiles 10 high and a
    // clip from 32, floor_div(27, 10) is 2, so the first tile covers 25 to 34. Counting from the
    // destination, not the clip, keeps the pattern continuous across the separately painted parts.
    int32 y0 = tileY ? dst.top + floor_div(t.clip.top - dst.top, th) * th : dst.top;
    // Without tiling the start and the end are equal, so the loop draws the picture once in this
    // direction.
    int32 x1 = tileX ? t.clip.right : dst.left;
    int32 y1 = tileY ? t.clip.bottom : dst.top;
    for (int32 y = y0; y <= y1; y += th) {
        for (int32 x = x0; x <= x1; x += tw)
            kit::draw_bitmap(
                t, fViewBitmap, src, kit::IntRect {x, y, x + tw - 1, y + th - 1}, draw);
    }
}
