// SPDX-License-Identifier: MIT
// find_directory: the user's standard folders (the XDG base directories).
#pragma once

#include "platform/support/SupportDefs.h"

class BPath;
class BVolume;

enum directory_which {
    B_USER_DIRECTORY = 3000, // $HOME
    B_USER_SETTINGS_DIRECTORY = 3006, // $XDG_CONFIG_HOME, else ~/.config
    B_USER_DATA_DIRECTORY = 3012, // $XDG_DATA_HOME, else ~/.local/share
    B_USER_CACHE_DIRECTORY = 3005, // $XDG_CACHE_HOME, else ~/.cache
    B_SYSTEM_TEMP_DIRECTORY = 1012, // $TMPDIR, else /tmp
};

// Sets `path` to the folder. B_USER_SETTINGS_DIRECTORY is always created when
// missing, the others only with `createIt`. A relative XDG variable is ignored,
// as the XDG rules say. Answers B_OK, B_BAD_VALUE, or the error of creating
// the folder.
status_t find_directory(
    directory_which which, BPath* path, bool createIt = false, BVolume* volume = nullptr);
