// The creature set's record: every creature re-created by its kind's name.
#include "fuzz/FuzzSupport.h"

#include "creatures/Creature.h"
#include "platform/storage/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Game& g = fuzz::game();
    std::unique_ptr<BFile> file = fuzz::memory_file(data, size);
    CreatureSet creatures;
    creatures.Load(file.get(), g.creatures);
    creatures.Clear();
    return 0;
}
