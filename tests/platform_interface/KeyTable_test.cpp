// SPDX-License-Identifier: MIT
// The raw key table: physical keys to the codes the game binds, and what keys
// type by themselves.
#include "platform/display/Headless.h"
#include "platform/display/KeyTable.h"
#include "platform/interface/InterfaceDefs.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>

TEST(KeyTableTest, BoundKeysHaveTheirCodesAndEveryKeyItsOwn)
{
    // The sixteen keys of the game's bindings, by physical key.
    const struct {
        SDL_Scancode scancode;
        int32 raw;
    } bound[] = {
        {SDL_SCANCODE_KP_8, 0x38},
        {SDL_SCANCODE_KP_9, 0x39},
        {SDL_SCANCODE_KP_6, 0x4A},
        {SDL_SCANCODE_KP_3, 0x5A},
        {SDL_SCANCODE_KP_2, 0x59},
        {SDL_SCANCODE_KP_1, 0x58},
        {SDL_SCANCODE_KP_4, 0x48},
        {SDL_SCANCODE_KP_7, 0x37},
        {SDL_SCANCODE_KP_5, 0x49},
        {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_PAGEDOWN, 0x36},
        {SDL_SCANCODE_LEFT, 0x61},
        {SDL_SCANCODE_RIGHT, 0x63},
        {SDL_SCANCODE_UP, 0x57},
        {SDL_SCANCODE_DOWN, 0x62},
        {SDL_SCANCODE_F2, 0x03},
    };
    for (const auto& key : bound)
        EXPECT_EQ(kit::raw_key_for_scancode(key.scancode), key.raw)
            << "scancode " << int(key.scancode);
    EXPECT_EQ(kit::raw_key_for_scancode(SDL_SCANCODE_R), RAW_KEY_Q + 3);
    EXPECT_EQ(kit::raw_key_for_scancode(SDL_SCANCODE_M), RAW_KEY_M);

    // No two physical keys share a code.
    std::set<int32> seen;
    for (int32 code = 1; code < SDL_NUM_SCANCODES; code++)
        EXPECT_TRUE(seen.insert(kit::raw_key_for_scancode(code)).second) << "scancode " << code;
}

TEST(KeyTableTest, WhatKeysType)
{
    const struct {
        int32 raw;
        bool shift;
        const char* bytes;
    } cases[] = {
        {RAW_KEY_Q + 3, false, "r"},
        {RAW_KEY_Q + 3, true, "R"},
        {RAW_KEY_1, true, "!"},
        {RAW_KEY_KP_8, false, "8"},
        {RAW_KEY_ENTER, false, "\n"},
        {RAW_KEY_KP_ENTER, false, "\n"},
        {RAW_KEY_F2, false, "\x10"},
        {RAW_KEY_LEFT, false, "\x1c"},
        {RAW_KEY_LEFT_SHIFT, false, ""},
        {0x7f, false, ""},
        {-1, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(kit::raw_key_bytes(c.raw, c.shift), c.bytes) << "key " << c.raw;
    // With Num Lock off the keypad doubles as the cursor keys.
    EXPECT_STREQ(kit::keypad_navigation_bytes(RAW_KEY_KP_8), "\x1e");
    EXPECT_STREQ(kit::keypad_navigation_bytes(RAW_KEY_KP_1), "\x04");
    EXPECT_STREQ(headless::key_bytes(RAW_KEY_KP_6), "6");
}
