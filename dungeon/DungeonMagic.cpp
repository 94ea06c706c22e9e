// SPDX-License-Identifier: MIT
// What a plug-in's magic may ask of a level: a free square, a jump to one,
// the whole level known. And the game's depth, which kinds place by.
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"

#include <cstdlib>

namespace {

int32 game_levels = 0;
bool player_teleported = false;

bool free_square(const Tile& tile)
{
    return (tile.flags & (tile_rock | tile_door | tile_stairs_up | tile_stairs_down)) == 0
        && tile.creature == 0;
}

} // namespace

int32 dungeon_depth()
{
    return game_levels;
}

void set_dungeon_depth(int32 levels)
{
    game_levels = levels > 0 ? levels : 0;
}

bool take_player_teleport()
{
    const bool was = player_teleported;
    player_teleported = false;
    return was;
}

bool Dungeon::FindFreeSquare(Pos* where)
{
    if (!tiles || !where)
        return false;
    const int32 area = info.width * info.height;
    int32 count = 0;
    for (int32 i = 0; i < area; i++)
        if (free_square(tiles[i]))
            count++;
    if (count == 0)
        return false;
    // One roll whatever the level looks like: the draws stay countable.
    int32 pick = int32(random() % count);
    for (int32 i = 0; i < area; i++) {
        if (!free_square(tiles[i]) || pick-- > 0)
            continue;
        *where = Pos(i % info.width, i / info.width, info.level);
        return true;
    }
    return false;
}

bool Dungeon::Teleport(Creature* creature)
{
    if (!creature || creature->pos.level != info.level)
        return false;
    Tile* from = TileAt(creature->pos);
    Pos to;
    if (!from || from->creature != creature->id || !FindFreeSquare(&to))
        return false;
    from->creature = 0;
    TileAt(to)->creature = creature->id;
    creature->pos = to;
    // A path walked from the old square would jump back across the level.
    if (creature->path) {
        creature->path->owns_items = true;
        delete creature->path;
        creature->path = nullptr;
    }
    if (creature->id == 1) {
        player_teleported = true;
        ClearLit();
        float range = creature->SightRange();
        DoLOS(to, range, tile_lit | tile_seen, none);
        DoLOS(to, range + 0.9f, tile_seen, none);
    }
    return true;
}

void Dungeon::RevealMap()
{
    if (!tiles)
        return;
    note_exploring();
    for (int32 y = 0; y < info.height; y++) {
        for (int32 x = 0; x < info.width; x++) {
            if (tiles[x + y * info.width].flags & tile_rock)
                continue;
            for (int32 dy = -1; dy <= 1; dy++)
                for (int32 dx = -1; dx <= 1; dx++)
                    if (Tile* tile = TileAt(Pos(x + dx, y + dy, info.level)))
                        tile->flags |= tile_seen;
        }
    }
}
