// SPDX-License-Identifier: MIT
// One level's record, read into a fresh level.
#include "fuzz/FuzzSupport.h"

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/storage/File.h"

// The two sets are declared before the level that is given their addresses, so they are destroyed
// after it; the input-independent kinds come from the game shared by all inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Game& g = fuzz::game();
    std::unique_ptr<BFile> file = fuzz::memory_file(data, size);
    CreatureSet creatures;
    ObjectSet objects;
    Dungeon level;
    level.Setup(g.graphics, g.creatures, g.objects, &creatures, &objects);
    level.Load(file.get());
    return 0;
}
