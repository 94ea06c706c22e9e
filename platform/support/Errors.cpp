// SPDX-License-Identifier: MIT
#include "platform/support/Errors.h"

#include <cerrno>
#include <cstring>

// Translates between three forms of an error: a POSIX errno value, the kit's status code and a
// short English text. The first step merges several causes into one status, so it cannot be
// reversed: EDQUOT becomes B_DEVICE_FULL, which then reads "No space left on device". A status
// added to the first switch needs a case in the second too, or it prints as unknown.
status_t status_from_errno(int err)
{
    switch (err) {
    case 0:
        return B_OK;
    case ENOMEM:
        return B_NO_MEMORY;
    case EIO:
        return B_IO_ERROR;
    case EACCES:
    case EPERM:
        return B_PERMISSION_DENIED;
    case EINVAL:
        return B_BAD_VALUE;
    case ETIMEDOUT:
        return B_TIMED_OUT;
    case EINTR:
        return B_INTERRUPTED;
    // On Linux EWOULDBLOCK has the same value, so a case of its own would not compile.
    case EAGAIN:
        return B_WOULD_BLOCK;
    case EBUSY:
        return B_BUSY;
    case ENOENT:
        return B_ENTRY_NOT_FOUND;
    // Linux reports a missing extended attribute this way, so it shares the status of a missing
    // file. BNodeInfo::SetType tests for that status when it removes a type.
    case ENODATA:
        return B_ENTRY_NOT_FOUND;
    case EEXIST:
        return B_FILE_EXISTS;
    case ENAMETOOLONG:
        return B_NAME_TOO_LONG;
    case ENOTDIR:
        return B_NOT_A_DIRECTORY;
    case ENOTEMPTY:
        return B_DIRECTORY_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return B_DEVICE_FULL;
    case EROFS:
        return B_READ_ONLY_DEVICE;
    case EISDIR:
        return B_IS_A_DIRECTORY;
    case EMFILE:
    case ENFILE:
        return B_NO_MORE_FDS;
    case EXDEV:
        return B_CROSS_DEVICE_LINK;
    case ELOOP:
        return B_LINK_LIMIT;
    case ENOTSUP:
        return B_NOT_SUPPORTED;
    // Calls such as getxattr and getcwd give this when the caller's buffer is too small for the
    // result.
    case ERANGE:
        return B_BUFFER_OVERFLOW;
    case EBADF:
        return B_FILE_ERROR;
    // An errno without a case still becomes a failure, never B_OK, but its exact cause is lost.
    default:
        return B_ERROR;
    }
}

// Answers string literals, so the result is never null, stays valid for the whole run and must not
// be freed.
const char* status_string(status_t status)
{
    switch (status) {
    case B_OK:
        return "No error";
    case B_ERROR:
        return "General error";
    case B_NO_MEMORY:
        return "Out of memory";
    case B_IO_ERROR:
        return "I/O error";
    case B_PERMISSION_DENIED:
        return "Permission denied";
    case B_BAD_VALUE:
        return "Invalid argument";
    case B_MISMATCHED_VALUES:
        return "Mismatched values";
    case B_NAME_IN_USE:
        return "Name in use";
    case B_TIMED_OUT:
        return "Timed out";
    case B_INTERRUPTED:
        return "Interrupted";
    case B_WOULD_BLOCK:
        return "Operation would block";
    case B_BUSY:
        return "Device busy";
    case B_NAME_NOT_FOUND:
        return "Name not found";
    case B_BAD_INDEX:
        return "Index out of range";
    case B_BAD_TYPE:
        return "Bad type";
    case B_NO_INIT:
        return "Not initialised";
    case B_NOT_ALLOWED:
        return "Operation not allowed";
    case B_BAD_DATA:
        return "Bad data";
    case B_NOT_SUPPORTED:
        return "Not supported";
    case B_BUFFER_OVERFLOW:
        return "Buffer overflow";
    case B_BAD_THREAD_ID:
        return "Bad thread id";
    case B_BAD_PORT_ID:
        return "Target is gone";
    case B_BAD_IMAGE_ID:
        return "Bad image id";
    case B_BAD_REPLY:
        return "No one to reply to";
    case B_DUPLICATE_REPLY:
        return "Already replied";
    case B_MESSAGE_TO_SELF:
        return "Message to self";
    case B_BAD_HANDLER:
        return "Bad handler";
    case B_ALREADY_RUNNING:
        return "Already running";
    case B_FILE_ERROR:
        return "File error";
    case B_FILE_EXISTS:
        return "File exists";
    // Also printed for a missing attribute, since ENODATA arrives here as the same status.
    case B_ENTRY_NOT_FOUND:
        return "No such file or directory";
    case B_NAME_TOO_LONG:
        return "Name too long";
    case B_NOT_A_DIRECTORY:
        return "Not a directory";
    case B_DIRECTORY_NOT_EMPTY:
        return "Directory not empty";
    case B_DEVICE_FULL:
        return "No space left on device";
    case B_READ_ONLY_DEVICE:
        return "Read-only file system";
    case B_IS_A_DIRECTORY:
        return "Is a directory";
    case B_NO_MORE_FDS:
        return "Too many open files";
    case B_CROSS_DEVICE_LINK:
        return "Cross-device link";
    case B_LINK_LIMIT:
        return "Too many symbolic links";
    default:
        return "Unknown error";
    }
}
