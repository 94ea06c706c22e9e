// SPDX-License-Identifier: MIT
// Constants of the interface kit: modifier keys, mouse buttons, resizing modes,
// view and window flags, characters of special keys and the raw key table.
//
// Raw key codes name physical keys. They never change with Shift or Num Lock:
// keypad 8 is 0x38 whether Num Lock is on or not. The layout follows a standard
// 104-key keyboard row by row, top left to bottom right.
#pragma once

#include "platform/app/AppDefs.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/support/SupportDefs.h"

// Modifier keys, as answered by modifiers() and carried as "modifiers".
// On Linux the command key is Ctrl; Alt is option; the Super key is control.
enum : uint32 {
    B_SHIFT_KEY = 0x00000001,
    B_COMMAND_KEY = 0x00000002,
    B_CONTROL_KEY = 0x00000004,
    B_CAPS_LOCK = 0x00000008,
    B_SCROLL_LOCK = 0x00000010,
    B_NUM_LOCK = 0x00000020,
    B_OPTION_KEY = 0x00000040,
    B_MENU_KEY = 0x00000080,
    B_LEFT_SHIFT_KEY = 0x00000100,
    B_RIGHT_SHIFT_KEY = 0x00000200,
    B_LEFT_COMMAND_KEY = 0x00000400,
    B_RIGHT_COMMAND_KEY = 0x00000800,
    B_LEFT_CONTROL_KEY = 0x00001000,
    B_RIGHT_CONTROL_KEY = 0x00002000,
    B_LEFT_OPTION_KEY = 0x00004000,
    B_RIGHT_OPTION_KEY = 0x00008000,
};

// The modifier keys held: while a window handles a key or mouse message, those
// of that message; otherwise the state the display back end last saw.
uint32 modifiers();

// Mouse buttons, as answered by GetMouse and carried as "buttons".
enum : uint32 {
    B_PRIMARY_MOUSE_BUTTON = 0x01,
    B_SECONDARY_MOUSE_BUTTON = 0x02,
    B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// Transit codes of BView::MouseMoved.
enum : uint32 {
    B_ENTERED_VIEW = 0,
    B_INSIDE_VIEW,
    B_EXITED_VIEW,
    B_OUTSIDE_VIEW,
};

// Kit messages of windows beyond those of AppDefs.h.
enum : uint32 {
    B_ZOOM = '_WZM',
    // A window repaints what was invalidated.
    B_VIEW_UPDATE = '_UPD',
    // A window that already agreed to quit does so (sent by the application).
    B_QUIT_NOW = '_QTN',
};

// Resizing modes: four 4-bit rules (top, left, bottom, right edges), each
// naming the parent edge that edge follows.
enum : uint32 {
    _VIEW_TOP_ = 1,
    _VIEW_LEFT_ = 2,
    _VIEW_BOTTOM_ = 3,
    _VIEW_RIGHT_ = 4,
    _VIEW_CENTER_ = 5,
};

constexpr uint32 _rule_(uint32 r1, uint32 r2, uint32 r3, uint32 r4)
{
    return (r1 << 12) | (r2 << 8) | (r3 << 4) | r4;
}

enum : uint32 {
    B_FOLLOW_NONE = 0,
    B_FOLLOW_ALL_SIDES = _rule_(_VIEW_TOP_, _VIEW_LEFT_, _VIEW_BOTTOM_, _VIEW_RIGHT_),
    B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
    B_FOLLOW_LEFT = _rule_(0, _VIEW_LEFT_, 0, _VIEW_LEFT_),
    B_FOLLOW_RIGHT = _rule_(0, _VIEW_RIGHT_, 0, _VIEW_RIGHT_),
    B_FOLLOW_LEFT_RIGHT = _rule_(0, _VIEW_LEFT_, 0, _VIEW_RIGHT_),
    B_FOLLOW_H_CENTER = _rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_),
    B_FOLLOW_TOP = _rule_(_VIEW_TOP_, 0, _VIEW_TOP_, 0),
    B_FOLLOW_BOTTOM = _rule_(_VIEW_BOTTOM_, 0, _VIEW_BOTTOM_, 0),
    B_FOLLOW_TOP_BOTTOM = _rule_(_VIEW_TOP_, 0, _VIEW_BOTTOM_, 0),
    B_FOLLOW_V_CENTER = _rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0),
};

