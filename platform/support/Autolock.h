// SPDX-License-Identifier: MIT
// BAutolock: holds a BLocker or a BLooper for the life of a scope.
#pragma once

#include "platform/support/Locker.h"

#include <memory>

class BLooper;
class BMessenger;

namespace kit {
struct LooperState;
}

class BAutolock {
public:
    explicit BAutolock(BLocker* locker);
    explicit BAutolock(BLocker& locker);
    // The looper must be alive for the call; from then on it is held by its
    // token, so a looper that is gone meanwhile is refused, never touched.
    explicit BAutolock(BLooper* looper);
    // The messenger's looper, found by token; a looper that is gone is not
    // locked.
    explicit BAutolock(const BMessenger& target);
    ~BAutolock();

    BAutolock(const BAutolock&) = delete;
    BAutolock& operator=(const BAutolock&) = delete;

    // Whether the lock was taken; a looper that is gone is not.
    bool IsLocked() const { return fLocked; }
    void Unlock();

private:
    BLocker* fLocker = nullptr;
    // What outlives the looper: its lock, so the unlock never needs the object.
    std::shared_ptr<kit::LooperState> fLooper;
    bool fLocked = false;
};
