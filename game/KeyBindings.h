// SPDX-License-Identifier: MIT
// Every key of the game in two tables.
//
// The bound keys: `key_bindings` holds 16 raw key codes in fixed places
// (`key_binding` names them), and `bound_keys()` says what each place does, in
// the order a key press tests them. A code held by several places runs each.
//
// The other keys: `key_commands()` lists the window's shortcuts (Ctrl + a
// letter), the extra keys the dungeon view answers without being bound (vi
// steps, '.', F1), and the lines of the key list that only explain. It is the
// one source of the shortcuts each window adds, of the keys the view runs,
// and of the F1 list and the README's table, so a new key is one row.
#pragma once

#include "core/misc.h"
#include "platform/interface/GamePad.h"
#include "platform/support/SupportDefs.h"

#include <span>
#include <string>

class BHandler;
class BMessage;
class BWindow;

// The places of key_bindings.
enum key_binding : int32 {
    key_step_up,
    key_step_up_right,
    key_step_right,
    key_step_down_right,
    key_step_down,
    key_step_down_left,
    key_step_left,
    key_step_up_left,
    key_wait,
    key_zoom_in,
    key_zoom_out,
    key_scroll_left,
    key_scroll_right,
    key_scroll_up,
    key_scroll_down,
    key_climb_stairs,
    key_binding_count
};

// The raw key codes the player's actions are bound to.
extern int32 key_bindings[key_binding_count];
void load_key_bindings();
// Whether a raw key code is held by any place of key_bindings.
bool is_bound_key(int32 code);

// What the dungeon view does for a key; the view runs these at once, in the
// key press's own turn of the loop, so keys keep the order they were typed.
constexpr uint32 MSG_KEY_STEP = 'kStp'; // argument: the direction
constexpr uint32 MSG_KEY_SCROLL = 'kScr'; // argument: the direction
constexpr uint32 MSG_KEY_ZOOM = 'kZom'; // argument: the zoom step
constexpr uint32 MSG_KEY_STAIRS = 'kStr';
constexpr uint32 MSG_KEY_LIST = 'kLst'; // the F1 list
constexpr uint32 MSG_KEY_TRAVEL_STAIRS = 'kTrv'; // argument: the stairs' tile flag
constexpr uint32 MSG_KEY_EXPLORE = 'kExp';
constexpr uint32 MSG_KEY_PICK_UP = 'kGet';
// argument: -1 asks which pack slot; 0 to 8 drops that slot after the ask
constexpr uint32 MSG_KEY_DROP = 'kDrp';
constexpr uint32 MSG_KEY_DRINK = 'kQuf';
constexpr uint32 MSG_KEY_WIELD = 'kWld';
constexpr uint32 MSG_KEY_HISTORY = 'kHst'; // the message history window

struct bound_key {
    key_binding position;
    int32 code; // the default raw key code
    uint32 command; // one of the MSG_KEY_ commands
    int32 argument;
};

// Every place once, in the order a key press tests them.
std::span<const bound_key> bound_keys();

// Who answers a row of key_commands.
enum key_route : uint8 {
    key_note, // a line of the key list only
    key_view, // the dungeon view: an extra key, or a shortcut addressed to it
    key_window, // a shortcut of the main window
    key_kit, // a shortcut the kit gives every window
};

// A key that is no character, in key_command::key.
constexpr uint32 raw_key(int32 code)
{
    return 0x100u | uint32(code);
}

struct key_command {
    key_route route;
    uint32 key; // the lower-case character typed, or raw_key(code)
    // B_COMMAND_KEY and any others for a shortcut; 0 for an extra key, which
    // is matched without the command keys and in either case, so Shift
    // passes through to the step (it turns in place).
    uint32 modifiers;
    uint32 message; // the shortcut's message, or an MSG_KEY_ command
    int32 argument;
    // The list's line is "keys: help", or help alone when keys is null; a
    // row without help is listed by an earlier line.
    const char* keys;
    const char* help;
};

std::span<const key_command> key_commands();

// The extra key a key press is, or null: no command key held, and the typed
// character or the raw key in a key_view row.
const key_command* find_extra_key(BMessage* message);
// A key press the dungeon view answers although it is not bound.
bool is_extra_key(BMessage* message);
// The step of a typed character (h j k l y u b n, either case, and '.'), or
// direction(-1) when the text is no such key.
direction extra_key_direction(const char* bytes);

// Adds the shortcuts of one route to the window, addressed to target; a
// shortcut the window already has is left as it is.
void add_key_shortcuts(BWindow* window, key_route route, BHandler* target);

// The pad's layout: what each button stands for. A row names the key whose
// path the button takes (the same message the keyboard sends), or none for
// what only a pad has (the game menu, the look cursor).
struct pad_command {
    pad_button button;
    // Listed on the same line as "button / second"; B_PAD_BUTTON_COUNT for none.
    pad_button second;
    uint32 key; // the lower-case character typed, raw_key(code), or 0
    uint32 modifiers; // B_COMMAND_KEY for a shortcut
    // The list's line is "buttons: help"; a row without help is listed by an
    // earlier line, a row without a button is a note.
    const char* help;
};

std::span<const pad_command> pad_commands();
// The row of a button (not B_PAD_MOVE, which steps by its direction), or null.
const pad_command* find_pad_command(pad_button button);
// The buttons of a row as a pad of that family names them ("LB / RB").
std::string pad_row_buttons(const pad_command& row, pad_family family);

// Every key and shortcut, then ('\f', a column of its own in the alert) the
// pad's layout with the connected pad's names, for the F1 alert.
const char* key_help_text();
