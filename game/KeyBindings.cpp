// SPDX-License-Identifier: MIT
// The key tables and what reads them.
//
// Besides the 16 bound keys (the keypad, Page Up/Down, the cursor keys and
// F2, which keep their places and physical keys), laptops without a keypad
// get the vi keys h j k l y u b n (Shift turns in place), '.' to wait and F1
// for a list of the keys. They are matched by the character typed, so they
// follow the keyboard layout.
#include "game/KeyBindings.h"

#include "core/GameMessage.h"
#include "dungeon/Dungeon.h"
#include "platform/app/Message.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"

#include <cctype>
#include <string>

// Turns key presses and pad buttons into the game's commands through three constant tables, and
// builds the help text from two of them. load_key_bindings copies the default codes of kBoundKeys
// into key_bindings, the one table that can change at run time, so it has to run before
// is_bound_key gives useful answers. The other keys are not copied: find_extra_key,
// extra_key_direction and add_key_shortcuts each scan kKeyCommands, and its route and modifiers
// decide which of them sees a row. find_pad_command scans kPadCommands in the same way.
int32 key_bindings[key_binding_count];

namespace {

// The rows stand in the order a key press tests them, which is not the order of the enum: the
// scroll keys come before the zoom keys here and after them in key_binding. The position in each
// row ties the two together, so rows may be moved without changing what a place holds.
constexpr bound_key kBoundKeys[] = {
    {key_step_up, RAW_KEY_KP_8, MSG_KEY_STEP, up},
    {key_step_up_right, RAW_KEY_KP_9, MSG_KEY_STEP, up_right},
    {key_step_right, RAW_KEY_KP_6, MSG_KEY_STEP, right},
    {key_step_down_right, RAW_KEY_KP_3, MSG_KEY_STEP, down_right},
    {key_step_down, RAW_KEY_KP_2, MSG_KEY_STEP, down},
    {key_step_down_left, RAW_KEY_KP_1, MSG_KEY_STEP, down_left},
    {key_step_left, RAW_KEY_KP_4, MSG_KEY_STEP, left},
    {key_step_up_left, RAW_KEY_KP_7, MSG_KEY_STEP, up_left},
    {key_wait, RAW_KEY_KP_5, MSG_KEY_STEP, none},
    {key_scroll_up, RAW_KEY_UP, MSG_KEY_SCROLL, up},
    {key_scroll_right, RAW_KEY_RIGHT, MSG_KEY_SCROLL, right},
    {key_scroll_down, RAW_KEY_DOWN, MSG_KEY_SCROLL, down},
    {key_scroll_left, RAW_KEY_LEFT, MSG_KEY_SCROLL, left},
    {key_zoom_in, RAW_KEY_PAGE_UP, MSG_KEY_ZOOM, +1},
    {key_zoom_out, RAW_KEY_PAGE_DOWN, MSG_KEY_ZOOM, -1},
    {key_climb_stairs, RAW_KEY_F2, MSG_KEY_STAIRS, 0},
};

// Constant, so that the check below runs while compiling. A place without a row counts 0 and a
// place with two rows counts 2; either one makes the result false.
constexpr bool every_place_once()
{
    for (int position = 0; position < key_binding_count; position++) {
        int found = 0;
        for (const bound_key& b : kBoundKeys)
            found += b.position == position;
        if (found != 1)
            return false;
    }
    return true;
}

// Row order is both the order of the key list and the order of the search, where the first match
// wins. One letter may have two rows when the modifiers differ: 'o' alone explores, 'o' with
// B_COMMAND_KEY opens the load panel. The digits 1 to 9 carry the pack slots 0 to 8.
const key_command kKeyCommands[] = {
    {key_note, 0, 0, 0, 0, "Keypad 1-9, or h j k l y u b n", "step or attack"},
    {key_view, 'k', 0, MSG_KEY_STEP, up, nullptr, nullptr},
    {key_view, 'u', 0, MSG_KEY_STEP, up_right, nullptr, nullptr},
    {key_view, 'l', 0, MSG_KEY_STEP, right, nullptr, nullptr},
    {key_view, 'n', 0, MSG_KEY_STEP, down_right, nullptr, nullptr},
    {key_view, 'j', 0, MSG_KEY_STEP, down, nullptr, nullptr},
    {key_view, 'b', 0, MSG_KEY_STEP, down_left, nullptr, nullptr},
    {key_view, 'h', 0, MSG_KEY_STEP, left, nullptr, nullptr},
    {key_view, 'y', 0, MSG_KEY_STEP, up_left, nullptr, nullptr},
    {key_note, 0, 0, 0, 0, nullptr, "Step into a closed door to open it"},
    {key_view, '.', 0, MSG_KEY_STEP, none, "Keypad 5 or '.'", "wait a turn"},
    {key_note, 0, 0, 0, 0, "Shift + a step key", "turn in place"},
    {key_note, 0, 0, 0, 0, "F2", "use the stairs"},
    {key_view, '>', 0, MSG_KEY_TRAVEL_STAIRS, tile_stairs_down, "> or <",
        "walk to the stairs down or up"},
    {key_view, '<', 0, MSG_KEY_TRAVEL_STAIRS, tile_stairs_up, nullptr, nullptr},
    {key_view, 'o', 0, MSG_KEY_EXPLORE, 0, "o", "explore the level"},
    {key_note, 0, 0, 0, 0, "Click a square or the map", "walk there (any key stops)"},
    {key_note, 0, 0, 0, 0, "Point at a square", "say what is there"},
    {key_note, 0, 0, 0, 0, "Cursor keys", "scroll the view"},
    {key_note, 0, 0, 0, 0, "Page Up / Page Down", "zoom the map"},
    {key_window, 'm', B_COMMAND_KEY, MSG_TOGGLE_MAP, 0, "Ctrl+M", "show or hide the map"},
    {key_window, 's', B_COMMAND_KEY, MSG_OPEN_SAVE_PANEL, 0, "Ctrl+S", "save the game"},
    {key_window, 'o', B_COMMAND_KEY, MSG_OPEN_LOAD_PANEL, 0, "Ctrl+O", "load a game"},
    {key_view, 'r', B_COMMAND_KEY | B_SHIFT_KEY, MSG_RELOAD_GRAPHICS, 0, "Ctrl+Shift+R",
        "reload the pictures"},
    {key_view, 'p', B_COMMAND_KEY, MSG_KEY_HISTORY, 0, "Ctrl+P", "message history"},
    {key_kit, 'q', B_COMMAND_KEY, B_QUIT_REQUESTED, 0, "Ctrl+Q", "quit"},
    // The display answers F11 itself, for every window but a dialog.
    {key_kit, raw_key(RAW_KEY_F11), 0, 0, 0, "F11", "full screen, or back to the window"},
    {key_view, 'g', 0, MSG_KEY_PICK_UP, 0, "g or ','", "pick up"},
    {key_view, ',', 0, MSG_KEY_PICK_UP, 0, nullptr, nullptr},
    {key_view, 'd', 0, MSG_KEY_DROP, -1, "d then 1-9", "drop from that pack slot"},
    {key_view, '1', 0, MSG_KEY_DROP, 0, nullptr, nullptr},
    {key_view, '2', 0, MSG_KEY_DROP, 1, nullptr, nullptr},
    {key_view, '3', 0, MSG_KEY_DROP, 2, nullptr, nullptr},
    {key_view, '4', 0, MSG_KEY_DROP, 3, nullptr, nullptr},
    {key_view, '5', 0, MSG_KEY_DROP, 4, nullptr, nullptr},
    {key_view, '6', 0, MSG_KEY_DROP, 5, nullptr, nullptr},
    {key_view, '7', 0, MSG_KEY_DROP, 6, nullptr, nullptr},
    {key_view, '8', 0, MSG_KEY_DROP, 7, nullptr, nullptr},
    {key_view, '9', 0, MSG_KEY_DROP, 8, nullptr, nullptr},
    {key_view, 'q', 0, MSG_KEY_DRINK, 0, "q", "drink a health potion"},
    {key_view, 'w', 0, MSG_KEY_WIELD, 0, "w", "wield a sword"},
    {key_note, 0, 0, 0, 0, nullptr,
        "Drag items between slots to pick up, drop,\nwear or take off; right-click one to use it"},
    {key_note, 0, 0, 0, 0, nullptr,
        "Each game ends in a record under\n$XDG_DATA_HOME/drekmor/morgue;\nDrekmor --scores "
        "lists the best ten"},
    {key_view, raw_key(RAW_KEY_F1), 0, MSG_KEY_LIST, 0, "F1", "this list"},
};

// The B button, the d-pad in windows and the items mode are answered where
// they are used (PadInput.cpp, the kit); they are listed here all the same.
const pad_command kPadCommands[] = {
    {B_PAD_MOVE, B_PAD_BUTTON_COUNT, 0, 0, "step or attack (held: again)"},
    {B_PAD_A, B_PAD_BUTTON_COUNT, raw_key(RAW_KEY_KP_5), 0, "wait a turn; press in a window"},
    {B_PAD_B, B_PAD_BUTTON_COUNT, 0, 0, "cancel or close"},
    {B_PAD_X, B_PAD_BUTTON_COUNT, 'g', 0, "pick up"},
    {B_PAD_Y, B_PAD_BUTTON_COUNT, 'q', 0, "drink a health potion"},
    {B_PAD_LEFT_SHOULDER, B_PAD_RIGHT_SHOULDER, '>', 0, "walk to the stairs down / up"},
    {B_PAD_RIGHT_SHOULDER, B_PAD_BUTTON_COUNT, '<', 0, nullptr},
    {B_PAD_LEFT_TRIGGER, B_PAD_BUTTON_COUNT, 'o', 0, "explore the level"},
    {B_PAD_RIGHT_TRIGGER, B_PAD_BUTTON_COUNT, raw_key(RAW_KEY_F2), 0, "use the stairs"},
    {B_PAD_LOOK, B_PAD_BUTTON_COUNT, 0, 0, "look at a square (A walks there)"},
    {B_PAD_START, B_PAD_BUTTON_COUNT, 0, 0, "game menu: save, load, history, keys, items, quit"},
    {B_PAD_BACK, B_PAD_BUTTON_COUNT, 'm', B_COMMAND_KEY, "show or hide the map"},
    {B_PAD_BUTTON_COUNT, B_PAD_BUTTON_COUNT, 0, 0,
        "Items: the d-pad picks a slot, A picks up, wears\nor takes off, X drops, Y uses, B ends"},
};

} // namespace

