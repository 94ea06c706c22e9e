// SPDX-License-Identifier: MIT
// Plans a fight for the end-to-end flash test and the fight benchmark: plays
// seeds headless exactly as the real program would, walking to the nearest
// monster and stepping into it until enough keys have been answered by a blow
// the player sees (a blood splash on a square in sight).
//
// The game is deterministic for a seed and its keys, so the seed is played
// twice: once to find the keys, once more with a long flash on the first key
// answered by a blow, to save the main window's frame during the flash (the
// splash over the level as the step left it) and after it (the turn's end).
//
// Output: "seed N", then one line a key, "key KP_n" or "blow KP_n" (a key
// answered by a blow), then "flash X Y": the centre of the first splashed
// square in window coordinates. Seeds where the player would end below half
// its hit points are cut short there; the seed with the most blows is taken.
// Exit status 1 when no seed gives one.
//
// Usage: e2e_fight FLASH.png FINAL.png [BLOWS] [FIRST_SEED]
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/KeyBindings.h"
#include "game/MainWindow.h"
#include "game/SetupWindow.h"
#include "platform/app/Application.h"
#include "platform/display/Display.h"
#include "platform/display/Headless.h"
#include "platform/kernel/OS.h"
#include "tests/e2e/planner/Plan.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSquare = 32;
constexpr int kMostKeys = 400;
const char* kKeyNames[9] = {"KP_8", "KP_9", "KP_6", "KP_3", "KP_2", "KP_1", "KP_4", "KP_7", "KP_5"};

struct Key {
    direction d;
    bool blow;
};

// Blows the player sees land during the key being played, the first one's square.
int gBlows = 0;
Pos gFirstBlow;
blow_observer gGameObserver = nullptr;

void on_blow(const Creature& target, const damage& blow, bool fatal)
{
    if (gGameObserver != nullptr)
        gGameObserver(target, blow, fatal);
    // The same rule as the game's flash: a square out of sight shows none.
    Dungeon* level = current_dungeon;
    Tile* tile = level != nullptr ? level->TileAt(target.pos) : nullptr;
    if (tile != nullptr && !(tile->flags & tile_lit))
        return;
    if (gBlows++ == 0)
        gFirstBlow = target.pos;
}

// The first step toward the nearest square that holds a creature other than
// the player, through squares that are not rock and not closed doors (a door
// is bumped open on the way). none when there is none to reach.
direction toward_monster(Dungeon* level, Pos from)
{
    const int w = level->Width(), h = level->Height();
    std::vector<int> parent(size_t(w * h), -2);
    std::deque<int> queue;
    const int start = from.x + from.y * w;
    parent[size_t(start)] = -1;
    queue.push_back(start);
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop_front();
        const Pos p(at % w, at / w, from.level);
        Tile* t = level->TileAt(p);
        if (at != start && t->creature != 0 && t->creature != 1) {
            int step = at;
            while (parent[size_t(step)] != start)
                step = parent[size_t(step)];
            for (int d = 0; d < 8; d++)
                if (from + direction(d) == Pos(step % w, step / w, from.level))
                    return direction(d);
        }
        const bool closed = (t->flags & tile_door) && !(t->flags & tile_door_open);
        if ((t->flags & tile_rock) || (closed && at != start))
            continue;
        for (int d = 0; d < 8; d++) {
            const Pos n = p + direction(d);
            Tile* nt = level->TileAt(n);
            if (nt == nullptr || parent[size_t(n.x + n.y * w)] != -2 || (nt->flags & tile_rock))
                continue;
            parent[size_t(n.x + n.y * w)] = at;
            queue.push_back(n.x + n.y * w);
        }
    }
    return none;
}

MainWindow* new_game(uint32 seed, SetupWindow** dialog)
{
    srandom(seed);
    *dialog = new SetupWindow(BRect(50, 50, 400, 400));
    (*dialog)->ShowAndGenerate("Warrior");
    headless::wait_idle(60000000);
    gGameObserver = creature_blow_observer;
    creature_blow_observer = on_blow;
    return (*dialog)->main_window;
}

void end(SetupWindow* dialog)
{
    creature_blow_observer = gGameObserver;
    end_game(dialog);
}

// Plays toward monsters until `wanted` keys were answered by a blow, the
// player is hurt to half, or no monster is left to reach.
std::vector<Key> find_keys(uint32 seed, int wanted, int* blows)
{
    SetupWindow* dialog = nullptr;
    MainWindow* window = new_game(seed, &dialog);
    std::vector<Key> keys;
    *blows = 0;
    // Flashes change nothing of the game: none here, for speed.
    const bigtime_t pause = animation_pause;
    animation_pause = 0;
    while (*blows < wanted && int(keys.size()) < kMostKeys) {
        window->Lock();
        Creature* player = current_dungeon->FindCreature(1);
        const bool hale
            = player != nullptr && player->hitpoints.current * 2 > player->hitpoints.max;
        const direction d = hale ? toward_monster(current_dungeon, player->pos) : none;
        window->Unlock();
        if (d == none)
            break;
        gBlows = 0;
        headless::key(window, key_bindings[d]);
        headless::wait_idle();
        keys.push_back(Key {d, gBlows > 0});
        *blows += gBlows > 0 ? 1 : 0;
    }
    // Nothing after the last blow is of use.
    while (!keys.empty() && !keys.back().blow)
        keys.pop_back();
    animation_pause = pause;
    end(dialog);
    return keys;
}

