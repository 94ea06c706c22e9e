// SPDX-License-Identifier: MIT
// The message log's lines: newest first, 150 kept, fonts by mode, colours and
// the defaults of missing fields.
#include "ViewFixture.h"

#include "core/GameMessage.h"
#include "platform/app/Message.h"
#include "ui/InfoView.h"

#include <string>

using namespace views_test;

namespace {

// Builds a log message in which a null pointer leaves its field out. The mode is passed by pointer
// so that an absent mode differs from mode 0, and the colour's size is separate so that a
// malformed colour can be sent.
BMessage text_message(const char* text, const int32* mode, const void* color, ssize_t colorSize)
{
    BMessage message(MSG_GAME_TEXT);
    if (text != nullptr)
        message.AddString("msg", text);
    if (mode != nullptr)
        message.AddInt32("mode", *mode);
    if (color != nullptr)
        message.AddData("color", B_RAW_TYPE, color, colorSize);
    return message;
}

} // namespace

TEST(InfoViewLines, StartsEmptyWithPlainWhiteEntries)
{
    InfoView log(BRect(522, 192, 784, 405));
    EXPECT_STREQ(log.Name(), "info");
    // The fonts and colours are already set while the texts are still null, so a null text is what
    // marks an unused entry.
    for (int i = 0; i < InfoView::kLineCount; i++) {
        ASSERT_EQ(log.lines[i], nullptr);
        ASSERT_EQ(log.fonts[i], *be_plain_font);
        ASSERT_EQ(log.colors[i], rgb(255, 255, 255));
    }
}

TEST(InfoViewLines, TheHundredAndFiftyFirstLinePushesOutTheFirst)
{
    InfoView log(BRect(0, 0, 262, 213));
    for (int i = 1; i <= 151; i++) {
        std::string text = "line " + std::to_string(i);
        log.AddText(text.c_str(), i % 2 ? *be_bold_font : *be_plain_font, rgb(uint8(i), 0, 0));
    }
    EXPECT_STREQ(log.lines[0], "line 151");
    EXPECT_STREQ(log.lines[1], "line 150");
    EXPECT_STREQ(log.lines[149], "line 2");
    // Fonts and colours moved with their texts.
    EXPECT_EQ(log.fonts[0], *be_bold_font);
    EXPECT_EQ(log.fonts[1], *be_plain_font);
    EXPECT_EQ(log.colors[149], rgb(2, 0, 0));
}

TEST(InfoViewLines, TextIsCopiedWholeAndNullAddsNothing)
{
    InfoView log(BRect(0, 0, 262, 213));
    std::string longText(5000, 'x');
    char buffer[16] = "first";
    log.AddText(buffer, *be_plain_font, std_txt);
    // Changing the caller's buffer after the call must not reach the log, which needs its own
    // copy.
    buffer[0] = 'F';
    EXPECT_STREQ(log.lines[0], "first");
    log.AddText(longText.c_str(), *be_plain_font, std_txt);
    EXPECT_EQ(std::string(log.lines[0]), longText);
    log.AddText(nullptr, *be_plain_font, std_txt);
    EXPECT_EQ(std::string(log.lines[0]), longText);
    EXPECT_STREQ(log.lines[1], "first");
    // Had the null text taken an entry, the older lines would have moved down and "first" would be
    // here.
    EXPECT_EQ(log.lines[2], nullptr);
}

TEST(InfoViewLines, MessagesPickTheirFontAndColour)
{
    const rgb_color red = rgb(200, 10, 20, 255);
    const int32 plain = 0, bold = 1, other = 2, negative = -1;
    const uint8 shortColor[3] = {1, 2, 3};
    // Bold needs a mode of exactly 1 among the values tried; 2, -1 and a missing mode give the
    // plain font. A colour counts only at the full 4 bytes, otherwise std_txt is used, and a bad
    // colour does not disturb the font.
    struct Case {
        const char* what;
        const int32* mode;
        const void* color;
        ssize_t colorSize;
        BFont font;
        rgb_color expected;
    } cases[] = {
        {"no mode, no colour", nullptr, nullptr, 0, *be_plain_font, std_txt},
        {"plain", &plain, &red, 4, *be_plain_font, red},
        {"bold", &bold, &red, 4, *be_bold_font, red},
        {"mode 2 is plain", &other, &red, 4, *be_plain_font, red},
        {"mode -1 is plain", &negative, nullptr, 0, *be_plain_font, std_txt},
        {"a colour of the wrong size is ignored", &bold, shortColor, 3, *be_bold_font, std_txt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each case keeps index 0 free of the previous case's line.
        InfoView log(BRect(0, 0, 262, 213));
        BMessage message = text_message(c.what, c.mode, c.color, c.colorSize);
        log.MessageReceived(&message);
        ASSERT_NE(log.lines[0], nullptr);
        EXPECT_STREQ(log.lines[0], c.what);
        EXPECT_EQ(log.fonts[0], c.font);
        EXPECT_EQ(log.colors[0], c.expected);
    }
}

TEST(InfoViewLines, AMessageWithoutTextAddsNothingAndAnEmptyTextAddsALine)
{
    InfoView log(BRect(0, 0, 262, 213));
    const int32 bold = 1;
    // A mode alone does not make a line: without the text field the message is dropped.
    BMessage none = text_message(nullptr, &bold, nullptr, 0);
    log.MessageReceived(&none);
    EXPECT_EQ(log.lines[0], nullptr);

    BMessage empty = text_message("", nullptr, nullptr, 0);
    log.MessageReceived(&empty);
    ASSERT_NE(log.lines[0], nullptr);
    // An empty string is a line of its own, so code walking the log must test for null and not for
    // length to find the end.
    EXPECT_STREQ(log.lines[0], "");
}
