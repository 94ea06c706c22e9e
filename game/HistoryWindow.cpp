// SPDX-License-Identifier: MIT
#include "game/HistoryWindow.h"

#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/InterfaceDefs.h"

#include <algorithm>

namespace {

// Shows a copy of the message lines in a scrolling window. The view's constructor wraps the lines
// into rows once, and Draw paints the rows from top onwards. The window takes wheel and key
// messages before any view sees them and turns them into ScrollBy calls, which keep top in range
// and ask for a redraw. Toggle opens the window, or closes it through the messenger it remembers
// from the last opening.
constexpr float kMargin = 6;
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kBar = {96, 96, 96, 255};

// Bytes up to the end of the character that starts at i.
size_t character_end(const std::string& text, size_t i)
{
    i++;
    // In UTF-8, bytes of the form 10xxxxxx continue a character. For a two-byte character at index
    // 0, i goes from 1 to 2, so a cut never falls between its bytes.
    while (i < text.size() && ((unsigned char)text[i] & 0xC0) == 0x80)
        i++;
    return i;
}

} // namespace

// Fills each row greedily. With room for five equal-width characters, "aa bb cc" gives "aa bb" and
// then "cc", and the space at the break is dropped. An empty text still gives one empty row, so a
// blank line keeps its place in the history.
std::vector<std::string> wrap_text(const std::string& text, const BFont& font, float width)
{
    std::vector<std::string> rows;
    std::string row;
    auto fits = [&](const std::string& s) { return font.StringWidth(s.c_str()) <= width; };
    size_t i = 0;
    while (i < text.size()) {
        // The next word and the spaces before it.
        size_t start = i;
        while (i < text.size() && text[i] == ' ')
            i++;
        size_t wordStart = i;
        while (i < text.size() && text[i] != ' ')
            i++;
        std::string spaced = row + text.substr(start, i - start);
        if (fits(spaced)) {
            row = spaced;
            continue;
        }
        if (!row.empty()) {
            rows.push_back(row);
            row.clear();
        }
        // A word wider than a row is cut where the row is full.
        std::string word = text.substr(wordStart, i - wordStart);
        size_t at = 0;
        while (at < word.size()) {
            size_t end = character_end(word, at);
            // The test for an empty row lets a character wider than the whole row stand alone
            // instead of putting a blank row before it.
            if (!row.empty() && !fits(row + word.substr(at, end - at))) {
                rows.push_back(row);
                row.clear();
            }
            row += word.substr(at, end - at);
            at = end;
        }
    }
    // The last row is still open here, perhaps holding the tail of a cut word.
    rows.push_back(row);
    return rows;
}

HistoryView::HistoryView(BRect frame, const std::deque<history_line>& lines)
    : BView(frame, "history", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
    SetViewColor(kBlack);
    font_height plain;
    font_height bold;
    be_plain_font->GetHeight(&plain);
    be_bold_font->GetHeight(&bold);
    // All rows share the height of the taller font, so scrolling and drawing can count in whole
    // rows.
    row_height = std::max(
        plain.ascent + plain.descent + plain.leading, bold.ascent + bold.descent + bold.leading);

    // One margin is for the left and two are for the right, where the position bar is drawn. A
    // width of 599 leaves 581 for text.
    const float width = Bounds().Width() - 3 * kMargin;
    for (const history_line& line : lines) {
        const BFont& font = line.bold ? *be_bold_font : *be_plain_font;
        for (std::string& text : wrap_text(line.text, font, width))
            rows.push_back(row {std::move(text), line.bold, line.color});
    }
    // Needs both row_height and the finished rows, so it comes last.
    ScrollToEnd();
}

int32 HistoryView::VisibleRows() const
{
    // A height of 439 with rows of 14 gives 427 / 14, cut to 30. A view too small for one row
    // still counts as 1.
    int32 fit = int32((Bounds().Height() - 2 * kMargin) / row_height);
    return fit < 1 ? 1 : fit;
}

void HistoryView::ScrollBy(int32 count)
{
    // With 100 rows and 30 visible, top stops at 70; when all rows fit, it stays at 0.
    const int32 last = std::max<int32>(0, int32(rows.size()) - VisibleRows());
    const int32 next = std::clamp<int32>(top + count, 0, last);
    if (next == top)
        return;
    top = next;
    Invalidate();
}

void HistoryView::ScrollToEnd()
{
    // Overshoots on purpose and lets ScrollBy clamp to the last position.
    ScrollBy(int32(rows.size()));
}