// A new place in key_binding without a row here stops the build, where it would otherwise leave
// its element of key_bindings at 0.
static_assert(every_place_once(), "kBoundKeys holds each place of key_bindings once");

std::span<const bound_key> bound_keys()
{
    return kBoundKeys;
}

void load_key_bindings()
{
    // Stored by position, not by row number, because the two orders differ. Calling it again puts
    // every default back.
    for (const bound_key& b : kBoundKeys)
        key_bindings[b.position] = b.code;
}

bool is_bound_key(int32 code)
{
    // Looks at the codes held now, not at the defaults in kBoundKeys.
    for (int32 bound : key_bindings) {
        if (code == bound)
            return true;
    }
    return false;
}

std::span<const key_command> key_commands()
{
    return kKeyCommands;
}

namespace {

// The row of an extra key, typed as bytes or pressed as a raw key.
const key_command* extra_key(int32 raw, const char* bytes)
{
    // Stays 0 for null, empty or longer text, such as a character of several UTF-8 bytes. A typed
    // 0 finds nothing, since rows with key 0 are skipped below.
    uint32 typed = 0;
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    if (bytes != nullptr && bytes[0] != '\0' && bytes[1] == '\0')
        typed = uint32(std::tolower((unsigned char)bytes[0]));
    for (const key_command& c : kKeyCommands) {
        // Leaves out notes, shortcuts and the rows of other routes, so Ctrl+P's row is not found
        // by a plain 'p'.
        if (c.route != key_view || (c.modifiers & B_COMMAND_KEY) || c.key == 0)
            continue;
        // A raw key has the bit 0x100 set and a typed byte is at most 255, so a raw code is never
        // taken for a character.
        if (c.key == typed || c.key == raw_key(raw))
            return &c;
    }
    return nullptr;
}

} // namespace

