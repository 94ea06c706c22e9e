// SPDX-License-Identifier: MIT
// The message log: the 150 newest lines, each in its own font and colour,
// drawn from the bottom of the panel upward with the newest line at the
// bottom. There is no scroll bar; older lines leave at the top and are
// forgotten after 150. Lines arrive as 'rgMS' messages from the main window.
#pragma once

#include "platform/interface/Font.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/View.h"

class BMessage;

// The line of an 'rgMS' message: false when it has no "msg". A missing or
// malformed mode or colour gives the regular font and std_txt.
bool read_game_text(BMessage* message, const char** text, bool* bold, rgb_color* color);

class InfoView : public BView {
public:
    static constexpr int kLineCount = 150;

    InfoView(BRect frame);
    ~InfoView() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect update) override;

    // Adds text (copied whole) as the newest line; null adds nothing.
    void AddText(const char* text, BFont font, rgb_color color);
    // No line at all, as before the first.
    void Clear();

    // Entry 0 is the newest line. A null text is an empty entry.
    char* lines[kLineCount];
    BFont fonts[kLineCount];
    rgb_color colors[kLineCount];

    // The mouse wheel reads older lines: the panel's bottom line is entry
    // scroll_back. The next turn shows the newest again.
    void ScrollBack(int32 count);
    void ScrollToNewest();
    int32 scroll_back = 0;
};
