// SPDX-License-Identifier: MIT
#include "game/GameCheck.h"

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

std::string say(const char* format, long a, long b = 0, long c = 0, long d = 0)
{
    char line[160];
    snprintf(line, sizeof(line), format, a, b, c, d);
    return line;
}

std::string creature_fault(Game& game)
{
    const CreatureSet& set = game.creatures;
    std::unordered_set<uint32> ids;
    for (int32 i = 0; i < set.NumCreatures(); i++) {
        const Creature* c = set.CreatureAt(i);
        if (c->id == 0 || c->id >= set.next_id)
            return say("creature %ld has a number the game has not given out yet", long(c->id));
        if (!ids.insert(c->id).second)
            return say("two creatures have the number %ld", long(c->id));
        Pos p = c->pos;
        if (p.level < 1 || p.level > game.level_count())
            return say("creature %ld is on level %ld, which the game does not have", long(c->id),
                long(p.level));
        Tile* tile = game.levels[size_t(p.level - 1)].TileAt(p);
        if (tile == nullptr)
            return say("creature %ld stands outside level %ld", long(c->id), long(p.level));
        if (tile->creature != c->id)
            return say("creature %ld is missing from its square (%ld, %ld) on level %ld",
                long(c->id), long(p.x), long(p.y), long(p.level));
    }
    Creature* player = game.creatures.Find(1);
    if (player == nullptr)
        return "the player is missing";
    if (player->hitpoints.current <= 0)
        return "the player has no health left";
    return {};
}

// Calls visit(level, x, y, tile) on every tile of the game that names a
// creature or holds items, level by level in grid order, until it answers a
// fault. With `occupied` (one list of tile indexes per level, as a strict
// reading finds them) only those tiles are visited, in the same order.
template <class Visit>
std::string visit_occupied(Game& game, const occupied_squares* occupied, Visit visit)
{
    for (size_t n = 0; n < game.levels.size(); n++) {
        Dungeon& level = game.levels[n];
        if (level.tiles == nullptr)
            continue;
        const int32 width = level.Width();
        if (occupied != nullptr && n < occupied->size()) {
            for (int32 i : (*occupied)[n]) {
                std::string fault = visit(level, i % width, i / width, level.tiles[i]);
                if (!fault.empty())
                    return fault;
            }
            continue;
        }
        for (int32 y = 0; y < level.Height(); y++) {
            // Row by row through the array: this runs after every turn of the soak.
            const Tile* row = level.tiles + y * width;
            for (int32 x = 0; x < width; x++) {
                if (row[x].creature == 0 && row[x].num_items <= 0)
                    continue;
                std::string fault = visit(level, x, y, row[x]);
                if (!fault.empty())
                    return fault;
            }
        }
    }
    return {};
}

// Every tile that names somebody is where that creature stands.
std::string tile_fault(Game& game, const occupied_squares* occupied)
{
    return visit_occupied(
        game, occupied, [&game](Dungeon& level, int32 x, int32 y, const Tile& tile) {
            uint32 id = tile.creature;
            if (id == 0)
                return std::string();
            Pos here(x, y, level.Level());
            Creature* c = game.creatures.Find(id);
            if (c == nullptr)
                return say("square (%ld, %ld) on level %ld names creature %ld, which the "
                           "game does not have",
                    long(x), long(y), long(level.Level()), long(id));
            if (c->pos != here)
                return say("square (%ld, %ld) on level %ld names creature %ld, which stands "
                           "elsewhere",
                    long(x), long(y), long(level.Level()), long(id));
            return std::string();
        });
}

std::string object_fault(Game& game, const occupied_squares* occupied)
{
    const ObjectSet& set = game.objects;
    // Where each item is, counted over every tile and every creature's items.
    std::unordered_map<uint32, int32> places;
    for (int32 i = 0; i < set.NumObjects(); i++) {
        const Object* o = set.ObjectAt(i);
        if (o->id == 0 || o->id >= set.next_id)
            return say("item %ld has a number the game has not given out yet", long(o->id));
        if (!places.emplace(o->id, 0).second)
            return say("two items have the number %ld", long(o->id));
    }
    std::string fault = visit_occupied(
        game, occupied, [&places](Dungeon& level, int32 x, int32 y, const Tile& tile) {
            for (int32 k = 0; k < tile.num_items; k++) {
                auto item = places.find(tile.items[k]);
                if (item == places.end())
                    return say("square (%ld, %ld) on level %ld holds item %ld, which the "
                               "game does not have",
                        long(x), long(y), long(level.Level()), long(tile.items[k]));
                if (++item->second > 1)
                    return say("item %ld is in two places", long(item->first));
            }
            return std::string();
        });
    if (!fault.empty())
        return fault;
    for (int32 i = 0; i < game.creatures.NumCreatures(); i++) {
        const Creature* c = game.creatures.CreatureAt(i);
        for (int32 k = 0; k < c->inventory.Count(); k++) {
            auto item = places.find(c->inventory.ID(k));
            if (item == places.end())
                return say("creature %ld carries item %ld, which the game does not have",
                    long(c->id), long(c->inventory.ID(k)));
            if (++item->second > 1)
                return say("item %ld is in two places", long(item->first));
        }
        for (int32 k = 0; k < c->equipment.Count(); k++) {
            bool carried = false;
            for (int32 j = 0; j < c->inventory.Count() && !carried; j++)
                carried = c->inventory.ID(j) == c->equipment.ID(k);
            if (!carried)
                return say("creature %ld wears item %ld without carrying it", long(c->id),
                    long(c->equipment.ID(k)));
        }
    }
    for (int32 i = 0; i < set.NumObjects(); i++)
        if (places[set.ObjectAt(i)->id] == 0)
            return say("item %ld is nowhere in the game", long(set.ObjectAt(i)->id));
    return {};
}

} // namespace

std::string game_fault(Game& game, const occupied_squares* occupied)
{
    std::string fault = creature_fault(game);
    if (fault.empty())
        fault = tile_fault(game, occupied);
    if (fault.empty())
        fault = object_fault(game, occupied);
    return fault;
}

std::string play_fault(Game& game)
{
    std::string fault = game_fault(game);
    if (!fault.empty())
        return fault;
    for (int32 i = 0; i < game.creatures.NumCreatures(); i++) {
        const Creature* c = game.creatures.CreatureAt(i);
        const Tile* tile = game.levels[size_t(c->pos.level - 1)].TileAt(c->pos);
        // A door square is a passage: the levels are populated onto closed doors too.
        if ((tile->flags & tile_rock) != 0)
            return say("creature %ld stands in rock at (%ld, %ld) on level %ld", long(c->id),
                long(c->pos.x), long(c->pos.y), long(c->pos.level));
        if (c->hitpoints.current <= 0 || c->hitpoints.current > c->hitpoints.max)
            return say("creature %ld has %ld of %ld hit points", long(c->id),
                long(c->hitpoints.current), long(c->hitpoints.max));
    }
    return {};
}
