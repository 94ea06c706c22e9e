// SPDX-License-Identifier: MIT
#include "core/DebugLine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Gates printf-style diagnostics on an environment variable read once, at the first call; changing
// it later in the run has no effect.
bool debug_lines_wanted()
{
    static const bool wanted = [] {
        const char* value = getenv("DREKMOR_DEBUG");
        // The match is exact: unset, empty, "0" or "true" all give false.
        return value != nullptr && strcmp(value, "1") == 0;
    }();
    return wanted;
}

void debug_line(const char* format, ...)
{
    // Nothing is formatted when off, but the caller's arguments are still evaluated.
    if (!debug_lines_wanted())
        return;
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
}
