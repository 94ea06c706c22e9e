// SPDX-License-Identifier: MIT
#include "game/SaveWriter.h"

#include "game/MainWindowSave.h"
#include "platform/storage/RegularFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Big enough that a level's tiles (1.2 MB) go past it in one write.
constexpr size_t kBufferSize = 1u << 20;
// A limit in bytes, not characters; part_file_name cuts the stem so that the whole name stays
// within it.
constexpr size_t kNameMax = 255;
// Bounds the walk in resolve_target, so links that point at each other end in ELOOP instead of
// looping for ever.
constexpr int kMaxLinks = 40;

class SystemFileLayer : public SaveFileLayer {
public:
    int CreateNew(const char* path, mode_t mode) override
    {
        // O_EXCL turns a name already taken into -EEXIST, which save_atomically answers by trying
        // another token.
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return fd < 0 ? -errno : fd;
    }
    ssize_t Write(int fd, const void* buffer, size_t size) override
    {
        // A signal that interrupts before anything is written only repeats the call. A short count
        // is passed on as it is, and BufferedFile::Hand sends the rest.
        for (;;) {
            ssize_t n = write(fd, buffer, size);
            if (n >= 0)
                return n;
            if (errno != EINTR)
                return -errno;
        }
    }
    int SyncFile(int fd) override { return fsync(fd) == 0 ? 0 : -errno; }
    int Close(int fd) override { return close(fd) == 0 ? 0 : -errno; }
    int Rename(const char* from, const char* to) override
    {
        return rename(from, to) == 0 ? 0 : -errno;
    }
    int SyncFolder(const char* folder) override
    {
        int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -errno;
        // The result is taken before close, which may overwrite errno.
        int result = fsync(fd) == 0 ? 0 : -errno;
        close(fd);
        return result;
    }
    int Remove(const char* path) override { return unlink(path) == 0 ? 0 : -errno; }
};

// "permission denied", as the system says it, in a sentence's middle.
std::string reason_of(int error)
{
    std::string text = strerror(error);
    // Lowers the first letter only when the second is not a capital too: "Permission denied"
    // becomes "permission denied", while a word such as "RPC" keeps its form.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z'
        && (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z')))
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

// "save" gives ".", "/save" gives "/", and "/a/save" gives "/a", so the answer can always be
// opened as a folder and handed back to join.
std::string folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string leaf_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The root already ends in a slash, so it gets no second one.
std::string join(const std::string& folder, const std::string& leaf)
{
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

// Mixes process, time and a running counter so that two saves, in one process or in two, rarely
// pick the same name. Uniqueness does not rest on this: CreateNew refuses a taken name and the
// caller draws again.
uint32 next_token()
{
    static std::atomic<uint32> counter {0};
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint32 mixed
        = uint32(getpid()) * 2654435761u ^ uint32(now.tv_nsec) ^ uint32(now.tv_sec) * 40503u;
    return mixed ^ (counter.fetch_add(1) * 2246822519u);
}

// The part file goes into the folder: it must take new entries.
int writable_folder(const std::string& folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return errno;
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return errno;
    // access lets root through whatever the mode says, so a folder with no write bit at all, such
    // as 0555, is refused here. The answer is a positive errno, unlike the file layer's negative
    // ones.
    return (st.st_mode & 0222) == 0 ? EACCES : 0;
}

// Filled in by resolve_target when it succeeds; mode is the old file's only when exists is true.
struct target {
    std::string path; // the real file, links followed
    bool exists = false;
    mode_t mode = 0644;
};

// Follows links from folder/name to the file that is to be written; an error
// (errno) when it cannot be a save file.
int resolve_target(const std::string& folder, const std::string& name, target* out)
{
    std::string path = join(folder, name);
    // Each pass looks at one path without following it. Up to 40 links can be followed, and the
    // last pass must then find something that is not a link.
    for (int hop = 0; hop <= kMaxLinks; hop++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            // A new file (or a dangling link's target): its folder must be there.
            struct stat dir;
            if (stat(folder_of(path).c_str(), &dir) != 0)
                return errno;
            if (!S_ISDIR(dir.st_mode))
                return ENOTDIR;
            out->path = path;
            return writable_folder(folder_of(path));
        }
        if (S_ISLNK(st.st_mode)) {
            char buffer[PATH_MAX];
            ssize_t n = readlink(path.c_str(), buffer, sizeof(buffer) - 1);
            if (n <= 0)
                return n < 0 ? errno : ENOENT;
            // readlink does not terminate what it writes; the size passed to it left a byte free
            // for this.
            buffer[n] = '\0';
            // A relative link counts from the folder that holds the link, not from the working
            // directory: /a/b/save pointing to ../c/x becomes /a/b/../c/x.
            path = buffer[0] == '/' ? std::string(buffer) : join(folder_of(path), buffer);
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode))
            return EINVAL;
        // Write permission as the file shows it, also to a user (root) whom
        // the system would let through.
        if (access(path.c_str(), W_OK) != 0)
            return errno;
        if ((st.st_mode & 0222) == 0)
            return EACCES;
        out->path = path;
        out->exists = true;
        out->mode = st.st_mode & 07777;
        return writable_folder(folder_of(path));
    }
    return ELOOP;
}

} // namespace

