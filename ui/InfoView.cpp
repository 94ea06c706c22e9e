#include "ui/InfoView.h"

#include "core/GameMessage.h"
#include "platform/app/Message.h"

#include <cstring>

InfoView::InfoView(BRect frame)
    : BView(frame, "info", B_FOLLOW_TOP_BOTTOM + B_FOLLOW_RIGHT, B_WILL_DRAW)
{
    SetViewColor(B_TRANSPARENT_COLOR);
    for (int i = 0; i < kLineCount; i++) {
        lines[i] = nullptr;
        fonts[i] = *be_plain_font;
        colors[i] = rgb_color {255, 255, 255, 255};
    }
}

InfoView::~InfoView()
{
    for (int i = 0; i < kLineCount; i++)
        delete[] lines[i];
}

void InfoView::MessageReceived(BMessage* message)
{
    if (message->what != MSG_GAME_TEXT) {
        BView::MessageReceived(message);
        return;
    }
    const char* text = nullptr;
    if (message->FindString("msg", &text) != B_OK)
        return;

    int32 mode = TextMode::plain;
    message->FindInt32("mode", &mode);
    rgb_color color = std_txt;
    const void* data = nullptr;
    ssize_t size = 0;
    // A colour of the wrong size is not a colour: keep the standard one.
    if (message->FindData("color", B_RAW_TYPE, &data, &size) == B_OK
        && size == ssize_t(sizeof color))
        memcpy(&color, data, sizeof color);

    AddText(text, mode == TextMode::bold ? *be_bold_font : *be_plain_font, color);
}

void InfoView::AddText(const char* text, BFont font, rgb_color color)
{
    if (text == nullptr)
        return;
    size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);

    delete[] lines[kLineCount - 1];
    memmove(&lines[1], &lines[0], sizeof lines[0] * (kLineCount - 1));
    for (int i = kLineCount - 1; i > 0; i--)
        fonts[i] = fonts[i - 1];
    memmove(&colors[1], &colors[0], sizeof colors[0] * (kLineCount - 1));

    lines[0] = copy;
    fonts[0] = font;
    colors[0] = color;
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
    for (int i = 0; i < kLineCount && y > 0; i++) {
        font_height height;
        fonts[i].GetHeight(&height);
        const float h = height.ascent + height.descent;
        SetHighColor(0, 0, 0, 255);
        FillRect(BRect(0, y - h, right, y));
        if (lines[i] != nullptr) {
            SetHighColor(colors[i]);
            SetFont(&fonts[i], B_FONT_ALL);
            DrawString(lines[i], BPoint(3, y - height.descent));
        }
        y -= h + height.leading;
    }
}
