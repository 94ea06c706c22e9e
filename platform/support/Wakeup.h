// SPDX-License-Identifier: MIT
// Kit-internal: a wake-up that cannot be lost, for threads that sleep until
// a condition under a mutex holds.
//
// glibc before 2.41 can lose a condition variable's wake-up (its bug 25847):
// a looper slept on a queued message for ever. This is the condition
// variable's job done on a futex of our own: a waiter notes the wake count
// while it still holds the mutex and sleeps only while the count is
// unchanged, so a notify that comes after the waiter looked at its condition
// always ends the sleep. Every notify wakes all waiters; they look again.
//
// Use it as std::condition_variable: change the condition under the mutex,
// then notify_all() (with or without the mutex held).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace kit {

class Wakeup {
public:
    using Clock = std::chrono::steady_clock;

    void notify_all();

    template <class Ready> void wait(std::unique_lock<std::mutex>& guard, Ready ready)
    {
        while (!ready())
            Sleep(guard, nullptr);
    }

    // False when `deadline` passed with `ready` still false.
    template <class Ready>
    bool wait_until(std::unique_lock<std::mutex>& guard, Clock::time_point deadline, Ready ready)
    {
        while (!ready()) {
            if (Clock::now() >= deadline)
                return ready();
            Sleep(guard, &deadline);
        }
        return true;
    }

    template <class Ready>
    bool wait_for(
        std::unique_lock<std::mutex>& guard, std::chrono::microseconds timeout, Ready ready)
    {
        return wait_until(guard, Clock::now() + timeout, ready);
    }

private:
    // One sleep: ends on a notify, a signal, or the deadline.
    void Sleep(std::unique_lock<std::mutex>& guard, const Clock::time_point* deadline);

    std::atomic<uint32_t> fCount {0};
    std::atomic<int32_t> fWaiters {0};
};

} // namespace kit
