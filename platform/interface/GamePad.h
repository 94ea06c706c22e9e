// SPDX-License-Identifier: MIT
// Game controllers: what the display back end posts for a pad, and how the
// connected pad names its buttons.
//
// The back end opens every pad SDL knows as a game controller (the standard
// layout: a d-pad, two sticks, four face buttons, shoulders, triggers, Back
// and Start) and posts its input to the window that has the keyboard:
// B_PAD_DOWN / B_PAD_UP with "button" (a pad_button), "label" (the pad's own
// name for it) and, for the directions, "direction" (0 up, clockwise to 7 up
// left, as the game counts them). The d-pad and the left stick are one
// direction, B_PAD_MOVE; the right stick is B_PAD_LOOK. A direction held
// repeats as a held key does, with "be:key_repeat" set. B_PAD_CONNECTED and
// B_PAD_DISCONNECTED ("name") go to every window.
//
// A window that does not answer pads itself gets the keys they stand for
// (BWindow): a direction moves the focus or the choice, A presses, B is
// Escape, Start is Enter.
#pragma once

#include "platform/support/SupportDefs.h"

enum : uint32 {
    B_PAD_DOWN = '_PDN',
    B_PAD_UP = '_PUP',
    B_PAD_CONNECTED = '_PCN',
    B_PAD_DISCONNECTED = '_PDC',
};

enum pad_button : int32 {
    B_PAD_A,
    B_PAD_B,
    B_PAD_X,
    B_PAD_Y,
    B_PAD_BACK,
    B_PAD_GUIDE,
    B_PAD_START,
    B_PAD_LEFT_STICK,
    B_PAD_RIGHT_STICK,
    B_PAD_LEFT_SHOULDER,
    B_PAD_RIGHT_SHOULDER,
    B_PAD_LEFT_TRIGGER,
    B_PAD_RIGHT_TRIGGER,
    B_PAD_MOVE, // the d-pad or the left stick
    B_PAD_LOOK, // the right stick
    B_PAD_BUTTON_COUNT,
};

// Families of pads that print other names on the same buttons.
enum pad_family : int32 {
    B_PAD_XBOX, // A B X Y, LB RB LT RT, Back Start
    B_PAD_PLAYSTATION, // Cross Circle Square Triangle, L1 R1 L2 R2, Share Options
    B_PAD_NINTENDO, // B A Y X by position, L R ZL ZR, - +
};

// The name a pad of that family gives the button ("" for none).
const char* pad_button_label(pad_family family, pad_button button);
// The family of the pad connected last, B_PAD_XBOX when none is (any thread).
pad_family connected_pad_family();
// Whether a pad is connected now (any thread).
bool pad_connected();
// The label of a button on the pad connected now (B_PAD_XBOX names without one).
inline const char* pad_label(pad_button button)
{
    return pad_button_label(connected_pad_family(), button);
}
