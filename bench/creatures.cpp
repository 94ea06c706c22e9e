// SPDX-License-Identifier: MIT
// Generating a whole game, one monsters' turn, and one level record.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/storage/File.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The registries load once; the loading lines and the game's diagnostics go
// nowhere while a benchmark runs.
struct Registries {
    Registries()
    {
        // Lives to the end of the constructor, so both loads are silenced.
        Quiet quiet;
        objects.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
        creatures.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
    }
    // Redirects descriptor 1 itself, not just the stdio stream. Uses may nest, as when a Game ends
    // inside a silenced benchmark: each restores what it found, innermost first.
    struct Quiet {
        Quiet()
        {
            // Text already buffered must go out before the switch, or it would be lost to
            // /dev/null.
            fflush(stdout);
            saved = dup(1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            close(null);
        }
        ~Quiet()
        {
            // Flushed while descriptor 1 still points at /dev/null; otherwise text buffered during
            // the silence would appear after it.
            fflush(stdout);
            dup2(saved, 1);
            close(saved);
        }
        int saved;
    };
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
};

Registries& registries()
{
    // Built on the first call. The benchmarks call this before their timed loops, so loading
    // plug-ins is not measured.
    static Registries shared;
    return shared;
}

struct Game {
    explicit Game(int levels)
    {
        Registries& r = registries();
        // Needs a kind named Warrior among the build's add-ons.
        player = r.creatures.FindCreature("Warrior")->Create();
        player->id = 1;
        creatures.Add(player, false);
        for (int i = 0; i < levels; i++) {
            auto level = std::make_unique<Dungeon>();
            level->Setup(nullptr, &r.creatures, &r.objects, &creatures, &objects);
            // Levels count from 1 but dungeons from 0: level 19 is dungeons[18].
            level->Generate(player, i + 1, 128, 128);
            dungeons.push_back(std::move(level));
        }
        current_dungeon = dungeons[0].get();
    }
    ~Game()
    {
        // The levels are destroyed after this body, so the global must stop pointing at one of
        // them first.
        current_dungeon = nullptr;
        Registries::Quiet quiet;
        objects.Clear();
        creatures.Clear();
    }

