// SPDX-License-Identifier: MIT
// Threads of the kit: each is a detached pthread with a record in a table,
// keyed by its Linux thread id. The record outlives the thread so that
// wait_for_thread can still answer after the end, with the exit status.
#include "platform/kernel/OS.h"

#include "platform/support/Errors.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Starts threads in two stages and keeps their state in one table guarded by one mutex.
// spawn_thread creates the pthread and blocks until thread_main has entered its record in the
// table, then the thread waits there until resume_thread or wait_for_thread sets its resumed flag.
// When the function returns, finish stores the exit status and wakes those waiting. The clocks and
// snooze stand apart from the table; before it sleeps, snooze runs a hook that belongs to the
// calling thread.
struct ThreadRecord {
    thread_func func = nullptr;
    void* data = nullptr;
    char name[B_OS_NAME_LENGTH] = {};
    thread_id id = -1;
    bool resumed = false;
    bool finished = false;
    status_t exitValue = B_OK;
};

struct ThreadTable {
    std::mutex lock;
    // Serves three waits: for an id, for the resumed flag and for the end. Each change therefore
    // uses notify_all, and each waiter checks its own condition again.
    std::condition_variable changed;
    std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> records;
};

ThreadTable& table()
{
    // Never destroyed: threads may still end while the process exits.
    static ThreadTable* t = new ThreadTable;
    return *t;
}

void finish(const std::shared_ptr<ThreadRecord>& record, status_t status)
{
    ThreadTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    record->exitValue = status;
    record->finished = true;
    t.changed.notify_all();
}

void* thread_main(void* arg)
{
    // The record is shared with the table; this thread holds its own share.
    auto* handoff = static_cast<std::shared_ptr<ThreadRecord>*>(arg);
    std::shared_ptr<ThreadRecord> record = std::move(*handoff);
    delete handoff;

    ThreadTable& t = table();
    {
        std::unique_lock<std::mutex> guard(t.lock);
        record->id = static_cast<thread_id>(syscall(SYS_gettid));
        // Linux may reuse the id of an ended thread; the new record then replaces the old one
        // under that key.
        t.records[record->id] = record;
        t.changed.notify_all();
        // The flag is tested under the lock, so a resume that comes before this wait is not lost.
        t.changed.wait(guard, [&] { return record->resumed; });
    }
    // Linux takes at most 15 characters and the terminator here and refuses a longer name, so the
    // copy is cut.
    char shortName[16];
    std::strncpy(shortName, record->name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);

    status_t status = record->func(record->data);
    finish(record, status);
    return nullptr;
}

} // namespace

bigtime_t system_time()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole microseconds, rounded down: 3 s and 250999 ns give 3000250.
    return static_cast<bigtime_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bigtime_t real_time_clock_usecs()
{
    timespec ts;
    // This clock can jump when the system time is set, so intervals are measured with system_time.
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<bigtime_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

namespace kit {

namespace {
thread_local BeforeBlocking tBeforeBlocking;
} // namespace

BeforeBlocking set_before_blocking(BeforeBlocking hook)
{
    BeforeBlocking old = tBeforeBlocking;
    tBeforeBlocking = hook;
    return old;
}

void before_blocking()
{
    // Taken off while it runs: the hook may sleep itself.
    BeforeBlocking hook = set_before_blocking(BeforeBlocking());
    if (hook.call)
        hook.call(hook.data);
    set_before_blocking(hook);
}

} // namespace kit

namespace {

// DREKMOR_SNOOZE_FACTOR=F, for tests only: every sleep lasts F times as long,
// so a test can look at the screen while a window sleeps (a flash, say).
double snooze_factor()
{
    static const double factor = [] {
        const char* value = getenv("DREKMOR_SNOOZE_FACTOR");
        double f = value ? strtod(value, nullptr) : 1.0;
        // Unparsable text gives 0 and NaN fails both comparisons, so either leaves the factor at
        // 1.
        return f > 0 && f <= 1000 ? f : 1.0;
    }();
    return factor;
}

} // namespace

status_t snooze(bigtime_t microseconds)
{
    if (microseconds < 0)
        return B_BAD_VALUE;
    microseconds = bigtime_t(double(microseconds) * snooze_factor());
    kit::before_blocking();
    timespec ts;
    ts.tv_sec = microseconds / 1000000;
    ts.tv_nsec = (microseconds % 1000000) * 1000;
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps only
    // for the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
    return B_OK;
}

thread_id find_thread(const char* name)
{
    if (!name) {
        // Needs neither table nor lock, so it also answers for threads that spawn_thread did not
        // create.
        static thread_local thread_id self = static_cast<thread_id>(syscall(SYS_gettid));
        return self;
    }
    ThreadTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The map has no order, so among live threads with the same name any one may be returned.
    for (auto& [id, record] : t.records)
        if (!record->finished && std::strcmp(record->name, name) == 0)
            return id;
    return B_NAME_NOT_FOUND;
}

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
    (void)priority;
    if (!func)
        return B_BAD_VALUE;
    auto record = std::make_shared<ThreadRecord>();
    record->func = func;
    record->data = data;
    std::strncpy(record->name, name ? name : "", sizeof(record->name) - 1);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto* handoff = new std::shared_ptr<ThreadRecord>(record);
    pthread_t handle;
    int err = pthread_create(&handle, &attr, thread_main, handoff);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        // thread_main frees the handoff once it runs; here it never ran, so it still belongs to
        // this function.
        delete handoff;
        return err == EAGAIN ? B_NO_MORE_FDS : status_from_errno(err);
    }
    ThreadTable& t = table();
    std::unique_lock<std::mutex> guard(t.lock);
    // Only the new thread can ask for its own kernel id, so the caller waits until it has stored
    // it.
    t.changed.wait(guard, [&] { return record->id != -1; });
    return record->id;
}

status_t resume_thread(thread_id thread)
{
    ThreadTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.records.find(thread);
    if (it == t.records.end() || it->second->finished)
        return B_BAD_THREAD_ID;
    it->second->resumed = true;
    t.changed.notify_all();
    return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
    // A thread waiting for its own end would never wake.
    if (thread == find_thread(nullptr))
        return B_WOULD_BLOCK;
    ThreadTable& t = table();
    std::unique_lock<std::mutex> guard(t.lock);
    auto it = t.records.find(thread);
    if (it == t.records.end())
        return B_BAD_THREAD_ID;
    // Keeps the record alive and the same during the wait, even if a reused id replaces the
    // table's entry.
    std::shared_ptr<ThreadRecord> record = it->second;
    // A thread that was never resumed could not finish, so waiting starts it.
    if (!record->resumed) {
        record->resumed = true;
        t.changed.notify_all();
    }
    t.changed.wait(guard, [&] { return record->finished; });
    if (exitValue)
        *exitValue = record->exitValue;
    return B_OK;
}

status_t rename_thread(thread_id thread, const char* name)
{
    if (!name)
        return B_BAD_VALUE;
    ThreadTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.records.find(thread);
    if (it == t.records.end() || it->second->finished)
        return B_BAD_THREAD_ID;
    // The last byte is never written and stays zero from the record's initialisation, so a cut
    // name is still terminated.
    std::strncpy(it->second->name, name, sizeof(it->second->name) - 1);
    return B_OK;
}

int32 count_kit_threads()
{
    ThreadTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    int32 n = 0;
    // Threads spawned but not yet resumed count too.
    for (auto& [id, record] : t.records)
        n += record->finished ? 0 : 1;
    return n;
}
