// SPDX-License-Identifier: MIT
// Kit-internal: how a game controller's input becomes the kit's pad messages
// (GamePad.h). Kept apart from SdlDisplay.cpp so the tables can be tested
// without a display.
//
// Buttons and axes are named as SDL's game controller interface names them
// ("a", "dpup", "leftx", "righttrigger", ...), the standard layout every
// mapped pad has. A stick is a direction once it leaves its dead zone, snapped
// to the nearest of eight; the d-pad wins over the left stick while pressed.
// A direction held repeats as a held key does: once after kRepeatDelay, then
// every kRepeatInterval, until it is let go or changes.
#pragma once

#include "platform/interface/GamePad.h"
#include "platform/support/SupportDefs.h"

#include <string>

namespace kit {

// The stick's travel, out of 32767, inside which it counts as at rest.
constexpr int32 kStickDeadZone = 12000;
// A trigger counts as pressed beyond this (out of 32767) and let go below
// the lower mark, so one squeeze is one press.
constexpr int32 kTriggerPress = 16000;
constexpr int32 kTriggerRelease = 8000;
constexpr bigtime_t kRepeatDelay = 400000;
constexpr bigtime_t kRepeatInterval = 110000;

// The button of SDL's game controller button `sdlButton` (SDL_CONTROLLER_
// BUTTON_A ...); B_PAD_BUTTON_COUNT for the d-pad (a direction) and for
// buttons the game has no use for.
pad_button pad_button_for_sdl(int32 sdlButton);
// The direction (0 up, clockwise to 7) of a stick at (x, y), y growing
// downward as SDL reports it; -1 inside the dead zone.
int32 stick_direction(int32 x, int32 y, int32 deadZone = kStickDeadZone);
// The direction of the d-pad's four buttons held; -1 for none or for
// opposite buttons alone.
int32 dpad_direction(bool up, bool right, bool down, bool left);
// The family of SDL's controller type (SDL_GameControllerType).
pad_family pad_family_for_sdl_type(int32 sdlType);
// For the display: the pad connected now (null name: none).
void set_connected_pad(pad_family family, bool connected);

// One direction source (the moves, or the look cursor) with its repeat.
class PadDirection {
public:
    enum Change { kNothing, kPressed, kReleased };
    // The direction is `direction` now (-1 for none): a new one is a press
    // (a release of the old one first is implied), none after one a release.
    Change Set(int32 direction, bigtime_t now);
    // Whether a repeat is due at `now`; if so, the next one is scheduled.
    bool RepeatDue(bigtime_t now);
    // When the next repeat is due; B_INFINITE_TIMEOUT when nothing is held.
    bigtime_t NextRepeat() const;
    int32 Direction() const { return fDirection; }

private:
    int32 fDirection = -1;
    bigtime_t fNext = 0;
};

// A trigger's state with its two marks: whether the value makes a change.
class PadTrigger {
public:
    PadDirection::Change Set(int32 value);
    bool Down() const { return fDown; }

private:
    bool fDown = false;
};

// The test hook: DREKMOR_TEST_PAD names a file or FIFO of lines, each a
// command for a virtual pad that the back end attaches inside the program:
//   connect [NAME]        attach the pad (there is none before)
//   disconnect            take it away
//   press BUTTON          hold a button down ("a", "dpup", ...)
//   release BUTTON
//   tap BUTTON            press and release
//   axis AXIS VALUE       move an axis ("leftx", "righttrigger", ...) to VALUE
//   stick left|right X Y  move both axes of a stick at once
//   wait MS               read nothing further for MS milliseconds
// Blank lines and lines starting with '#' are skipped.
struct PadCommand {
    enum Kind { kNone, kConnect, kDisconnect, kPress, kRelease, kTap, kAxis, kStick, kWait, kBad };
    Kind kind = kNone;
    std::string name; // the pad's name, a button or an axis
    int32 value = 0; // the axis value (a stick's x), or the wait in milliseconds
    int32 value2 = 0; // a stick's y
};
// One line of such a file; kBad with the reason in name for a line that is
// none of the above.
PadCommand parse_pad_command(const std::string& line);

} // namespace kit
