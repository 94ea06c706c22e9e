// SPDX-License-Identifier: MIT
#include "game/SaveBytes.h"

#include "game/Morgue.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace {

// Far more than a deep game's 24 MB: a larger buffer (a huge file refused) is
// not worth its memory.
constexpr size_t kKeptAtMost = 64u << 20;

// One buffer kept between loads; a load may run while the last one's
// keyframe still holds its bytes, so the keeping is locked.
struct kept_buffer {
    std::mutex lock;
    std::unique_ptr<uint8[]> data;
    size_t capacity = 0;
};

kept_buffer& kept()
{
    // Never destroyed: a keyframe's thread may let its bytes go at exit.
    static kept_buffer* buffer = new kept_buffer;
    return *buffer;
}

} // namespace

save_bytes::save_bytes(size_t capacity)
{
    {
        std::lock_guard<std::mutex> guard(kept().lock);
        if (kept().data != nullptr && kept().capacity >= capacity) {
            fData = std::move(kept().data);
            fCapacity = kept().capacity;
            kept().capacity = 0;
            return;
        }
    }
    fData.reset(new (std::nothrow) uint8[capacity]);
    fCapacity = fData != nullptr ? capacity : 0;
}

save_bytes::~save_bytes()
{
    if (fData == nullptr)
        return;
    std::lock_guard<std::mutex> guard(kept().lock);
    if (fCapacity <= kKeptAtMost && fCapacity > kept().capacity) {
        kept().data = std::move(fData);
        kept().capacity = fCapacity;
    }
}

save_hash::save_hash(std::shared_ptr<const save_bytes> bytes) : fBytes(std::move(bytes))
{
    fStarted = pthread_create(&fThread, nullptr, &save_hash::Run, this) == 0;
    if (!fStarted)
        Run(this);
}

save_hash::~save_hash()
{
    fStop = true;
    Value();
}

uint64 save_hash::Value()
{
    if (fStarted) {
        pthread_join(fThread, nullptr);
        fStarted = false;
        fBytes.reset();
    }
    return fValue;
}

void* save_hash::Run(void* self)
{
    save_hash* me = static_cast<save_hash*>(self);
    record_hasher hasher;
    // In pieces, so that one given up stops soon; the value is the same
    // however the bytes are cut.
    constexpr size_t kPiece = 1u << 20;
    const uint8* data = me->fBytes != nullptr ? me->fBytes->Data() : nullptr;
    const size_t size = me->fBytes != nullptr ? me->fBytes->size : 0;
    for (size_t at = 0; at < size && !me->fStop; at += kPiece)
        hasher.Add(data + at, std::min(kPiece, size - at));
    me->fValue = hasher.Value();
    return nullptr;
}
