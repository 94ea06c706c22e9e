// SPDX-License-Identifier: MIT
// The last 1,000 lines of the message log, for the history window and the
// record of a game. The log panel keeps only its own 150; this keeps more,
// each line whole with its font and colour. Filled and read in the main
// window's thread only.
#pragma once

#include "platform/interface/GraphicsDefs.h"

#include <deque>
#include <string>

class BMessage;

struct history_line {
    std::string text;
    bool bold;
    rgb_color color;
};

class MessageHistory {
public:
    static constexpr size_t kLimit = 1000;

    // Takes the line of an 'rgMS' message, as the log panel reads it.
    void Add(BMessage* message);
    void Add(history_line line);
    void Clear() { lines.clear(); }

    // Oldest first.
    std::deque<history_line> lines;
};

// The game's one history.
MessageHistory& message_history();
