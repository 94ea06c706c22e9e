// SPDX-License-Identifier: MIT
// Saving and loading a 19-level game, and the two waits a player notices:
// start-up until the new-game dialog is on screen, and "Generate" until the
// first of 19 levels is drawn. All on the headless display with the shipped
// plug-ins from the build tree.
#include "game/Game.h"
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/ContinueFile.h"
#include "game/MainWindow.h"
#include "game/SetupWindow.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/display/Headless.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/kernel/OS.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The game keeps settings, the game left off and the records of ended games.
// A benchmark run keeps them in a scratch home of its own, made before any
// benchmark starts and removed at the end, never in the user's folders; with
// no scratch home there is no run.
struct ScratchHome {
    std::string folder;

    ScratchHome()
    {
        char name[] = "/tmp/drekmor-bench-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            perror("bench_game: no scratch folder for the settings and data");
            std::exit(1);
        }
        folder = name;
        const std::pair<const char*, const char*> homes[] = {{"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"}};
        for (const auto& [variable, leaf] : homes) {
            const std::string home = folder + "/" + leaf;
            if (mkdir(home.c_str(), 0700) != 0 || setenv(variable, home.c_str(), 1) != 0) {
                perror("bench_game: no scratch home");
                std::exit(1);
            }
        }
    }
    ~ScratchHome()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};
const ScratchHome scratch_home;

// The save, raw-write and load benchmarks share this path. Each of them writes the file itself
// before relying on it, so any one can run alone under a filter.
const char* kSavePath = DREKMOR_BUILD_DIR "/bench_game19.save";

// One 19-level game kept for the whole run, with the add-on sets and graphics its window was set
// up with. Other benchmarks borrow those sets for windows of their own, so they must outlive every
// such window.
struct Game19 {
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    Graphics graphics;
    MainWindow* window = nullptr;

    Game19()
    {
        // Both sets are loaded before anything looks a creature up or hands them to Setup.
        objects.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
        creatures.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
        g_graphics = &graphics;
        // BRect edges are inclusive, so 50 to 849 by 50 to 649 gives an 800 × 600 window.
        window = new MainWindow(BRect(50, 50, 849, 649));
        // Seeded just before the player is created, so that the player and the levels draw from
        // the same random sequence on each run.
        srandom(19);
        Creature* player = creatures.FindCreature("Warrior")->Create();
        window->Lock();
        window->Setup(&graphics, &creatures, &objects);
        window->Generate(player, 19, 128);
        window->Unlock();
        headless::wait_idle();
    }
};

void start_display()
{
    // A function-local static runs its initialiser once, however many benchmarks call this. The
    // application object is never deleted and lasts until the process ends.
    static bool started = [] {
        headless::start();
        new BApplication("application/x-vnd.drekmor-bench");
        return true;
    }();
    (void)started;
}

Game19& game()
{
    start_display();
    // Built on first use and kept on purpose: callers fetch it before their timed loop, so
    // generating 19 levels never counts in a result. The display has to be up first, because the
    // constructor opens a window.
    static Game19* g = new Game19;
    return *g;
}

