// SPDX-License-Identifier: MIT
// Message codes that belong to the kit.
#pragma once

#include "platform/support/SupportDefs.h"

enum : uint32 {
    B_QUIT_REQUESTED = '_QRQ',
    B_KEY_DOWN = '_KYD',
    B_UNMAPPED_KEY_DOWN = '_UKD',
    B_KEY_UP = '_KYU',
    B_UNMAPPED_KEY_UP = '_UKU',
    B_MOUSE_DOWN = '_MDN',
    B_MOUSE_UP = '_MUP',
    B_MOUSE_MOVED = '_MMV',
    B_MOUSE_WHEEL_CHANGED = '_MWC',
    B_MODIFIERS_CHANGED = '_MCH',
    B_WINDOW_ACTIVATED = '_ACT',
    B_WINDOW_MOVED = '_WMV',
    B_WINDOW_RESIZED = '_WRS',
    B_PULSE = '_PUL',
    B_READY_TO_RUN = '_RTR',
    B_APP_ACTIVATED = '_ACT',
    B_ABOUT_REQUESTED = '_ABR',
    B_SIMPLE_DATA = 'DATA',
    B_CANCEL = '_CNC',
    B_REFS_RECEIVED = '_RRC',
    B_SAVE_REQUESTED = '_SVR',
    // Answer to a synchronous send whose message was dropped without a reply.
    B_NO_REPLY = '_NRP',
    // Answer to a message no handler understood, when its sender waits.
    B_MESSAGE_NOT_UNDERSTOOD = '_NUN',
};