SaveFileLayer& system_file_layer()
{
    // Built on first use, once even when threads race for it; it holds no state, so saves can
    // share it.
    static SystemFileLayer layer;
    return layer;
}

BufferedFile::BufferedFile(std::function<ssize_t(const void*, size_t)> sink)
    : fSink(std::move(sink)), fBuffer(new uint8[kBufferSize])
{
    SetPathAndStatus(nullptr, B_OK);
}

BufferedFile::~BufferedFile()
{
    // The descriptor, if any, is the caller's.
    SetDescriptor(-1);
}

void BufferedFile::Unset()
{
    SetDescriptor(-1);
    BFile::Unset();
}

void BufferedFile::AttachDescriptor(int fd)
{
    SetDescriptor(fd);
}

status_t BufferedFile::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    *size = fWritten;
    return B_OK;
}

bool BufferedFile::Hand(const void* buffer, size_t size)
{
    const uint8* from = static_cast<const uint8*>(buffer);
    // The sink may take less than it is offered, so the loop goes on from where it stopped. The
    // first failure stays in fError and keeps later calls from reaching the sink.
    while (size > 0 && fError == 0) {
        ssize_t n = fSink(from, size);
        if (n < 0)
            fError = int(-n);
        else if (n == 0)
            fError = ENOSPC; // a short write with no error: the disk is full
        else {
            from += n;
            size -= size_t(n);
        }
    }
    return fError == 0;
}

ssize_t BufferedFile::Write(const void* buffer, size_t size)
{
    if (fError != 0)
        return B_IO_ERROR;
    if (buffer == nullptr && size > 0)
        return B_BAD_VALUE;
    // With 600 KiB gathered, a write of 500 KiB would pass the 1 MiB buffer: the 600 go out first
    // and the 500 are then gathered. A write of a whole buffer or more goes straight to the sink,
    // after the flush that keeps the bytes in order.
    if (fUsed + size > kBufferSize) {
        if (!Flush())
            return B_IO_ERROR;
        if (size >= kBufferSize) {
            if (!Hand(buffer, size))
                return B_IO_ERROR;
            fWritten += off_t(size);
            return ssize_t(size);
        }
    }
    memcpy(fBuffer.get() + fUsed, buffer, size);
    fUsed += size;
    fWritten += off_t(size);
    return ssize_t(size);
}

bool BufferedFile::Flush()
{
    size_t used = fUsed;
    // Emptied before the bytes are handed on, so a failed flush is not sent a second time. With
    // nothing gathered, the answer still reports an earlier failure.
    fUsed = 0;
    return used == 0 ? fError == 0 : Hand(fBuffer.get(), used);
}

std::string part_file_name(const std::string& name, uint32 token)
{
    // One leading dot and 14 characters of tail make 15, which leaves 240 bytes for the stem.
    constexpr size_t kExtra = sizeof(".") - 1 + sizeof(".01234567.part") - 1;
    std::string stem = name;
    if (stem.size() > kNameMax - kExtra) {
        size_t length = kNameMax - kExtra;
        // Steps back over UTF-8 continuation bytes, so the cut never falls inside a character.
        while (length > 0 && ((unsigned char)stem[length] & 0xC0) == 0x80)
            length--;
        stem.resize(length);
    }
    char tail[16];
    snprintf(tail, sizeof(tail), ".%08x.part", (unsigned)token);
    return "." + stem + tail;
}

