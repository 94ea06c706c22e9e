// SPDX-License-Identifier: MIT
// The project's text settings file: the input is the file. Whatever it holds,
// it is read without harm, and a value then stored reads back exactly as
// stored while every other value read before stays as it was.
#include "fuzz/FuzzSupport.h"
#include "game/DkSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        fuzz::own_home();
        // Damaged lines are reported there, one line each.
        if (!freopen("/dev/null", "w", stderr))
            abort();
        const std::string file = DkTextSettings().Path();
        if (file.empty() || mkdir(file.substr(0, file.rfind('/')).c_str(), 0700) != 0)
            abort();
        return file;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    DkTextSettings settings;
    std::map<std::string, std::string> values = settings.Values();
    // The value stored is the input's first bytes: quotes, line ends and all.
    const std::string value = text.substr(0, std::min<size_t>(size, 48));
    if (!settings.Set({{"new_game_name", value}})) {
        // Only a file too big to be a settings file is refused.
        if (size <= 64 * 1024)
            abort();
        return 0;
    }
    values["new_game_name"] = value;
    if (settings.Values() != values)
        abort();
    return 0;
}
