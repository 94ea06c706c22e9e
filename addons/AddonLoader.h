// The scan both registries share: every entry of a folder is tried as a
// plug-in offering one entry point.
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstddef>
#include <functional>

// The folder "add-ons" beside the running executable, or an empty string
// when the executable cannot be found.
void addon_folder(char* out, size_t size);

// Calls found(image, entry point) for each loaded library of folder that
// defines symbol, in folder order; libraries without it are unloaded again.
// A missing folder or an unreadable entry is skipped without a word.
void scan_addons(
    const char* folder, const char* symbol, const std::function<void(image_id, void*)>& found);

// While one lives, a fatal signal (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL) in
// the thread that made it prints "add-on FILE crashed while loading" and ends
// the program with a failure status, so a broken plug-in is named. It guards
// the plug-in code the loader runs: the entry point and the builder.
class AddonCrashGuard {
public:
    explicit AddonCrashGuard(const char* path);
    ~AddonCrashGuard();
    AddonCrashGuard(const AddonCrashGuard&) = delete;
    AddonCrashGuard& operator=(const AddonCrashGuard&) = delete;
};
