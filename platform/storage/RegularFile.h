// SPDX-License-Identifier: MIT
// Opening a file that someone else may have put there.
//
// A file in a user's folder is outside input: where a file is expected there
// may be a FIFO (whose open waits for a writer for ever), a device (/dev/zero
// reads without end), a folder, or a link to any of them. The file is opened
// non-blocking, so the open itself cannot wait, and is then checked to be a
// regular file on the open descriptor, so nothing can be swapped in between
// the check and the use. Only then is the descriptor made blocking again.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace kit {

// Opens `path` with `flags` (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, …; add
// O_NOFOLLOW to refuse a link) and answers the descriptor, or -errno:
// -EISDIR for a folder, -EINVAL for anything else that is not a regular
// file. The descriptor is close-on-exec and blocking.
int open_regular(const char* path, int flags, mode_t mode = 0644);
// The same for `name` in the folder open as `folder` (openat).
int open_regular_at(int folder, const char* name, int flags, mode_t mode = 0644);

// Reads at most `limit` bytes of the regular file `path` into `out`. Answers
// 0, or -errno as open_regular does, or of the read. `cut` (if given) says
// whether the file went on past `limit`.
int read_regular(const char* path, size_t limit, std::string* out, bool* cut = nullptr);

// Writes the whole of `text` to `fd`, going on after short writes and
// signals; false on the first error (errno says which).
bool write_all(int fd, const std::string& text);

} // namespace kit
