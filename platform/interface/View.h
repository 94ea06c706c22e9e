// SPDX-License-Identifier: MIT
// A rectangle of a window that draws itself and handles input.
//
// Views form a tree under their window. A view's frame is in its parent's
// coordinates, its bounds in its own (always with the origin at 0, 0). Drawing
// happens in the window's thread, into the window's frame buffer, clipped to the
// view's visible frame (the frame cut by every ancestor) and, during an update,
// to the invalidated area. An update paints each view in tree order: the view
// colour (skipped for B_TRANSPARENT_COLOR), the view bitmap, then Draw, then its
// children. The colour and the bitmap are not painted under children, so a
// transparent child keeps what was on screen there. Draw is called whatever
// the flags say.
//
// Drawing modes: B_OP_COPY replaces pixels; B_OP_OVER skips transparent source
// pixels; B_OP_ALPHA blends by the source pixel's alpha (times the high colour's
// alpha with B_CONSTANT_ALPHA). B_RGB32 pictures count as opaque everywhere.
// Text is anti-aliased in the high colour, from its baseline.
#pragma once

#include "platform/app/Handler.h"
#include "platform/interface/Font.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Rect.h"

#include <vector>

class BBitmap;
class BMessage;
class BWindow;

namespace kit {
struct Target;
}

class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    ~BView() override;

    // Typed handlers; the window calls them from its thread.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void DrawAfterChildren(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    // During a drag, dragMessage is (a copy of) the message being dragged.
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void MakeFocus(bool focus = true);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);
    // Unhandled messages go on to the parent view, then to the window.
    void MessageReceived(BMessage* message) override;

    // The tree.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const { return int32(fChildren.size()); }
    BView* ChildAt(int32 index) const;
    BView* Parent() const; // null for a view added to the window itself
    BWindow* Window() const { return fWindow; }
    BView* FindView(const char* name) const;
    BView* NextSibling() const;
    BView* PreviousSibling() const;

    // Geometry.
    BRect Frame() const { return fFrame; }
    BRect Bounds() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dw, float dh);
    uint32 ResizingMode() const { return fResizingMode; }
    void SetResizingMode(uint32 mode) { fResizingMode = mode; }
    uint32 Flags() const { return fFlags; }
    void SetFlags(uint32 flags) { fFlags = flags; }
    bool IsHidden() const;
    void Hide();
    void Show();

    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;
    void ConvertToParent(BPoint* point) const;
    BPoint ConvertToParent(BPoint point) const;
    BRect ConvertToParent(BRect rect) const;
    void ConvertFromParent(BPoint* point) const;
    BPoint ConvertFromParent(BPoint point) const;
    BRect ConvertFromParent(BRect rect) const;
    // Window coordinates (the window's content area starts at 0, 0).
    BPoint ConvertToWindow(BPoint point) const;
    BRect ConvertToWindow(BRect rect) const;
    BPoint ConvertFromWindow(BPoint point) const;

    // State of drawing.
    void SetViewColor(rgb_color color) { fViewColor = color; }
    void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetViewColor(rgb_color {r, g, b, a});
    }
    rgb_color ViewColor() const { return fViewColor; }
    void SetHighColor(rgb_color color) { fHighColor = color; }
    void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetHighColor(rgb_color {r, g, b, a});
    }
    rgb_color HighColor() const { return fHighColor; }
    void SetLowColor(rgb_color color) { fLowColor = color; }
    void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
    {
        SetLowColor(rgb_color {r, g, b, a});
    }
    rgb_color LowColor() const { return fLowColor; }
    void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
    drawing_mode DrawingMode() const { return fDrawingMode; }
    void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
    void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
    void SetPenSize(float size) { fPenSize = size < 1 ? 1 : size; }
    float PenSize() const { return fPenSize; }
    void MovePenTo(BPoint where) { fPenLocation = where; }
    void MovePenTo(float x, float y) { fPenLocation = BPoint(x, y); }
    void MovePenBy(float dx, float dy) { fPenLocation += BPoint(dx, dy); }
    BPoint PenLocation() const { return fPenLocation; }

    // The view keeps its own copy of the bitmap. src is the part of the
    // bitmap shown, dst where it goes in the view; with B_TILE_BITMAP it is
    // repeated from dst's corner across the whole view.
    void SetViewBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect,
        uint32 followFlags = B_FOLLOW_TOP + B_FOLLOW_LEFT, uint32 options = B_TILE_BITMAP);
    void SetViewBitmap(const BBitmap* bitmap, uint32 followFlags = B_FOLLOW_TOP + B_FOLLOW_LEFT,
        uint32 options = B_TILE_BITMAP);
    void ClearViewBitmap();

    // Fonts. mask picks the properties taken from font (B_FONT_SIZE, ...).
    void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const { *font = fFont; }
    void SetFontSize(float size);
    void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }
    float StringWidth(const char* text) const { return fFont.StringWidth(text); }
    float StringWidth(const char* text, int32 length) const
    {
        return fFont.StringWidth(text, length);
    }

    // Drawing, in view coordinates, edges inclusive.
    void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
    void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH);
    void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap) { DrawBitmap(bitmap, fPenLocation); }
    void DrawBitmap(const BBitmap* bitmap, BRect dstRect);
    void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect);
    void DrawBitmapAsync(const BBitmap* bitmap, BPoint where) { DrawBitmap(bitmap, where); }
    void DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect) { DrawBitmap(bitmap, dstRect); }
    void DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
    {
        DrawBitmap(bitmap, srcRect, dstRect);
    }
    // The point is the left end of the text's baseline. The pen moves to the
    // end of the text.
    void DrawString(const char* text, BPoint where);
    void DrawString(const char* text, int32 length, BPoint where);
    void DrawString(const char* text) { DrawString(text, fPenLocation); }
    void DrawChar(char c, BPoint where);

    // Schedules a repaint of the view, or of a rectangle of it.
    void Invalidate();
    void Invalidate(BRect rect);
    // Puts what was drawn so far on screen at once.
    void Sync() const;
    void Flush() const;

    // Input.
    bool IsFocus() const;
    // Where the pointer is in this view and which buttons are held. While the
    // window handles a mouse message this answers that message's state.
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
    // Starts dragging: the kit owns bitmap from now on and shows it under the
    // pointer, its point offset at the pointer's tip; on release, message goes
    // to the view under the pointer with replyTo as its reply target.
    void DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset,
        BHandler* replyTo = nullptr);
    void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo = nullptr)
    {
        DragMessage(message, bitmap, B_OP_COPY, offset, replyTo);
    }
    void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);

