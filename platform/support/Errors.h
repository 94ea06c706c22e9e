// SPDX-License-Identifier: MIT
// Turning POSIX errors into the kit's status codes, and status codes into text.
#pragma once

#include "platform/support/SupportDefs.h"

// The kit's status for a POSIX errno value (0 gives B_OK).
status_t status_from_errno(int err);

// A short English description of a status code, for diagnostic lines.
const char* status_string(status_t status);
