// SPDX-License-Identifier: MIT
// A save file's bytes as a load read them.
//
// The load reads the whole file into one buffer and builds the game from it;
// the recording's keyframe of the load is taken from the same bytes, after
// the load has returned, so the buffer is shared and goes when its last user
// lets go. The memory is kept for the next load then: a fresh buffer of a
// deep game's size costs more in page faults than reading into it.
#pragma once

#include "platform/support/SupportDefs.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <utility>
#include <vector>

class save_bytes {
public:
    // Room for at least `capacity` bytes, the kept memory when it is large
    // enough; no room (Data() null) when none can be had.
    explicit save_bytes(size_t capacity);
    ~save_bytes();
    save_bytes(const save_bytes&) = delete;
    save_bytes& operator=(const save_bytes&) = delete;

    uint8* Data() { return fData.get(); }
    const uint8* Data() const { return fData.get(); }
    size_t Capacity() const { return fCapacity; }
    // The bytes that were read.
    size_t size = 0;
    // The record of level i: where it starts and how long it is. Filled by a
    // reading that succeeds.
    std::vector<std::pair<size_t, size_t>> levels;

private:
    std::unique_ptr<uint8[]> fData;
    size_t fCapacity = 0;
};

// The whole-file hash of a save's bytes (record_hasher, which its record
// file names), taken on a thread of its own from the start, inline where no
// thread can be had: it is a pass over every byte that nothing else needs
// until the record file beside the save is read. The bytes are kept until
// it is done.
class save_hash {
public:
    explicit save_hash(std::shared_ptr<const save_bytes> bytes);
    // Stops a hash nobody will ask for; does not wait for it.
    ~save_hash();
    save_hash(const save_hash&) = delete;
    save_hash& operator=(const save_hash&) = delete;

    // Waits for it.
    uint64 Value();

private:
    // Shared with the thread, which is never joined: a game the program
    // ends with (a verified replay, say) leaves no thread unjoined behind.
    struct work;
    static void* Run(void* data);

    std::shared_ptr<work> fWork;
};