private:
    friend class BWindow;
    friend class _ViewPainter;

    void _Attach(BWindow* window);
    void _Detach();
    void _ParentResized(float dw, float dh);
    void _InvalidateFrameInParent();
    BView* _ViewAt(BPoint where); // where in this view's coordinates
    void _SetWindowOrigin();
    void _PaintBackground(); // view colour and view bitmap, during an update
    void _PaintBackgroundPart(const kit::Target& target);

    BRect fFrame;
    uint32 fResizingMode;
    uint32 fFlags;
    BView* fParent = nullptr;
    BWindow* fWindow = nullptr;
    std::vector<BView*> fChildren;
    int32 fHideLevel = 0;
    bool fIsTop = false; // the window's own root view

    // The top-left corner of the bounds in window coordinates.
    BPoint fWindowOrigin;

    rgb_color fViewColor = {216, 216, 216, 255};
    rgb_color fHighColor = {0, 0, 0, 255};
    rgb_color fLowColor = {255, 255, 255, 255};
    drawing_mode fDrawingMode = B_OP_COPY;
    source_alpha fSourceAlpha = B_PIXEL_ALPHA;
    alpha_function fAlphaFunction = B_ALPHA_OVERLAY;
    float fPenSize = 1;
    BPoint fPenLocation;
    BFont fFont;

    BBitmap* fViewBitmap = nullptr;
    BRect fViewBitmapSrc;
    BRect fViewBitmapDst;
    uint32 fViewBitmapOptions = 0;
};
