// SPDX-License-Identifier: MIT
// The scan both registries share: every entry of a folder is tried as a
// plug-in offering one entry point.
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The folder "add-ons" beside the running executable, or an empty string
// when the executable cannot be found.
void addon_folder(char* out, size_t size);

// The user's own plug-in folder, $XDG_DATA_HOME/drekmor/add-ons (by default
// ~/.local/share/drekmor/add-ons), or an empty string without a home.
void user_addon_folder(char* out, size_t size);

// The folders the game reads its plug-ins from, in order: "add-ons" beside
// the program, then the user's folder.
std::vector<std::string> addon_folders();

// Calls found(image, entry point) for each loaded library of folder that
// defines symbol, in folder order; libraries without it are unloaded again.
// A missing folder or an unreadable entry is skipped without a word. A
// library stamped for another interface (AddonStamp.h) is skipped before it
// is loaded, with one line naming it and both versions.
//
// Both registries scan the same folders: the line comes from the scan of the
// entry point the library defines, and for a library with both from the
// object scan, which runs first at start-up.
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
