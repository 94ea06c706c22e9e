// SPDX-License-Identifier: MIT
// One level of the game: a grid of tiles and the level's operations.
//
// Tiles hold only ids: the creature standing on a square and up to nine
// objects lying there. The creatures and objects themselves live in the
// game-wide sets that Setup hands to every level. Tile (x, y) is
// tiles[x + y * width], rows in order.
//
// The operations are spread over a family of files: DungeonGrid (the grid),
// DungeonGenerate (layout and pictures), DungeonSight (rays), DungeonPath
// (path finding), DungeonOccupants (who stands and lies where, population)
// and DungeonRecord (the level's record in a saved game).
#pragma once

#include "core/List.h"
#include "core/misc.h"
#include "platform/interface/Point.h"
#include "platform/support/Locker.h"
#include "platform/support/SupportDefs.h"

#include <span>
#include <vector>

class BFile;
class BView;
class Creature;
class CreatureInfoSet;
class CreatureSet;
class Graphics;
class Object;
class ObjectInfoSet;
class ObjectSet;
struct Room;
template <class T> class FIFO;

enum tile_flags : uint32 {
    tile_rock = 0x1,
    tile_room = 0x2,
    tile_door = 0x10,
    tile_seen = 0x20,
    tile_lit = 0x40,
    tile_stairs_up = 0x80,
    tile_stairs_down = 0x100,
    tile_door_open = 0x200,
};

// A plain 72-byte record, written to a saved game as it is held in memory.
struct Tile {
    char picture[24];
    int32 flags;
    uint32 creature;
    uint32 items[9];
    int8 num_items;
    uint8 padding[3];

    Tile();

    bool AddItem(uint32 id);
    bool RemoveItem(uint32 id);
    // The id at index, 0 past the last used entry.
    uint32 ItemAt(long index) const;
    // Draws the square with everything on it; where is its top-left corner.
    void Draw(BView* view, BPoint where);
};
static_assert(sizeof(Tile) == 72, "a tile is a 72-byte record");

class Dungeon {
public:
    struct DungeonInfo {
        Version version;
        int32 width;
        int32 height;
        int32 level;
    };
    static_assert(sizeof(DungeonInfo) == 20);

    Dungeon();
    ~Dungeon();
    Dungeon(const Dungeon&) = delete;
    Dungeon& operator=(const Dungeon&) = delete;

    void Setup(Graphics* graphics, CreatureInfoSet* creatureInfos, ObjectInfoSet* objectInfos,
        CreatureSet* creatures, ObjectSet* objects);

    // Null off the grid, on another level's position, or before there are tiles.
    Tile* TileAt(Pos p);
    int Width() const { return info.width; }
    int Height() const { return info.height; }
    int Level() const { return info.level; }
    // Clears the bits on every tile of the level.
    void ClearTileFlags(uint32 flags);
    // Clears tile_lit as ClearTileFlags does, touching only the squares sight
    // lit since it was last cleared on the whole level; the whole level when
    // that is not known (new or replaced tiles, or most of them lit). Only
    // sight sets tile_lit during play.
    void ClearLit();

    bool Lock();
    void Unlock();
    bool CheckLock();

    // Layout, population, stairs and pictures; does nothing on a level that has tiles.
    void Generate(Creature* player, int level, int width, int height);
    bool CreateRoom(Room room, FIFO<Room>& queue);

    // The level record: record_ok, or record_bad_head (mark, info),
    // record_wrong_version, record_bad_data (short data). Load takes any
    // record it can hold and mends damaged tiles.
    int Save(BFile* file);
    int Load(BFile* file);
    // A record's tile array copied and checked ahead of LoadStrict, which
    // then takes them instead of reading the array itself: what it would
    // find, so that work may run on another thread while no level is read.
    struct TilesAhead {
        TilesAhead() = default;
        ~TilesAhead();
        TilesAhead(const TilesAhead&) = delete;
        TilesAhead& operator=(const TilesAhead&) = delete;

        Tile* tiles = nullptr;
        size_t count = 0;
        // The first tile the reading refuses, or -1.
        int64 damaged = -1;
        bool seen = false;
        std::vector<int32> occupied;
    };

