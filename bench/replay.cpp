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

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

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
    bool differs = false;
    for (auto _ : state) {
        replay::verdict v = replay::verify(b.window, b.r);
        // A game that does not replay the same is timed up to where it
        // differs.
        differs = v.differs;
        turns = v.turns;
    }
    state.counters["differs"] = differs ? 1 : 0;
    state.counters["turns"] = turns;
    state.counters["turns_per_s"] = benchmark::Counter(
        double(turns) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_per_turn"]
        = double(b.file.size()) / double(replay::Playback(b.window, b.r).Turns());
}
BENCHMARK(BM_ReplayWholeGame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The records index of every keyframe, in order.
std::vector<size_t> keyframes(const replay::reading& r)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < r.records.size(); i++)
        if (r.records[i].kind == replay::kind_keyframe)
            at.push_back(i);
    return at;
}

double p90(const std::vector<double>& v)
{
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, s.size() * 9 / 10)];
}

// To about 90 % of the game through its nearest keyframe: each repetition a
// turn of its own between 85 % and 95 %, so the turns played on from the
// keyframe vary as a viewer's clicks would. With range 1, to 90 % from the
// start, as a recording of inputs alone would have to.
void BM_SeekTo90Percent(benchmark::State& state)
{
    Bench& b = Bench::Get();
    if (b.window == nullptr) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    static int32 repetition = 0;
    replay::Playback play(b.window, b.r);
    const int32 total = play.Turns();
    int32 target = total * 9 / 10;
    if (state.range(0) == 0)
        target = total * 85 / 100 + int32(int64(total) * (repetition++ % 10) / 100) + 137;
    for (auto _ : state) {
        b.window->Lock();
        replay::Playback start(b.window, b.r);
        replay::Playback& used = state.range(0) == 0 ? play : start;
        bool ok = true;
        if (state.range(0) == 0)
            ok = play.Seek(target);
        // Forward from the start, every record as it comes.
        while (state.range(0) == 1 && ok && !start.Done() && start.v.turns < target)
            ok = start.Next();
        b.window->Unlock();
        if (!ok && state.range(0) == 1 && start.v.differs) {
            // Played from the start to where the replay differs: the time to
            // the target is in proportion.
            state.counters["reached_turn"] = start.v.turns;
            continue;
        }
        if (!ok) {
            std::string what = used.v.what + " (at turn " + std::to_string(used.v.turns) + ")";
            state.SkipWithError(what.c_str());
            return;
        }
    }
    state.counters["target_turn"] = target;
    state.counters["total_turns"] = total;
}
BENCHMARK(BM_SeekTo90Percent)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(20)
    ->ComputeStatistics("p90", p90)
    ->Iterations(1);
BENCHMARK(BM_SeekTo90Percent)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A seek's first part alone: the state of the keyframe nearest 90 % rebuilt
// from the sections' last whole copies and their changes.
void BM_RebuildKeyframe(benchmark::State& state)
{
    Bench& b = Bench::Get();
    const std::vector<size_t> at = keyframes(b.r);
    if (at.empty()) {
        state.SkipWithError("no keyframes");
        return;
    }
    const size_t n = at[at.size() * 9 / 10];
    for (auto _ : state) {
        replay::sections s;
        if (!replay::rebuild_state(b.r.records, n, b.r.head.format, &s)) {
            state.SkipWithError("a keyframe is damaged");
            return;
        }
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_RebuildKeyframe)->Unit(benchmark::kMillisecond);

// What a keyframe costs the recording game: the capture of the sections it
// holds, the changes against the keyframe before and deflate, for real
// keyframes of the game's middle (the game stands at each as it was). With
// range 1 the sets and the level are held whole, as every sixteenth time.
void BM_KeyframeCost(benchmark::State& state)
{
    Bench& b = Bench::Get();
    if (b.window == nullptr) {
        state.SkipWithError(b.why.c_str());
        return;
    }
    const std::vector<size_t> at = keyframes(b.r);
    const size_t n = at.size() / 2;
    replay::sections before;
    if (n < 1 || !replay::rebuild_state(b.r.records, at[n - 1], b.r.head.format, &before)) {
        state.SkipWithError("no keyframes to compare");
        return;
    }
    replay::Playback play(b.window, b.r);
    b.window->Lock();
    play.Seek(b.r.records[at[n]].turn);
    Game& game = *b.window->game;
    uint32 count = 0;
    std::vector<std::pair<uint32, bool>> held;
    replay::keyframe_table(b.r.records[at[n]], &count, &held);
    std::vector<bool> which(before.size(), false);
    which[size_t(game.current_level) + 1] = true;
    for (const auto& [index, whole] : held)
        if (index < which.size())
            which[index] = true;
    // The live state, last, is held at every keyframe.
    if (b.r.head.format >= 3)
        which.back() = true;
    std::vector<bool> whole(before.size(), state.range(0) == 1);
    size_t bytes = 0;
    // The recorder keeps its writer: it knows the pieces of the keyframe
    // before from writing it.
    replay::Writer w;
    replay::sections primer = before;
    for (replay::bytes& s : primer)
        if (!s.empty())
            s[0] ^= 1;
    for (auto _ : state) {
        state.PauseTiming();
        w.Keyframe(0, 1, replay::capture_rng(), primer, before, which);
        w.Buffer().clear();
        state.ResumeTiming();
        replay::sections now;
        if (b.r.head.format >= 3)
            replay::capture_keyframe(game, &now, &which);
        else
            replay::capture_state(game, &now, &which);
        w.Keyframe(0, 1, replay::capture_rng(), before, now, which, &whole);
        bytes = w.Buffer().size();
        benchmark::DoNotOptimize(w.Buffer().data());
        w.Buffer().clear();
    }
    b.window->Unlock();
    state.counters["bytes"] = double(bytes);
    state.counters["sections"] = double(std::count(which.begin(), which.end(), true));
    // Per turn: the time of one divided by the interval.
    state.counters["interval"] = replay::kKeyframeInterval;
}
BENCHMARK(BM_KeyframeCost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// The game's window goes on drawing in its own thread to the end: the
// program leaves without tearing down what that thread still uses.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fflush(nullptr);
    _exit(0);
}
