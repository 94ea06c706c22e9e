// SPDX-License-Identifier: MIT
#include "platform/display/PadMap.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kit {

namespace {

// Translates a game controller's buttons, sticks, triggers and types into the kit's own terms, and
// parses text lines that describe controller actions. Stick and d-pad both come down to one
// number, 0 for up and then clockwise to 7, or -1 for none; PadDirection turns changes of such a
// number into presses, releases and timed repeats. The two atomics hold the family of the
// connected pad and whether there is one, written by set_connected_pad and readable from any
// thread.
std::atomic<int32> g_family {B_PAD_XBOX};
std::atomic<bool> g_connected {false};

struct ButtonName {
    pad_button button;
    const char* xbox;
    const char* playstation;
    const char* nintendo;
};

// SDL names the buttons by their place (A is the bottom one); the labels
// are what each family prints there.
constexpr ButtonName kLabels[] = {
    {B_PAD_A, "A", "Cross", "B"},
    {B_PAD_B, "B", "Circle", "A"},
    {B_PAD_X, "X", "Square", "Y"},
    {B_PAD_Y, "Y", "Triangle", "X"},
    {B_PAD_BACK, "Back", "Share", "-"},
    {B_PAD_GUIDE, "Guide", "PS", "Home"},
    {B_PAD_START, "Start", "Options", "+"},
    {B_PAD_LEFT_STICK, "LS", "L3", "LS"},
    {B_PAD_RIGHT_STICK, "RS", "R3", "RS"},
    {B_PAD_LEFT_SHOULDER, "LB", "L1", "L"},
    {B_PAD_RIGHT_SHOULDER, "RB", "R1", "R"},
    {B_PAD_LEFT_TRIGGER, "LT", "L2", "ZL"},
    {B_PAD_RIGHT_TRIGGER, "RT", "R2", "ZR"},
    {B_PAD_MOVE, "D-pad or left stick", "D-pad or left stick", "D-pad or left stick"},
    {B_PAD_LOOK, "Right stick", "Right stick", "Right stick"},
};

} // namespace

} // namespace kit

// Searches the table by button, so its order does not matter. B_PAD_A is "B" for the Nintendo
// family; a family without a column of its own gets the Xbox label, and a button not listed gives
// "", not null.
const char* pad_button_label(pad_family family, pad_button button)
{
    for (const kit::ButtonName& n : kit::kLabels) {
        if (n.button != button)
            continue;
        switch (family) {
        case B_PAD_PLAYSTATION:
            return n.playstation;
        case B_PAD_NINTENDO:
            return n.nintendo;
        default:
            return n.xbox;
        }
    }
    return "";
}

pad_family connected_pad_family()
{
    return pad_family(kit::g_family.load());
}

bool pad_connected()
{
    return kit::g_connected.load();
}

namespace kit {

void set_connected_pad(pad_family family, bool connected)
{
    // The family is stored before the flag, so on a first connection a thread that sees the pad
    // connected also finds its family. Disconnecting goes back to the Xbox labels.
    g_family.store(connected ? family : B_PAD_XBOX);
    g_connected.store(connected);
}

pad_button pad_button_for_sdl(int32 sdlButton)
{
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return B_PAD_A;
    case SDL_CONTROLLER_BUTTON_B:
        return B_PAD_B;
    case SDL_CONTROLLER_BUTTON_X:
        return B_PAD_X;
    case SDL_CONTROLLER_BUTTON_Y:
        return B_PAD_Y;
    case SDL_CONTROLLER_BUTTON_BACK:
        return B_PAD_BACK;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return B_PAD_GUIDE;
    case SDL_CONTROLLER_BUTTON_START:
        return B_PAD_START;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return B_PAD_LEFT_STICK;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return B_PAD_RIGHT_STICK;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return B_PAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return B_PAD_RIGHT_SHOULDER;
    default:
        // Stands for "no button of the kit". The d-pad's buttons end here too, since they count as
        // a direction (dpad_direction).
        return B_PAD_BUTTON_COUNT;
    }
}

int32 stick_direction(int32 x, int32 y, int32 deadZone)
{
    // Doubles, because the squares of two full deflections add up to 2147483648, one more than an
    // int32 holds. A point exactly on the edge of the dead zone already counts as a direction.
    const double dx = x, dy = y;
    if (dx * dx + dy * dy < double(deadZone) * double(deadZone))
        return -1;
    // Degrees clockwise from straight up, then the nearest eighth.
    double angle = std::atan2(dx, -dy) * 180.0 / M_PI;
    if (angle < 0)
        angle += 360.0;
    // The remainder joins the two ends of the circle: x -1000, y -20000 is about 357 degrees,
    // which rounds to 8 eighths and becomes 0, up. With x 20000, y -20000 the angle is 45 degrees
    // and the answer 1.
    return int32(std::lround(angle / 45.0)) % 8;
}