    // The reading of a saved game: refuses besides, with record_bad_data and
    // no tiles left, a record of another level number or without tiles, and a
    // damaged tile or one naming a creature not among `creatureIds` (in
    // ascending order). `occupied`, when given, gets the index of every tile
    // that names a creature or holds items, in grid order, found in the same
    // pass; `seen`, when given, whether any tile is explored. `ahead`, when
    // it holds this record's tiles (ReadTilesAhead), stands for reading and
    // checking the tile array: the lines and the results are the same.
    int LoadStrict(BFile* file, int32 number, std::span<const uint32> creatureIds,
        std::vector<int32>* occupied = nullptr, bool* seen = nullptr, TilesAhead* ahead = nullptr);

    // The length of the level record at `record` (`left` bytes there), when
    // its mark, info block and size are those LoadStrict takes for level
    // `number`; 0 otherwise. Says nothing: the reading says it.
    static size_t StrictRecordLength(const void* record, size_t left, int32 number);
    // What stands before a level record's tiles: its mark and info block.
    static constexpr size_t kRecordHead = sizeof(int32) + sizeof(DungeonInfo);
    // Copies and checks the tiles of a record StrictRecordLength took, but
    // for the creatures they name, which may not be known yet; then
    // CheckTilesAhead checks those. Into `out`'s tiles when they are as many.
    static void ReadTilesAhead(const void* record, TilesAhead* out);
    static void CheckTilesAhead(std::span<const uint32> creatureIds, TilesAhead* ahead);

    // Tiles for `tiles`: new tiles, or, for a reader that fills every byte,
    // memory left as it is. Freed with FreeTiles, or delete[] as new Tile[].
    static Tile* AllocateTiles(size_t count, bool construct);
    static void FreeTiles(Tile* tiles);

    void DoLOS(Pos origin, float radius, uint32 flags, direction facing);
    bool CastRay(Pos from, Pos to, uint32 flags);

    // Goal first, start absent; the list owns its positions. Null when none is found.
    List<Pos>* FindPath(Pos from, Pos to, int limit);

    bool MoveCreature(uint32 id, Pos from, Pos to);
    Creature* FindCreature(uint32 id);
    Object* FindObject(uint32 id);
    void AddObject(Object* object, Pos where);
    void AddObject(Object* object);
    Object* CreateObject(const char* typeName);
    // A new creature of the kind with that type name, standing on the square:
    // it gets the next id of the creature set and the tile names it. Null,
    // with nothing made and nothing drawn, when no kind has that name or the
    // square is off this level, rock, a closed door or taken. Added during
    // the monsters' turn, it acts later in the same turn.
    Creature* CreateCreature(const char* typeName, Pos at);
    void DeleteObject(Object* object);
    void DeleteObject(uint32 id);
    void DoAI();

    // A free floor square of this level drawn at random with one roll: no
    // rock, door or stairs and nobody on it. False when there is none.
    bool FindFreeSquare(Pos* where);
    // Moves the creature, standing on this level, to FindFreeSquare's square;
    // for the player its sight is swept again and the view follows it. False,
    // with nothing moved, when there is no free square.
    bool Teleport(Creature* creature);
    // Every carved square of the level and the rock around them become seen
    // (tile_seen): the map shows the whole level. Nothing comes into sight.
    void RevealMap();

    // The population step of Generate, from the share of carved squares.
    void Populate(float usage);

    BLocker lock;
    DungeonInfo info;
    Tile* tiles;
    Graphics* graphics;
    CreatureInfoSet* creature_infos;
    ObjectInfoSet* object_infos;
    CreatureSet* creatures;
    ObjectSet* objects;

    // Sight's record for ClearLit: the squares it lit (tile indexes), true
    // while lit_tiles is tiles and lit_count their number.
    std::vector<int32> lit_squares;
    const Tile* lit_tiles;
    int32 lit_count;
};

// The level being played; written under the main window's lock only.
extern Dungeon* current_dungeon;
// The number of levels of the game being generated or played (0 before the
// first): a kind places itself on the bottom level when ShouldPlace(level)
// gets dungeon_depth().
int32 dungeon_depth();
// Set by the game when it makes or loads one.
void set_dungeon_depth(int32 levels);
// Whether the player was teleported since the last call, which clears it:
// the view follows it to the new square.
bool take_player_teleport();
// Counts the sweeps of sight and the maps revealed, on any level: the ways
// squares become explored. Unchanged, no square was explored meanwhile.
uint32 exploring_count();
// Bumps it: for what marks squares explored.
void note_exploring();
// The player's sight radius in squares.
extern float vis_range;
