// SPDX-License-Identifier: MIT
// SDL's names of keys and modifiers in the kit's terms.
#include "platform/display/KeyTable.h"

#include "platform/interface/InterfaceDefs.h"

#include <SDL2/SDL.h>

namespace kit {

// Translates SDL's view of the keyboard into the kit's: physical keys into raw codes, and the
// modifier state into modifier bits. Keys in regular runs (function keys, digits, letters) are
// computed from their place in the run, the others go through a switch, and what is left gets a
// code beyond the table. Both functions depend on their argument alone and keep no changing state,
// so any thread may call them.
int32 raw_key_for_scancode(int32 scancode)
{
    SDL_Scancode code = SDL_Scancode(scancode);
    // Both sides number F1 to F12 in one run, so the distance from F1 carries over. SDL keeps F13
    // and later elsewhere; they end in the default case below.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return RAW_KEY_F1 + (code - SDL_SCANCODE_F1);
    // SDL also puts 0 after 9, so the digit row maps straight across: SDL_SCANCODE_0 is 9 past
    // SDL_SCANCODE_1 and becomes RAW_KEY_1 + 9.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
        return RAW_KEY_1 + (code - SDL_SCANCODE_1);
    // The same rows and starts as in table() of KeyTable.cpp. They must agree, or a key would type
    // another key's letter.
    static const char* kRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int32 kStarts[3] = {RAW_KEY_Q, RAW_KEY_A, RAW_KEY_Z};
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        // SDL numbers letters by alphabet, the kit by keyboard row, so the letter is looked up in
        // the rows. SDL_SCANCODE_S gives 's', found at index 1 of the second row: RAW_KEY_A + 1.
        char letter = char('a' + (code - SDL_SCANCODE_A));
        for (int row = 0; row < 3; row++) {
            for (int i = 0; kRows[row][i]; i++) {
                if (kRows[row][i] == letter)
                    return kStarts[row] + i;
            }
        }
    }
    // Scancodes name positions on the keyboard, so the result does not depend on the user's
    // layout.
    switch (code) {
    case SDL_SCANCODE_ESCAPE:
        return RAW_KEY_ESCAPE;
    case SDL_SCANCODE_PRINTSCREEN:
        return RAW_KEY_PRINT_SCREEN;
    case SDL_SCANCODE_SCROLLLOCK:
        return RAW_KEY_SCROLL_LOCK;
    case SDL_SCANCODE_PAUSE:
        return RAW_KEY_PAUSE;
    case SDL_SCANCODE_GRAVE:
        return RAW_KEY_GRAVE;
    case SDL_SCANCODE_MINUS:
        return RAW_KEY_MINUS;
    case SDL_SCANCODE_EQUALS:
        return RAW_KEY_EQUALS;
    case SDL_SCANCODE_BACKSPACE:
        return RAW_KEY_BACKSPACE;
    case SDL_SCANCODE_INSERT:
        return RAW_KEY_INSERT;
    case SDL_SCANCODE_HOME:
        return RAW_KEY_HOME;
    case SDL_SCANCODE_PAGEUP:
        return RAW_KEY_PAGE_UP;
    // SDL has one scancode for Num Lock and for the Clear key in the same place on Mac keyboards.
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return RAW_KEY_NUM_LOCK;
    case SDL_SCANCODE_KP_DIVIDE:
        return RAW_KEY_KP_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return RAW_KEY_KP_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return RAW_KEY_KP_MINUS;
    case SDL_SCANCODE_TAB:
        return RAW_KEY_TAB;
    case SDL_SCANCODE_LEFTBRACKET:
        return RAW_KEY_LEFT_BRACKET;
    case SDL_SCANCODE_RIGHTBRACKET:
        return RAW_KEY_RIGHT_BRACKET;
    case SDL_SCANCODE_BACKSLASH:
        return RAW_KEY_BACKSLASH;
    case SDL_SCANCODE_DELETE:
        return RAW_KEY_DELETE;
    case SDL_SCANCODE_END:
        return RAW_KEY_END;
    case SDL_SCANCODE_PAGEDOWN:
        return RAW_KEY_PAGE_DOWN;
    case SDL_SCANCODE_KP_7:
        return RAW_KEY_KP_7;
    case SDL_SCANCODE_KP_8:
        return RAW_KEY_KP_8;
    case SDL_SCANCODE_KP_9:
        return RAW_KEY_KP_9;
    case SDL_SCANCODE_KP_PLUS:
        return RAW_KEY_KP_PLUS;
    case SDL_SCANCODE_CAPSLOCK:
        return RAW_KEY_CAPS_LOCK;
    case SDL_SCANCODE_SEMICOLON:
        return RAW_KEY_SEMICOLON;
    case SDL_SCANCODE_APOSTROPHE:
        return RAW_KEY_APOSTROPHE;
    // The main Enter key and the keypad's keep separate raw codes, though both type B_ENTER.
    case SDL_SCANCODE_RETURN:
        return RAW_KEY_ENTER;
    case SDL_SCANCODE_KP_4:
        return RAW_KEY_KP_4;
    case SDL_SCANCODE_KP_5:
        return RAW_KEY_KP_5;
    case SDL_SCANCODE_KP_6:
        return RAW_KEY_KP_6;
    case SDL_SCANCODE_LSHIFT:
        return RAW_KEY_LEFT_SHIFT;
    case SDL_SCANCODE_COMMA:
        return RAW_KEY_COMMA;
    case SDL_SCANCODE_PERIOD:
        return RAW_KEY_PERIOD;
    case SDL_SCANCODE_SLASH:
        return RAW_KEY_SLASH;
    case SDL_SCANCODE_RSHIFT:
        return RAW_KEY_RIGHT_SHIFT;
    case SDL_SCANCODE_UP:
        return RAW_KEY_UP;
    case SDL_SCANCODE_KP_1:
        return RAW_KEY_KP_1;
    case SDL_SCANCODE_KP_2:
        return RAW_KEY_KP_2;
    case SDL_SCANCODE_KP_3:
        return RAW_KEY_KP_3;
    case SDL_SCANCODE_KP_ENTER:
        return RAW_KEY_KP_ENTER;
    case SDL_SCANCODE_LCTRL:
        return RAW_KEY_LEFT_CONTROL;
    case SDL_SCANCODE_LALT:
        return RAW_KEY_LEFT_ALT;
    case SDL_SCANCODE_SPACE:
        return RAW_KEY_SPACE;
    case SDL_SCANCODE_RALT:
        return RAW_KEY_RIGHT_ALT;
    case SDL_SCANCODE_RCTRL:
        return RAW_KEY_RIGHT_CONTROL;
    case SDL_SCANCODE_LEFT:
        return RAW_KEY_LEFT;
    case SDL_SCANCODE_DOWN:
        return RAW_KEY_DOWN;
    case SDL_SCANCODE_RIGHT:
        return RAW_KEY_RIGHT;
    case SDL_SCANCODE_KP_0:
        return RAW_KEY_KP_0;
    case SDL_SCANCODE_KP_PERIOD:
        return RAW_KEY_KP_PERIOD;
    case SDL_SCANCODE_LGUI:
        return RAW_KEY_LEFT_SUPER;
    case SDL_SCANCODE_RGUI:
        return RAW_KEY_RIGHT_SUPER;
    case SDL_SCANCODE_APPLICATION:
        return RAW_KEY_MENU;
    // The extra key of ISO keyboards, beside the left Shift. It has its own code because it types
    // "<" and ">" in the table, unlike the backslash key.
    case SDL_SCANCODE_NONUSBACKSLASH:
        return RAW_KEY_NON_US_BACKSLASH;
    default:
        // The table ends at 0x6F, so raw_key_bytes() answers "" for these codes. F13, scancode
        // 0x68, becomes 0xE8; SDL_SCANCODE_UNKNOWN, which is 0, becomes 0x80.
        return 0x80 + int32(code); // a code of our own, past the table
    }
}