// View flags.
enum : uint32 {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000,
    B_WILL_DRAW = 0x20000000,
    B_PULSE_NEEDED = 0x10000000,
    B_NAVIGABLE_JUMP = 0x08000000,
    B_FRAME_EVENTS = 0x04000000,
    B_NAVIGABLE = 0x02000000,
    B_SUBPIXEL_PRECISE = 0x01000000,
    B_DRAW_ON_CHILDREN = 0x00800000,
};

// Window types.
enum window_type : uint32 {
    B_UNTYPED_WINDOW = 0,
    B_TITLED_WINDOW = 1,
    B_MODAL_WINDOW = 3,
    B_DOCUMENT_WINDOW = 11,
    B_BORDERED_WINDOW = 20,
    B_FLOATING_WINDOW = 21,
};

// Window flags.
enum : uint32 {
    B_NOT_MOVABLE = 0x00000001,
    B_NOT_RESIZABLE = 0x00000002,
    B_NOT_H_RESIZABLE = 0x00000004,
    B_NOT_V_RESIZABLE = 0x00000008,
    B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
    B_NOT_CLOSABLE = 0x00000020,
    B_NOT_ZOOMABLE = 0x00000040,
    B_AVOID_FRONT = 0x00000080,
    B_AVOID_FOCUS = 0x00002000,
    B_NOT_MINIMIZABLE = 0x00004000,
    B_ASYNCHRONOUS_CONTROLS = 0x00080000,
    B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

// Workspaces.
enum : uint32 {
    B_CURRENT_WORKSPACE = 0,
    B_ALL_WORKSPACES = 0xffffffff,
};

// Which properties BView::SetFont takes from its font.
enum : uint32 {
    B_FONT_FAMILY_AND_STYLE = 0x0001,
    B_FONT_SIZE = 0x0002,
    B_FONT_SHEAR = 0x0004,
    B_FONT_ROTATION = 0x0008,
    B_FONT_SPACING = 0x0010,
    B_FONT_ENCODING = 0x0020,
    B_FONT_FACE = 0x0040,
    B_FONT_FLAGS = 0x0080,
    B_FONT_ALL = 0x00ff,
};

// Options of BView::SetViewBitmap.
enum : uint32 {
    B_TILE_BITMAP_X = 0x00000001,
    B_TILE_BITMAP_Y = 0x00000002,
    B_TILE_BITMAP = 0x00000003,
};

// Characters carried in "bytes" for keys that type no text of their own.
enum : uint8 {
    B_BACKSPACE = 0x08,
    B_RETURN = 0x0a,
    B_ENTER = 0x0a,
    B_SPACE = 0x20,
    B_TAB = 0x09,
    B_ESCAPE = 0x1b,
    B_LEFT_ARROW = 0x1c,
    B_RIGHT_ARROW = 0x1d,
    B_UP_ARROW = 0x1e,
    B_DOWN_ARROW = 0x1f,
    B_INSERT = 0x05,
    B_DELETE = 0x7f,
    B_HOME = 0x01,
    B_END = 0x04,
    B_PAGE_UP = 0x0b,
    B_PAGE_DOWN = 0x0c,
    B_FUNCTION_KEY = 0x10,
};

// The raw key table ("key" of key messages). The game binds the keypad,
// Page Up/Down, the cursor keys and F2; every other key has a code here too.
enum raw_key : int32 {
    RAW_KEY_NONE = 0x00,
    RAW_KEY_ESCAPE = 0x01,
    RAW_KEY_F1 = 0x02,
    RAW_KEY_F2 = 0x03,
    RAW_KEY_F3 = 0x04,
    RAW_KEY_F4 = 0x05,
    RAW_KEY_F5 = 0x06,
    RAW_KEY_F6 = 0x07,
    RAW_KEY_F7 = 0x08,
    RAW_KEY_F8 = 0x09,
    RAW_KEY_F9 = 0x0a,
    RAW_KEY_F10 = 0x0b,
    RAW_KEY_F11 = 0x0c,
    RAW_KEY_F12 = 0x0d,
    RAW_KEY_PRINT_SCREEN = 0x0e,
    RAW_KEY_SCROLL_LOCK = 0x0f,
    RAW_KEY_PAUSE = 0x10,
    RAW_KEY_GRAVE = 0x11,
    RAW_KEY_1 = 0x12, // 1 to 9 and 0 follow in order up to 0x1b
    RAW_KEY_0 = 0x1b,
    RAW_KEY_MINUS = 0x1c,
    RAW_KEY_EQUALS = 0x1d,
    RAW_KEY_BACKSPACE = 0x1e,
    RAW_KEY_INSERT = 0x1f,
    RAW_KEY_HOME = 0x20,
    RAW_KEY_PAGE_UP = 0x21,
    RAW_KEY_NUM_LOCK = 0x22,
    RAW_KEY_KP_DIVIDE = 0x23,
    RAW_KEY_KP_MULTIPLY = 0x24,
    RAW_KEY_KP_MINUS = 0x25,
    RAW_KEY_TAB = 0x26,
    RAW_KEY_Q = 0x27, // the row Q W E R T Y U I O P up to 0x30
    RAW_KEY_P = 0x30,
    RAW_KEY_LEFT_BRACKET = 0x31,
    RAW_KEY_RIGHT_BRACKET = 0x32,
    RAW_KEY_BACKSLASH = 0x33,
    RAW_KEY_DELETE = 0x34,
    RAW_KEY_END = 0x35,
    RAW_KEY_PAGE_DOWN = 0x36,
    RAW_KEY_KP_7 = 0x37,
    RAW_KEY_KP_8 = 0x38,
    RAW_KEY_KP_9 = 0x39,
    RAW_KEY_KP_PLUS = 0x3a,
    RAW_KEY_CAPS_LOCK = 0x3b,
    RAW_KEY_A = 0x3c, // the row A S D F G H J K L up to 0x44
    RAW_KEY_L = 0x44,
    RAW_KEY_SEMICOLON = 0x45,
    RAW_KEY_APOSTROPHE = 0x46,
    RAW_KEY_ENTER = 0x47,
    RAW_KEY_KP_4 = 0x48,
    RAW_KEY_KP_5 = 0x49,
    RAW_KEY_KP_6 = 0x4a,
    RAW_KEY_LEFT_SHIFT = 0x4b,
    RAW_KEY_Z = 0x4c, // the row Z X C V B N M up to 0x52
    RAW_KEY_M = 0x52,
    RAW_KEY_COMMA = 0x53,
    RAW_KEY_PERIOD = 0x54,
    RAW_KEY_SLASH = 0x55,
    RAW_KEY_RIGHT_SHIFT = 0x56,
    RAW_KEY_UP = 0x57,
    RAW_KEY_KP_1 = 0x58,
    RAW_KEY_KP_2 = 0x59,
    RAW_KEY_KP_3 = 0x5a,
    RAW_KEY_KP_ENTER = 0x5b,
    RAW_KEY_LEFT_CONTROL = 0x5c,
    RAW_KEY_LEFT_ALT = 0x5d,
    RAW_KEY_SPACE = 0x5e,
    RAW_KEY_RIGHT_ALT = 0x5f,
    RAW_KEY_RIGHT_CONTROL = 0x60,
    RAW_KEY_LEFT = 0x61,
    RAW_KEY_DOWN = 0x62,
    RAW_KEY_RIGHT = 0x63,
    RAW_KEY_KP_0 = 0x64,
    RAW_KEY_KP_PERIOD = 0x65,
    RAW_KEY_LEFT_SUPER = 0x66,
    RAW_KEY_RIGHT_SUPER = 0x67,
    RAW_KEY_MENU = 0x68,
    RAW_KEY_NON_US_BACKSLASH = 0x69,
};
