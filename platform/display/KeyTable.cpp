// SPDX-License-Identifier: MIT
#include "platform/display/KeyTable.h"

#include "platform/interface/InterfaceDefs.h"

namespace kit {

namespace {

// Maps raw key codes to the bytes they type, through one table that is filled on first use and
// only read afterwards. raw_key_bytes() picks the plain or shifted string of an entry;
// keypad_navigation_bytes() overrides the keypad digits and period with cursor keys and passes
// other keys on to it. The two predicates sort keys by fixed lists and do not use the table. The
// strings returned are static, so callers may keep the pointers and must not free them.
struct Entry {
    const char* plain;
    const char* shifted;
};

// Indexed by raw key code; null entries type nothing.
const Entry* table()
{
    // Covers codes 0 to 0x6F and starts out all null, so a code that is not set below types
    // nothing. raw_key_bytes() checks against the same 0x70; change both together.
    static Entry entries[0x70] = {};
    static bool filled = false;
    if (filled)
        return entries;
    // These strings are static because the table keeps pointers to them after this function
    // returns.
    static const char kEsc[] = {char(B_ESCAPE), 0};
    static const char kFn[] = {char(B_FUNCTION_KEY), 0};
    static const char kBack[] = {char(B_BACKSPACE), 0};
    static const char kIns[] = {char(B_INSERT), 0};
    static const char kHome[] = {char(B_HOME), 0};
    static const char kPgUp[] = {char(B_PAGE_UP), 0};
    static const char kTab[] = {char(B_TAB), 0};
    static const char kDel[] = {char(B_DELETE), 0};
    static const char kEnd[] = {char(B_END), 0};
    static const char kPgDn[] = {char(B_PAGE_DOWN), 0};
    static const char kEnter[] = {char(B_ENTER), 0};
    static const char kUp[] = {char(B_UP_ARROW), 0};
    static const char kDown[] = {char(B_DOWN_ARROW), 0};
    static const char kLeft[] = {char(B_LEFT_ARROW), 0};
    static const char kRight[] = {char(B_RIGHT_ARROW), 0};
    // Without a shifted string a key types the same with Shift, as Space and Tab do. The code is
    // not range-checked, so it must lie below 0x70.
    auto set = [](int32 code, const char* plain, const char* shifted = nullptr) {
        entries[code] = Entry {plain, shifted ? shifted : plain};
    };
    set(RAW_KEY_ESCAPE, kEsc);
    // These keys all type the same B_FUNCTION_KEY byte; a receiver tells them apart by the raw
    // code. Scroll Lock is cleared after the loop, and that order must stay, or the loop could
    // give it a byte again.
    for (int32 k = RAW_KEY_F1; k <= RAW_KEY_PAUSE; k++)
        set(k, kFn);
    set(RAW_KEY_SCROLL_LOCK, nullptr);
    // In keyboard order, with 0 last: index 9 is RAW_KEY_1 + 9, the key that types "0" or ")".
    static const char* kDigits[10][2] = {{"1", "!"}, {"2", "@"}, {"3", "#"}, {"4", "$"}, {"5", "%"},
        {"6", "^"}, {"7", "&"}, {"8", "*"}, {"9", "("}, {"0", ")"}};
    for (int32 i = 0; i < 10; i++)
        set(RAW_KEY_1 + i, kDigits[i][0], kDigits[i][1]);
    set(RAW_KEY_GRAVE, "`", "~");
    set(RAW_KEY_MINUS, "-", "_");
    set(RAW_KEY_EQUALS, "=", "+");
    set(RAW_KEY_BACKSPACE, kBack);
    set(RAW_KEY_INSERT, kIns);
    set(RAW_KEY_HOME, kHome);
    set(RAW_KEY_PAGE_UP, kPgUp);
    set(RAW_KEY_KP_DIVIDE, "/");
    set(RAW_KEY_KP_MULTIPLY, "*");
    set(RAW_KEY_KP_MINUS, "-");
    set(RAW_KEY_TAB, kTab);
    // Raw codes follow the keyboard rows, not the alphabet: "s" is index 1 of the second row, so
    // its code is RAW_KEY_A + 1.
    static const char* kRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const char* kUpper[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int32 kStarts[3] = {RAW_KEY_Q, RAW_KEY_A, RAW_KEY_Z};
    // One string per letter and case. Static storage is zeroed, so the second byte already ends
    // each string and only the first is written.
    static char letters[26][2][2];
    int n = 0;
    for (int row = 0; row < 3; row++) {
        // `n` runs on across the rows (10 + 9 + 7 = 26 letters) while `i` starts again in each, so
        // every letter gets its own slot.
        for (int i = 0; kRows[row][i]; i++, n++) {
            letters[n][0][0] = kRows[row][i];
            letters[n][1][0] = kUpper[row][i];
            set(kStarts[row] + i, letters[n][0], letters[n][1]);
        }
    }
    set(RAW_KEY_LEFT_BRACKET, "[", "{");
    set(RAW_KEY_RIGHT_BRACKET, "]", "}");
    set(RAW_KEY_BACKSLASH, "\\", "|");
    set(RAW_KEY_DELETE, kDel);
    set(RAW_KEY_END, kEnd);
    set(RAW_KEY_PAGE_DOWN, kPgDn);
    set(RAW_KEY_KP_7, "7");
    set(RAW_KEY_KP_8, "8");
    set(RAW_KEY_KP_9, "9");
    set(RAW_KEY_KP_PLUS, "+");
    set(RAW_KEY_SEMICOLON, ";", ":");
    set(RAW_KEY_APOSTROPHE, "'", "\"");
    set(RAW_KEY_ENTER, kEnter);
    set(RAW_KEY_KP_4, "4");
    set(RAW_KEY_KP_5, "5");
    set(RAW_KEY_KP_6, "6");
    set(RAW_KEY_COMMA, ",", "<");
    set(RAW_KEY_PERIOD, ".", ">");
    set(RAW_KEY_SLASH, "/", "?");
    set(RAW_KEY_UP, kUp);
    set(RAW_KEY_KP_1, "1");
    set(RAW_KEY_KP_2, "2");
    set(RAW_KEY_KP_3, "3");
    set(RAW_KEY_KP_ENTER, kEnter);
    set(RAW_KEY_SPACE, " ");
    set(RAW_KEY_LEFT, kLeft);
    set(RAW_KEY_DOWN, kDown);
    set(RAW_KEY_RIGHT, kRight);
    set(RAW_KEY_KP_0, "0");
    set(RAW_KEY_KP_PERIOD, ".");
    set(RAW_KEY_NON_US_BACKSLASH, "<", ">");
    filled = true;
    return entries;
}

} // namespace

const char* raw_key_bytes(int32 rawKey, bool shift)
{
    // The language runs this initializer once, even when several threads make the first call
    // together, so table() needs no lock of its own.
    static const Entry* entries = table();
    if (rawKey < 0 || rawKey >= 0x70)
        return "";
    const Entry& e = entries[rawKey];
    const char* bytes = shift ? e.shifted : e.plain;
    // Null becomes "", so callers can read the first byte without a null check.
    return bytes ? bytes : "";
}

const char* keypad_navigation_bytes(int32 rawKey)
{
    static const char kHome[] = {char(B_HOME), 0}, kEnd[] = {char(B_END), 0};
    static const char kUp[] = {char(B_UP_ARROW), 0}, kDown[] = {char(B_DOWN_ARROW), 0};
    static const char kLeft[] = {char(B_LEFT_ARROW), 0}, kRight[] = {char(B_RIGHT_ARROW), 0};
    static const char kPgUp[] = {char(B_PAGE_UP), 0}, kPgDn[] = {char(B_PAGE_DOWN), 0};
    static const char kIns[] = {char(B_INSERT), 0}, kDel[] = {char(B_DELETE), 0};
    static const char kFn[] = {char(B_FUNCTION_KEY), 0};
    switch (rawKey) {
    case RAW_KEY_KP_7:
        return kHome;
    case RAW_KEY_KP_8:
        return kUp;
    case RAW_KEY_KP_9:
        return kPgUp;
    case RAW_KEY_KP_4:
        return kLeft;
    // The middle key has no cursor key to double as, so it types the function key byte.
    case RAW_KEY_KP_5:
        return kFn;
    case RAW_KEY_KP_6:
        return kRight;
    case RAW_KEY_KP_1:
        return kEnd;
    case RAW_KEY_KP_2:
        return kDown;
    case RAW_KEY_KP_3:
        return kPgDn;
    case RAW_KEY_KP_0:
        return kIns;
    case RAW_KEY_KP_PERIOD:
        return kDel;
    default:
        // Other keys, the keypad operators and Enter among them, type the same whether Num Lock is
        // on or off.
        return raw_key_bytes(rawKey, false);
    }
}

// Scroll Lock and Menu count here too, although neither has a bit in modifiers_for_keymod().
bool is_modifier_key(int32 rawKey)
{
    switch (rawKey) {
    case RAW_KEY_LEFT_SHIFT:
    case RAW_KEY_RIGHT_SHIFT:
    case RAW_KEY_LEFT_CONTROL:
    case RAW_KEY_RIGHT_CONTROL:
    case RAW_KEY_LEFT_ALT:
    case RAW_KEY_RIGHT_ALT:
    case RAW_KEY_LEFT_SUPER:
    case RAW_KEY_RIGHT_SUPER:
    case RAW_KEY_CAPS_LOCK:
    case RAW_KEY_NUM_LOCK:
    case RAW_KEY_SCROLL_LOCK:
    case RAW_KEY_MENU:
        return true;
    default:
        return false;
    }
}

// The same eleven keys that keypad_navigation_bytes() translates; keep the two lists in step. The
// keypad operators and Enter answer false because Num Lock does not change them.
bool is_keypad_key(int32 raw)
{
    switch (raw) {
    case RAW_KEY_KP_0:
    case RAW_KEY_KP_1:
    case RAW_KEY_KP_2:
    case RAW_KEY_KP_3:
    case RAW_KEY_KP_4:
    case RAW_KEY_KP_5:
    case RAW_KEY_KP_6:
    case RAW_KEY_KP_7:
    case RAW_KEY_KP_8:
    case RAW_KEY_KP_9:
    case RAW_KEY_KP_PERIOD:
        return true;
    default:
        return false;
    }
}

} // namespace kit
