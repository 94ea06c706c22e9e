// SPDX-License-Identifier: MIT
#include "platform/support/DataIO.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

// Gives byte streams a shared current position and implements them over a growing vector and over
// a caller's fixed buffer. Read and Write are built on the subclass's ReadAt, WriteAt, Position
// and Seek; the positioned calls leave the current position alone. Both memory streams share one
// seek calculation and may stand past the end of their data.
BDataIO::~BDataIO() = default;
BPositionIO::~BPositionIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
    off_t position = Position();
    ssize_t moved = ReadAt(position, buffer, size);
    // Advances by what was really moved, so a short read moves less, and an error or end of data
    // moves nothing.
    if (moved > 0)
        Seek(position + moved, SEEK_SET);
    return moved;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
    off_t position = Position();
    ssize_t moved = WriteAt(position, buffer, size);
    if (moved > 0)
        Seek(position + moved, SEEK_SET);
    return moved;
}

// Default for streams that cannot be resized; the memory streams override it.
status_t BPositionIO::SetSize(off_t)
{
    return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
    if (!size)
        return B_BAD_VALUE;
    // Measured by seeking to the end and back; the position is restored.
    auto* self = const_cast<BPositionIO*>(this);
    off_t here = Position();
    off_t end = self->Seek(0, SEEK_END);
    // Goes back before the result is checked, so a failed seek to the end still restores the
    // position.
    self->Seek(here, SEEK_SET);
    if (end < 0)
        return static_cast<status_t>(end);
    *size = end;
    return B_OK;
}

// Seeking shared by the memory streams: answers the new position or a status.
static off_t seek_in(off_t current, off_t length, off_t position, uint32 mode)
{
    off_t base = 0;
    switch (mode) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = current;
        break;
    case SEEK_END:
        base = length;
        break;
    default:
        return B_BAD_VALUE;
    }
    // The sum is tested before it is made, since signed overflow is undefined. With a length of
    // 10, SEEK_END and -3 give 7, while -11 is refused; a target past the end is accepted.
    if ((position > 0 && base > std::numeric_limits<off_t>::max() - position)
        || base + position < 0)
        return B_BAD_VALUE;
    return base + position;
}

// BMallocIO ------------------------------------------------------------------

BMallocIO::BMallocIO() = default;
BMallocIO::~BMallocIO() = default;

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0 || (!buffer && size))
        return B_BAD_VALUE;
    if (static_cast<uint64>(position) >= fData.size())
        return 0;
    size_t n = std::min(size, fData.size() - static_cast<size_t>(position));
    std::memcpy(buffer, fData.data() + position, n);
    return static_cast<ssize_t>(n);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (position < 0 || (!buffer && size))
        return B_BAD_VALUE;
    // Nothing to write means no growth either, even at a position past the end.
    if (size == 0)
        return 0;
    size_t end = static_cast<size_t>(position) + size;
    // An unsigned sum that wrapped round is smaller than either part.
    if (end < size)
        return B_BAD_VALUE;
    // Growing fills any gap with zeros: with 3 bytes held, writing 2 at position 5 gives 7 bytes,
    // of which 3 and 4 are zero.
    if (!Grow(end))
        return B_NO_MEMORY;
    std::memcpy(fData.data() + position, buffer, size);
    return static_cast<ssize_t>(size);
}

// Only ever enlarges the data. An allocation failure is caught and answered as false, with the
// bytes already held left as they were.
bool BMallocIO::Grow(size_t end)
{
    try {
        // Rounds up to whole blocks: for 1500 bytes and blocks of 1024 it reserves 2048. The last
        // condition keeps the rounding sum from overflowing.
        if (end > fData.capacity() && fBlockSize > 1 && end <= SIZE_MAX - fBlockSize)
            fData.reserve((end + fBlockSize - 1) / fBlockSize * fBlockSize);
        if (end > fData.size())
            fData.resize(end);
    } catch (...) {
        return false;
    }
    return true;
}

off_t BMallocIO::Seek(off_t position, uint32 mode)
{
    off_t target = seek_in(fPosition, static_cast<off_t>(fData.size()), position, mode);
    if (target >= 0)
        fPosition = target;
    return target;
}

status_t BMallocIO::SetSize(off_t size)
{
    if (size < 0)
        return B_BAD_VALUE;
    if (static_cast<size_t>(size) < fData.size()) {
        // The current position is not pulled back; reads from there give 0 until the data reaches
        // it again.
        fData.resize(static_cast<size_t>(size));
        return B_OK;
    }
    return Grow(static_cast<size_t>(size)) ? B_OK : B_NO_MEMORY;
}

status_t BMallocIO::GetSize(off_t* size) const
{
    if (!size)
        return B_BAD_VALUE;
    *size = static_cast<off_t>(fData.size());
    return B_OK;
}

// BMemoryIO ------------------------------------------------------------------

BMemoryIO::BMemoryIO(void* buffer, size_t length)
    : fBuffer(static_cast<uint8*>(buffer)), fLength(length), fCapacity(length), fReadOnly(false)
{
}

// The const is cast away just to share one pointer field; fReadOnly then makes WriteAt and SetSize
// refuse.
BMemoryIO::BMemoryIO(const void* buffer, size_t length)
    : fBuffer(static_cast<uint8*>(const_cast<void*>(buffer))), fLength(length), fCapacity(length),
      fReadOnly(true)
{
}

BMemoryIO::~BMemoryIO() = default;

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0 || (!buffer && size))
        return B_BAD_VALUE;
    // Reads stop at the data length, which SetSize may have made smaller than the buffer.
    if (static_cast<uint64>(position) >= fLength)
        return 0;
    size_t n = std::min(size, fLength - static_cast<size_t>(position));
    std::memcpy(buffer, fBuffer + position, n);
    return static_cast<ssize_t>(n);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (position < 0 || (!buffer && size))
        return B_BAD_VALUE;
    if (static_cast<uint64>(position) >= fCapacity)
        return 0;
    // Cut to the room left: 4 bytes at position 6 of an 8-byte buffer move 2. At the very end the
    // answer is 0, not an error.
    size_t n = std::min(size, fCapacity - static_cast<size_t>(position));
    std::memcpy(fBuffer + position, buffer, n);
    fLength = std::max(fLength, static_cast<size_t>(position) + n);
    return static_cast<ssize_t>(n);
}

off_t BMemoryIO::Seek(off_t position, uint32 mode)
{
    off_t target = seek_in(fPosition, static_cast<off_t>(fLength), position, mode);
    if (target >= 0)
        fPosition = target;
    return target;
}

status_t BMemoryIO::SetSize(off_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (size < 0 || static_cast<uint64>(size) > fCapacity)
        return B_BAD_VALUE;
    // Bytes are not cleared, so growing back shows whatever the buffer holds there.
    fLength = static_cast<size_t>(size);
    return B_OK;
}

status_t BMemoryIO::GetSize(off_t* size) const
{
    if (!size)
        return B_BAD_VALUE;
    *size = static_cast<off_t>(fLength);
    return B_OK;
}