void BM_SaveGame19(benchmark::State& state)
{
    Game19& g = game();
    for (auto _ : state) {
        state.PauseTiming();
        // Removed off the clock, so each timed save creates a new file rather than truncating the
        // last one.
        unlink(kSavePath);
        state.ResumeTiming();
        BFile file(kSavePath, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        g.window->Lock();
        g.window->Save(&file);
        g.window->Unlock();
        state.PauseTiming();
        off_t size = 0;
        file.GetSize(&size);
        state.counters["MB"] = double(size) / 1e6;
        // Closed while the timer is paused, so the figure covers opening and saving but not
        // closing.
        file.Unset();
        headless::wait_idle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveGame19)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for BM_SaveGame19: the same bytes, in memory already, written to
// a new file in one call.
void BM_RawWrite19(benchmark::State& state)
{
    Game19& g = game();
    std::string bytes;
    {
        // The inner scope closes this file before the loop below unlinks and recreates the path.
        BFile file(kSavePath, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        g.window->Lock();
        g.window->Save(&file);
        g.window->Unlock();
        headless::wait_idle();
        off_t size = 0;
        file.GetSize(&size);
        bytes.resize(size_t(size));
        file.ReadAt(0, bytes.data(), bytes.size());
    }
    for (auto _ : state) {
        state.PauseTiming();
        unlink(kSavePath);
        state.ResumeTiming();
        BFile file(kSavePath, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        // The size is cast to signed so that a negative error code compares correctly; a short
        // write fails the test as well.
        if (file.Write(bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            state.SkipWithError("the write failed");
        state.PauseTiming();
        state.counters["MB"] = double(bytes.size()) / 1e6;
        file.Unset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawWrite19)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for BM_LoadGame19: the saved file read into memory in one call
// and copied once, as a reading must at least do. The memory is the
// program's already, as a load finds it after the first.
void BM_ReadCopy19(benchmark::State& state)
{
    Game19& g = game();
    {
        BFile file(kSavePath, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        g.window->Lock();
        g.window->Save(&file);
        g.window->Unlock();
        headless::wait_idle();
    }
    off_t size = 0;
    BFile(kSavePath, B_READ_ONLY).GetSize(&size);
    std::vector<char> bytes(size_t(size), 1), copy(size_t(size), 1);
    for (auto _ : state) {
        BFile file(kSavePath, B_READ_ONLY);
        if (file.Read(bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            state.SkipWithError("the read failed");
        memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["MB"] = double(size) / 1e6;
}
BENCHMARK(BM_ReadCopy19)->Unit(benchmark::kMillisecond)->UseRealTime();

// Quitting with a game in progress: from the quit request until the window's
// thread has ended, the continue file written. A one-level game, so the save
// is small beside the closing.
void BM_QuitKeepsGame(benchmark::State& state)
{
    Game19& g = game();
    for (auto _ : state) {
        state.PauseTiming();
        MainWindow* window = new MainWindow(BRect(50, 50, 849, 649));
        srandom(1);
        Creature* player = g.creatures.FindCreature("Warrior")->Create();
        window->Lock();
        window->Setup(&g.graphics, &g.creatures, &g.objects);
        window->Generate(player, 1, 128);
        window->Show();
        window->Unlock();
        headless::wait_idle();
        thread_id thread = window->Thread();
        state.ResumeTiming();
        BMessenger(window).SendMessage(B_QUIT_REQUESTED);
        status_t result = B_OK;
        wait_for_thread(thread, &result);
    }
    const std::string path = continue_file_path();
    if (path.empty() || access(path.c_str(), R_OK) != 0)
        state.SkipWithError("no continue file was written");
}
BENCHMARK(BM_QuitKeepsGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadGame19(benchmark::State& state)
{
    Game19& g = game();
    {
        // Written once, outside the timing, and closed by the end of this scope before the loop
        // reads it.
        BFile file(kSavePath, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        g.window->Lock();
        g.window->Save(&file);
        g.window->Unlock();
    }
    for (auto _ : state) {
        // Opening is timed along with loading. The file closes at the end of the iteration, after
        // the timer has resumed, so closing counts too.
        BFile file(kSavePath, B_READ_ONLY);
        g.window->Lock();
        g.window->Load(&file);
        g.window->Unlock();
        state.PauseTiming();
        if (g.window->game->level_count() != 19)
            state.SkipWithError("the game did not load");
        // Lets work still pending after the load finish off the clock, so it doesn't run into the
        // next iteration.
        headless::wait_idle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGame19)->Unit(benchmark::kMillisecond)->UseRealTime();

// The dialog built (plug-ins loaded, main window created) and drawn.
void BM_StartupToDialog(benchmark::State& state)
{
    start_display();
    for (auto _ : state) {
        SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        // Part of the measured time: the dialog counts as up only when the display has gone idle.
        headless::wait_idle();
        state.PauseTiming();
        // Quit must be called with the window locked, and it destroys the window, so there is no
        // Unlock to match.
        if (dialog->Lock())
            dialog->Quit();
        headless::wait_idle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a user plug-in folder: empty (0), or holding the example
// plug-in built in this tree (1). Loading the folder should cost no more than
// the plug-in's own loading.
void BM_StartupToDialogUserFolder(benchmark::State& state)
{
    const std::string data = scratch_home.folder + "/user-data";
    std::string folder = data + "/drekmor/add-ons";
    std::filesystem::remove_all(std::string(data) + "/drekmor");
    std::filesystem::create_directories(folder);
    if (state.range(0) == 1) {
        std::error_code error;
        std::filesystem::copy(DREKMOR_BUILD_DIR "/examples/cave-plugin/add-ons", folder,
            std::filesystem::copy_options::recursive, error);
        if (error) {
            state.SkipWithError("the example plug-in is not built");
            return;
        }
    }
    const char* before = getenv("XDG_DATA_HOME");
    std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    BM_StartupToDialog(state);
    if (before)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
BENCHMARK(BM_StartupToDialogUserFolder)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "Generate" with 19 levels until the main window has drawn the first level.
void BM_GenerateToFirstLevel19(benchmark::State& state)
{
    start_display();
    for (auto _ : state) {
        state.PauseTiming();
        SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        BMessage levels(MSG_SET_LEVELS);
        levels.AddInt32("levels", 19);
        dialog->PostMessage(&levels);
        BMessage chosen(MSG_PLAYER_CLASS);
        chosen.AddString("class", "Warrior");
        dialog->PostMessage(&chosen);
        headless::wait_idle();
        // A game kept by an earlier benchmark would be asked about first.
        unlink(continue_file_path().c_str());
        srandom(19);
        state.ResumeTiming();

        dialog->PostMessage(MSG_GENERATE);
        headless::wait_idle(60000000);

        state.PauseTiming();
        if (current_dungeon == nullptr || dialog->main_window->game->level_count() != 19)
            state.SkipWithError("no game was generated");
        if (dialog->Lock())
            dialog->Quit();
        headless::wait_idle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateToFirstLevel19)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
