// SPDX-License-Identifier: MIT
#include "game/Game.h"

#include "game/SaveBytes.h"

#include <sys/stat.h>

// Gives each level pointers to the game's shared creature and object sets, settles the loaded
// save's hash on demand, and identifies files by metadata, not path.
Game::Game(Graphics* g, CreatureInfoSet* creatureInfos, ObjectInfoSet* objectInfos)
    : graphics(g), creature_infos(creatureInfos), object_infos(objectInfos), current_level(0)
{
}

void Game::AddLevels(int32 count)
{
    // A negative count gives no levels; earlier levels are dropped, but the sets keep their
    // contents.
    levels = std::vector<Dungeon>(size_t(count > 0 ? count : 0));
    current_level = 0;
    for (Dungeon& level : levels)
        level.Setup(graphics, creature_infos, object_infos, &creatures, &objects);
}

Game::~Game()
{
    // The blows of another game never reach a record that is gone.
    forget_record(&record);
}

record_stamp Game::LoadedStamp()
{
    // The hash is taken once; later calls return the stored stamp.
    if (loaded_hash != nullptr) {
        loaded_stamp.hash = loaded_hash->Value();
        loaded_hash.reset();
    }
    return loaded_stamp;
}

namespace {
file_identity identity_of(const struct stat& st)
{
    file_identity id;
    id.device = uint64(st.st_dev);
    id.inode = uint64(st.st_ino);
    id.size = int64(st.st_size);
    // 2 s and 5 ns become 2000000005.
    id.modified_ns = int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.known = true;
    return id;
}
} // namespace

file_identity identity_of_path(const std::string& path)
{
    struct stat st;
    // Failure leaves `known` false; two such identities compare equal, so equality alone proves no
    // match.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return file_identity();
    return identity_of(st);
}
