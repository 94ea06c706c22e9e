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
// Only safe while the caller keeps the window alive (holds its lock).
BWindow* window_at(int32 index);

} // namespace kit
