// SPDX-License-Identifier: MIT
#include "platform/storage/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

namespace {

// Keeps the descriptor only when it is a regular file.
int checked(int fd)
{
    if (fd < 0)
        return -errno;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // errno is saved first, because close() may overwrite it.
        int error = errno;
        close(fd);
        return -error;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        // The errors differ so a caller can tell a folder from a FIFO, a device or a socket. st
        // was filled before the close, so it can still be read here.
        return S_ISDIR(st.st_mode) ? -EISDIR : -EINVAL;
    }
    // Only O_NONBLOCK is cleared; the other status flags, such as O_APPEND, stay as the caller
    // asked. From the return on, the caller owns the descriptor.
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        int error = errno;
        close(fd);
        return -error;
    }
    return fd;
}

} // namespace

int open_regular(const char* path, int flags, mode_t mode)
{
    if (path == nullptr || path[0] == '\0')
        return -ENOENT;
    // O_NOCTTY keeps a terminal found at this path from becoming the process's controlling
    // terminal. mode counts only when flags creates the file.
    return checked(open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
}

int open_regular_at(int folder, const char* name, int flags, mode_t mode)
{
    if (name == nullptr || name[0] == '\0')
        return -ENOENT;
    return checked(openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
}

int read_regular(const char* path, size_t limit, std::string* out, bool* cut)
{
    if (out == nullptr)
        return -EINVAL;
    // Cleared before the open, so a failed open leaves an empty text; a read that fails later
    // leaves the bytes read so far.
    out->clear();
    if (cut != nullptr)
        *cut = false;
    int fd = open_regular(path, O_RDONLY);
    if (fd < 0)
        return fd;
    char buffer[64 * 1024];
    int result = 0;
    // One byte past the limit tells a file that goes on from one that ends there.
    while (out->size() <= limit) {
        size_t want = sizeof(buffer);
        // With limit 10 the first read asks for 11 bytes. An 11-byte file fills them and is cut to
        // 10, while a 10-byte file then reads 0 and is not marked cut.
        if (limit + 1 - out->size() < want)
            want = limit + 1 - out->size();
        ssize_t n = read(fd, buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = -errno;
            break;
        }
        if (n == 0)
            break;
        out->append(buffer, size_t(n));
    }
    close(fd);
    if (out->size() > limit) {
        out->resize(limit);
        if (cut != nullptr)
            *cut = true;
    }
    return result;
}

bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // After 4 of 10 bytes are written, the next write starts at byte 4 and asks for 6.
        done += size_t(n);
    }
    return true;
}

} // namespace kit
