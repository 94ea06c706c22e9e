// SPDX-License-Identifier: MIT
#include "platform/support/Autolock.h"

#include "platform/app/KitInternal.h"
#include "platform/app/Looper.h"
#include "platform/app/Messenger.h"

// Takes a lock on construction and gives it back in Unlock or the destructor, whichever comes
// first. A target is either a BLocker, which must outlive this object, or a looper found by its
// token.
BAutolock::BAutolock(BLocker* locker) : fLocker(locker)
{
    fLocked = fLocker && fLocker->Lock();
}

BAutolock::BAutolock(BLocker& locker) : BAutolock(&locker)
{
}

BAutolock::BAutolock(BLooper* looper)
    : BAutolock(looper ? BMessenger(nullptr, looper) : BMessenger())
{
}

BAutolock::BAutolock(const BMessenger& target)
{
    fLooper = kit::lock_looper_token(target.LooperToken(), B_INFINITE_TIMEOUT, nullptr);
    fLocked = fLooper != nullptr;
}

BAutolock::~BAutolock()
{
    Unlock();
}

void BAutolock::Unlock()
{
    if (!fLocked)
        return;
    // Cleared first, so a later call, the destructor's included, releases nothing twice.
    fLocked = false;
    if (fLocker)
        fLocker->Unlock();
    else if (fLooper)
        fLooper->Unlock();
    fLooper.reset();
}
