// SPDX-License-Identifier: MIT
// Level generation, sight sweeps and path searches on generated 128 x 128 levels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "dungeon/Dungeon.h"

namespace {

// Prepares levels, squares and pairs before the timed loops, so that those time mainly the call
// under test. Fixed seeds make repeated runs work on the same data. The sweeps and searches step
// through their prepared lists by index and wrap round at the end, so any number of iterations can
// run. Positions use level number 1, the one passed to Generate.
std::unique_ptr<Dungeon> MakeLevel(unsigned seed)
{
    srandom(seed);
    std::unique_ptr<Dungeon> level(new Dungeon);
    level->Generate(nullptr, 1, 128, 128);
    return level;
}

std::vector<Pos> OpenSquares(Dungeon& level)
{
    std::vector<Pos> open;
    for (int y = 0; y < level.Height(); y++)
        for (int x = 0; x < level.Width(); x++)
            if (!(level.TileAt(Pos(x, y, 1))->flags & (tile_rock | tile_door)))
                open.push_back(Pos(x, y, 1));
    return open;
}

// Pairs of open squares 5 to 15 squares apart.
std::vector<std::pair<Pos, Pos>> Pairs(Dungeon& level, size_t count)
{
    std::vector<Pos> open = OpenSquares(level);
    std::vector<std::pair<Pos, Pos>> pairs;
    srandom(99);
    // Draws until enough pairs fit: two squares 3 apart are thrown away and drawn again. The level
    // must have open squares, and at least one pair in range, for this to end; a pair may occur
    // twice.
    while (pairs.size() < count) {
        Pos a = open[size_t(random()) % open.size()];
        Pos b = open[size_t(random()) % open.size()];
        float d = _dist(a, b);
        if (d >= 5.0f && d <= 15.0f)
            pairs.push_back({a, b});
    }
    return pairs;
}

void BM_GenerateLevel(benchmark::State& state)
{
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Seeds run 1, 2, 3 and so on, so the time is an average over different levels. Seeding,
        // construction and deletion stay outside the clock.
        srandom(seed++);
        Dungeon* level = new Dungeon;
        state.ResumeTiming();
        level->Generate(nullptr, 1, 128, 128);
        benchmark::DoNotOptimize(level->tiles);
        state.PauseTiming();
        delete level;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateLevel)->Unit(benchmark::kMillisecond);

void Sweep(benchmark::State& state, float radius)
{
    std::unique_ptr<Dungeon> level = MakeLevel(7);
    std::vector<Pos> open = OpenSquares(*level);
    size_t i = 0;
    for (auto _ : state) {
        level->DoLOS(open[i], radius, tile_seen | tile_lit, none);
        // Jumps about the level instead of sweeping neighbouring squares in turn: with 1000 open
        // squares the index runs 0, 97, up to 970, then 67.
        i = (i + 97) % open.size();
    }
    benchmark::DoNotOptimize(level->tiles[0].flags);
}

void BM_DoLOS(benchmark::State& state)
{
    Sweep(state, 2.7f);
}
BENCHMARK(BM_DoLOS);

void BM_DoLOSWide(benchmark::State& state)
{
    Sweep(state, 3.6f);
}
BENCHMARK(BM_DoLOSWide);

void BM_FindPath(benchmark::State& state)
{
    std::unique_ptr<Dungeon> level = MakeLevel(7);
    std::vector<std::pair<Pos, Pos>> pairs = Pairs(*level, 512);
    size_t i = 0, found = 0, searches = 0;
    for (auto _ : state) {
        List<Pos>* path = level->FindPath(pairs[i].first, pairs[i].second, 50);
        found += path ? 1 : 0;
        searches++;
        // The caller owns the path; a failed search gives null, which delete accepts.
        delete path;
        i = (i + 1) % pairs.size();
    }
    // The share of searches that succeeded, such as 480 of 512 giving 0.9375; the inner test
    // avoids dividing by zero.
    state.counters["found"] = double(found) / double(searches ? searches : 1);
}
BENCHMARK(BM_FindPath);

// The goal is taken by a monster, so every search spends its 50 expansions.
void BM_FindPathFail(benchmark::State& state)
{
    std::unique_ptr<Dungeon> level = MakeLevel(7);
    // Pairs are chosen before any monster is placed.
    std::vector<std::pair<Pos, Pos>> pairs = Pairs(*level, 512);
    for (auto& pair : pairs)
        level->TileAt(pair.second)->creature = 2;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        List<Pos>* path = level->FindPath(pairs[i].first, pairs[i].second, 50);
        found += path ? 1 : 0;
        delete path;
        i = (i + 1) % pairs.size();
    }
    // A single success would mean the timing mixes in searches that ended early, so the result is
    // reported as an error.
    if (found)
        state.SkipWithError("a goal with a monster on it was reached");
}
BENCHMARK(BM_FindPathFail);

} // namespace
