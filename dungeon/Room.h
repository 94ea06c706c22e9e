// SPDX-License-Identifier: MIT
// A request to build one room: the door square and the side the room lies on.
#pragma once

#include "platform/support/SupportDefs.h"

struct Room {
    int32 x;
    int32 y;
    // up, right, down or left (0, 2, 4, 6); anything else never fits.
    int32 dir;

    Room() : x(0), y(0), dir(0) {}
    Room(int X, int Y, int Dir) : x(X), y(Y), dir(Dir) {}
};
static_assert(sizeof(Room) == 12);