bool is_part_file_name(const std::string& name)
{
    constexpr size_t kTail = sizeof(".01234567.part") - 1;
    // The shortest match has 16 characters: the dot, one of the stem and the tail, as in
    // ".a.01234567.part".
    if (name.size() < kTail + 2 || name[0] != '.')
        return false;
    size_t at = name.size() - kTail;
    if (name[at] != '.' || name.compare(at + 9, 5, ".part") != 0)
        return false;
    // Lower-case hex digits only, as part_file_name prints them.
    for (size_t i = at + 1; i < at + 9; i++)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

void remove_stale_part_files(const std::string& folder, int age)
{
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    // On success the stream owns dirFd and closedir closes it; only on failure is it closed by
    // hand. The calls below work relative to dirFd, so they stay in this folder even if its path
    // is renamed meanwhile.
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    // A part file holds a save from its first byte: the header's magic, or
    // as much of it as a crash left. A name of that shape alone is not ours
    // (".notes.deadbeef.part").
    char magic[sizeof(save_header::magic)] = {};
    memcpy(magic, kSaveMagic, sizeof(kSaveMagic));
    auto plainly_ours = [&](const char* name, const struct stat& seen) {
        int fd = kit::open_regular_at(dirFd, name, O_RDONLY | O_NOFOLLOW);
        if (fd < 0)
            return false;
        struct stat st;
        char head[sizeof(magic)];
        // Device and inode must match the earlier look, so the bytes judged belong to the file
        // whose owner and age were checked, not to one that took its name in between.
        ssize_t got = fstat(fd, &st) == 0 && st.st_ino == seen.st_ino && st.st_dev == seen.st_dev
            ? pread(fd, head, sizeof(head), 0)
            : -1;
        close(fd);
        // Shorter than the magic only when the file itself is.
        if (got < 0 || (got < ssize_t(sizeof(head)) && st.st_size != got))
            return false;
        // Compares only what was there, so an empty file, left by a crash before the first write,
        // also counts.
        return memcmp(head, magic, size_t(got)) == 0;
    };
    time_t now = time(nullptr);
    while (dirent* entry = readdir(dir)) {
        if (!is_part_file_name(entry->d_name))
            continue;
        struct stat st;
        // Only plain files of this user: never a link someone planted.
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != geteuid() || st.st_mtime > now - age
            || !plainly_ours(entry->d_name, st))
            continue;
        unlinkat(dirFd, entry->d_name, 0);
    }
    closedir(dir);
}

save_outcome save_atomically(const std::string& folder, const std::string& name,
    const std::function<bool(BufferedFile&)>& write, SaveFileLayer& layer)
{
    target real;
    if (int error = resolve_target(folder, name, &real); error != 0)
        return {save_result::not_created,
            error == EISDIR ? std::string("is a folder") : reason_of(error)};
    // The part file lies beside the real target because rename replaces a file in one step only
    // within one file system.
    std::string realFolder = folder_of(real.path);
    remove_stale_part_files(realFolder);

    std::string part;
    // Starts as "name taken" so that the loop runs at least once; any other error ends it at once.
    int fd = -EEXIST;
    for (int attempt = 0; attempt < 100 && fd == -EEXIST; attempt++) {
        part = join(realFolder, part_file_name(leaf_of(real.path), next_token()));
        fd = layer.CreateNew(part.c_str(), 0644);
    }
    if (fd < 0)
        return {save_result::not_created, reason_of(-fd)};
    // A file that replaces another keeps its permissions.
    if (real.exists)
        fchmod(fd, real.mode);

    // Reads fd by reference, so it closes the descriptor only while it is still open. `what` is
    // the reason when no errno is known.
    auto fail = [&](int error, const char* what) {
        if (fd >= 0)
            layer.Close(fd);
        layer.Remove(part.c_str());
        std::string reason = error != 0 ? reason_of(error) : std::string(what);
        return save_outcome {save_result::not_written, reason};
    };

    BufferedFile file(
        [&](const void* buffer, size_t size) { return layer.Write(fd, buffer, size); });
    file.AttachDescriptor(fd);
    bool recordsOk = write(file);
    // Flushes even when the records failed, so a write error, if there is one, gives the reason.
    // The fixed text serves when `write` answered false with no such error.
    if (!file.Flush() || !recordsOk)
        return fail(file.Error(), "a record could not be written");
    // The data must reach the disk before the rename; otherwise a power cut could leave the
    // target's name on a file with missing contents.
    if (int error = layer.SyncFile(fd); error != 0)
        return fail(-error, "");
    int closed = layer.Close(fd);
    // Cleared before the result is looked at, so that fail does not close the same number again,
    // which might by then belong to another file.
    fd = -1;
    if (closed != 0)
        return fail(-closed, "");
    if (int error = layer.Rename(part.c_str(), real.path.c_str()); error != 0)
        return fail(-error, "");
    // Does not go through fail: after the rename the part file's name is gone, and there is
    // nothing to remove.
    if (int error = layer.SyncFolder(realFolder.c_str()); error != 0)
        return {save_result::not_written, "flushing the folder: " + reason_of(-error)};
    return {save_result::saved, std::string()};
}
