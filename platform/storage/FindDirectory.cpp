// SPDX-License-Identifier: MIT
#include "platform/storage/FindDirectory.h"

#include "platform/storage/Directory.h"
#include "platform/storage/Path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An XDG variable counts only when it holds an absolute path.
const char* absolute_env(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

// Takes HOME when it is an absolute path, else the user database's entry for the real user id. An
// empty string tells the callers that neither gave a folder.
std::string home_folder()
{
    if (const char* home = absolute_env("HOME"))
        return home;
    std::vector<char> buffer(16384);
    // The strings `entry` points to live in `buffer`; the return below copies the folder out
    // before both go.
    passwd entry;
    passwd* found = nullptr;
    // A user without an entry is no error for getpwuid_r: it answers 0 and leaves `found` null,
    // hence both tests.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

std::string xdg_folder(const char* variable, const char* fallback)
{
    if (const char* value = absolute_env(variable))
        return value;
    std::string home = home_folder();
    // Without this test the fallback would become "/.config", a folder at the root.
    if (home.empty())
        return std::string();
    return home + "/" + fallback;
}

} // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* volume)
{
    (void)volume;
    if (!path)
        return B_BAD_VALUE;
    std::string folder;
    switch (which) {
    case B_USER_DIRECTORY:
        folder = home_folder();
        break;
    case B_USER_SETTINGS_DIRECTORY:
        folder = xdg_folder("XDG_CONFIG_HOME", ".config");
        createIt = true;
        break;
    case B_USER_DATA_DIRECTORY:
        folder = xdg_folder("XDG_DATA_HOME", ".local/share");
        break;
    case B_USER_CACHE_DIRECTORY:
        folder = xdg_folder("XDG_CACHE_HOME", ".cache");
        break;
    case B_SYSTEM_TEMP_DIRECTORY: {
        const char* tmp = absolute_env("TMPDIR");
        folder = tmp ? tmp : "/tmp";
        break;
    }
    default:
        return B_BAD_VALUE;
    }
    // Only the lookups that rest on the home folder can come up empty; the temporary one has a
    // fixed fallback.
    if (folder.empty())
        return B_ENTRY_NOT_FOUND;
    // `path` is set last, so a folder that can't be created leaves it as it was.
    if (createIt) {
        status_t status = create_directory(folder.c_str(), 0700);
        if (status != B_OK)
            return status;
    }
    return path->SetTo(folder.c_str());
}
