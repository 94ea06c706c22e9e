// SPDX-License-Identifier: MIT
// Plans the end-to-end travel: plays a seed headless exactly as the real
// program would, clicks the seen square of the dungeon view that is the
// longest walk away, lets the walk run to its end and saves the main window's
// frame as the real program should then show it.
//
// Output: "seed N", "click X Y" (the point in window coordinates), "square X
// Y" (the clicked square of level 1) and "steps N" (the walk's length). Seeds
// where the walk is short or stops before the square (a monster comes into
// sight, items on the way) are skipped. Exit status 1 when no seed of the
// range works.
//
// Usage: e2e_travel FRAME.png [FIRST_SEED]
#include "dungeon/Travel.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/KeyBindings.h"
#include "game/MainWindow.h"
#include "game/SetupWindow.h"
#include "game/TravelWalk.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "tests/e2e/planner/Plan.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSquare = 32;
// A walk shorter than this shows too little of travelling.
constexpr size_t kFewestSteps = 8;
// Key steps out from the start before the click.
constexpr int kWalkOut = 16;

const char* kKeyNames[9] = {"KP_8", "KP_9", "KP_6", "KP_3", "KP_2", "KP_1", "KP_4", "KP_7", "KP_5"};

struct Plan {
    std::vector<std::string> keys;
    BPoint click;
    Pos square;
    size_t steps = 0;
};

// Plays one seed; true when the walk to the farthest seen square in the view
// arrives there, with the frame saved to out.
bool play(uint32 seed, const char* out, Plan* plan)
{
    srandom(seed);
    SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
    dialog->ShowAndGenerate("Warrior");
    headless::wait_idle(60000000);
    MainWindow* window = dialog->main_window;
    DungeonView* view = window->dungeon_view;
    Dungeon* level = current_dungeon;
    Creature* player = level->FindCreature(1);
    bool ok = false;

    // The player sees only a few squares around: walk out first, by keys,
    // each step the first of a walk to the nearest unexplored part.
    std::vector<Pos> path;
    const int32 hale = player->hitpoints.current;
    for (int i = 0; i < kWalkOut; i++) {
        window->Lock();
        player = current_dungeon->FindCreature(1);
        bool found = player != nullptr && player->hitpoints.current == hale
            && find_explore_path(*level, player->pos, path);
        direction d = none;
        for (int k = 0; found && k < 8; k++)
            if (player->pos + direction(k) == path.front())
                d = direction(k);
        window->Unlock();
        if (d == none)
            break;
        headless::key(window, key_bindings[d]);
        headless::wait_idle();
        plan->keys.push_back(kKeyNames[d]);
    }

    window->Lock();
    player = current_dungeon->FindCreature(1);
    const Pos from = player != nullptr ? player->pos : Pos();
    const BPoint origin = view->Frame().LeftTop();
    for (int row = 0; row < view->Height(); row++) {
        for (int col = 0; col < view->Width(); col++) {
            Pos square(view->left + col, view->top + row, level->Level());
            if (player == nullptr || !is_known_ground(*level, square)
                || !find_travel_path(*level, from, square, path) || path.size() <= plan->steps)
                continue;
            plan->steps = path.size();
            plan->square = square;
            plan->click = origin + BPoint(col * kSquare + kSquare / 2, row * kSquare + kSquare / 2);
        }
    }
    window->Unlock();

    if (plan->steps >= kFewestSteps) {
        // As under X: the pointer moves there, then presses and releases.
        headless::mouse_moved(window, plan->click);
        headless::wait_idle();
        headless::click(window, plan->click);
        headless::wait_idle(30000000);
        window->Lock();
        player = current_dungeon->FindCreature(1);
        ok = player != nullptr && player->pos == plan->square && !view->Travelling();
        window->Unlock();
        ok = ok && headless::save_png(window, out) == B_OK;
    }

    end_game(dialog);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    uint32 first = 1;
    if (!first_seed(argc, argv, "e2e_travel FRAME.png [FIRST_SEED]", &first))
        return 2;
    const char* out = argv[1];
    // Pictures are found relative to the program's folder, as the game's are.
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    std::string folder(self, size_t(length));
    if (chdir(folder.substr(0, folder.rfind('/')).c_str()) != 0)
        return 1;
    // Each game quit here is kept for continuing: in a folder of our own.
    char data[] = "/tmp/drekmor-travel-XXXXXX";
    if (mkdtemp(data) == nullptr)
        return 1;
    setenv("XDG_DATA_HOME", data, 1);
    setenv("XDG_STATE_HOME", data, 1);
    const std::string kept = std::string(data) + "/drekmor";
    auto clean = [&] {
        unlink((kept + "/continue.dks").c_str());
        unlink((kept + "/continue.dks.record").c_str());
        rmdir(kept.c_str());
        rmdir(data);
    };
    headless::start();
    new BApplication("application/x-vnd.drekmor-travel");
    // The game's own lines would mix with the plan.
    fflush(stdout);
    FILE* plan = fdopen(dup(1), "w");
    if (plan == nullptr || !freopen("/dev/null", "w", stdout))
        return 1;
    // The walk is planned over the same steps with no pause between them.
    travel_step_delay = 0;

    for (uint32 seed = first; seed < first + 40; seed++) {
        Plan p;
        if (play(seed, out, &p)) {
            fprintf(plan, "seed %u\n", seed);
            for (const std::string& key : p.keys)
                fprintf(plan, "key %s\n", key.c_str());
            fprintf(plan, "click %d %d\nsquare %d %d\nsteps %zu\n", int(p.click.x), int(p.click.y),
                int(p.square.x), int(p.square.y), p.steps);
            fclose(plan);
            clean();
            _exit(0);
        }
    }
    fprintf(stderr, "no seed gave a walk across the view that arrives\n");
    clean();
    _exit(1);
}