void HistoryView::Draw(BRect)
{
    const BRect bounds = Bounds();
    SetLowColor(kBlack);
    SetHighColor(kBlack);
    FillRect(bounds);
    font_height height;
    be_plain_font->GetHeight(&height);
    const int32 shown = VisibleRows();
    // Fewer rows than fit sit at the bottom, as in the log: the newest line
    // is always the last row.
    const int32 blank = std::max<int32>(0, shown - int32(rows.size()));
    // When 30 rows fit and there are 4, blank is 26 and the first row is drawn in the 27th place.
    for (int32 i = 0; i < shown && top + i < int32(rows.size()); i++) {
        const row& r = rows[size_t(top + i)];
        SetFont(r.bold ? be_bold_font : be_plain_font, B_FONT_ALL);
        SetHighColor(r.color);
        DrawString(r.text.c_str(),
            BPoint(kMargin,
                kMargin + row_height * float(blank + i + 1) - height.descent - height.leading));
    }
    // Where the rows shown sit in the whole history.
    if (int32(rows.size()) > shown) {
        // With 100 rows, 30 shown and top at 70, the bar covers the track from 0.7 to its end.
        const float track = bounds.Height() - 2 * kMargin;
        const float y0 = kMargin + track * float(top) / float(rows.size());
        const float y1 = kMargin + track * float(top + shown) / float(rows.size());
        SetHighColor(kBar);
        FillRect(BRect(bounds.right - 4, y0, bounds.right - 2, y1));
    }
}

HistoryWindow::HistoryWindow(BRect frame, const std::deque<history_line>& lines)
    : BWindow(frame, "Message history", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
    view = new HistoryView(Bounds(), lines);
    AddChild(view);
    view->MakeFocus(true);
}

void HistoryWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        float dy = 0;
        message->FindFloat("be:wheel_delta_y", &dy);
        // Only the sign of the wheel movement counts. A message without the field leaves dy at 0
        // and scrolls nothing.
        view->ScrollBy(dy < 0 ? -3 : dy > 0 ? 3 : 0);
        return;
    }
    if (message->what != B_KEY_DOWN && message->what != B_UNMAPPED_KEY_DOWN) {
        BWindow::DispatchMessage(message, handler);
        return;
    }
    int32 key = -1;
    int32 mods = 0;
    const char* bytes = "";
    message->FindInt32("key", &key);
    message->FindInt32("modifiers", &mods);
    message->FindString("bytes", &bytes);
    const char typed = bytes != nullptr ? bytes[0] : '\0';
    // With the command modifier held, P is accepted as a raw key, as either letter, or as the
    // control character 0x10.
    const bool ctrlP = (mods & B_COMMAND_KEY)
        && (key == RAW_KEY_P || typed == 'p' || typed == 'P' || typed == 0x10);
    // One row less than a full page, so a row from the old page stays in sight.
    const int32 page = view->VisibleRows() - 1;
    if (ctrlP || key == RAW_KEY_ESCAPE || typed == B_ESCAPE)
        PostMessage(B_QUIT_REQUESTED);
    else if (key == RAW_KEY_UP)
        view->ScrollBy(-1);
    else if (key == RAW_KEY_DOWN)
        view->ScrollBy(1);
    else if (key == RAW_KEY_PAGE_UP)
        view->ScrollBy(-page);
    else if (key == RAW_KEY_PAGE_DOWN)
        view->ScrollBy(page);
    else if (key == RAW_KEY_HOME)
        view->ScrollBy(-int32(view->rows.size()));
    else if (key == RAW_KEY_END)
        view->ScrollToEnd();
}

void HistoryWindow::Toggle(BWindow* over)
{
    static BMessenger open;
    // Turns false once the window is gone, so after a close by Escape the next call opens a new
    // one.
    if (open.IsValid()) {
        open.SendMessage(B_QUIT_REQUESTED);
        // Quitting is asynchronous, so the messenger is cleared now; the next call then opens a
        // window even if the old one is still closing.
        open = BMessenger();
        return;
    }
    BRect frame(0, 0, 599, 439);
    if (over != nullptr) {
        const BRect parent = over->Frame();
        frame.OffsetTo(parent.left + (parent.Width() - frame.Width()) / 2,
            parent.top + (parent.Height() - frame.Height()) / 2);
    }
    // The lines are copied in the constructor, on the caller's thread, before Show starts the
    // window's own.
    HistoryWindow* window = new HistoryWindow(frame, message_history().lines);
    window->Show();
    open = BMessenger(nullptr, window);
}
