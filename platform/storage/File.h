// SPDX-License-Identifier: MIT
// BFile: a regular file over a POSIX descriptor.
//
// Read and Write move the bytes at the current position and answer how many
// were moved: a short count at the end of the file (or on a full disk), a
// negative status on failure. Write keeps going until every byte is written or
// the system refuses. A folder cannot be opened as a file (B_IS_A_DIRECTORY).
#pragma once

#include "platform/storage/Node.h"
#include "platform/support/DataIO.h"

class BDirectory;

class BFile : public BNode, public BPositionIO {
public:
    BFile();
    BFile(const char* path, uint32 openMode);
    BFile(const entry_ref* ref, uint32 openMode);
    BFile(const BEntry* entry, uint32 openMode);
    BFile(const BDirectory* dir, const char* path, uint32 openMode);
    ~BFile() override;

    status_t SetTo(const char* path, uint32 openMode);
    status_t SetTo(const entry_ref* ref, uint32 openMode);
    status_t SetTo(const BEntry* entry, uint32 openMode);
    status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
    void Unset() override;

    bool IsReadable() const;
    bool IsWritable() const;

    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 mode) override;
    off_t Position() const override;
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;
    // Flushes the file's data to the disk (fsync).
    status_t Sync();

private:
    uint32 fMode = 0;
};
