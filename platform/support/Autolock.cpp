#include "platform/support/Autolock.h"

#include "platform/app/Looper.h"

BAutolock::BAutolock(BLocker* locker) : fLocker(locker)
{
    fLocked = fLocker && fLocker->Lock();
}

BAutolock::BAutolock(BLocker& locker) : BAutolock(&locker)
{
}

BAutolock::BAutolock(BLooper* looper) : fLooper(looper)
{
    fLocked = fLooper && fLooper->Lock();
}

BAutolock::~BAutolock()
{
    Unlock();
}

void BAutolock::Unlock()
{
    if (!fLocked)
        return;
    fLocked = false;
    if (fLocker)
        fLocker->Unlock();
    else if (fLooper)
        fLooper->Unlock();
}
