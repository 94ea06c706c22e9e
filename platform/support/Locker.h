// SPDX-License-Identifier: MIT
// BLocker: a recursive lock with a name.
//
// The thread that holds it may take it again; it is free once every Lock() has
// been matched by an Unlock(). The benaphore flag of the old platform chose a
// faster implementation; here every locker is equally fast, and the flag is
// only remembered.
#pragma once

#include "platform/support/SupportDefs.h"
#include "platform/support/Wakeup.h"

#include <mutex>

class BLocker {
public:
    BLocker();
    explicit BLocker(const char* name);
    explicit BLocker(bool benaphoreStyle);
    BLocker(const char* name, bool benaphoreStyle);
    ~BLocker();

    BLocker(const BLocker&) = delete;
    BLocker& operator=(const BLocker&) = delete;

    status_t InitCheck() const { return B_OK; }

    // Answers true once the calling thread holds the lock.
    bool Lock();
    // B_OK, or B_TIMED_OUT when the lock stayed taken for `timeout` microseconds
    // (B_INFINITE_TIMEOUT waits for ever, 0 only tries).
    status_t LockWithTimeout(bigtime_t timeout);
    // Releases one level; a thread that does not hold the lock changes nothing.
    void Unlock();

    // Whether the calling thread holds the lock.
    bool IsLocked() const;
    // The holder, or -1 when free.
    thread_id LockingThread() const;
    // How many Lock() calls the holder has not yet matched.
    int32 CountLocks() const;
    int32 CountLockRequests() const;

    const char* Name() const { return fName; }
    bool IsBenaphore() const { return fBenaphore; }

private:
    char fName[32];
    bool fBenaphore;
    mutable std::mutex fMutex;
    kit::Wakeup fFree;
    thread_id fOwner = -1;
    int32 fCount = 0;
    int32 fWaiting = 0;
};
