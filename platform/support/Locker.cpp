// SPDX-License-Identifier: MIT
#include "platform/support/Locker.h"

#include "platform/kernel/OS.h"

#include <chrono>
#include <cstring>

// A recursive lock built from a mutex, a wakeup and an owner field. The mutex guards the owner and
// both counts and is held briefly, not for as long as the lock is. Waiters sleep until the owner
// is -1.
BLocker::BLocker() : BLocker("some BLocker", true)
{
}
BLocker::BLocker(const char* name) : BLocker(name, true)
{
}
BLocker::BLocker(bool benaphoreStyle) : BLocker("some BLocker", benaphoreStyle)
{
}

BLocker::BLocker(const char* name, bool benaphoreStyle) : fBenaphore(benaphoreStyle)
{
    std::strncpy(fName, name ? name : "", sizeof(fName) - 1);
    // strncpy writes no terminator when the name fills the buffer; longer names are cut to 31
    // characters.
    fName[sizeof(fName) - 1] = '\0';
}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
    return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
    thread_id me = find_thread(nullptr);
    std::unique_lock<std::mutex> guard(fMutex);
    // Tested before any waiting, or a holder locking again would wait for itself.
    if (fOwner == me) {
        fCount++;
        return B_OK;
    }
    if (fOwner != -1) {
        if (timeout <= 0)
            return B_WOULD_BLOCK;
        fWaiting++;
        auto free = [this] { return fOwner == -1; };
        if (timeout == B_INFINITE_TIMEOUT) {
            fFree.wait(guard, free);
        } else if (!fFree.wait_for(guard, std::chrono::microseconds(timeout), free)) {
            fWaiting--;
            return B_TIMED_OUT;
        }
        fWaiting--;
    }
    fOwner = me;
    fCount = 1;
    return B_OK;
}

void BLocker::Unlock()
{
    std::lock_guard<std::mutex> guard(fMutex);
    if (fOwner != find_thread(nullptr))
        return;
    if (--fCount == 0) {
        fOwner = -1;
        // Wakes every waiter; the first to get the mutex becomes owner, and the others see that
        // and sleep on.
        fFree.notify_all();
    }
}

bool BLocker::IsLocked() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fOwner == find_thread(nullptr);
}

thread_id BLocker::LockingThread() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fOwner;
}

int32 BLocker::CountLocks() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    return fCount;
}

int32 BLocker::CountLockRequests() const
{
    std::lock_guard<std::mutex> guard(fMutex);
    // A holder two levels deep with three threads waiting gives 5.
    return fCount + fWaiting;
}