// Builds the kit's bits one by one, since the two sets are not laid out alike. State that is not
// tested here, such as AltGr's KMOD_MODE, is dropped.
uint32 modifiers_for_keymod(uint32 keymod)
{
    Uint16 mod = Uint16(keymod);
    uint32 m = 0;
    // KMOD_SHIFT covers both sides, so either Shift key sets the general bit and its own: the left
    // one gives B_SHIFT_KEY and B_LEFT_SHIFT_KEY. Ctrl and Alt work the same way.
    if (mod & KMOD_SHIFT)
        m |= B_SHIFT_KEY;
    if (mod & KMOD_LSHIFT)
        m |= B_LEFT_SHIFT_KEY;
    if (mod & KMOD_RSHIFT)
        m |= B_RIGHT_SHIFT_KEY;
    // The names cross over here: Ctrl acts as the kit's Command key, Alt as Option, and the GUI
    // key as Control. Shortcuts that test B_COMMAND_KEY therefore answer to Ctrl.
    if (mod & KMOD_CTRL)
        m |= B_COMMAND_KEY;
    if (mod & KMOD_LCTRL)
        m |= B_LEFT_COMMAND_KEY;
    if (mod & KMOD_RCTRL)
        m |= B_RIGHT_COMMAND_KEY;
    if (mod & KMOD_ALT)
        m |= B_OPTION_KEY;
    if (mod & KMOD_LALT)
        m |= B_LEFT_OPTION_KEY;
    if (mod & KMOD_RALT)
        m |= B_RIGHT_OPTION_KEY;
    // Only the general bit is set, so a receiver cannot tell the left GUI key from the right one.
    if (mod & KMOD_GUI)
        m |= B_CONTROL_KEY;
    // The lock bits report that the lock is on, not that its key is held down.
    if (mod & KMOD_CAPS)
        m |= B_CAPS_LOCK;
    if (mod & KMOD_NUM)
        m |= B_NUM_LOCK;
    return m;
}

} // namespace kit
