// SPDX-License-Identifier: MIT
// Lines for the message log and picture effects on squares.
//
// Game logic never draws: it calls game_message or animation, which drop a
// request about a square of the current level that is out of sight and queue
// everything else to the main window through game_messenger. Both may be
// called from any thread; a send through an empty messenger loses the line.
// Declared here so every layer may speak; the sending, which needs the current
// level and the main window, is in game/GameMessage.cpp.
#pragma once

#include "core/misc.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

class BMessenger;

struct TextMode {
    enum mode {
        plain = 0,
        bold = 1,
    };
};

// White: the standard text colour.
extern rgb_color std_txt;
// Aims at the main window once it is being built; empty before.
extern BMessenger game_messenger;

void game_message(Pos where, const char* text, TextMode::mode mode, rgb_color color);
void animation(Pos where, const char* bitmap);

// Every message code of the game. The three with an underscore are the kit's.
enum game_message_code : uint32 {
    MSG_KEY_DOWN = '_KYD',
    MSG_UNMAPPED_KEY_DOWN = '_UKD',
    MSG_QUIT_REQUESTED = '_QRQ',
    MSG_TOGGLE_MAP = 0, // main window: command + M
    MSG_GENERATE = 0, // new-game dialog: the "Generate" button
    MSG_LEVEL_UP = 1, // main window: stairs up were used
    MSG_SET_LEVELS = 1, // new-game dialog: level menu item, "levels"
    MSG_LEVEL_DOWN = 2, // main window: stairs down were used
    MSG_PLAYER_CLASS = 'plCl', // new-game dialog: class menu item, "class"
    MSG_REDRAW = 'reDr', // invalidate the dungeon view and the map
    MSG_UPDATE = 'upDt', // refresh the panels, then as MSG_REDRAW
    MSG_GAME_TEXT = 'rgMS', // "msg", "mode", "color"
    MSG_ANIMATION = 'rgAN', // "bitmap", "x", "y"
    MSG_OPEN_SAVE_PANEL = 'rgOS', // command + S
    MSG_OPEN_LOAD_PANEL = 'rgOL', // command + O
    MSG_SAVE_GAME = 'rgSV', // "directory", "name"
    MSG_LOAD_GAME = 'rgLO', // "refs"
    MSG_DRAG_OBJECT = 'doMG', // "object_pack", "sender", "type"; reply "type"
    MSG_RELOAD_GRAPHICS = 'rldg', // command + shift + R, to the dungeon view
};

// Field type codes of the messages and of the settings file.
inline constexpr uint32 RAW_TYPE_CODE = 'RAWT';
inline constexpr uint32 STRING_TYPE_CODE = 'CSTR';
