// SPDX-License-Identifier: MIT
// The player's walks and the look line on a generated 128 x 128 level with
// every square seen: a travel path across the whole level, the searches that
// flood it all and find nothing, and the look line of a busy square.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "dungeon/Travel.h"
#include "game/Look.h"

namespace {

struct SeenLevel {
    CreatureSet creatures;
    ObjectSet objects;
    Dungeon level;
    Pos from;
    Pos far; // the known square farthest from `from` in steps

    SeenLevel()
    {
        srandom(7);
        level.Setup(nullptr, nullptr, nullptr, &creatures, &objects);
        level.Generate(nullptr, 1, 128, 128);
        for (int i = 0; i < level.Width() * level.Height(); i++)
            level.tiles[i].flags |= tile_seen;
        for (int i = 0; !(from.level); i++)
            if (!(level.tiles[i].flags & (tile_rock | tile_door)))
                from = Pos(i % level.Width(), i / level.Width(), 1);
        // The farthest square: the longest of the paths to every open square.
        size_t longest = 0;
        std::vector<Pos> path;
        for (int i = 0; i < level.Width() * level.Height(); i += 37) {
            Pos to(i % level.Width(), i / level.Width(), 1);
            if (find_travel_path(level, from, to, path) && path.size() > longest) {
                longest = path.size();
                far = to;
            }
        }
    }
};

SeenLevel& seen_level()
{
    static SeenLevel* level = new SeenLevel;
    return *level;
}

void BM_TravelPathAcrossTheLevel(benchmark::State& state)
{
    SeenLevel& s = seen_level();
    std::vector<Pos> path;
    for (auto _ : state)
        benchmark::DoNotOptimize(find_travel_path(s.level, s.from, s.far, path));
    state.counters["steps"] = double(path.size());
}
BENCHMARK(BM_TravelPathAcrossTheLevel)->Unit(benchmark::kMicrosecond);

// Everything seen: exploring floods every reachable square and finds none.
void BM_ExploreNothingLeft(benchmark::State& state)
{
    SeenLevel& s = seen_level();
    std::vector<Pos> path;
    for (auto _ : state)
        benchmark::DoNotOptimize(find_explore_path(s.level, s.from, path));
}
BENCHMARK(BM_ExploreNothingLeft)->Unit(benchmark::kMicrosecond);

// A wounded creature and three items on a square in sight.
void BM_LookText(benchmark::State& state)
{
    SeenLevel& s = seen_level();
    static Creature* orc = [&s] {
        Creature* c = new Creature("rat", nullptr);
        snprintf(c->picture, sizeof c->picture, "%s", "add-ons/gfx/white_rat/white_rat");
        s.creatures.Add(c, true);
        c->hitpoints = {5, 3};
        return c;
    }();
    Tile* tile = s.level.TileAt(s.from);
    tile->flags |= tile_lit;
    tile->creature = orc->id;
    while (tile->ItemAt(2) == 0) {
        Object* sword = new Object("a sword");
        s.objects.Add(sword);
        tile->AddItem(sword->id);
    }
    size_t length = 0;
    for (auto _ : state)
        length += look_text(s.level, s.from).size();
    benchmark::DoNotOptimize(length);
}
BENCHMARK(BM_LookText);

} // namespace