int32 dpad_direction(bool up, bool right, bool down, bool left)
{
    // Opposite directions cancel out before the rest is looked at: up, down and right together
    // give 2, and all four give -1.
    if (up && down)
        up = down = false;
    if (left && right)
        left = right = false;
    if (up)
        return right ? 1 : left ? 7 : 0;
    if (down)
        return right ? 3 : left ? 5 : 4;
    if (right)
        return 2;
    if (left)
        return 6;
    return -1;
}

pad_family pad_family_for_sdl_type(int32 sdlType)
{
    switch (sdlType) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
        return B_PAD_PLAYSTATION;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
        return B_PAD_NINTENDO;
    default:
        return B_PAD_XBOX;
    }
}

PadDirection::Change PadDirection::Set(int32 direction, bigtime_t now)
{
    // An unchanged direction leaves the repeat time alone, so this can be called with every
    // reading without putting off the repeats.
    if (direction == fDirection)
        return kNothing;
    fDirection = direction;
    fNext = now + kRepeatDelay;
    // Going straight from one direction to another reports only a press, with no release between,
    // and starts the long delay anew.
    return direction >= 0 ? kPressed : kReleased;
}

bool PadDirection::RepeatDue(bigtime_t now)
{
    if (fDirection < 0 || now < fNext)
        return false;
    // Counted from now, not from the time that was due, so a late caller gets one repeat and not a
    // burst to catch up. A true answer uses up the repeat.
    fNext = now + kRepeatInterval;
    return true;
}

bigtime_t PadDirection::NextRepeat() const
{
    // A point in time on the clock of `now`, not a length to wait; it may have passed already.
    return fDirection >= 0 ? fNext : B_INFINITE_TIMEOUT;
}

PadDirection::Change PadTrigger::Set(int32 value)
{
    // Pressing and releasing have separate thresholds, and a value that passes neither keeps the
    // state, so a trigger trembling between them sends nothing.
    if (!fDown && value > kTriggerPress) {
        fDown = true;
        return PadDirection::kPressed;
    }
    if (fDown && value < kTriggerRelease) {
        fDown = false;
        return PadDirection::kReleased;
    }
    return PadDirection::kNothing;
}

PadCommand parse_pad_command(const std::string& line)
{
    PadCommand c;
    std::istringstream in(line);
    std::string word;
    // An empty line or a comment gives the command as constructed, not kBad.
    if (!(in >> word) || word[0] == '#')
        return c;
    auto bad = [&](const char* why) {
        // For a bad line `name` carries the reason, replacing any name read so far.
        c.kind = PadCommand::kBad;
        c.name = why;
        return c;
    };
    auto number = [&](int32* out) {
        std::string text;
        if (!(in >> text))
            return false;
        char* end = nullptr;
        long v = strtol(text.c_str(), &end, 10);
        // The whole word must be a number, so "12x" fails. The range covers every command: the
        // lower end is that of an axis, the upper end the longest wait, 600000 ms or ten minutes.
        // Axis and stick check their own upper end.
        if (end == text.c_str() || *end != '\0' || v < -32768 || v > 600000)
            return false;
        *out = int32(v);
        return true;
    };
    if (word == "connect") {
        c.kind = PadCommand::kConnect;
        // The name is the rest of the line, spaces inside it included; leading blanks are skipped.
        std::getline(in >> std::ws, c.name);
        return c;
    }
    if (word == "disconnect") {
        c.kind = PadCommand::kDisconnect;
        return c;
    }
    if (word == "press" || word == "release" || word == "tap") {
        // The names are those SDL uses in its mappings, such as "leftshoulder", not the printed
        // labels.
        if (!(in >> c.name)
            || SDL_GameControllerGetButtonFromString(c.name.c_str())
                == SDL_CONTROLLER_BUTTON_INVALID)
            return bad("no such button");
        c.kind = word == "press" ? PadCommand::kPress
            : word == "release"  ? PadCommand::kRelease
                                 : PadCommand::kTap;
        return c;
    }
    if (word == "axis") {
        if (!(in >> c.name)
            || SDL_GameControllerGetAxisFromString(c.name.c_str()) == SDL_CONTROLLER_AXIS_INVALID)
            return bad("no such axis");
        // For "axis leftx 40000" number() succeeds and the second test refuses it; -40000 already
        // fails in number().
        if (!number(&c.value) || c.value > 32767)
            return bad("an axis value is -32768 to 32767");
        c.kind = PadCommand::kAxis;
        return c;
    }
    if (word == "stick") {
        if (!(in >> c.name) || (c.name != "left" && c.name != "right"))
            return bad("a stick is left or right");
        if (!number(&c.value) || !number(&c.value2) || c.value > 32767 || c.value2 > 32767)
            return bad("a stick's values are -32768 to 32767");
        c.kind = PadCommand::kStick;
        return c;
    }
    if (word == "wait") {
        if (!number(&c.value) || c.value < 0)
            return bad("a wait is a number of milliseconds");
        c.kind = PadCommand::kWait;
        return c;
    }
    return bad("unknown command");
}

} // namespace kit
