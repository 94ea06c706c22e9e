// SPDX-License-Identifier: MIT
#include "ui/InfoView.h"

#include "core/GameMessage.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"

#include <cstring>

// Stores the log in three parallel arrays that shift together, so that one index gives a line's
// text, font and colour. A text message passes through read_game_text to AddText, which puts it at
// entry 0 and invalidates the view; Draw then starts at entry scroll_back and works toward older
// entries. Stored lines form an unbroken run from entry 0, which ScrollBack relies on when it
// counts them. The view owns the text copies.
InfoView::InfoView(BRect frame)
    : BView(frame, "info", B_FOLLOW_TOP_BOTTOM + B_FOLLOW_RIGHT, B_WILL_DRAW)
{
    SetViewColor(B_TRANSPARENT_COLOR);
    for (int i = 0; i < kLineCount; i++) {
        lines[i] = nullptr;
        // Empty entries need a font too: Draw measures it to know how high a black band to paint.
        fonts[i] = *be_plain_font;
        colors[i] = rgb_color {255, 255, 255, 255};
    }
}

InfoView::~InfoView()
{
    for (int i = 0; i < kLineCount; i++)
        delete[] lines[i];
}

// On success text points into the message and lasts only as long as it does. On false, bold and
// color are left unset.
bool read_game_text(BMessage* message, const char** text, bool* bold, rgb_color* color)
{
    *text = nullptr;
    if (message->FindString("msg", text) != B_OK || *text == nullptr)
        return false;
    int32 mode = TextMode::plain;
    message->FindInt32("mode", &mode);
    *bold = mode == TextMode::bold;
    *color = std_txt;
    const void* data = nullptr;
    ssize_t size = 0;
    // A colour of the wrong size is not a colour: keep the standard one.
    if (message->FindData("color", B_RAW_TYPE, &data, &size) == B_OK
        && size == ssize_t(sizeof *color))
        memcpy(color, data, sizeof *color);
    return true;
}

void InfoView::MessageReceived(BMessage* message)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        float dy = 0;
        message->FindFloat("be:wheel_delta_y", &dy);
        // Up the wheel is back in time, three lines a notch.
        ScrollBack(dy < 0 ? 3 : dy > 0 ? -3 : 0);
        return;
    }
    if (message->what != MSG_GAME_TEXT) {
        BView::MessageReceived(message);
        return;
    }
    const char* text = nullptr;
    bool bold = false;
    rgb_color color;
    if (!read_game_text(message, &text, &bold, &color))
        return;
    AddText(text, bold ? *be_bold_font : *be_plain_font, color);
}

void InfoView::ScrollBack(int32 count)
{
    int32 stored = 0;
    while (stored < kLineCount && lines[stored] != nullptr)
        stored++;
    int32 next = scroll_back + count;
    // The upper limit comes first: an empty log gives -1 here, which the next test lifts to 0.
    // With 10 lines stored, going 3 back from 8 stops at 9.
    if (next > stored - 1)
        next = stored - 1;
    if (next < 0)
        next = 0;
    if (next == scroll_back)
        return;
    scroll_back = next;
    Invalidate();
}

void InfoView::ScrollToNewest()
{
    ScrollBack(-scroll_back);
}

void InfoView::Clear()
{
    for (int i = 0; i < kLineCount; i++) {
        delete[] lines[i];
        lines[i] = nullptr;
    }
    scroll_back = 0;
    Invalidate();
}

void InfoView::AddText(const char* text, BFont font, rgb_color color)
{
    if (text == nullptr)
        return;
    size_t length = strlen(text);
    // Copied before the oldest line is freed, so text may even point to a stored line.
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);

    delete[] lines[kLineCount - 1];
    // Only pointers move, and entry 0 is a duplicate of entry 1 until the new copy replaces it.
    memmove(&lines[1], &lines[0], sizeof lines[0] * (kLineCount - 1));
    // BFont is a class, so it is assigned one by one, from the end down, so that each font is read
    // before it is overwritten.
    for (int i = kLineCount - 1; i > 0; i--)
        fonts[i] = fonts[i - 1];
    memmove(&colors[1], &colors[0], sizeof colors[0] * (kLineCount - 1));

    lines[0] = copy;
    fonts[0] = font;
    colors[0] = color;
    // Reading back, the panel keeps showing the same lines.
    if (scroll_back > 0 && scroll_back < kLineCount - 1)
        scroll_back++;
    Invalidate();
}

void InfoView::Draw(BRect update)
{
    // The whole height is painted whatever update says: each line's band is
    // filled black before its text, from the bottom up, until the top is reached.
    const BRect bounds = Bounds();
    SetLowColor(0, 0, 0, 255);
    const float right = bounds.right;
    float y = bounds.bottom - bounds.top;
    for (int i = scroll_back; i < kLineCount && y > 0; i++) {
        font_height height;
        fonts[i].GetHeight(&height);
        const float h = height.ascent + height.descent;
        SetHighColor(0, 0, 0, 255);
        FillRect(BRect(0, y - h, right, y));
        if (lines[i] != nullptr) {
            SetHighColor(colors[i]);
            SetFont(&fonts[i], B_FONT_ALL);
            // DrawString takes the baseline. With y = 100, ascent 10, descent 3 and no leading,
            // the band runs from 87 to 100, the baseline is at 97 and the next line starts at 87.
            DrawString(lines[i], BPoint(3, y - height.descent));
        }
        y -= h + height.leading;
    }
}
