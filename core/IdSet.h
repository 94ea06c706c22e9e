// SPDX-License-Identifier: MIT
// An ordered set of 32-bit ids (an inventory, an equipment), with its record.
//
// Record: int32 count, then count uint32 ids, little-endian.
#pragma once

#include "core/RecordStatus.h"
#include "platform/support/SupportDefs.h"

class BFile;

class IdSet {
public:
    IdSet();
    ~IdSet();
    IdSet(const IdSet&) = delete;
    IdSet& operator=(const IdSet&) = delete;

    // The id at index in insertion order; 0 past the end.
    uint32 ID(int index) const;
    void Add(uint32 id);
    void Remove(uint32 id);

    // record_ok, or record_bad_data on a short write or read (or a count the record
    // cannot hold).
    status_t Save(BFile* file) const;
    status_t Load(BFile* file);

    int32 Capacity() const { return capacity; }
    int32 Count() const { return count; }

private:
    int32 capacity;
    uint32* ids;
    int32 count;
};
