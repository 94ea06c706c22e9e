// SPDX-License-Identifier: MIT
// The program's own diagnostic lines, beyond the classic ones: written to
// standard output only when DREKMOR_DEBUG=1, so a player's terminal and a
// desktop's log see the game's classic lines alone.
#pragma once

bool debug_lines_wanted();

// printf to standard output when DREKMOR_DEBUG=1; nothing otherwise.
void debug_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
