// SPDX-License-Identifier: MIT
// A labelled one-line text field.
//
// The label sits on the left, the editable box on the right of the divider.
// Text is UTF-8: typing inserts whole characters at the caret, Backspace and
// Delete remove one whole character, the arrow keys, Home and End move the
// caret by characters. A length limit (SetMaxBytes) always cuts on a
// character boundary, so the text never ends in half a character. Coming into
// the field with the keyboard (or a double click, or Command+A) selects the
// whole text, so typing replaces it. Enter belongs to the window's default
// button; the field's message, if it has one, is sent when the field loses the
// focus after a change (or on Enter, in a window without a default button).
#pragma once

#include "platform/interface/Control.h"

class BTextControl : public BControl {
public:
    BTextControl(BRect frame, const char* name, const char* label, const char* text,
        BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    // The text, always valid until the next change.
    const char* Text() const { return fText.String(); }
    int32 TextLength() const { return fText.Length(); }
    // Replaces the text (cut to the limit) and puts the caret at its end.
    virtual void SetText(const char* text);

    // At most `max` bytes of text (255 unless set).
    void SetMaxBytes(int32 max);
    int32 MaxBytes() const { return fMaxBytes; }

    // The x coordinate where the text box starts.
    void SetDivider(float position);
    float Divider() const { return fDivider; }

    // The caret, as a byte offset at a character boundary. Setting it drops
    // the selection.
    int32 CaretOffset() const { return fCaret; }
    void SetCaretOffset(int32 offset);
    // The whole text selected (the only selection the field knows).
    void SelectAll();
    bool IsAllSelected() const { return fAllSelected && !fText.IsEmpty(); }

    void AttachedToWindow() override;
    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MakeFocus(bool focus = true) override;

private:
    BRect TextBox() const;
    float TextLeft() const;
    void Insert(const char* bytes, int32 length);
    void ReplaceSelection();
    void KeepCaretVisible();

    BString fText;
    int32 fMaxBytes;
    int32 fCaret = 0;
    float fDivider;
    float fScroll = 0; // how far the text is shifted left to show the caret
    bool fModified = false;
    bool fAllSelected = false;
    bool fFocused = false;
};

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// UTF-8 character boundary (a whole multi-byte sequence or nothing of it).
int32 utf8_cut_length(const char* text, int32 maxBytes);
// Offset of the character before `offset` / after it, in `text` of `length`.
int32 utf8_previous(const char* text, int32 offset);
int32 utf8_next(const char* text, int32 length, int32 offset);
