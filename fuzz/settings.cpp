// SPDX-License-Identifier: MIT
// The settings read: the input is one stored attribute, type code and all;
// its first byte chooses which getter reads it.
#include "fuzz/FuzzSupport.h"
#include "game/DkSettings.h"

#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const char* folder = fuzz::own_home();
        if (!freopen("/dev/null", "w", stdout))
            abort();
        DkSettings made("fuzz_settings"); // creates the file
        return std::string(folder) + "/fuzz_settings";
    }();
    if (size < 1)
        return 0;
    // Attribute values of a few kilobytes at most fit every file system.
    size_t length = size - 1 > 2048 ? 2048 : size - 1;
    if (setxattr(path.c_str(), "user.key", data + 1, length, 0) != 0)
        abort();
    DkSettings settings("fuzz_settings");
    switch (data[0] % 4) {
    case 0: {
        char text[512];
        settings.GetString("key", text);
        break;
    }
    case 1: {
        int value;
        settings.GetInt("key", &value);
        break;
    }
    case 2: {
        uint32 value;
        settings.GetUInt32("key", &value);
        break;
    }
    default: {
        BRect rect;
        settings.GetBRect("key", &rect);
        break;
    }
    }
    return 0;
}
