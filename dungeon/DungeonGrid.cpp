// SPDX-License-Identifier: MIT
// Tiles and the grid: construction, look-up by square, flag sweeps, the lock.
#include <cstring>
#include <type_traits>

#include "dungeon/Dungeon.h"

// Tiles begin as bare rock, while a level begins with no grid: Generate or a load allocates the
// array later, and the destructor frees it. Until then TileAt answers null and ClearTileFlags does
// nothing. Within a tile, used item slots stay packed from index 0, with num_items marking where
// the free ones start.
Dungeon* current_dungeon = nullptr;
float vis_range = 2.7f;

Tile::Tile() : flags(tile_rock), creature(0), num_items(0)
{
    // Every byte is defined so that a saved level is reproducible byte for byte.
    memset(picture, 0, sizeof(picture));
    memset(items, 0, sizeof(items));
    memset(padding, 0, sizeof(padding));
}

bool Tile::AddItem(uint32 id)
{
    if (num_items < 0 || num_items >= 9)
        return false;
    items[num_items++] = id;
    return true;
}

bool Tile::RemoveItem(uint32 id)
{
    // The count is clamped before it bounds the loop, since a loaded tile may hold one outside 0
    // to 9.
    int used = num_items < 0 ? 0 : (num_items > 9 ? 9 : num_items);
    for (int i = 0; i < used; i++) {
        if (items[i] != id)
            continue;
        // Closing the gap keeps the order of the rest: removing 7 from 5, 7, 9 leaves 5, 9, 0 and
        // a count of 2. Only the first match goes.
        for (int j = i; j < 8; j++)
            items[j] = items[j + 1];
        items[8] = 0;
        num_items = int8(used - 1);
        return true;
    }
    return false;
}

uint32 Tile::ItemAt(long index) const
{
    // A damaged record may carry any count; never read past the nine slots.
    if (index < 0 || index >= num_items || index >= 9)
        return 0;
    return items[index];
}

Dungeon::Dungeon()
    : lock("dungeon_lock", false), info {Version(1, 0), 0, 0, 0}, tiles(nullptr), graphics(nullptr),
      creature_infos(nullptr), object_infos(nullptr), creatures(nullptr), objects(nullptr),
      lit_tiles(nullptr), lit_count(0)
{
}

// Tiles have no destructor, so memory from the array allocation is what
// new Tile[] gives too, and either is freed alike.
static_assert(std::is_trivially_destructible_v<Tile> && std::is_trivially_copyable_v<Tile>);

Tile* Dungeon::AllocateTiles(size_t count, bool construct)
{
    if (construct)
        return new Tile[count];
    return static_cast<Tile*>(::operator new[](count * sizeof(Tile)));
}

void Dungeon::FreeTiles(Tile* tiles)
{
    delete[] tiles;
}

Dungeon::~Dungeon()
{
    FreeTiles(tiles);
    if (current_dungeon == this)
        current_dungeon = nullptr;
}

void Dungeon::Setup(Graphics* g, CreatureInfoSet* creatureInfos, ObjectInfoSet* objectInfos,
    CreatureSet* creatureSet, ObjectSet* objectSet)
{
    graphics = g;
    creature_infos = creatureInfos;
    object_infos = objectInfos;
    creatures = creatureSet;
    objects = objectSet;
}

Tile* Dungeon::TileAt(Pos p)
{
    if (!tiles || p.level != info.level)
        return nullptr;
    if (p.x < 0 || p.x >= info.width || p.y < 0 || p.y >= info.height)
        return nullptr;
    return &tiles[p.x + p.y * info.width];
}

void Dungeon::ClearTileFlags(uint32 mask)
{
    if (!tiles)
        return;
    int32 count = info.width * info.height;
    int32 keep = int32(~mask);
    for (int32 i = 0; i < count; i++)
        tiles[i].flags &= keep;
    if (mask & tile_lit) {
        // Nothing is lit now: from here sight keeps the list of what it lights.
        lit_squares.clear();
        lit_tiles = tiles;
        lit_count = count;
    }
}

void Dungeon::ClearLit()
{
    const int32 count = info.width * info.height;
    if (!tiles || lit_tiles != tiles || lit_count != count) {
        ClearTileFlags(tile_lit);
        return;
    }
    for (int32 i : lit_squares)
        tiles[i].flags &= ~int32(tile_lit);
    lit_squares.clear();
}

bool Dungeon::Lock()
{
    return lock.Lock();
}

void Dungeon::Unlock()
{
    lock.Unlock();
}

bool Dungeon::CheckLock()
{
    return lock.IsLocked();
}
