// SPDX-License-Identifier: MIT
// The ordered id set and its record: int32 count, then the ids.
#include "core/IdSet.h"

#include <cstring>
#include <new>

#include "platform/storage/File.h"

IdSet::IdSet() : capacity(4), ids(new uint32[4]()), count(0)
{
}

IdSet::~IdSet()
{
    delete[] ids;
}

uint32 IdSet::ID(int index) const
{
    if (index < 0 || index >= count)
        return 0;
    return ids[index];
}

void IdSet::Add(uint32 id)
{
    for (int32 i = 0; i < count; i++)
        if (ids[i] == id)
            return;
    if (count == capacity) {
        int32 grown = capacity * 2;
        uint32* bigger = new uint32[grown]();
        memcpy(bigger, ids, sizeof(uint32) * size_t(count));
        delete[] ids;
        ids = bigger;
        capacity = grown;
    }
    ids[count++] = id;
}

void IdSet::Remove(uint32 id)
{
    for (int32 i = 0; i < count; i++) {
        if (ids[i] != id)
            continue;
        memmove(ids + i, ids + i + 1, sizeof(uint32) * size_t(count - i - 1));
        count--;
        return;
    }
}

status_t IdSet::Save(BFile* file) const
{
    if (!file || file->Write(&count, 4) != 4)
        return record_bad_data;
    if (count > 0) {
        ssize_t bytes = ssize_t(sizeof(uint32)) * count;
        if (file->Write(ids, size_t(bytes)) != bytes)
            return record_bad_data;
    }
    return record_ok;
}

status_t IdSet::Load(BFile* file)
{
    int32 stored = 0;
    if (!file || file->Read(&stored, 4) != 4)
        return record_bad_data;
    // A damaged record can claim any count: accept only what the rest of the
    // stream can still hold, before allocating anything.
    if (stored < 0)
        return record_bad_data;
    off_t here = file->Position();
    off_t size = 0;
    if (here >= 0 && file->GetSize(&size) == B_OK && off_t(stored) * 4 > size - here)
        return record_bad_data;

    uint32* fresh = new (std::nothrow) uint32[size_t(stored) + 4]();
    if (!fresh)
        return record_bad_data;
    ssize_t bytes = ssize_t(sizeof(uint32)) * stored;
    ssize_t got = stored > 0 ? file->Read(fresh, size_t(bytes)) : 0;
    delete[] ids;
    ids = fresh;
    capacity = stored + 4;
    count = stored;
    if (got != bytes) {
        // What arrived is kept, the rest reads as nothing.
        count = got > 0 ? int32(got / 4) : 0;
        return record_bad_data;
    }
    return record_ok;
}
