// SPDX-License-Identifier: MIT
// Writing a save file so that no failure can cost the old one.
//
// Terms: the target is the name the player chose; the real target is the
// file it names once symbolic links are followed (the link stays); the part
// file is a new, uniquely named hidden file beside the real target. The
// records stream into the part file through a buffer; only when every byte
// is written and flushed is the part file renamed over the real target, and
// then the folder is flushed too, so the new name survives a power cut.
// Every failure removes the part file and leaves the old file as it was.
//
// The file layer is the few system calls this needs, behind an interface so
// a test can see them in order.
#pragma once

#include "platform/storage/File.h"

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

class SaveFileLayer {
public:
    virtual ~SaveFileLayer() = default;
    // Each answers 0 (or a descriptor, or a count) on success, -errno on failure.
    // A new file that must not exist yet and is never reached through a link.
    virtual int CreateNew(const char* path, mode_t mode) = 0;
    virtual ssize_t Write(int fd, const void* buffer, size_t size) = 0;
    virtual int SyncFile(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const char* from, const char* to) = 0;
    virtual int SyncFolder(const char* folder) = 0;
    virtual int Remove(const char* path) = 0;
};

// The real system calls.
SaveFileLayer& system_file_layer();

// A BFile whose writes are gathered and handed on in large pieces. The first
// failing piece is remembered: Failed() says so, and every later write fails.
class BufferedFile : public BFile {
public:
    // `sink` answers how many bytes it took, or a negative status.
    explicit BufferedFile(std::function<ssize_t(const void*, size_t)> sink);
    ~BufferedFile() override;

    ssize_t Write(const void* buffer, size_t size) override;
    ssize_t Read(void*, size_t) override { return B_NOT_ALLOWED; }
    ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
    ssize_t WriteAt(off_t, const void*, size_t) override { return B_NOT_ALLOWED; }
    off_t Seek(off_t, uint32) override { return B_NOT_ALLOWED; }
    off_t Position() const override { return fWritten; }
    status_t SetSize(off_t) override { return B_NOT_ALLOWED; }
    status_t GetSize(off_t* size) const override;
    void Unset() override;

    // Hands on what is gathered; false when any write has failed.
    bool Flush();
    bool Failed() const { return fError != 0; }
    // The errno of the first failure, 0 when none.
    int Error() const { return fError; }
    // Lets attributes reach a descriptor the caller owns (it stays open).
    void AttachDescriptor(int fd);

private:
    bool Hand(const void* buffer, size_t size);

    std::function<ssize_t(const void*, size_t)> fSink;
    std::unique_ptr<uint8[]> fBuffer;
    size_t fUsed = 0;
    off_t fWritten = 0;
    int fError = 0;
};

// How a save into a folder ended.
enum class save_result {
    saved,
    not_created, // the target cannot be written at all: nothing was touched
    not_written, // writing or replacing failed: the old file is as it was
};

struct save_outcome {
    save_result result;
    // Why, in a few words ("permission denied"), when not saved.
    std::string reason;
};

// Writes `name` in the folder `folder` through `write`, which writes the
// records into the part file (and may stamp it) and answers false when one
// could not be written. See the top of this file.
save_outcome save_atomically(const std::string& folder, const std::string& name,
    const std::function<bool(BufferedFile&)>& write, SaveFileLayer& layer = system_file_layer());

// The part file name for `name` with the unique `token`; never longer than
// a name may be.
std::string part_file_name(const std::string& name, uint32 token);
// Whether `name` is one of our part files.
bool is_part_file_name(const std::string& name);
// Removes our part files in `folder` older than `age` seconds (left by a crash).
void remove_stale_part_files(const std::string& folder, int age = 60);
