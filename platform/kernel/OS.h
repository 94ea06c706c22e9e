// SPDX-License-Identifier: MIT
// Time, sleeping and threads of the kit.
//
// Thread ids are the Linux thread ids (gettid), so every thread, the main one
// included, has one. Threads started with spawn_thread are known to the kit:
// wait_for_thread waits for their end and hands back their exit status. They
// start suspended, as they did on the old platform, until resume_thread.
#pragma once

#include "platform/support/SupportDefs.h"

typedef status_t (*thread_func)(void* data);

enum {
    B_LOW_PRIORITY = 5,
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
    B_URGENT_DISPLAY_PRIORITY = 20,
    B_REAL_TIME_DISPLAY_PRIORITY = 100,
};

constexpr int32 B_OS_NAME_LENGTH = 32;

// Microseconds since an arbitrary fixed point (the monotonic clock).
bigtime_t system_time();
// Microseconds since the epoch (the wall clock).
bigtime_t real_time_clock_usecs();

// Sleeps `microseconds`; answers B_OK (B_BAD_VALUE for a negative time).
// DREKMOR_SNOOZE_FACTOR=F in the environment stretches every sleep F times
// (for tests that look at the screen during one).
status_t snooze(bigtime_t microseconds);

// The calling thread's id when `name` is null; otherwise the id of a living
// kit thread of that name, or B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);

// Creates a suspended thread running `func(data)`; answers its id or a
// negative status. The priority is advisory.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
// Lets a thread made by spawn_thread start. B_BAD_THREAD_ID for an unknown one.
status_t resume_thread(thread_id thread);
// Waits for a kit thread to end; `exitValue` (if given) gets its result.
// Answers B_OK (also, at once, for a thread that has ended already),
// B_BAD_THREAD_ID for a thread the kit did not start, or B_WOULD_BLOCK when a
// thread waits for itself. A thread that is not resumed yet is resumed first,
// as on the old platform.
status_t wait_for_thread(thread_id thread, status_t* exitValue);
// Renames a thread (kit threads; shown to debuggers as well).
status_t rename_thread(thread_id thread, const char* name);

// The number of kit threads still running (for tests).
int32 count_kit_threads();

namespace kit {

// What a thread does before it sleeps or waits for someone else: a window's
// thread puts its unpublished frame on screen, so what it drew is seen while
// it waits. One per thread; set_before_blocking answers the one it replaces.
struct BeforeBlocking {
    void (*call)(void* data) = nullptr;
    void* data = nullptr;
};
BeforeBlocking set_before_blocking(BeforeBlocking hook);
// Runs the calling thread's hook, if any (snooze does this itself).
void before_blocking();

} // namespace kit
