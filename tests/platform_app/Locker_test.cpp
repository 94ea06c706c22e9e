// SPDX-License-Identifier: MIT
// BLocker and BAutolock: the recursive lock the levels and windows rely on.
#include "platform/app/Looper.h"
#include "platform/app/Messenger.h"
#include "platform/support/Autolock.h"
#include "platform/support/Locker.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(LockerTest, RecursiveForTheHolderExclusiveForOthers)
{
    BLocker lock("dungeon_lock", false);
    EXPECT_STREQ(lock.Name(), "dungeon_lock");
    EXPECT_FALSE(lock.IsBenaphore());
    EXPECT_FALSE(lock.IsLocked());
    ASSERT_TRUE(lock.Lock());
    ASSERT_TRUE(lock.Lock());
    EXPECT_EQ(lock.CountLocks(), 2);
    EXPECT_EQ(lock.LockingThread(), find_thread(nullptr));

    status_t other = B_OK;
    bool otherSeesLocked = true;
    std::thread([&] {
        other = lock.LockWithTimeout(20 * 1000);
        otherSeesLocked = lock.IsLocked();
        lock.Unlock(); // not the holder: changes nothing
    }).join();
    EXPECT_EQ(other, B_TIMED_OUT);
    EXPECT_FALSE(otherSeesLocked); // IsLocked is about the caller
    EXPECT_EQ(lock.CountLocks(), 2);

    lock.Unlock();
    lock.Unlock();
    EXPECT_EQ(lock.LockingThread(), -1);
    std::thread([&] {
        other = lock.LockWithTimeout(0);
        lock.Unlock();
    }).join();
    EXPECT_EQ(other, B_OK);
}

TEST(LockerTest, AutolockReleasesAndRefusesAGoneLooper)
{
    BLocker lock;
    {
        BAutolock hold(lock);
        EXPECT_TRUE(hold.IsLocked());
        EXPECT_TRUE(lock.IsLocked());
    }
    EXPECT_FALSE(lock.IsLocked());

    auto* looper = new BLooper("autolocked");
    looper->Run();
    {
        BAutolock hold(looper);
        EXPECT_TRUE(hold.IsLocked());
        EXPECT_TRUE(looper->IsLocked());
    }
    // Held by token: the pointer is never used once the looper is gone.
    BMessenger messenger(looper);
    looper->Lock();
    looper->Quit();
    BAutolock stale(messenger);
    EXPECT_FALSE(stale.IsLocked());
}

} // namespace
