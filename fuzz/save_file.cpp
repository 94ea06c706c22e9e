// The whole save-file loader: header, both sets and every level, then the
// checks that tie them together, into the main window as the 'rgLO' answer does.
#include "fuzz/FuzzSupport.h"

#include "game/MainWindow.h"
#include "platform/storage/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Game& g = fuzz::game();
    std::unique_ptr<BFile> file = fuzz::memory_file(data, size);
    if (!g.window->Lock())
        return 0;
    g.window->Load(file.get());
    g.window->Unlock();
    return 0;
}
