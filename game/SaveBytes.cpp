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

struct save_hash::work {
    std::shared_ptr<const save_bytes> bytes;
    std::atomic<bool> stop {false};
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    uint64 value = 0;
};

save_hash::save_hash(std::shared_ptr<const save_bytes> bytes) : fWork(std::make_shared<work>())
{
    fWork->bytes = std::move(bytes);
    auto* held = new (std::nothrow) std::shared_ptr<work>(fWork);
    pthread_t thread;
    if (held != nullptr && pthread_create(&thread, nullptr, &save_hash::Run, held) == 0)
        pthread_detach(thread);
    else {
        delete held;
        std::shared_ptr<work> here = fWork;
        Run(new std::shared_ptr<work>(std::move(here)));
    }
}

save_hash::~save_hash()
{
    fWork->stop = true;
}

uint64 save_hash::Value()
{
    std::unique_lock<std::mutex> guard(fWork->lock);
    fWork->finished.wait(guard, [this] { return fWork->done; });
    return fWork->value;
}

void* save_hash::Run(void* data)
{
    std::unique_ptr<std::shared_ptr<work>> held(static_cast<std::shared_ptr<work>*>(data));
    work& w = **held;
    record_hasher hasher;
    // In pieces, so that one given up stops soon; the value is the same
    // however the bytes are cut.
    constexpr size_t kPiece = 1u << 20;
    const uint8* bytes = w.bytes != nullptr ? w.bytes->Data() : nullptr;
    const size_t size = w.bytes != nullptr ? w.bytes->size : 0;
    for (size_t at = 0; at < size && !w.stop; at += kPiece)
        hasher.Add(bytes + at, std::min(kPiece, size - at));
    // The bytes go back to be kept for the next load as soon as they are read.
    w.bytes.reset();
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.value = hasher.Value();
        w.done = true;
    }
    w.finished.notify_all();
    return nullptr;
}
