// SPDX-License-Identifier: MIT
// Kit-internal: every window of the program, in the order they were created.
#pragma once

#include "platform/app/Messenger.h"

#include <vector>

class BWindow;

namespace kit {

// Messengers to the windows alive now (a window may be gone by the time one
// is used; sending to it then fails quietly).
std::vector<BMessenger> window_messengers();
int32 count_windows();
// Only safe while the caller keeps the window alive (holds its lock); a
// window found to keep is kept as window_messengers() gives it.
BWindow* window_at(int32 index);
// The threads of windows that ended on them since the last call: their
// destructors may still run until the thread is joined (wait_for_thread).
std::vector<thread_id> take_ended_window_threads();

} // namespace kit
