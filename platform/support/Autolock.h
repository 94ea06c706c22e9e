// BAutolock: holds a BLocker or a BLooper for the life of a scope.
#pragma once

#include "platform/support/Locker.h"

class BLooper;

class BAutolock {
public:
    explicit BAutolock(BLocker* locker);
    explicit BAutolock(BLocker& locker);
    explicit BAutolock(BLooper* looper);
    ~BAutolock();

    BAutolock(const BAutolock&) = delete;
    BAutolock& operator=(const BAutolock&) = delete;

    // Whether the lock was taken; a looper that is gone is not.
    bool IsLocked() const { return fLocked; }
    void Unlock();

private:
    BLocker* fLocker = nullptr;
    BLooper* fLooper = nullptr;
    bool fLocked = false;
};
