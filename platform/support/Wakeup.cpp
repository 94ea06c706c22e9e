// SPDX-License-Identifier: MIT
#include "platform/support/Wakeup.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace kit {

namespace {

long futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

} // namespace

void Wakeup::notify_all()
{
    fCount.fetch_add(1);
    if (fWaiters.load() > 0)
        futex(&fCount, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
}

void Wakeup::Sleep(std::unique_lock<std::mutex>& guard, const Clock::time_point* deadline)
{
    // Noted under the mutex: a notify after the condition was looked at
    // changes the count, and the futex will not sleep on a changed count.
    uint32_t seen = fCount.load();
    fWaiters.fetch_add(1);
    guard.unlock();
    timespec relative {};
    const timespec* timeout = nullptr;
    if (deadline) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
        if (left.count() < 0)
            left = std::chrono::nanoseconds(0);
        relative.tv_sec = time_t(left.count() / 1000000000);
        relative.tv_nsec = long(left.count() % 1000000000);
        timeout = &relative;
    }
    futex(&fCount, FUTEX_WAIT_PRIVATE, seen, timeout);
    fWaiters.fetch_sub(1);
    guard.lock();
}

} // namespace kit
