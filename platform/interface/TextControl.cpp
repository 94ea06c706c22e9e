// SPDX-License-Identifier: MIT
#include "platform/interface/TextControl.h"

#include "platform/app/Message.h"
#include "platform/interface/Window.h"

#include <cmath>
#include <cstring>

using namespace kit::look;

namespace {

// A field holds one short line (a name); drawing measures prefixes of the
// text, which stays cheap at this length.
constexpr int32 kDefaultMaxBytes = 255;
// Gap between the edge of the box and the text, on both sides. TextLeft, KeepCaretVisible and Draw
// count on the same value; with different ones the caret and the visible text would no longer
// agree.
constexpr float kPadding = 5;

bool is_continuation(char c)
{
    // Continuation bytes have the bit form 10xxxxxx: 0xA9 & 0xC0 is 0x80, while 'A' (0x41) gives
    // 0x40 and a lead byte such as 0xC3 gives 0xC0.
    return (uint8(c) & 0xC0) == 0x80;
}

// Bytes of the sequence a lead byte starts (1 for ASCII and stray bytes).
int32 sequence_length(char lead)
{
    uint8 c = uint8(lead);
    if (c >= 0xF0 && c < 0xF8)
        return 4;
    // The tests run from the highest range down, so 0xF8 and above, which start no sequence, end
    // up here and count as one byte.
    if (c >= 0xE0)
        return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

} // namespace

int32 utf8_cut_length(const char* text, int32 maxBytes)
{
    if (!text || maxBytes <= 0)
        return 0;
    // Looking one byte past the limit is enough to tell whether the text is too long, so a very
    // long string is not scanned to its end.
    int32 length = int32(strnlen(text, size_t(maxBytes) + 1));
    if (length <= maxBytes)
        return length;
    // text[maxBytes] exists; back up while it continues a character.
    int32 cut = maxBytes;
    // With "a" and a two-byte character (61 C3 A9) and a limit of 2, text[2] is A9, so the cut
    // goes back to 1 and the character is dropped whole.
    while (cut > 0 && is_continuation(text[cut]))
        cut--;
    return cut;
}

// `offset` must not lie past the end of the text, since only the lower end is checked here.
int32 utf8_previous(const char* text, int32 offset)
{
    if (offset <= 0)
        return 0;
    offset--;
    while (offset > 0 && is_continuation(text[offset]))
        offset--;
    return offset;
}

int32 utf8_next(const char* text, int32 length, int32 offset)
{
    if (offset >= length)
        return length;
    offset++;
    while (offset < length && is_continuation(text[offset]))
        offset++;
    return offset;
}

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
    BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fMaxBytes(kDefaultMaxBytes)
{
    // Without a label the box starts at the left edge of the view. A label 40.3 wide counts as 41,
    // so the box starts on a whole pixel if the inset is whole.
    fDivider = (label && *label) ? kLabelInset + std::ceil(StringWidth(label)) + 8 : 0;
    // The cut in SetText needs fMaxBytes, which the initializer list has set by now. An override
    // of SetText in a derived class is not reached from here.
    SetText(text);
}

BTextControl::~BTextControl() = default;

void BTextControl::SetText(const char* text)
{
    if (!text)
        text = "";
    fText.SetTo(text, utf8_cut_length(text, fMaxBytes));
    fCaret = fText.Length();
    fScroll = 0;
    // Text set by the program is not a change by the user, so leaving the field afterwards sends
    // no message.
    fModified = false;
    fAllSelected = false;
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::SetMaxBytes(int32 max)
{
    fMaxBytes = max < 0 ? 0 : max;
    if (fText.Length() > fMaxBytes) {
        fText.Truncate(utf8_cut_length(fText.String(), fMaxBytes));
        // The new length is a character boundary, so it is also a valid place for the caret.
        if (fCaret > fText.Length())
            fCaret = fText.Length();
        Invalidate();
    }
}

void BTextControl::SetDivider(float position)
{
    fDivider = std::max(0.0f, std::floor(position));
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::SetCaretOffset(int32 offset)
{
    offset = std::clamp(offset, int32(0), fText.Length());
    // An offset inside a character moves back to its first byte, as the caret must never split a
    // sequence: KeyDown and Insert cut the text at fCaret.
    while (offset > 0 && offset < fText.Length() && is_continuation(fText.String()[offset]))
        offset--;
    fCaret = offset;
    fAllSelected = false;
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::SelectAll()
{
    fAllSelected = true;
    fCaret = fText.Length();
    KeepCaretVisible();
    Invalidate();
}

// Empties the text if all of it is selected, and in any case ends the selection. It neither
// scrolls nor redraws; KeyDown does that afterwards.
void BTextControl::ReplaceSelection()
{
    // IsAllSelected is false for an empty text even when the flag is set. The flag is dropped here
    // too, or the first character typed into an empty field would at once count as selected.
    if (!IsAllSelected()) {
        fAllSelected = false;
        return;
    }
    fText = "";
    fCaret = 0;
    fScroll = 0;
    fAllSelected = false;
    fModified = true;
}

void BTextControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
    KeepCaretVisible();
}

BRect BTextControl::TextBox() const
{
    BRect b = Bounds();
    font_height fh;
    GetFontHeight(&fh);
    // One line of text plus 9, but no higher than the view. A font height of 15.2 gives 16 + 9 =
    // 25; in a view 41 high the box then starts at (41 - 25) / 2 = 8.
    float height = std::min(b.Height(), std::ceil(fh.ascent + fh.descent) + 9);
    float top = std::floor(b.top + (b.Height() - height) / 2);
    return BRect(b.left + fDivider, top, b.right, top + height);
}

// Where the first character of the whole text would start. Once the text is scrolled this may lie
// left of the box.
float BTextControl::TextLeft() const
{
    return TextBox().left + kPadding - fScroll;
}

// Adjusts fScroll alone; redrawing is left to the callers. To be run after changes to the text,
// the caret or the divider.
void BTextControl::KeepCaretVisible()
{
    BRect box = TextBox();
    float room = box.Width() - 2 * kPadding;
    if (room <= 0) {
        fScroll = 0;
        return;
    }
    float caretX = StringWidth(fText.String(), fCaret);
    // With room for 100 and the caret at 130 the scroll becomes 30, which puts the caret at the
    // right end of the room.
    if (caretX - fScroll > room)
        fScroll = caretX - room;
    if (caretX - fScroll < 0)
        fScroll = caretX;
    // Do not leave empty room at the right while text is hidden on the left.
    float total = StringWidth(fText.String());
    // With a scroll of 50, a text shortened to 120 fills only 70 of 100, so the scroll goes back
    // to 20.
    if (fScroll > 0 && total - fScroll < room)
        fScroll = std::max(0.0f, total - room);
    // Rounding down can leave the caret up to a pixel past the room; Draw allows for that pixel
    // and clamps the caret to the box.
    fScroll = std::floor(fScroll);
}

void BTextControl::Draw(BRect)
{
    BRect b = Bounds();
    bool enabled = IsEnabled();
    BRect box = TextBox();

    if (fDivider > 0)
        draw_label(this, Label(), BPoint(b.left + kLabelInset, baseline_in(this, box)),
            fDivider - kLabelInset - 4, enabled ? kText : kTextDisabled);

    fill_box(this, box, enabled ? kField : ViewColor());
    bool focused = IsFocus() && enabled;
    stroke_box(this, box, focused ? kAccent : kBorder, focused ? 2 : 1);

    // The text is clipped to the box by drawing only what fits: the kit clips
    // to the view, so the visible characters are chosen here.
    BRect inner = box.InsetByCopy(kPadding, 2);
    const char* text = fText.String();
    int32 length = fText.Length();
    int32 first = 0;
    // Skips the characters that end at or before the scroll position. One that is partly hidden
    // stays the first, so x may lie a little left of the padding.
    while (first < length && StringWidth(text, utf8_next(text, length, first)) <= fScroll)
        first = utf8_next(text, length, first);
    float x = TextLeft() + StringWidth(text, first);
    int32 end = first;
    // Widths are measured from the start of the text, as for the caret, so that both land on the
    // same positions.
    while (end < length
        && TextLeft() + StringWidth(text, utf8_next(text, length, end)) <= inner.right + 1)
        end = utf8_next(text, length, end);
    if (focused && IsAllSelected() && end > first) {
        float right = std::min(inner.right, TextLeft() + StringWidth(text, end));
        SetHighColor(206, 222, 246);
        FillRect(BRect(std::floor(x), box.top + 3, std::ceil(right), box.bottom - 3));
    }
    SetHighColor(enabled ? kText : kTextDisabled);
    SetDrawingMode(B_OP_OVER);
    if (end > first)
        DrawString(text + first, end - first, BPoint(std::floor(x), baseline_in(this, box)));
    // The mode stays with the view after the call, so it is set back before the caret is filled.
    SetDrawingMode(B_OP_COPY);

    if (focused && !IsAllSelected()) {
        float cx = std::floor(TextLeft() + StringWidth(text, fCaret));
        cx = std::clamp(cx, inner.left, inner.right);
        SetHighColor(kText);
        FillRect(BRect(cx, box.top + 4, cx, box.bottom - 4));
    }
}

void BTextControl::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    if (!IsFocus())
        MakeFocus(true);
    // Stays a single click when there is no current message or it has no such field.
    int32 clicks = 1;
    if (Window() && Window()->CurrentMessage())
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    if (clicks >= 2) {
        SelectAll();
        return;
    }
    // Taking the focus above has selected the whole text; a single click undoes that and only
    // places the caret.
    fAllSelected = false;
    if (where.x < fDivider) {
        Invalidate();
        return;
    }
    // The caret goes to the character boundary nearest the click.
    const char* text = fText.String();
    int32 length = fText.Length();
    // The click in text coordinates, with the scroll taken into account. For boundaries at 0, 8
    // and 16 and a target of 11 the distances are 11, 3 and 5, so the caret goes after the first
    // character. A tie keeps the earlier boundary.
    float target = where.x - TextLeft();
    int32 best = 0;
    float bestDistance = std::fabs(target);
    for (int32 at = utf8_next(text, length, 0); at <= length && length > 0;
         at = utf8_next(text, length, at)) {
        float d = std::fabs(StringWidth(text, at) - target);
        if (d < bestDistance) {
            best = at;
            bestDistance = d;
        }
        // utf8_next stays at `length` once it gets there, so without this the loop would never
        // end.
        if (at == length)
            break;
    }
    fCaret = best;
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::Insert(const char* bytes, int32 length)
{
    // Only whole characters that fit, and no control characters. Typing over
    // a selection replaces it.
    ReplaceSelection();
    BString clean;
    for (int32 i = 0; i < length;) {
        int32 n = sequence_length(bytes[i]);
        bool whole = i + n <= length;
        for (int32 k = 1; whole && k < n; k++)
            whole = is_continuation(bytes[i + k]);
        uint8 c = uint8(bytes[i]);
        // Only the one bad byte is skipped and the next is tried as a new start: in C3 41 the C3
        // goes and the 'A' stays.
        if (!whole || (n == 1 && (c < 0x20 || c == 0x7f || c >= 0x80))) {
            i++;
            continue;
        }
        // Stops at the first character that does not fit, so no shorter one behind it slips in and
        // the inserted text has no gaps.
        if (fText.Length() + clean.Length() + n > fMaxBytes)
            break;
        clean.Append(bytes + i, n);
        i += n;
    }
    if (clean.IsEmpty())
        return;
    // Built apart from fText, because both halves are still read from it.
    BString text(fText.String(), fCaret);
    text.Append(clean);
    text.Append(fText.String() + fCaret);
    fText = text;
    fCaret += clean.Length();
    fModified = true;
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (!IsEnabled() || numBytes <= 0) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    int32 mods = 0;
    if (Window() && Window()->CurrentMessage())
        Window()->CurrentMessage()->FindInt32("modifiers", &mods);

    uint8 key = uint8(bytes[0]);
    if ((mods & B_COMMAND_KEY) && (key == 'a' || key == 'A')) {
        SelectAll();
        return;
    }
    if (IsAllSelected() && (key == B_BACKSPACE || key == B_DELETE)) {
        ReplaceSelection();
        KeepCaretVisible();
        Invalidate();
        return;
    }
    if (IsAllSelected() && (key == B_LEFT_ARROW || key == B_HOME)) {
        SetCaretOffset(0);
        return;
    }
    // With everything selected the arrows go to an end of the text instead of one character on
    // from fCaret, which SelectAll has put at the end.
    if (IsAllSelected() && (key == B_RIGHT_ARROW || key == B_END)) {
        SetCaretOffset(fText.Length());
        return;
    }
    const char* text = fText.String();
    int32 length = fText.Length();
    switch (key) {
    case B_BACKSPACE:
        if (fCaret > 0) {
            int32 from = utf8_previous(text, fCaret);
            // `text` points into fText, so the new text is put together first and assigned last.
            BString rest(text, from);
            rest.Append(text + fCaret);
            fText = rest;
            fCaret = from;
            fModified = true;
        }
        break;
    case B_DELETE:
        if (fCaret < length) {
            int32 to = utf8_next(text, length, fCaret);
            BString rest(text, fCaret);
            rest.Append(text + to);
            fText = rest;
            fModified = true;
        }
        break;
    case B_LEFT_ARROW:
        fCaret = utf8_previous(text, fCaret);
        break;
    case B_RIGHT_ARROW:
        fCaret = utf8_next(text, length, fCaret);
        break;
    case B_HOME:
        fCaret = 0;
        break;
    case B_END:
        fCaret = length;
        break;
    case B_ENTER:
        // Only a changed text is reported. The flag is cleared below, so that losing the focus
        // later does not report the same change again.
        if (fModified && Message())
            Invoke();
        fModified = false;
        BControl::KeyDown(bytes, numBytes);
        return;
    default:
        // Shortcuts and control characters such as Tab go to the base class. Bytes from 0x80 up
        // pass, as they belong to UTF-8 characters.
        if ((mods & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0 || uint8(bytes[0]) < 0x20
            || uint8(bytes[0]) == 0x7f) {
            BControl::KeyDown(bytes, numBytes);
            return;
        }
        Insert(bytes, numBytes);
        break;
    }
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::MakeFocus(bool focus)
{
    BControl::MakeFocus(focus);
    // The window tells the old focus view that it lost the focus after the
    // new one has it, so the change is followed here, not through IsFocus.
    if (focus && IsFocus() && !fFocused) {
        // Remembers that the gain was handled: another MakeFocus(true) does not select the text
        // again, and the loss is handled once.
        fFocused = true;
        SelectAll();
    } else if (!focus && fFocused) {
        fFocused = false;
        fAllSelected = false;
        Invalidate();
        if (fModified && Message()) {
            // Leaving a changed field reports it.
            Invoke();
        }
        fModified = false;
    }
}
