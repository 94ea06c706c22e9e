// SPDX-License-Identifier: MIT
// What the record readers and writers answer.
//
// Every record of a saved game is read and written by its owner (the id set,
// the level); they share these results so a caller can tell a damaged head
// from a record of another version from data that is short or unusable.
#pragma once

#include "platform/support/SupportDefs.h"

enum record_status : int32 {
    record_ok = 0,
    // A short read or write of a record's head, or a wrong begin mark.
    record_bad_head = -1,
    // A level record of a version other than the one this game writes.
    record_wrong_version = -4001,
    // A short read or write of an id set or of a level's data, or data no game can use.
    record_bad_data = -4002,
};
