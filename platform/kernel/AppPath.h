// SPDX-License-Identifier: MIT
// Where the running program lives, from /proc/self/exe.
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstddef>

// Copies the absolute path of the running executable into `buffer` (at most
// `size` bytes, zero-terminated). B_OK, B_BUFFER_OVERFLOW when it does not fit,
// or the error of reading the link.
status_t get_app_path(char* buffer, size_t size);
// The same for the executable's folder.
status_t get_app_directory(char* buffer, size_t size);
