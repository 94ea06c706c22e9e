// SPDX-License-Identifier: MIT
#include "platform/storage/File.h"

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/PathUtil.h"
#include "platform/support/Errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Opens regular files through POSIX descriptors and moves bytes in and out of them. The ref, entry
// and directory forms of SetTo build a full path and pass it to the path form, which opens the
// file, checks it and records the outcome. The inherited descriptor and status, with fMode beside
// them, are the state that later calls rely on, so those calls test InitCheck before touching the
// descriptor. Reads and writes share transfer_all, and system errors leave as status codes.
int open_flags(uint32 mode)
{
    int flags = 0;
    // The two low bits form one access value, not separate flags, so they are compared as a whole.
    // Anything but the two named cases opens for reading only.
    switch (mode & 0x3) {
    case B_WRITE_ONLY:
        flags = O_WRONLY;
        break;
    case B_READ_WRITE:
        flags = O_RDWR;
        break;
    default:
        flags = O_RDONLY;
        break;
    }
    if (mode & B_CREATE_FILE)
        flags |= O_CREAT;
    // POSIX defines O_EXCL only together with O_CREAT, so this mode bit needs B_CREATE_FILE beside
    // it.
    if (mode & B_FAIL_IF_EXISTS)
        flags |= O_EXCL;
    if (mode & B_ERASE_FILE)
        flags |= O_TRUNC;
    // O_APPEND moves to the end before each write, so Seek changes where Read starts but not where
    // Write lands.
    if (mode & B_OPEN_AT_END)
        flags |= O_APPEND;
    // The descriptor is closed on exec, so programs started from this one do not inherit it.
    return flags | O_CLOEXEC;
}

} // namespace

BFile::BFile() = default;

// A constructor cannot return the status of SetTo; callers learn of a failure from InitCheck.
BFile::BFile(const char* path, uint32 openMode)
{
    SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
    SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
    SetTo(entry, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
{
    SetTo(dir, path, openMode);
}

BFile::~BFile()
{
    BFile::Unset();
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    // The old file goes first, so a failed SetTo leaves the object without a file rather than on
    // the previous one.
    Unset();
    if (!path || !*path)
        return SetPathAndStatus(nullptr, B_BAD_VALUE);
    std::string full = kit::absolute_path(path);
    if (full.empty())
        return SetPathAndStatus(nullptr, B_ERROR);
    // Non-blocking, so that a FIFO where a file was expected cannot hang us.
    int fd = open(full.c_str(), open_flags(openMode) | O_NONBLOCK, 0644);
    if (fd < 0)
        return SetPathAndStatus(nullptr, status_from_errno(errno));
    struct stat st;
    // The open descriptor is examined, not the path, so the check applies to the very file that
    // was opened even if the path changes meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        bool folder = S_ISDIR(st.st_mode);
        // The object does not own fd yet, so Unset would not close it on this path.
        close(fd);
        return SetPathAndStatus(nullptr, folder ? B_IS_A_DIRECTORY : B_NOT_ALLOWED);
    }
    // Only the opening had to be non-blocking; the other status flags, such as O_APPEND, are kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SetDescriptor(fd);
    fMode = openMode;
    return SetPathAndStatus(full.c_str(), B_OK);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
    Unset();
    if (!ref || !ref->directory || !ref->name)
        return SetPathAndStatus(nullptr, B_BAD_VALUE);
    std::string full = kit::join_path(ref->directory, ref->name);
    return SetTo(full.c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
    Unset();
    if (!entry || entry->InitCheck() != B_OK)
        return SetPathAndStatus(nullptr, B_BAD_VALUE);
    return SetTo(entry->Path(), openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
    Unset();
    if (!dir || dir->InitCheck() != B_OK || !path)
        return SetPathAndStatus(nullptr, B_BAD_VALUE);
    // An empty result from Resolve ends as B_BAD_VALUE in the path form.
    std::string full = dir->Resolve(path);
    return SetTo(full.c_str(), openMode);
}

void BFile::Unset()
{
    if (Descriptor() >= 0)
        close(Descriptor());
    SetDescriptor(-1);
    fMode = 0;
    BNode::Unset();
}

bool BFile::IsReadable() const
{
    // The mode alone cannot answer this, because Unset leaves it at 0, which is not B_WRITE_ONLY.
    return InitCheck() == B_OK && (fMode & 0x3) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
    return InitCheck() == B_OK && (fMode & 0x3) != B_READ_ONLY;
}

// Every transfer loops: the system may move fewer bytes than asked, and a
// signal may interrupt it. A failure after some bytes answers those bytes.

namespace {

// Moves all size bytes through step(done), which transfers from offset done
// on. Interrupted calls are retried; the end of the file or a failure after
// some bytes answers the count moved so far, a failure before any the error.
template <class Step> ssize_t transfer_all(size_t size, Step step)
{
    size_t done = 0;
    while (done < size) {
        // With size 10 and a first step that moves 4 bytes, the next step gets done = 4 and asks
        // for the remaining 6.
        ssize_t n = step(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done ? static_cast<ssize_t>(done) : status_from_errno(errno);
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    // A null buffer is accepted for size 0: the loop then never runs and the answer is 0.
    if (!buffer && size)
        return B_BAD_VALUE;
    uint8* to = static_cast<uint8*>(buffer);
    return transfer_all(
        size, [&](size_t done) { return read(Descriptor(), to + done, size - done); });
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (!buffer && size)
        return B_BAD_VALUE;
    const uint8* from = static_cast<const uint8*>(buffer);
    return transfer_all(
        size, [&](size_t done) { return write(Descriptor(), from + done, size - done); });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (position < 0 || (!buffer && size))
        return B_BAD_VALUE;
    uint8* to = static_cast<uint8*>(buffer);
    // The offset advances with done: from position 100, after 4 bytes, the next call reads at 104.
    // pread leaves the current position alone.
    return transfer_all(size, [&](size_t done) {
        return pread(Descriptor(), to + done, size - done, position + static_cast<off_t>(done));
    });
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (position < 0 || (!buffer && size))
        return B_BAD_VALUE;
    const uint8* from = static_cast<const uint8*>(buffer);
    return transfer_all(size, [&](size_t done) {
        return pwrite(Descriptor(), from + done, size - done, position + static_cast<off_t>(done));
    });
}

off_t BFile::Seek(off_t position, uint32 mode)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    // Other values the system may know are refused before the cast to int.
    if (mode != SEEK_SET && mode != SEEK_CUR && mode != SEEK_END)
        return B_BAD_VALUE;
    off_t result = lseek(Descriptor(), position, static_cast<int>(mode));
    return result < 0 ? status_from_errno(errno) : result;
}

off_t BFile::Position() const
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    // Moving by 0 from the current place reports the position without changing it.
    off_t result = lseek(Descriptor(), 0, SEEK_CUR);
    return result < 0 ? status_from_errno(errno) : result;
}

status_t BFile::SetSize(off_t size)
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (size < 0)
        return B_BAD_VALUE;
    // Growing the file fills the new part with zero bytes; the current position stays, even if it
    // now lies past the end.
    return ftruncate(Descriptor(), size) == 0 ? B_OK : status_from_errno(errno);
}

status_t BFile::GetSize(off_t* size) const
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    if (!size)
        return B_BAD_VALUE;
    struct stat st;
    if (fstat(Descriptor(), &st) != 0)
        return status_from_errno(errno);
    *size = st.st_size;
    return B_OK;
}

status_t BFile::Sync()
{
    if (InitCheck() != B_OK)
        return B_NO_INIT;
    return fsync(Descriptor()) == 0 ? B_OK : status_from_errno(errno);
}