// Plays the keys again, with the first blow's flash long enough to save the
// window during it. Answers the flash's centre in window coordinates.
bool save_flash(uint32 seed, const std::vector<Key>& keys, const char* flashPng,
    const char* finalPng, BPoint* centre)
{
    SetupWindow* dialog = nullptr;
    MainWindow* window = new_game(seed, &dialog);
    DungeonView* view = window->dungeon_view;
    bool ok = false;
    for (const Key& key : keys) {
        if (!key.blow) {
            headless::key(window, key_bindings[key.d]);
            headless::wait_idle();
            continue;
        }
        const bigtime_t pause = animation_pause;
        animation_pause = 3000000;
        const int32 before = headless::presents(window);
        gBlows = 0;
        headless::key(window, key_bindings[key.d]);
        // The flash is published as the window's thread goes to sleep.
        const bigtime_t deadline = system_time() + 2000000;
        while (headless::presents(window) == before && system_time() < deadline)
            snooze(1000);
        std::vector<uint32> flash, after;
        int32 width = 0, height = 0;
        ok = headless::presents(window) != before && headless::save_png(window, flashPng) == B_OK
            && window->DisplayPeer()->CopyFrame(&flash, &width, &height);
        headless::wait_idle(30000000);
        animation_pause = pause;
        ok = ok && gBlows > 0 && headless::save_png(window, finalPng) == B_OK
            && window->DisplayPeer()->CopyFrame(&after, &width, &height);
        window->Lock();
        const BPoint corner = view->Frame().LeftTop()
            + BPoint(float((gFirstBlow.x - view->left) * kSquare),
                float((gFirstBlow.y - view->top) * kSquare));
        window->Unlock();
        *centre = corner + BPoint(kSquare / 2, kSquare / 2);
        // The splash shows on its square during the flash, and is gone after.
        int changed = 0;
        for (int y = 0; ok && y < kSquare; y++)
            for (int x = 0; x < kSquare; x++) {
                const size_t i
                    = size_t(corner.y + float(y)) * size_t(width) + size_t(corner.x + float(x));
                changed += i < flash.size() && flash[i] != after[i] ? 1 : 0;
            }
        ok = ok && changed > 0;
        break;
    }
    end(dialog);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: e2e_fight FLASH.png FINAL.png [BLOWS] [FIRST_SEED]\n");
        return 2;
    }
    const int wanted = argc > 3 ? atoi(argv[3]) : 1;
    const uint32 first = argc > 4 ? uint32(strtoul(argv[4], nullptr, 10)) : 1;
    // Pictures are found relative to the program's folder, as the game's are.
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    std::string folder(self, size_t(length));
    if (chdir(folder.substr(0, folder.rfind('/')).c_str()) != 0)
        return 1;
    // Each game quit here is kept for continuing: in a folder of our own.
    char data[] = "/tmp/drekmor-fight-XXXXXX";
    if (mkdtemp(data) == nullptr)
        return 1;
    setenv("XDG_DATA_HOME", data, 1);
    setenv("XDG_STATE_HOME", data, 1);
    setenv("XDG_CONFIG_HOME", data, 1);
    headless::start();
    new BApplication("application/x-vnd.drekmor-fight");
    // The game's own lines would mix with the plan.
    fflush(stdout);
    FILE* plan = fdopen(dup(1), "w");
    if (plan == nullptr || !freopen("/dev/null", "w", stdout))
        return 1;

    uint32 best = 0;
    int bestBlows = 0;
    std::vector<Key> bestKeys;
    for (uint32 seed = first; seed < first + 40 && bestBlows < wanted; seed++) {
        int blows = 0;
        std::vector<Key> keys = find_keys(seed, wanted, &blows);
        if (blows > bestBlows) {
            best = seed;
            bestBlows = blows;
            bestKeys = keys;
        }
    }
    BPoint centre;
    const bool ok = bestBlows > 0 && save_flash(best, bestKeys, argv[1], argv[2], &centre);
    if (ok) {
        fprintf(plan, "seed %u\n", best);
        for (const Key& key : bestKeys)
            fprintf(plan, "%s %s\n", key.blow ? "blow" : "key", kKeyNames[key.d]);
        fprintf(plan, "flash %d %d\n", int(centre.x), int(centre.y));
        fclose(plan);
    } else {
        fprintf(stderr, "no seed gave a blow the player sees\n");
    }
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    _exit(ok ? 0 : 1);
}
