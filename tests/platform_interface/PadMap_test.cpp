// SPDX-License-Identifier: MIT
// The pad's tables without a display: sticks to eight directions past the
// dead zone, the d-pad, SDL's buttons, the names each family prints, the
// repeat of a held direction, the triggers' two marks and the test script.
#include "platform/display/PadMap.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

// Directions count clockwise from 0 for up to 7 for up and left, with y growing downwards; -1 is a
// stick at rest.
TEST(PadMap, SticksSnapToTheNearestOfEightPastTheDeadZone)
{
    // The dead zone goes by distance from the centre, not by axis: 11000 on one axis is at rest,
    // while -9000 on both is about 12728 out and counts.
    struct Case {
        int32 x, y, direction;
    } cases[] = {
        {0, -32767, 0}, {32767, 0, 2}, {0, 32767, 4}, {-32768, 0, 6}, // straight
        {20000, -20000, 1}, {20000, 20000, 3}, {-20000, 20000, 5}, {-20000, -20000, 7}, {0, 0, -1},
        {11000, 0, -1}, {8000, -8000, -1}, // at rest: 8000,8000 is 11314 out
        {12000, 0, 2}, {-9000, -9000, 7}, // just past it, also at an angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(stick_direction(c.x, c.y), c.direction);
    }
    // Around the circle: every angle goes to the nearest eighth, 22 degrees
    // one side of a boundary and 23 the other.
    for (int eighth = 0; eighth < 8; eighth++) {
        // The boundary lies at 22.5 degrees, so these offsets stay within the same eighth.
        for (int off : {-22, 0, 22}) {
            // The angle runs clockwise from up, hence sine for x and negated cosine for y: eighth
            // 2 is 90 degrees, which gives x 30000 and y about 0.
            const double a = (eighth * 45 + off) * M_PI / 180;
            SCOPED_TRACE(testing::Message() << eighth * 45 + off << " degrees");
            EXPECT_EQ(
                stick_direction(int32(30000 * std::sin(a)), int32(-30000 * std::cos(a))), eighth);
        }
        // Half a degree over the boundary belongs to the next eighth. From eighth 7 that is 338
        // degrees, which wraps round to 0.
        const double past = (eighth * 45 + 23) * M_PI / 180;
        EXPECT_EQ(stick_direction(int32(30000 * std::sin(past)), int32(-30000 * std::cos(past))),
            (eighth + 1) % 8);
    }
}

// Opposites cancel on their own axis only: up, right and down together leave right, which is 2,
// while up and down alone leave nothing, -1.
TEST(PadMap, TheDpadIsEightDirectionsAndOppositesCancel)
{
    struct Case {
        bool up, right, down, left;
        int32 direction;
    } cases[] = {
        {true, false, false, false, 0},
        {true, true, false, false, 1},
        {false, true, false, false, 2},
        {false, true, true, false, 3},
        {false, false, true, false, 4},
        {false, false, true, true, 5},
        {false, false, false, true, 6},
        {true, false, false, true, 7},
        {false, false, false, false, -1},
        {true, false, true, false, -1},
        {true, true, true, false, 2},
        {false, true, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.up << c.right << c.down << c.left);
        EXPECT_EQ(dpad_direction(c.up, c.right, c.down, c.left), c.direction);
    }
}

