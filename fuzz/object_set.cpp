// The object set's record: every item re-created by its kind's name.
#include "fuzz/FuzzSupport.h"

#include "creatures/Object.h"
#include "platform/storage/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Game& g = fuzz::game();
    std::unique_ptr<BFile> file = fuzz::memory_file(data, size);
    ObjectSet objects;
    objects.Load(file.get(), g.objects);
    objects.Clear();
    return 0;
}
