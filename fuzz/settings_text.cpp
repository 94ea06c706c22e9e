// SPDX-License-Identifier: MIT
// The project's text settings file: the input is the file. Whatever it holds,
// it is read without harm, and a value then stored reads back exactly as
// stored while every other value read before stays as it was.
#include "fuzz/FuzzSupport.h"
#include "game/DkSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Damaged lines are reported on standard error, one line each: while
    // the store runs, that goes nowhere (libFuzzer reports there too).
    static const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    static const int loud = dup(2);
    static const std::string path = [] {
        fuzz::own_home();
        if (quiet < 0 || loud < 0)
            abort();
        const std::string file = DkTextSettings().Path();
        if (file.empty() || mkdir(file.substr(0, file.rfind('/')).c_str(), 0700) != 0)
            abort();
        return file;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    DkTextSettings settings;
    // The value stored is the input's first bytes: quotes, line ends and all.
    const std::string value = text.substr(0, std::min<size_t>(size, 48));
    fflush(stderr);
    dup2(quiet, 2);
    std::map<std::string, std::string> values = settings.Values();
    const bool stored = settings.Set({{"new_game_name", value}});
    const std::map<std::string, std::string> after = settings.Values();
    fflush(stderr);
    dup2(loud, 2);
    // Only a file too big to be a settings file is refused.
    if (!stored) {
        if (size <= 64 * 1024)
            abort();
        return 0;
    }
    values["new_game_name"] = value;
    if (after != values)
        abort();
    return 0;
}
