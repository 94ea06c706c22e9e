// SPDX-License-Identifier: MIT
#include "game/GameCheck.h"

#include "core/IdSet.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The most a set's next number may be. A game gives out a few thousand
// numbers, one more for each death; a next number past this leaves too little
// room before the numbers wrap to 0 and come round again.
constexpr uint32 kMostNextId = 0x80000000u;

// Walks a whole game and returns the first inconsistency as a sentence, or an empty string when
// there is none. game_fault runs the creature, tile and object passes in that order and stops at
// the first fault; play_fault runs game_fault and then adds the rock and hit point tests. The
// order matters, because the creature pass proves that each creature's level and tile exist, and
// play_fault then uses both without testing them again. The numbers in a message are passed as
// long to match %ld.
std::string say(const char* format, long a, long b = 0, long c = 0, long d = 0)
{
    char line[160];
    // Arguments the format does not name are ignored, so the zero defaults do no harm. Text beyond
    // 159 characters is cut.
    snprintf(line, sizeof(line), format, a, b, c, d);
    return line;
}

// Whether each number below a set's next one is taken, in a plain array when
// the numbers given out are about as many as the members (as in every game
// the program makes), else in a hash set: a damaged next number costs no
// huge array.
class number_marks {
public:
    number_marks(uint32 next, int32 members)
    {
        if (next <= 4 * uint64(members > 0 ? members : 0) + 4096)
            dense.assign(next, 0);
        else
            sparse = true;
    }
    // False when the number was taken already.
    bool Take(uint32 id)
    {
        if (sparse)
            return taken.insert(id).second;
        if (dense[id])
            return false;
        dense[id] = 1;
        return true;
    }

private:
    bool sparse = false;
    std::vector<uint8> dense;
    std::unordered_set<uint32> taken;
};

// How often each item number is found, kept the same way.
class number_counts {
public:
    number_counts(uint32 next, int32 members)
    {
        if (next <= 4 * uint64(members > 0 ? members : 0) + 4096)
            dense.assign(next, -1);
        else
            sparse = true;
    }
    // Makes the number known with a count of 0; false when it was already.
    bool Add(uint32 id)
    {
        if (sparse)
            return counts.emplace(id, 0).second;
        if (id >= dense.size() || dense[id] >= 0)
            return false;
        dense[id] = 0;
        return true;
    }
    // The count of a known number, or null for one not known.
    int32* Find(uint32 id)
    {
        if (sparse) {
            auto found = counts.find(id);
            return found != counts.end() ? &found->second : nullptr;
        }
        return id < dense.size() && dense[id] >= 0 ? &dense[id] : nullptr;
    }

private:
    bool sparse = false;
    std::vector<int32> dense;
    std::unordered_map<uint32, int32> counts;
};

std::string creature_fault(Game& game)
{
    const CreatureSet& set = game.creatures;
    if (set.next_id > kMostNextId)
        return say("the creatures are numbered too near the end to add more (next number %ld)",
            long(set.next_id));
    number_marks ids(set.next_id, set.NumCreatures());
    for (int32 i = 0; i < set.NumCreatures(); i++) {
        const Creature* c = set.CreatureAt(i);
        if (c->id == 0 || c->id >= set.next_id)
            return say("creature %ld has a number the game has not given out yet", long(c->id));
        if (!ids.Take(c->id))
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
        // A door square is a passage: the levels are populated onto closed doors too.
        if ((tile->flags & tile_rock) != 0)
            return say("creature %ld stands in rock at (%ld, %ld) on level %ld", long(c->id),
                long(p.x), long(p.y), long(p.level));
        // Whoever is in the set is alive: a creature leaves it when it dies.
        if (c->id == 1 && c->hitpoints.current <= 0)
            return "the player has no health left";
        if (c->hitpoints.current <= 0 || c->hitpoints.current > c->hitpoints.max)
            return say("creature %ld has %ld of %ld hit points", long(c->id),
                long(c->hitpoints.current), long(c->hitpoints.max));
    }
    if (game.creatures.Find(1) == nullptr)
        return "the player is missing";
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

// The set's ids in order of value: a damaged record may hold a great many,
// so they are sorted rather than compared pairwise.
std::vector<uint32> sorted_ids(const IdSet& set)
{
    std::vector<uint32> ids;
    for (int32 k = 0; k < set.Count(); k++)
        ids.push_back(set.ID(k));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// An id held more than once, or 0.
uint32 repeated(const std::vector<uint32>& sorted)
{
    auto twice = std::adjacent_find(sorted.begin(), sorted.end());
    return twice != sorted.end() ? *twice : 0;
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
    if (set.next_id > kMostNextId)
        return say("the items are numbered too near the end to add more (next number %ld)",
            long(set.next_id));
    // Where each item is, counted over every tile and every creature's items.
    number_counts places(set.next_id, set.NumObjects());
    for (int32 i = 0; i < set.NumObjects(); i++) {
        const Object* o = set.ObjectAt(i);
        if (o->id == 0 || o->id >= set.next_id)
            return say("item %ld has a number the game has not given out yet", long(o->id));
        if (!places.Add(o->id))
            return say("two items have the number %ld", long(o->id));
    }
    std::string fault = visit_occupied(
        game, occupied, [&places](Dungeon& level, int32 x, int32 y, const Tile& tile) {
            for (int32 k = 0; k < tile.num_items; k++) {
                int32* count = places.Find(tile.items[k]);
                if (count == nullptr)
                    return say("square (%ld, %ld) on level %ld holds item %ld, which the "
                               "game does not have",
                        long(x), long(y), long(level.Level()), long(tile.items[k]));
                if (++*count > 1)
                    return say("item %ld is in two places", long(tile.items[k]));
            }
            return std::string();
        });
    if (!fault.empty())
        return fault;
    for (int32 i = 0; i < game.creatures.NumCreatures(); i++) {
        const Creature* c = game.creatures.CreatureAt(i);
        // Taking off or dropping removes one copy of an id: a second copy
        // would outlive the item where it went.
        const std::vector<uint32> carried = sorted_ids(c->inventory);
        const std::vector<uint32> worn = sorted_ids(c->equipment);
        if (uint32 twice = repeated(carried))
            return say("creature %ld carries item %ld twice", long(c->id), long(twice));
        if (uint32 twice = repeated(worn))
            return say("creature %ld wears item %ld twice", long(c->id), long(twice));
        for (int32 k = 0; k < c->inventory.Count(); k++) {
            int32* count = places.Find(c->inventory.ID(k));
            if (count == nullptr)
                return say("creature %ld carries item %ld, which the game does not have",
                    long(c->id), long(c->inventory.ID(k)));
            if (++*count > 1)
                return say("item %ld is in two places", long(c->inventory.ID(k)));
        }
        for (int32 k = 0; k < c->equipment.Count(); k++)
            if (!std::binary_search(carried.begin(), carried.end(), c->equipment.ID(k)))
                return say("creature %ld wears item %ld without carrying it", long(c->id),
                    long(c->equipment.ID(k)));
    }
    for (int32 i = 0; i < set.NumObjects(); i++)
        if (*places.Find(set.ObjectAt(i)->id) == 0)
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
    return game_fault(game);
}
