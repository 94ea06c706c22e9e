// SPDX-License-Identifier: MIT
// The key tables: what the F1 list and the README make of them, and rows
// that would never be reached.
#include "game/KeyBindings.h"

#include "platform/interface/InterfaceDefs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The rows of the README's table under the header given.
std::vector<std::string> readme_rows(const std::string& header)
{
    // If the file can't be opened, no line is read and the result is empty. The callers first
    // assert that their expected rows are not empty, so this shows up as a difference.
    std::ifstream readme(std::string(DREKMOR_SOURCE_DIR) + "/README.md");
    std::vector<std::string> rows;
    std::string line;
    bool inTable = false;
    while (std::getline(readme, line)) {
        if (!inTable) {
            // The header must equal the whole line, spaces included; a reworded header gives no
            // rows.
            inTable = line == header;
            if (inTable)
                std::getline(readme, line); // the |---|---| line
            continue;
        }
        // The first line that doesn't start with a bar ends the table, so later tables in the file
        // are not read.
        if (line.empty() || line[0] != '|')
            break;
        rows.push_back(line);
    }
    return rows;
}

} // namespace

TEST(KeyTables, TheReadmeTableIsTheKeyList)
{
    std::vector<std::string> expected;
    // Rows lacking either text are not listed. The vectors are compared in order, so the README
    // must keep the order of the key list too.
    for (const key_command& c : key_commands())
        if (c.keys != nullptr && c.help != nullptr)
            expected.push_back(std::string("| ") + c.keys + " | " + c.help + " |");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readme_rows("| key | action |"), expected)
        << "README.md's key table differs from the key list";
}

TEST(KeyTables, TheReadmePadTableIsThePadList)
{
    // With no pad connected the list names the buttons as an Xbox pad does.
    std::vector<std::string> expected;
    // B_PAD_BUTTON_COUNT marks a row that stands for no single button; such rows are notes and
    // stay out of the table.
    for (const pad_command& c : pad_commands())
        if (c.help != nullptr && c.button != B_PAD_BUTTON_COUNT)
            expected.push_back(
                "| " + pad_row_buttons(c, B_PAD_XBOX) + " | " + std::string(c.help) + " |");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readme_rows("| pad | action |"), expected)
        << "README.md's pad table differs from the pad list";
}

TEST(KeyTables, PadRowsStandForKeysTheGameAnswers)
{
    // A pad button that stands for a key must be a key the view or the
    // window answers, or the press would go nowhere.
    for (const pad_command& c : pad_commands()) {
        // Key 0 means that the row stands for no key, so there is nothing to look up.
        if (c.key == 0)
            continue;
        SCOPED_TRACE(c.help != nullptr ? c.help : "");
        // A key can be answered in two ways: by a row of the key list with the same key and
        // modifiers that is not a note, or, without modifiers, by one of the bound keys.
        bool found = false;
        for (const key_command& k : key_commands())
            found |= k.key == c.key && k.modifiers == c.modifiers && k.route != key_note;
        for (const bound_key& b : bound_keys())
            found |= c.modifiers == 0 && c.key == raw_key(b.code);
        EXPECT_TRUE(found);
    }
    // Each button once, but the notes.
    std::set<int32> buttons;
    for (const pad_command& c : pad_commands())
        if (c.button != B_PAD_BUTTON_COUNT)
            EXPECT_TRUE(buttons.insert(c.button).second) << c.button;
}

