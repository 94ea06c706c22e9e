// SPDX-License-Identifier: MIT
// Who stands and lies where on a level, the monsters' turn and population.
//
// Tiles hold ids only; the creatures and objects live in the game-wide sets
// handed to Setup. These operations keep both sides in step. Population
// draws kinds and squares at random until the counts are met; the draws are
// bounded so that a registry without kinds, kinds that never accept the level
// or a level without room stop it instead of spinning forever.
#include "dungeon/Dungeon.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Refusals in a row after which population gives up on a registry. The
// shipped kinds accept close to half of all draws.
constexpr int32 kMaxRefusals = 100000;

// Why population of one sort stopped short, for the message log.
void StopLine(char* line, size_t size, const char* sort, int32 kinds, bool full, int32 level,
    int32 placed, int32 count)
{
    if (kinds <= 0)
        snprintf(line, size, "no %s kinds to place on level %d", sort, int(level));
    else if (full)
        snprintf(line, size, "no room for more %ss on level %d (%d of %d placed)", sort, int(level),
            int(placed), int(count));
    else
        snprintf(line, size, "no %s kind accepts level %d (%d of %d placed)", sort, int(level),
            int(placed), int(count));
}

// Places count of one sort: draws kinds until one accepts the level, then
// squares until fits takes one, and hands both to place. Stops with a line
// for the log when there are no kinds, too many refusals in a row or no room.
template <class KindAt, class HasRoom, class Fits, class Place>
void PlaceSort(const char* sort, int32 count, int32 kinds, int32 level, int32 width, int32 height,
    KindAt kindAt, HasRoom hasRoom, Fits fits, Place place)
{
    int32 placed = 0;
    int32 refusals = 0;
    while (placed < count) {
        if (kinds <= 0 || refusals >= kMaxRefusals || !hasRoom()) {
            char line[96];
            StopLine(line, sizeof(line), sort, kinds, !hasRoom(), level, placed, count);
            game_message(Pos(0, 0, 0), line, TextMode::plain, std_txt);
            break;
        }
        auto* kind = kindAt(int(random() % kinds));
        if (!kind || !kind->ShouldPlace(level)) {
            refusals++;
            continue;
        }
        refusals = 0;
        int32 x, y;
        do {
            y = int32(random() % height);
            x = int32(random() % width);
        } while (!fits(x, y));
        placed++;
        place(kind, x, y);
    }
}

} // namespace

bool Dungeon::MoveCreature(uint32 id, Pos from, Pos to)
{
    Creature* creature = creatures ? creatures->Find(id) : nullptr;
    Tile* source = TileAt(from);
    Tile* target = TileAt(to);
    if (!creature || !source || !target || from == to)
        return false;
    if (source->creature != id)
        return false;
    creature->TurnToFace(to);
    if ((target->flags & tile_rock) != 0)
        return false;
    if ((target->flags & (tile_door | tile_door_open)) == tile_door && !creature->PassesDoors())
        return false;
    if (target->creature != 0) {
        Creature* occupant = creatures->Find(target->creature);
        if (occupant && occupant != creature)
            creature->Attack(occupant);
        return false;
    }
    source->creature = 0;
    target->creature = id;
    creature->pos = to;
    return true;
}

Creature* Dungeon::FindCreature(uint32 id)
{
    return creatures ? creatures->Find(id) : nullptr;
}

Object* Dungeon::FindObject(uint32 id)
{
    return objects ? objects->Find(id) : nullptr;
}

void Dungeon::AddObject(Object* object, Pos where)
{
    if (!object)
        return;
    Tile* tile = TileAt(where);
    if (!tile || !objects) {
        delete object;
        return;
    }
    objects->Add(object);
    tile->AddItem(object->id);
}

void Dungeon::AddObject(Object* object)
{
    if (!object)
        return;
    if (!objects) {
        delete object;
        return;
    }
    objects->Add(object);
}

Object* Dungeon::CreateObject(const char* typeName)
{
    ObjectInfo* info = object_infos ? object_infos->FindObject(typeName) : nullptr;
    if (!info || !objects)
        return nullptr;
    Object* object = info->Create();
    if (!object)
        return nullptr;
    // The kind is the key of a saved object; a kind that forgot it still has a name.
    if (!object->kind)
        object->kind = info->name;
    AddObject(object);
    return object;
}

