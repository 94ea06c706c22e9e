// SPDX-License-Identifier: MIT
// Byte streams: the abstract BDataIO and BPositionIO, and two memory streams.
//
// Read and Write answer the number of bytes moved, a short count at the end of
// the data (or of a fixed buffer), and a negative status on failure. Records
// are read and written through these, so a test can write a record into a
// BMallocIO, or into a BMemoryIO that is too small to see a short write.
#pragma once

#include "platform/support/SupportDefs.h"

#include <sys/types.h>
#include <unistd.h>

#include <vector>

class BDataIO {
public:
    virtual ~BDataIO();
    virtual ssize_t Read(void* buffer, size_t size) = 0;
    virtual ssize_t Write(const void* buffer, size_t size) = 0;
};

class BPositionIO : public BDataIO {
public:
    ~BPositionIO() override;

    // Read/Write at the current position, moving it by the bytes moved.
    ssize_t Read(void* buffer, size_t size) override;
    ssize_t Write(const void* buffer, size_t size) override;

    virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
    virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
    // `mode` is SEEK_SET, SEEK_CUR or SEEK_END; answers the new position or a
    // negative status.
    virtual off_t Seek(off_t position, uint32 mode) = 0;
    virtual off_t Position() const = 0;
    virtual status_t SetSize(off_t size);
    virtual status_t GetSize(off_t* size) const;
};

// A stream over a buffer that grows as it is written.
class BMallocIO : public BPositionIO {
public:
    BMallocIO();
    ~BMallocIO() override;

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 mode) override;
    off_t Position() const override { return fPosition; }
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;

    const void* Buffer() const { return fData.data(); }
    size_t BufferLength() const { return fData.size(); }
    // The buffer grows in whole blocks of this many bytes: a writer that
    // knows about how much it will write sets it once, so the buffer is
    // allocated once instead of being moved as it doubles.
    void SetBlockSize(size_t blockSize) { fBlockSize = blockSize > 0 ? blockSize : 1; }

private:
    // Room for `end` bytes in all; false when memory is short.
    bool Grow(size_t end);

    std::vector<uint8> fData;
    size_t fBlockSize = 1;
    off_t fPosition = 0;
};

// A stream over a caller's buffer of fixed size: writing past its end is short.
class BMemoryIO : public BPositionIO {
public:
    BMemoryIO(void* buffer, size_t length);
    BMemoryIO(const void* buffer, size_t length); // read-only
    ~BMemoryIO() override;

    ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
    off_t Seek(off_t position, uint32 mode) override;
    off_t Position() const override { return fPosition; }
    // Only shrinking, or growing back up to the buffer's length, is possible.
    status_t SetSize(off_t size) override;
    status_t GetSize(off_t* size) const override;

private:
    uint8* fBuffer;
    size_t fLength; // bytes of data
    size_t fCapacity; // bytes of buffer
    bool fReadOnly;
    off_t fPosition = 0;
};
