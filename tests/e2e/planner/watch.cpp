// SPDX-License-Identifier: MIT
// Plans the end-to-end watch test: plays a seeded game headless exactly as
// the real program would, keeps its recording, and saves the main window as
// the game showed it at the turns the test reaches in the watch: the turn a
// click on the seek bar goes to, the turn after it ('.') and the one before
// (',').
//
// The game is played twice with the same keys: once for the recording and
// its length (which says where the click lands), once more to save the
// window at those turns.
//
// Output: "total N", "bar LEFT TOP RIGHT BOTTOM" (the seek bar in window
// coordinates), "click X Y" and "turn T"; the pictures are OUT/at-T.png for
// T-1, T and T+1, the recording OUT/game.dkr.
//
// Usage: e2e_watch OUT [SEED]
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/KeyBindings.h"
#include "game/MainWindow.h"
#include "game/SetupWindow.h"
#include "game/replay/Recorder.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "tests/e2e/planner/Plan.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr int kKeys = 160;

// Plays the seed's keys; the window is saved after each turn in `shots`.
// Answers the recording's path and its turns.
std::string play(
    uint32 seed, const std::set<int32>& shots, const std::string& out, int32* turns, BRect* view)
{
    srandom(seed);
    SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
    dialog->ShowAndGenerate("Warrior");
    headless::wait_idle(60000000);
    MainWindow* window = dialog->main_window;
    window->Lock();
    *view = window->dungeon_view->Frame();
    window->Unlock();
    uint32 choice = seed;
    for (int i = 0; i < kKeys; i++) {
        window->Lock();
        const bool alive = window->game->creatures.Find(1) != nullptr;
        window->Unlock();
        if (!alive)
            break;
        choice = choice * 1103515245u + 12345u;
        // Waits among the steps keep the player near the start, in a fight or two.
        headless::key(window, key_bindings[(choice >> 16) % 9]);
        headless::wait_idle();
        const int32 turn = replay::current_turn();
        if (shots.count(turn) != 0)
            headless::save_png(window, (out + "/at-" + std::to_string(turn) + ".png").c_str());
    }
    *turns = replay::current_turn();
    const std::string path = replay::current_path();
    end_game(dialog);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: e2e_watch OUT [SEED]\n");
        return 2;
    }
    const std::string out = argv[1];
    const uint32 seed = argc > 2 ? uint32(strtoul(argv[2], nullptr, 10)) : 7;
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    std::string folder(self, size_t(length));
    if (chdir(folder.substr(0, folder.rfind('/')).c_str()) != 0)
        return 1;
    char data[] = "/tmp/drekmor-watch-plan-XXXXXX";
    if (mkdtemp(data) == nullptr)
        return 1;
    setenv("XDG_DATA_HOME", data, 1);
    setenv("XDG_STATE_HOME", data, 1);
    setenv("XDG_CONFIG_HOME", data, 1);
    headless::start();
    new BApplication("application/x-vnd.drekmor-watch-plan");
    fflush(stdout);
    FILE* plan = fdopen(dup(1), "w");
    if (plan == nullptr || !freopen("/dev/null", "w", stdout))
        return 1;

    int32 total = 0;
    BRect view;
    const std::string recording = play(seed, {}, out, &total, &view);
    std::error_code error;
    std::filesystem::copy_file(
        recording, out + "/game.dkr", std::filesystem::copy_options::overwrite_existing, error);
    if (recording.empty() || error || total < 20) {
        fprintf(stderr, "e2e_watch: no recording of %d turns (%s)\n", int(total),
            error.message().c_str());
        return 1;
    }
    // The bar lies along the bottom of the dungeon view, as the watch lays it.
    const BRect bar(view.left, view.bottom - 15, view.right, view.bottom);
    // A click three fifths along goes to the turn the watch works out so.
    const int x = int(bar.left + 0.6f * bar.Width());
    const int32 turn
        = int32(double(total) * double(float(x) - bar.left) / double(bar.Width()) + 0.5);
    int32 again = 0;
    play(seed, {turn - 1, turn, turn + 1}, out, &again, &view);
    if (again != total) {
        fprintf(
            stderr, "e2e_watch: the second play went %d turns, not %d\n", int(again), int(total));
        return 1;
    }
    fprintf(plan, "total %d\nbar %d %d %d %d\nclick %d %d\nturn %d\n", int(total), int(bar.left),
        int(bar.top), int(bar.right), int(bar.bottom), x, int(bar.top + 8), int(turn));
    fclose(plan);
    std::filesystem::remove_all(data, error);
    return 0;
}
