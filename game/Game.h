// SPDX-License-Identifier: MIT
// One game: its levels and the two sets that own every creature and item.
//
// Every level is set up with this game's own sets, so a game is never copied
// or moved; the main window holds it by pointer. A loaded game is built whole
// beside the running one and replaces it by swapping the two pointers.
//
// Destruction runs in member order backwards: the levels, then the object set,
// then the creature set, as the window's end wants.
//
// A game carries its record (Morgue.h) and knows the file it was loaded
// from by that file's identity, not its name: the kept game is removed when
// a game ends only when it is the file that game came from.
#pragma once

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Morgue.h"

#include <memory>
#include <vector>

class CreatureInfoSet;
class Graphics;
class ObjectInfoSet;
class save_bytes;
class save_hash;

// A file as it was when it was read: a file put in its place (a rename, a
// copy) or written again is another.
struct file_identity {
    uint64 device = 0;
    uint64 inode = 0;
    int64 size = -1;
    int64 modified_ns = 0;
    bool known = false;
    bool operator==(const file_identity&) const = default;
};
// Of the regular file at `path` (links followed: it is what was read);
// unknown for anything else.
file_identity identity_of_path(const std::string& path);

class Game {
public:
    Game(Graphics* graphics, CreatureInfoSet* creatureInfos, ObjectInfoSet* objectInfos);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // `count` empty levels, each set up with the cache, the registries and
    // this game's sets; the first is current.
    void AddLevels(int32 count);
    int32 level_count() const { return int32(levels.size()); }

    // What the levels are set up with; the new-game dialog owns them.
    Graphics* graphics;
    CreatureInfoSet* creature_infos;
    ObjectInfoSet* object_infos;

    CreatureSet creatures;
    ObjectSet objects;
    // Index i holds level number i + 1.
    std::vector<Dungeon> levels;
    int32 current_level;
    // Set when the game has ended (death, leaving the dungeon); not saved.
    bool finished = false;
    // What the game has counted over all its sittings.
    game_record record;
    // The file it was loaded from; unknown for a new game.
    file_identity origin;
    // The save it was read from, which its record file names: its size, and
    // its hash, waited for from `loaded_hash` the first time it is asked.
    record_stamp LoadedStamp();
    record_stamp loaded_stamp;
    std::unique_ptr<save_hash> loaded_hash;
    // The bytes it was read from, with its levels' records among them, from
    // the reading until the recording has its keyframe of the load.
    std::shared_ptr<const save_bytes> read_from;
};
