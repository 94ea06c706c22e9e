// SPDX-License-Identifier: MIT
#include "game/MessageHistory.h"

#include "ui/InfoView.h"

// Feeds the shared history: a message that read_game_text accepts becomes one line, and at 1,000
// lines the oldest goes before the new one is appended.
void MessageHistory::Add(BMessage* message)
{
    const char* text = nullptr;
    bool bold = false;
    rgb_color color;
    if (read_game_text(message, &text, &bold, &color))
        Add(history_line {text, bold, color});
}

void MessageHistory::Add(history_line line)
{
    if (lines.size() == kLimit)
        lines.pop_front();
    lines.push_back(std::move(line));
}

MessageHistory& message_history()
{
    static MessageHistory history;
    return history;
}
