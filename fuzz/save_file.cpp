// SPDX-License-Identifier: MIT
// The whole save-file loader: header, both sets and every level, then the
// checks that tie them together, into the main window as the 'rgLO' answer does.
#include "fuzz/FuzzSupport.h"

#include "game/MainWindow.h"
#include "platform/storage/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MainWindow* window = fuzz::game_window();
    std::unique_ptr<BFile> file = fuzz::memory_file(data, size);
    window->Load(file.get());
    fuzz::let_window_run();
    return 0;
}