Creature* Dungeon::CreateCreature(const char* typeName, Pos at)
{
    CreatureInfo* info = creature_infos ? creature_infos->FindCreature(typeName) : nullptr;
    Tile* tile = TileAt(at);
    if (!info || !creatures || !tile || tile->creature != 0 || (tile->flags & tile_rock)
        || ((tile->flags & tile_door) && !(tile->flags & tile_door_open)))
        return nullptr;
    Creature* creature = info->Create();
    if (!creature)
        return nullptr;
    if (!creature->kind || creature->kind == creature->name)
        creature->kind = info->name;
    creature->pos = at;
    creatures->Add(creature, true);
    tile->creature = creature->id;
    return creature;
}

void Dungeon::DeleteObject(Object* object)
{
    if (object && objects && objects->Remove(object))
        delete object;
}

void Dungeon::DeleteObject(uint32 id)
{
    DeleteObject(FindObject(id));
}

void Dungeon::DoAI()
{
    if (!creatures)
        return;
    // After a pause the level's creatures and the squares around them are
    // out of the caches, and each step would wait for its own: asked for all
    // at once, the waits overlap. Reads nothing the turn does not.
    if (tiles) {
        const CreatureSet::Span span = creatures->SpanOf(info.level);
        const int32 end = std::min<int32>(span.end, creatures->NumCreatures());
        const int32* at = creatures->levels.data();
        for (int32 i = span.first; i < end; i++)
            if (at[i] == info.level)
                __builtin_prefetch(creatures->CreatureAt(i));
        for (int32 i = span.first; i < end; i++) {
            if (at[i] != info.level)
                continue;
            const Pos p = creatures->CreatureAt(i)->pos;
            if (p.x < 1 || p.y < 1 || p.x >= info.width - 1 || p.y >= info.height - 1)
                continue;
            for (int32 dy = -1; dy <= 1; dy++) {
                const Tile* row = tiles + (p.x - 1) + (p.y + dy) * info.width;
                __builtin_prefetch(row);
                __builtin_prefetch(reinterpret_cast<const char*>(row) + 3 * sizeof(Tile) - 1);
            }
        }
    }
    creatures->DoAI(info.level);
}

void Dungeon::Populate(float usage)
{
    if (!tiles)
        return;
    const int32 area = info.width * info.height;
    char line[96];

    // In double, as the counts have always been taken: a float product can round up.
    int32 count = int32(double(usage) * 800.0);
    int32 kinds = creature_infos ? creature_infos->NumCreatures() : 0;
    // Squares a creature may still take: carved and empty.
    int32 free = 0;
    for (int32 i = 0; i < area; i++)
        if ((tiles[i].flags & tile_rock) == 0 && tiles[i].creature == 0)
            free++;
    if (creatures)
        PlaceSort(
            "creature", count, kinds, info.level, info.width, info.height,
            [this](int index) { return creature_infos->CreatureAt(index); },
            [&free] { return free > 0; },
            [this](int32 x, int32 y) {
                const Tile& tile = tiles[x + y * info.width];
                return (tile.flags & tile_rock) == 0 && tile.creature == 0;
            },
            [this, &free](CreatureInfo* kind, int32 x, int32 y) {
                Creature* creature = kind->Create();
                if (!creature)
                    return;
                creature->pos = Pos(x, y, info.level);
                creatures->Add(creature, true);
                tiles[x + y * info.width].creature = creature->id;
                free--;
            });
    snprintf(line, sizeof(line), "number of creatures: %d", int(count));
    game_message(Pos(0, 0, 0), line, TextMode::plain, std_txt);

    count = int32(double(usage) * 400.0);
    kinds = object_infos ? object_infos->NumObjects() : 0;
    bool floor = false;
    for (int32 i = 0; i < area && !floor; i++)
        floor = (tiles[i].flags & (tile_rock | tile_door)) == 0;
    if (objects)
        PlaceSort(
            "item", count, kinds, info.level, info.width, info.height,
            [this](int index) { return object_infos->ObjectAt(index); }, [floor] { return floor; },
            [this](int32 x, int32 y) {
                return (tiles[x + y * info.width].flags & (tile_rock | tile_door)) == 0;
            },
            [this](ObjectInfo* kind, int32 x, int32 y) {
                Object* object = kind->Create();
                if (object && !object->kind)
                    object->kind = kind->name;
                AddObject(object, Pos(x, y, info.level));
            });
    snprintf(line, sizeof(line), "number of items: %d", int(count));
    game_message(Pos(0, 0, 0), line, TextMode::plain, std_txt);
}
