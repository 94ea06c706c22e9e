// SPDX-License-Identifier: MIT
// The message history: a window of its own with the last 1,000 lines of the
// log, each whole (wrapped at the window's width, never cut) in its own font
// and colour. It opens scrolled to the newest line, which is always drawn on
// the last row, as in the log panel (a short history sits at the bottom); the
// wheel, the cursor keys and Page Up/Down scroll it, Home and End jump;
// Escape or Ctrl+P closes it.
//
// It shows the history as it was when it opened: the lines are copied, so
// the window's thread never reads what the game's thread writes.
#pragma once

#include "game/MessageHistory.h"
#include "platform/interface/Font.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

#include <string>
#include <vector>

// text cut into rows no wider than width, at spaces where it can and inside
// a word (on a character boundary) where a word alone is too wide. Together
// the rows hold every character of text but the spaces they break at.
std::vector<std::string> wrap_text(const std::string& text, const BFont& font, float width);

class HistoryView : public BView {
public:
    struct row {
        std::string text;
        bool bold;
        rgb_color color;
    };

    HistoryView(BRect frame, const std::deque<history_line>& lines);

    void Draw(BRect update) override;

    // Moves the top row by count rows (negative: up), kept in range.
    void ScrollBy(int32 count);
    void ScrollToEnd();
    // Rows that fit the view at once.
    int32 VisibleRows() const;

    std::vector<row> rows;
    int32 top = 0;

private:
    float row_height;
};

class HistoryWindow : public BWindow {
public:
    HistoryWindow(BRect frame, const std::deque<history_line>& lines);

    void DispatchMessage(BMessage* message, BHandler* handler) override;

    // Opens the history over `over`, or closes it when it is open.
    static void Toggle(BWindow* over);

    HistoryView* view;
};