TEST(KeyTables, TheF1ListKeepsItsText)
{
    // The text is compared as a whole, so any change to a listed row must be made here as well.
    // The form feed after "F1: this list" divides the keyboard part from the gamepad part.
    EXPECT_STREQ(key_help_text(),
        "Keypad 1-9, or h j k l y u b n: step or attack\n"
        "Step into a closed door to open it\n"
        "Keypad 5 or '.': wait a turn\n"
        "Shift + a step key: turn in place\n"
        "F2: use the stairs\n"
        "> or <: walk to the stairs down or up\n"
        "o: explore the level\n"
        "Click a square or the map: walk there (any key stops)\n"
        "Point at a square: say what is there\n"
        "Cursor keys: scroll the view\n"
        "Page Up / Page Down: zoom the map\n"
        "Ctrl+M: show or hide the map\n"
        "Ctrl+S: save the game\n"
        "Ctrl+O: load a game\n"
        "Ctrl+Shift+R: reload the pictures\n"
        "Ctrl+P: message history\n"
        "Ctrl+Q: quit\n"
        "F11: full screen, or back to the window\n"
        "g or ',': pick up\n"
        "d then 1-9: drop from that pack slot\n"
        "q: drink a health potion\n"
        "w: wield a sword\n"
        "Drag items between slots to pick up, drop,\n"
        "wear or take off; right-click one to use it\n"
        "Each game ends in a record under\n"
        "$XDG_DATA_HOME/drekmor/morgue;\n"
        "Drekmor --scores lists the best ten\n"
        "F1: this list\f"
        "Gamepad\n"
        "D-pad or left stick: step or attack (held: again)\n"
        "A: wait a turn; press in a window\n"
        "B: cancel or close\n"
        "X: pick up\n"
        "Y: drink a health potion\n"
        "LB / RB: walk to the stairs down / up\n"
        "LT: explore the level\n"
        "RT: use the stairs\n"
        "Right stick: look at a square (A walks there)\n"
        "Start: game menu: save, load, history, keys, items, quit\n"
        "Back: show or hide the map\n"
        "Items: the d-pad picks a slot, A picks up, wears\n"
        "or takes off, X drops, Y uses, B ends");
}

TEST(KeyTables, BoundPlacesAreTestedInTheirFixedOrder)
{
    // Steps 0 to 8, then scroll up, right, down, left, zoom in, out, stairs.
    const int32 order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 12, 14, 11, 9, 10, 15};
    ASSERT_EQ(bound_keys().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); i++) {
        const bound_key& b = bound_keys()[i];
        SCOPED_TRACE(i);
        // The index is the place in the testing order and the value is the position: the tenth key
        // tested, index 9, must be position 13, scroll up.
        EXPECT_EQ(b.position, order[i]);
        // Positions up to key_wait share one command and differ only in the argument, which is the
        // position itself. The later ones are checked for order alone.
        if (b.position <= key_wait) {
            EXPECT_EQ(b.command, MSG_KEY_STEP);
            EXPECT_EQ(b.argument, b.position);
        }
    }
}

TEST(KeyTables, EveryKeyRowCanBeReachedAndAnswersAlone)
{
    // Key and modifiers are stored as a pair, so one letter may serve twice: o explores while
    // Ctrl+O loads a game.
    std::set<std::pair<uint32, uint32>> seen;
    for (const key_command& c : key_commands()) {
        SCOPED_TRACE(c.keys ? c.keys : c.help ? c.help : "(unlisted)");
        // A note is only text for the list: it must have help and no key, and the checks on keys
        // below don't apply to it.
        if (c.route == key_note) {
            EXPECT_EQ(c.key, 0u);
            EXPECT_NE(c.help, nullptr);
            continue;
        }
        ASSERT_NE(c.key, 0u);
        // Typed characters are matched in lower case.
        if (c.key < 0x100)
            EXPECT_EQ(c.key, uint32(std::tolower(int(c.key))));
        // Without the command key, a row of the game's own must go to the dungeon view and carry
        // no other modifier.
        if (!(c.modifiers & B_COMMAND_KEY)) {
            // The kit's own keys (F11) never reach the game.
            if (c.route != key_kit)
                EXPECT_EQ(c.route, key_view) << "an extra key goes to the dungeon view";
            EXPECT_EQ(c.modifiers, 0u);
        }
        EXPECT_TRUE(seen.insert({c.key, c.modifiers}).second) << "two rows for one key";
    }
}
