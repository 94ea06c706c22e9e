// SPDX-License-Identifier: MIT
// The kinds' own fields in their records: little-endian int32s and bytes,
// the first failed transfer remembered.
#pragma once

#include "platform/storage/File.h"
#include "platform/support/SupportDefs.h"

namespace extended {

// Splits each int32 into bytes by shifts, so a record reads the same whatever the host's byte
// order. A null file or a short transfer clears `ok`, and later calls then leave the file
// untouched. Callers can therefore run through their fields in the order they were written and
// test `ok` once at the end.
class RecordWriter {
public:
    explicit RecordWriter(BFile* file) : file(file), ok(file != nullptr) {}

    void Int(int32 value)
    {
        uint32 v = uint32(value);
        uint8 bytes[4] = {uint8(v), uint8(v >> 8), uint8(v >> 16), uint8(v >> 24)};
        Write(bytes, 4);
    }
    void Byte(uint8 value) { Write(&value, 1); }

    BFile* file;
    bool ok;

private:
    void Write(const uint8* bytes, ssize_t size)
    {
        if (ok && file->Write(bytes, size_t(size)) != size)
            ok = false;
    }
};

class RecordReader {
public:
    explicit RecordReader(BFile* file) : file(file), ok(file != nullptr) {}

    int32 Int()
    {
        // Zeroed so that a read skipped after a failure yields 0, not garbage.
        uint8 bytes[4] = {0, 0, 0, 0};
        Read(bytes, 4);
        return int32(uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16
            | uint32(bytes[3]) << 24);
    }
    uint8 Byte()
    {
        uint8 value = 0;
        Read(&value, 1);
        return value;
    }

    BFile* file;
    bool ok;

private:
    void Read(uint8* bytes, ssize_t size)
    {
        if (ok && file->Read(bytes, size_t(size)) != size)
            ok = false;
    }
};

} // namespace extended