const key_command* find_extra_key(BMessage* message)
{
    // Command-key combinations belong to the window's shortcuts.
    int32 mods = 0;
    message->FindInt32("modifiers", &mods);
    // Shift is not in this mask: Shift+k arrives as 'K', is lowered to 'k' and still finds the
    // step up.
    if (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
        return nullptr;
    int32 raw = -1;
    message->FindInt32("key", &raw);
    const char* bytes = nullptr;
    message->FindString("bytes", &bytes);
    return extra_key(raw, bytes);
}

bool is_extra_key(BMessage* message)
{
    // Uses the same search as the view's lookup, so the two cannot disagree about a key.
    return find_extra_key(message) != nullptr;
}

direction extra_key_direction(const char* bytes)
{
    // No raw key is given, so the text alone decides. 'K' gives up and '.' gives none, while 'g'
    // has a row but is no step and gives -1.
    const key_command* c = extra_key(-1, bytes);
    if (c == nullptr || c->message != MSG_KEY_STEP)
        return direction(-1);
    return direction(c->argument);
}

void add_key_shortcuts(BWindow* window, key_route route, BHandler* target)
{
    for (const key_command& c : kKeyCommands) {
        if (c.route != route || !(c.modifiers & B_COMMAND_KEY))
            continue;
        // AddShortcut implies the command key, so only the other modifiers are passed:
        // Ctrl+Shift+R becomes 'r' with B_SHIFT_KEY.
        uint32 extra = c.modifiers & ~uint32(B_COMMAND_KEY);
        if (!window->HasShortcut(c.key, extra))
            window->AddShortcut(c.key, extra, new BMessage(c.message), target);
    }
}

std::span<const pad_command> pad_commands()
{
    return kPadCommands;
}

const pad_command* find_pad_command(pad_button button)
{
    for (const pad_command& c : kPadCommands) {
        // Only the row's own button is compared, not its second. The right shoulder therefore
        // finds its own row with '<', although the list shows it on the left shoulder's line.
        if (c.button == button && button != B_PAD_MOVE)
            return &c;
    }
    return nullptr;
}

std::string pad_row_buttons(const pad_command& row, pad_family family)
{
    std::string buttons = pad_button_label(family, row.button);
    if (row.second != B_PAD_BUTTON_COUNT)
        buttons.append(" / ").append(pad_button_label(family, row.second));
    return buttons;
}

const char* key_help_text()
{
    // Built on the first call and kept, since the key table never changes. The pad's part is made
    // anew on each call.
    static const std::string keys = [] {
        std::string lines;
        for (const key_command& c : kKeyCommands) {
            if (c.help == nullptr)
                continue;
            // The break goes before each line but the first, so none is left over ahead of the
            // form feed.
            if (!lines.empty())
                lines += '\n';
            // Gives "F2: use the stairs", or the help alone where keys is null.
            if (c.keys != nullptr)
                lines.append(c.keys).append(": ");
            lines += c.help;
        }
        return lines;
    }();
    // The pad's part names the buttons as the pad connected now does.
    static std::string text;
    // Beside the keys: the alert lays a text's form feeds as columns.
    text = keys + "\fGamepad";
    const pad_family family = connected_pad_family();
    for (const pad_command& c : kPadCommands) {
        if (c.help == nullptr)
            continue;
        text += '\n';
        if (c.button != B_PAD_BUTTON_COUNT)
            text.append(pad_row_buttons(c, family)).append(": ");
        text += c.help;
    }
    // The pointer leads into the static text, so it is good only until the next call rebuilds it.
    return text.c_str();
}