    // Both sets are declared before dungeons and so outlive the levels, which were given pointers
    // to them in Setup.
    ObjectSet objects;
    CreatureSet creatures;
    std::vector<std::unique_ptr<Dungeon>> dungeons;
    Creature* player;
};

double peak_mib()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, so 204800 becomes 200 MiB. It is the peak of the whole
    // process and never falls between benchmarks.
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_GenerateGame19(benchmark::State& state)
{
    registries();
    Registries::Quiet quiet;
    srandom(1);
    for (auto _ : state) {
        // The Game ends with each iteration, so tearing it down is timed too.
        Game game(19);
        benchmark::DoNotOptimize(game.creatures.NumCreatures());
    }
    state.counters["peak_MiB"] = peak_mib();
}
BENCHMARK(BM_GenerateGame19)->Unit(benchmark::kMillisecond);

// The open floor square with the most monsters within sight range.
Pos crowded_square(Dungeon& level)
{
    Pos best(level.Width() / 2, level.Height() / 2, level.Level());
    // Below any real count, so the first open square is taken even with no monster near; without
    // an open square the level's centre is returned.
    int most = -1;
    for (int y = 0; y < level.Height(); y++) {
        for (int x = 0; x < level.Width(); x++) {
            Tile* tile = level.TileAt(Pos(x, y, level.Level()));
            // An exact comparison: a room tile carrying any further flag is passed over.
            if (tile->flags != tile_room || tile->creature != 0)
                continue;
            int near = 0;
            for (int dy = -7; dy <= 7; dy++)
                for (int dx = -7; dx <= 7; dx++)
                    if (Tile* other = level.TileAt(Pos(x + dx, y + dy, level.Level())))
                        near += other->creature != 0;
            // Strictly greater, so on a tie the first square in row order stays.
            if (near > most) {
                most = near;
                best = Pos(x, y, level.Level());
            }
        }
    }
    return best;
}

// A monsters' turn on one level of a 19-level game: the later the level, the
// further its creatures lie in the game-wide lists.
void BM_MonstersTurn(benchmark::State& state)
{
    registries();
    Registries::Quiet quiet;
    srandom(2);
    const int number = int(state.range(0));
    std::unique_ptr<Game> game;
    int64_t turns = 0;
    for (auto _ : state) {
        // A fresh game now and then, so monsters killed on the way do not thin the crowd.
        if (turns++ % 200 == 0) {
            state.PauseTiming();
            // Frees the old game before the next is built, so two 19-level games are never in
            // memory together.
            game.reset();
            game = std::make_unique<Game>(19);
            Dungeon& level = *game->dungeons[number - 1];
            // The Game constructor left this at the first level.
            current_dungeon = &level;
            Pos square = crowded_square(level);
            game->player->pos = square;
            // The tile must name the creature standing on it; 1 is the id Game gave the player.
            level.TileAt(square)->creature = 1;
            // About a thousand million hit points, so the player outlasts the turns until the next
            // rebuild.
            game->player->hitpoints = {1 << 30, 1 << 30};
            state.ResumeTiming();
        }
        game->dungeons[number - 1]->DoAI();
    }
    int monsters = 0;
    // Index 0 is the player, added first, and is not counted. The test of game covers a run
    // without iterations.
    for (int32 i = 0; game && i < game->creatures.NumCreatures(); i++)
        monsters += game->creatures.CreatureAt(i)->pos.level == number && i > 0;
    state.counters["monsters"] = double(monsters);
}
BENCHMARK(BM_MonstersTurn)->ArgName("level")->Arg(1)->Arg(19)->Unit(benchmark::kMicrosecond);

// The first level's monsters' turn in a game of that level alone (1) and in
// a game of 19 levels (19): the other levels' creatures should cost nothing.
// The same seed makes the same first level in both, and the same rolls.
void BM_MonstersTurnInGame(benchmark::State& state)
{
    registries();
    Registries::Quiet quiet;
    const int levels = int(state.range(0));
    std::unique_ptr<Game> game;
    int64_t turns = 0;
    int monsters = 0;
    for (auto _ : state) {
        if (turns++ % 200 == 0) {
            state.PauseTiming();
            game.reset();
            srandom(4);
            game = std::make_unique<Game>(levels);
            Dungeon& level = *game->dungeons[0];
            current_dungeon = &level;
            Pos square = crowded_square(level);
            game->player->pos = square;
            level.TileAt(square)->creature = 1;
            game->player->hitpoints = {1 << 30, 1 << 30};
            monsters = 0;
            for (int32 i = 1; i < game->creatures.NumCreatures(); i++)
                monsters += game->creatures.CreatureAt(i)->pos.level == 1;
            srandom(5);
            // One turn untimed, so the caches hold the level's turn, not the
            // generation of the levels after it.
            level.DoAI();
            state.ResumeTiming();
        }
        game->dungeons[0]->DoAI();
    }
    state.counters["monsters"] = double(monsters);
    state.counters["creatures"] = game ? double(game->creatures.NumCreatures()) : 0.0;
}
BENCHMARK(BM_MonstersTurnInGame)->ArgName("levels")->Arg(1)->Arg(19)->Unit(benchmark::kMicrosecond);

void BM_LevelRecord(benchmark::State& state)
{
    registries();
    Registries::Quiet quiet;
    srandom(3);
    Game game(1);
    std::string path = DREKMOR_BUILD_DIR "/bench-level-record";
    BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    // Written once up front, so the load variant has a record to read.
    game.dungeons[0]->Save(&file);
    const bool load = state.range(0) == 1;
    for (auto _ : state) {
        // Both variants start at the front; without this, saves would append and loads would begin
        // past the record.
        file.Seek(0, SEEK_SET);
        if (load) {
            Dungeon level;
            level.Setup(nullptr, nullptr, nullptr, &game.creatures, &game.objects);
            benchmark::DoNotOptimize(level.Load(&file));
        } else {
            benchmark::DoNotOptimize(game.dungeons[0]->Save(&file));
        }
    }
    file.Unset();
    remove(path.c_str());
}
BENCHMARK(BM_LevelRecord)->ArgName("load")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