TEST(PadMap, SdlButtonsAndTheirNamesByFamily)
{
    // The button follows from SDL's code alone and the family changes just the printed name:
    // SDL_CONTROLLER_BUTTON_A is B_PAD_A throughout, yet reads "B" for Nintendo, where A and B,
    // and X and Y, trade places.
    struct Case {
        int32 sdl;
        pad_button button;
        const char *xbox, *playstation, *nintendo;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, B_PAD_A, "A", "Cross", "B"},
        {SDL_CONTROLLER_BUTTON_B, B_PAD_B, "B", "Circle", "A"},
        {SDL_CONTROLLER_BUTTON_X, B_PAD_X, "X", "Square", "Y"},
        {SDL_CONTROLLER_BUTTON_Y, B_PAD_Y, "Y", "Triangle", "X"},
        {SDL_CONTROLLER_BUTTON_BACK, B_PAD_BACK, "Back", "Share", "-"},
        {SDL_CONTROLLER_BUTTON_START, B_PAD_START, "Start", "Options", "+"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, B_PAD_LEFT_SHOULDER, "LB", "L1", "L"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, B_PAD_RIGHT_SHOULDER, "RB", "R1", "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xbox);
        // A code without a button answers B_PAD_BUTTON_COUNT, as checked below, so a caller must
        // test for that before using the result as a button.
        EXPECT_EQ(pad_button_for_sdl(c.sdl), c.button);
        EXPECT_STREQ(pad_button_label(B_PAD_XBOX, c.button), c.xbox);
        EXPECT_STREQ(pad_button_label(B_PAD_PLAYSTATION, c.button), c.playstation);
        EXPECT_STREQ(pad_button_label(B_PAD_NINTENDO, c.button), c.nintendo);
    }
    // The d-pad is a direction, not a button; the paddles are no use here.
    for (int32 sdl : {int32(SDL_CONTROLLER_BUTTON_DPAD_UP), int32(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
             int32(SDL_CONTROLLER_BUTTON_PADDLE1), int32(SDL_CONTROLLER_BUTTON_INVALID)})
        EXPECT_EQ(pad_button_for_sdl(sdl), B_PAD_BUTTON_COUNT) << sdl;
    // Every button has a name in every family.
    for (int32 b = 0; b < B_PAD_BUTTON_COUNT; b++)
        for (pad_family f : {B_PAD_XBOX, B_PAD_PLAYSTATION, B_PAD_NINTENDO})
            EXPECT_STRNE(pad_button_label(f, pad_button(b)), "") << b;

    EXPECT_EQ(pad_family_for_sdl_type(SDL_CONTROLLER_TYPE_PS4), B_PAD_PLAYSTATION);
    EXPECT_EQ(pad_family_for_sdl_type(SDL_CONTROLLER_TYPE_PS5), B_PAD_PLAYSTATION);
    EXPECT_EQ(pad_family_for_sdl_type(SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO), B_PAD_NINTENDO);
    EXPECT_EQ(pad_family_for_sdl_type(SDL_CONTROLLER_TYPE_XBOXONE), B_PAD_XBOX);
    // A type that belongs to none of the three families gets the Xbox names.
    EXPECT_EQ(pad_family_for_sdl_type(SDL_CONTROLLER_TYPE_VIRTUAL), B_PAD_XBOX);
}

// The times are passed in rather than read from a clock, so the test can step to just before and
// exactly onto a deadline without sleeping.
TEST(PadMap, AHeldDirectionRepeatsAsAHeldKeyDoes)
{
    PadDirection d;
    // With nothing held there is no deadline, which is told by the infinite timeout and not by 0.
    EXPECT_EQ(d.NextRepeat(), B_INFINITE_TIMEOUT);
    const bigtime_t t0 = 1000000;
    EXPECT_EQ(d.Set(2, t0), PadDirection::kPressed);
    // Setting the same direction again must not restart the delay: the first repeat below is still
    // due at t0 + kRepeatDelay, not 1000 later.
    EXPECT_EQ(d.Set(2, t0 + 1000), PadDirection::kNothing); // the same direction again
    EXPECT_FALSE(d.RepeatDue(t0 + kRepeatDelay - 1));
    // A true answer uses up the repeat and moves the deadline one interval on, so asking is not
    // free of effect and the order of these calls matters.
    EXPECT_TRUE(d.RepeatDue(t0 + kRepeatDelay));
    EXPECT_FALSE(d.RepeatDue(t0 + kRepeatDelay + kRepeatInterval - 1));
    EXPECT_TRUE(d.RepeatDue(t0 + kRepeatDelay + kRepeatInterval));
    // Two repeats have been taken, so the third falls two intervals after the first.
    EXPECT_EQ(d.NextRepeat(), t0 + kRepeatDelay + 2 * kRepeatInterval);
    // Another direction is a new press, with the whole delay again.
    const bigtime_t t1 = t0 + 2000000;
    // Going from 2 straight to 3 is a press without a release reported in between.
    EXPECT_EQ(d.Set(3, t1), PadDirection::kPressed);
    EXPECT_FALSE(d.RepeatDue(t1 + kRepeatDelay - 1));
    EXPECT_EQ(d.Set(-1, t1 + 10), PadDirection::kReleased);
    // After a release no repeat comes due, however much time passes.
    EXPECT_FALSE(d.RepeatDue(t1 + 10 * kRepeatDelay));
    EXPECT_EQ(d.NextRepeat(), B_INFINITE_TIMEOUT);
}

// Two marks keep a trembling finger from pressing repeatedly: a press needs a value above
// kTriggerPress, and the next one can come only after the value has dropped below kTriggerRelease.
TEST(PadMap, ATriggerIsOnePressPerSqueeze)
{
    PadTrigger t;
    // The steps run in order on one trigger, each building on the state the last one left.
    // Reaching kTriggerPress exactly is not yet a press.
    struct Step {
        int32 value;
        PadDirection::Change change;
    } steps[] = {
        {0, PadDirection::kNothing},
        {kTriggerPress, PadDirection::kNothing},
        {kTriggerPress + 1, PadDirection::kPressed},
        {32767, PadDirection::kNothing},
        {kTriggerRelease + 1, PadDirection::kNothing}, // wavering below the press mark
        {kTriggerPress + 100, PadDirection::kNothing},
        {kTriggerRelease - 1, PadDirection::kReleased},
        {0, PadDirection::kNothing},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(t.Set(s.value), s.change);
    }
}

TEST(PadMap, TheTestScriptsLines)
{
    // A null name marks a line that must be refused. Numbers have to be whole words within the
    // range of an axis, so 40000 and 12abc both fail. The name of a pad keeps its inner and
    // trailing spaces, but not those before it.
    struct Case {
        const char* line;
        PadCommand::Kind kind;
        const char* name;
        int32 value, value2;
    } cases[] = {
        {"connect", PadCommand::kConnect, "", 0, 0},
        {"connect  PS5 pad ", PadCommand::kConnect, "PS5 pad ", 0, 0},
        {"disconnect", PadCommand::kDisconnect, "", 0, 0},
        {"press a", PadCommand::kPress, "a", 0, 0},
        {"release dpup", PadCommand::kRelease, "dpup", 0, 0},
        {"tap start", PadCommand::kTap, "start", 0, 0},
        {"axis righttrigger 32767", PadCommand::kAxis, "righttrigger", 32767, 0},
        {"axis leftx -32768", PadCommand::kAxis, "leftx", -32768, 0},
        {"stick left -21000 21000", PadCommand::kStick, "left", -21000, 21000},
        {"wait 250", PadCommand::kWait, "", 250, 0},
        {"", PadCommand::kNone, "", 0, 0},
        {"   # a comment", PadCommand::kNone, "", 0, 0},
        {"press nothing", PadCommand::kBad, nullptr, 0, 0},
        {"axis leftx 40000", PadCommand::kBad, nullptr, 0, 0},
        {"axis leftx 12abc", PadCommand::kBad, nullptr, 0, 0},
        {"axis lefty", PadCommand::kBad, nullptr, 0, 0},
        {"stick middle 0 0", PadCommand::kBad, nullptr, 0, 0},
        {"wait -5", PadCommand::kBad, nullptr, 0, 0},
        {"jump", PadCommand::kBad, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PadCommand p = parse_pad_command(c.line);
        EXPECT_EQ(p.kind, c.kind);
        // For a refused line the name field carries the reason instead, so its wording is left
        // open and the values are not compared.
        if (c.name != nullptr) {
            EXPECT_EQ(p.name, c.name);
            EXPECT_EQ(p.value, c.value);
            EXPECT_EQ(p.value2, c.value2);
        } else {
            EXPECT_FALSE(p.name.empty()); // says why
        }
    }
}
