// SPDX-License-Identifier: MIT
// Recordings: a whole game replayed headless, a seek to 90 % of it against
// playing there from the start, and what recording costs a turn (a
// keyframe's capture and encoding, spread over the turns between two).
//
// The game is a soak bot recording, made once:
//   drekmor_bot --turns 82000 --levels 19 --record build/bench-replay.dkr
// (about 100,000 turns with its walks), or the file DREKMOR_BENCH_REPLAY names.
#include <benchmark/benchmark.h>

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/TravelWalk.h"
#include "game/replay/Recorder.h"
#include "game/replay/Recording.h"
#include "game/replay/Replayer.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "ui/Graphics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct Bench {
    replay::bytes file;
    replay::reading r;
    MainWindow* window = nullptr;
    std::string why;

    static Bench& Get()
    {
        static Bench* b = [] {
            auto* b = new Bench;
            const char* path = getenv("DREKMOR_BENCH_REPLAY");
            std::string name = path != nullptr ? path : DREKMOR_BUILD_DIR "/bench-replay.dkr";
            if (!replay::read_file(name, &b->file, &b->why)) {
                b->why = name + ": " + b->why;
                return b;
            }
            b->r = replay::read_recording(b->file.data(), b->file.size());
            char folder[] = "/tmp/drekmor-bench-replay-XXXXXX";
            if (mkdtemp(folder) != nullptr) {
                setenv("XDG_CONFIG_HOME", folder, 1);
                setenv("XDG_DATA_HOME", folder, 1);
                setenv("XDG_STATE_HOME", folder, 1);
            }
            replay::set_recording_enabled(false);
            int null = open("/dev/null", O_WRONLY);
            fflush(stdout);
            dup2(null, 1);
            headless::start();
            new BApplication("application/x-vnd.drekmor-bench");
            auto* creatures = new CreatureInfoSet;
            auto* objects = new ObjectInfoSet;
            objects->LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            creatures->LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            chdir(DREKMOR_BUILD_DIR);
            auto* graphics = new Graphics;
            g_graphics = graphics;
            travel_step_delay = 0;
            animation_pause = 0;
            b->window = new MainWindow(BRect(50, 50, 849, 649));
            b->window->Lock();
            b->window->Show();
            b->window->Setup(graphics, creatures, objects);
            b->window->Unlock();
            return b;
        }();
        return *b;
    }
};

void BM_ReplayWholeGame(benchmark::State& state)
{
    Bench& b = Bench::Get();
    if (b.window == nullptr) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    int32 turns = 0;
    for (auto _ : state) {
        replay::verdict v = replay::verify(b.window, b.r);
        if (v.differs) {
            state.SkipWithError(v.what.c_str());
            return;
        }
        turns = v.turns;
    }
    state.counters["turns"] = turns;
    state.counters["turns_per_s"] = benchmark::Counter(
        double(turns) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_per_turn"] = double(b.file.size()) / double(turns);
}
BENCHMARK(BM_ReplayWholeGame)->Unit(benchmark::kMillisecond)->Iterations(1);

// To 90 % of the game through its nearest keyframe; with range 1, from the
// start, as a recording of inputs alone would have to.
void BM_SeekTo90Percent(benchmark::State& state)
{
    Bench& b = Bench::Get();
    if (b.window == nullptr) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    replay::Playback play(b.window, b.r);
    const int32 target = play.Turns() * 9 / 10;
    for (auto _ : state) {
        b.window->Lock();
        bool ok = state.range(0) == 0 ? play.Seek(target) : play.Seek(0);
        if (state.range(0) == 1) {
            // Forward from the start, every record as it comes.
            while (ok && !play.Done() && play.v.turns < target)
                ok = play.Next();
        }
        b.window->Unlock();
        if (!ok) {
            state.SkipWithError(play.v.what.c_str());
            return;
        }
    }
    state.counters["target_turn"] = target;
}
BENCHMARK(BM_SeekTo90Percent)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("p90",
        [](const std::vector<double>& v) {
            std::vector<double> s = v;
            std::sort(s.begin(), s.end());
            return s[std::min(s.size() - 1, s.size() * 9 / 10)];
        })
    ->Iterations(1);
BENCHMARK(BM_SeekTo90Percent)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// One keyframe of the game at its end: the state's capture, the changes
// against the keyframe before (of the same size) and deflate.
void BM_KeyframeCost(benchmark::State& state)
{
    Bench& b = Bench::Get();
    if (b.window == nullptr) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    b.window->Lock();
    Game& game = *b.window->game;
    replay::sections before;
    replay::capture_state(game, &before);
    // A step's worth of change on the current level: its sight flags.
    std::vector<bool> which(before.size(), false);
    which[size_t(game.current_level) + 1] = true;
    for (auto _ : state) {
        replay::sections now;
        replay::capture_state(game, &now, &which);
        replay::Writer w;
        now[1 + size_t(game.current_level)][100] ^= 1;
        w.Keyframe(0, 1, replay::capture_rng(), before, now, which);
        benchmark::DoNotOptimize(w.Buffer().data());
    }
    b.window->Unlock();
    // Per turn: the time of one divided by kKeyframeInterval.
    state.counters["interval"] = replay::kKeyframeInterval;
}
BENCHMARK(BM_KeyframeCost)->Unit(benchmark::kMillisecond);

} // namespace
