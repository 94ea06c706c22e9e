// SPDX-License-Identifier: MIT
// Plans the end-to-end walk: plays the game headless exactly as the real
// program would from the same seed and the same keys, and prints the keys.
//
// The game is deterministic for a seed and a sequence of actions, so the real
// program under X, fed these keys, walks the same way. The plan: walk to the
// nearest closed door and bump into it (it opens), step through, save, load,
// walk back to the up-stairs and leave the dungeon. Saving and loading are
// played here too, because loading re-creates every creature and their
// constructors draw random numbers.
//
// Output, one step a line: "key KP_n", "save", "load", "exit" (F2 on the
// up-stairs), and last "door X Y" (the door's square on level 1). Seeds whose
// walk would cost the player too much are skipped; the chosen seed comes first
// as "seed N". Exit status 1 when no seed of the range works.
#include "addons/CreatureAddon.h"
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/SetupWindow.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Headless.h"
#include "platform/kernel/OS.h"
#include "platform/storage/Entry.h"
#include "tests/e2e/planner/Plan.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* kKeyNames[9] = {"KP_8", "KP_9", "KP_6", "KP_3", "KP_2", "KP_1", "KP_4", "KP_7", "KP_5"};

struct Walk {
    MainWindow* window;
    std::vector<std::string> steps;
};

Creature* player(MainWindow* w)
{
    return w->game->creatures.Find(1);
}

// The first step from the player toward a square that satisfies `goal`,
// through squares that are not rock and not closed doors (a closed door may
// only be the goal itself). direction(-1) when none is reachable.
template <class Goal> direction first_step(Dungeon* level, Pos from, Goal goal)
{
    int w = level->Width(), h = level->Height();
    std::vector<int> parent(w * h, -2);
    std::deque<int> queue;
    parent[from.x + from.y * w] = -1;
    queue.push_back(from.x + from.y * w);
    while (!queue.empty()) {
        int at = queue.front();
        queue.pop_front();
        Pos p(at % w, at / w, from.level);
        if (at != from.x + from.y * w && goal(p)) {
            int step = at;
            while (parent[step] != from.x + from.y * w)
                step = parent[step];
            Pos s(step % w, step / w, from.level);
            for (int d = 0; d < 8; d++)
                if (from + direction(d) == s)
                    return direction(d);
        }
        Tile* t = level->TileAt(p);
        bool closed = (t->flags & tile_door) && !(t->flags & tile_door_open);
        if (t->flags & tile_rock || (closed && at != from.x + from.y * w))
            continue;
        for (int d = 0; d < 8; d++) {
            Pos n = p + direction(d);
            Tile* nt = level->TileAt(n);
            if (nt == nullptr || parent[n.x + n.y * w] != -2 || (nt->flags & tile_rock))
                continue;
            parent[n.x + n.y * w] = at;
            queue.push_back(n.x + n.y * w);
        }
    }
    return direction(-1);
}

void press(Walk& walk, direction d)
{
    headless::key(walk.window, key_bindings[d]);
    headless::wait_idle();
    walk.steps.push_back(std::string("key ") + kKeyNames[d]);
}

// Plays one seed; true when the whole walk works and leaves the player hale.
bool play(uint32 seed, const std::string& folder, Walk* result, Pos* doorAt)
{
    srandom(seed);
    SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
    dialog->ShowAndGenerate("Warrior");
    headless::wait_idle(60000000);
    MainWindow* window = dialog->main_window;
    Walk walk {window, {}};
    bool ok = false;

    auto alive = [&] {
        Creature* p = player(window);
        return p != nullptr && p->hitpoints.current * 2 > p->hitpoints.max;
    };
    Dungeon* level = current_dungeon;
    Pos start = player(window)->pos;

    // To the nearest closed door, and into it until it opens.
    Pos door;
    bool opened = false;
    for (int i = 0; i < 60 && !opened && alive(); i++) {
        Pos at = player(window)->pos;
        direction d = first_step(level, at, [&](Pos p) {
            Tile* t = level->TileAt(p);
            return (t->flags & tile_door) && !(t->flags & tile_door_open);
        });
        if (d == direction(-1))
            break;
        Pos target = at + d;
        Tile* t = level->TileAt(target);
        bool isDoor = (t->flags & tile_door) && !(t->flags & tile_door_open);
        press(walk, d);
        if (isDoor && (t->flags & tile_door_open)) {
            opened = true;
            door = target;
            // Through it.
            press(walk, d);
        }
    }
    if (opened && alive() && player(window)->pos == door) {
        entry_ref dir;
        get_ref_for_path(folder.c_str(), &dir);
        BMessage save(MSG_SAVE_GAME);
        save.AddRef("directory", &dir);
        save.AddString("name", "e2e.save");
        window->PostMessage(&save);
        headless::wait_idle();
        walk.steps.push_back("save");

        entry_ref file;
        get_ref_for_path((folder + "/e2e.save").c_str(), &file);
        BMessage load(MSG_LOAD_GAME);
        load.AddRef("refs", &file);
        window->PostMessage(&load);
        headless::wait_idle();
        walk.steps.push_back("load");
        level = current_dungeon;

        for (int i = 0; i < 80 && alive() && player(window)->pos != start; i++) {
            direction d = first_step(level, player(window)->pos, [&](Pos p) { return p == start; });
            if (d == direction(-1))
                break;
            press(walk, d);
        }
        ok = alive() && player(window)->pos == start;
        if (ok)
            walk.steps.push_back("exit");
    }

    end_game(dialog);
    *result = walk;
    *doorAt = door;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    uint32 first = 1;
    if (!first_seed(argc, argv, "e2e_route FOLDER [FIRST_SEED]", &first))
        return 2;
    std::string folder = argv[1];
    headless::start();
    new BApplication("application/x-vnd.drekmor-route");
    // The game's own lines would mix with the plan.
    fflush(stdout);
    int out = dup(1);
    FILE* plan = fdopen(out, "w");
    if (!freopen("/dev/null", "w", stdout))
        return 1;

    for (uint32 seed = first; seed < first + 40; seed++) {
        Walk walk;
        Pos door;
        if (play(seed, folder, &walk, &door)) {
            fprintf(plan, "seed %u\n", seed);
            for (const std::string& s : walk.steps)
                fprintf(plan, "%s\n", s.c_str());
            fprintf(plan, "door %d %d\n", (int)door.x, (int)door.y);
            fclose(plan);
            unlink((folder + "/e2e.save").c_str());
            _exit(0);
        }
    }
    fprintf(stderr, "no seed gave a walk to a door and back\n");
    _exit(1);
}
