// SPDX-License-Identifier: MIT
// A travel step against a key press, on one game: the player walks six
// squares along a row of a generated first level and back, once by six key
// presses and once by a walk to the row's other end, its steps chained as
// messages with no pause. Both go through the whole turn: the step, the
// monsters' turn, sight, the view's redraw and the panels' refresh. The
// counter "step" is the time of one step.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/KeyBindings.h"
#include "game/MainWindow.h"
#include "game/TravelWalk.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/interface/GamePad.h"
#include "ui/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kRow = 6;
// Monsters nearer the row than this are taken off the level, so none comes
// into sight during the benchmark; the rest of the level keeps its turns.
constexpr int kClear = 24;

struct Walk {
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    Graphics graphics;
    MainWindow* window = nullptr;
    Pos ends[2];
    bool ready = false;

    Walk()
    {
        // Pictures are named relative to the program's folder.
        if (chdir(DREKMOR_BUILD_DIR) != 0)
            return;
        headless::start();
        new BApplication("application/x-vnd.drekmor-bench-walk");
        // The game's diagnostic lines of the setting up would bury the table.
        fflush(stdout);
        const int table = dup(1);
        if (!freopen("/dev/null", "w", stdout))
            return;
        auto restore = [](int fd) {
            fflush(stdout);
            dup2(fd, 1);
            close(fd);
        };
        objects.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
        creatures.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
        g_graphics = &graphics;
        for (uint32 seed = 1; seed < 40 && !ready; seed++)
            ready = Try(seed);
        travel_step_delay = 0;
        // One walk each way, so every picture is loaded before the timing.
        for (int to : {1, 0}) {
            if (!ready)
                break;
            window->Lock();
            window->dungeon_view->TravelTo(ends[to]);
            window->Unlock();
            headless::wait_idle();
        }
        restore(table);
    }

    bool Try(uint32 seed)
    {
        if (window != nullptr) {
            window->Lock();
            window->Quit();
        }
        window = new MainWindow(BRect(50, 50, 849, 649));
        srandom(seed);
        Creature* player = creatures.FindCreature("Warrior")->Create();
        window->Lock();
        window->Setup(&graphics, &creatures, &objects);
        window->Generate(player, 1, 128);
        window->Show();
        Dungeon* level = current_dungeon;
        for (int i = 0; i < level->Width() * level->Height(); i++)
            level->tiles[i].flags |= tile_seen;
        bool found = false;
        for (int y = 1; y < level->Height() - 1 && !found; y++)
            for (int x = 1; x + kRow < level->Width() - 1 && !found; x++)
                found = Clear(*level, Pos(x, y, 1));
        if (found) {
            level->TileAt(player->pos)->creature = 0;
            player->pos = ends[0];
            level->TileAt(ends[0])->creature = 1;
            // Sight as a turn leaves it: what the start square saw is out of sight.
            level->ClearTileFlags(tile_lit);
            level->DoLOS(player->pos, vis_range, tile_lit | tile_seen, none);
            window->dungeon_view->ScrollToPlayer();
        }
        window->Unlock();
        headless::wait_idle();
        return found;
    }

    // Whether the row from `from` is open floor, with nothing on it nor on
    // the rows beside it, where a shortest walk may go; its ends are kept and
    // the monsters near it taken away.
    bool Clear(Dungeon& level, Pos from)
    {
        for (int dy = -1; dy <= 1; dy++) {
            for (int i = 0; i <= kRow; i++) {
                Tile* tile = level.TileAt(Pos(from.x + i, from.y + dy, 1));
                const bool floor
                    = !(tile->flags & (tile_rock | tile_door)) && (tile->flags & tile_room);
                if ((dy == 0 && !floor) || tile->creature != 0 || tile->ItemAt(0) != 0)
                    return false;
            }
        }
        for (int32 i = level.creatures->NumCreatures() - 1; i >= 0; i--) {
            Creature* c = level.creatures->CreatureAt(i);
            if (c->id == 1 || c->pos.level != 1 || c->pos.y <= from.y - kClear
                || c->pos.y >= from.y + kClear || c->pos.x <= from.x - kClear
                || c->pos.x >= from.x + kRow + kClear)
                continue;
            if (Tile* tile = level.TileAt(c->pos); tile != nullptr && tile->creature == c->id)
                tile->creature = 0;
            level.creatures->Remove(c);
            delete c;
        }
        ends[0] = from;
        ends[1] = Pos(from.x + kRow, from.y, 1);
        return true;
    }

    Creature* Player() { return current_dungeon->FindCreature(1); }
};

Walk& walk()
{
    static Walk* w = new Walk;
    return *w;
}

// One way along the row by keys or by travel; false when the player did not
// arrive (a monster in the way after all).
template <class Go> void run(benchmark::State& state, Go go)
{
    Walk& w = walk();
    if (!w.ready) {
        state.SkipWithError("no level with a clear row");
        return;
    }
    int to = 1;
    for (auto _ : state) {
        go(w, to);
        headless::wait_idle();
        state.PauseTiming();
        w.window->Lock();
        Creature* player = w.Player();
        const bool arrived = player != nullptr && player->pos == w.ends[to];
        if (player != nullptr)
            player->hitpoints.current = player->hitpoints.max;
        w.window->Unlock();
        if (!arrived) {
            state.SkipWithError("the walk did not arrive");
            break;
        }
        to = 1 - to;
        state.ResumeTiming();
    }
    state.counters["step"] = benchmark::Counter(
        kRow, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_KeyPressSteps(benchmark::State& state)
{
    run(state, [](Walk& w, int to) {
        for (int i = 0; i < kRow; i++) {
            headless::key(w.window, key_bindings[to == 1 ? right : left]);
            headless::wait_idle();
        }
    });
}
BENCHMARK(BM_KeyPressSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same steps by the pad's d-pad: the press becomes the keypad key's own
// message, so it should cost what a key costs.
void BM_PadSteps(benchmark::State& state)
{
    run(state, [](Walk& w, int to) {
        for (int i = 0; i < kRow; i++) {
            headless::pad(w.window, B_PAD_MOVE, to == 1 ? right : left);
            headless::wait_idle();
        }
    });
}
BENCHMARK(BM_PadSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TravelSteps(benchmark::State& state)
{
    run(state, [](Walk& w, int to) {
        w.window->Lock();
        w.window->dungeon_view->TravelTo(w.ends[to]);
        w.window->Unlock();
    });
}
BENCHMARK(BM_TravelSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

// One key-press step of the whole turn, in the CPU time of every thread of
// the program: the figure the real program's turn is held to.
void BM_HeadlessTurn(benchmark::State& state)
{
    Walk& w = walk();
    if (!w.ready) {
        state.SkipWithError("no level with a clear row");
        return;
    }
    // The walks before may have left the player at either end.
    w.window->Lock();
    const int start = w.Player() != nullptr && w.Player()->pos == w.ends[1] ? 1 : 0;
    w.window->Unlock();
    int step = 0;
    for (auto _ : state) {
        const bool out = (step % (2 * kRow) < kRow) == (start == 0);
        headless::key(w.window, key_bindings[out ? right : left]);
        headless::wait_idle();
        if (++step % (2 * kRow) != 0)
            continue;
        state.PauseTiming();
        w.window->Lock();
        Creature* player = w.Player();
        const bool home = player != nullptr && player->pos == w.ends[start];
        if (player != nullptr)
            player->hitpoints.current = player->hitpoints.max;
        w.window->Unlock();
        if (!home) {
            state.SkipWithError("the walk did not come back");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HeadlessTurn)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
