// SPDX-License-Identifier: MIT
#include "platform/kernel/AppPath.h"

#include "platform/support/Errors.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

// Reads the /proc/self/exe link through a local array, adds the terminator that readlink leaves
// out, and for the folder cuts the path at its last slash. get_app_directory works in the caller's
// buffer, so size must have room for the whole executable path, not only the folder.
status_t get_app_path(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return B_BAD_VALUE;
    char link[4096];
    ssize_t length = readlink("/proc/self/exe", link, sizeof(link) - 1);
    if (length < 0)
        return status_from_errno(errno);
    // A link that fills all 4095 bytes may have been cut short, and a length equal to size leaves
    // no room for the terminator.
    if (static_cast<size_t>(length) >= sizeof(link) - 1 || static_cast<size_t>(length) >= size)
        return B_BUFFER_OVERFLOW;
    std::memcpy(buffer, link, length);
    buffer[length] = '\0';
    return B_OK;
}

status_t get_app_directory(char* buffer, size_t size)
{
    status_t status = get_app_path(buffer, size);
    if (status != B_OK)
        return status;
    char* slash = std::strrchr(buffer, '/');
    if (!slash)
        return B_ENTRY_NOT_FOUND;
    // For "/app" the root slash is kept, giving "/" instead of an empty string.
    if (slash == buffer)
        slash[1] = '\0';
    else
        *slash = '\0';
    return B_OK;
}
