// SPDX-License-Identifier: MIT
// The views' hot paths: a full redraw of the dungeon view over a lit room full
// of items and creatures, repainting the map at two square sizes, and drawing
// a full message log. Pictures are the generated set of the build tree.
#include <benchmark/benchmark.h>

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "platform/display/Headless.h"
#include "platform/interface/Window.h"
#include "ui/Graphics.h"
#include "ui/InfoView.h"
#include "ui/MapView.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const bool kReady = [] {
    headless::start();
    // Picture names are relative to the program's folder.
    return chdir(DREKMOR_BUILD_DIR) == 0;
}();

class Beast : public Creature {
public:
    Beast(const char* picture) : Creature("beast", "beast")
    {
        strncpy(this->picture, picture, sizeof this->picture - 1);
    }
};

class Thing : public Object {
public:
    Thing(const char* picture) : Object("a thing")
    {
        strncpy(this->picture, picture, sizeof this->picture - 1);
    }
};

// A 128 x 128 level: one lit room over the whole view, an item or two on every
// square and a creature on every other one, in every facing.
struct LitRoom {
    LitRoom()
    {
        level.Setup(&graphics, nullptr, nullptr, &creatures, &objects);
        level.info.width = 128;
        level.info.height = 128;
        level.info.level = 1;
        level.tiles = new Tile[128 * 128];
        const char* items[] = {"add-ons/gfx/sword/sword", "add-ons/gfx/blue_potion/blue_potion"};
        for (int y = 0; y < 128; y++) {
            for (int x = 0; x < 128; x++) {
                Tile& tile = level.tiles[x + y * 128];
                tile.flags = tile_room | tile_seen | tile_lit;
                strcpy(tile.picture, "gfx/dirt_floor");
                if (x >= 40 || y >= 40)
                    continue;
                for (int i = 0; i <= (x + y) % 2; i++) {
                    Object* item = new Thing(items[(x + i) % 2]);
                    objects.Add(item);
                    tile.AddItem(item->id);
                }
                if ((x + y) % 2 == 0) {
                    Creature* beast = new Beast(
                        x % 3 ? "add-ons/gfx/orc/orc" : "add-ons/gfx/white_rat/white_rat");
                    beast->facing = (x * 7 + y) % 9;
                    if (x == 8 && y == 6) {
                        beast->id = 1;
                        creatures.Add(beast, false);
                    } else {
                        creatures.Add(beast, true);
                    }
                    beast->pos = Pos(x, y, 1);
                    tile.creature = beast->id;
                }
            }
        }
        current_dungeon = &level;
    }
    ~LitRoom() { current_dungeon = nullptr; }

    Graphics graphics;
    CreatureSet creatures;
    ObjectSet objects;
    Dungeon level;
};

struct Quiet {
    Quiet() { fflush(stdout), saved = dup(1), freopen("/dev/null", "w", stdout); }
    ~Quiet() { fflush(stdout), dup2(saved, 1), close(saved); }
    int saved;
};

void BM_DrawDungeonView(benchmark::State& state)
{
    LitRoom room;
    BWindow* window
        = new BWindow(BRect(50, 50, 849, 649), "bench", B_TITLED_WINDOW, B_NOT_RESIZABLE);
    MapView* map = new MapView(BRect(522, 17, 784, 175));
    DungeonView* view = new DungeonView(BRect(18, 17, 501, 405), map);
    window->AddChild(map);
    window->AddChild(view);
    window->Show();
    headless::wait_idle();
    window->Lock();
    view->ScrollTo(2, 2);
    {
        Quiet quiet; // the first draw loads every picture once
        view->Draw(view->Bounds());
    }
    // The view draws again only what changed: a scroll by one square between
    // draws makes every square change, so each draw is of the whole view.
    int32 step = 0;
    for (auto _ : state) {
        view->left = 2 + (step++ & 1);
        view->Draw(view->Bounds());
    }
    window->Unlock();
    window->Lock();
    window->Quit();
    Graphics().UnloadAll();
}
BENCHMARK(BM_DrawDungeonView)->Unit(benchmark::kMicrosecond);

void BM_UpdateMap(benchmark::State& state)
{
    srandom(3);
    std::unique_ptr<Dungeon> level(new Dungeon);
    CreatureSet creatures;
    ObjectSet objects;
    level->Setup(nullptr, nullptr, nullptr, &creatures, &objects);
    {
        Quiet quiet;
        level->Generate(nullptr, 1, 128, 128);
    }
    for (int i = 0; i < 128 * 128; i++)
        level->tiles[i].flags |= tile_seen;
    Creature* player = new Beast("player");
    player->id = 1;
    player->pos = Pos(64, 64, 1);
    creatures.Add(player, false);
    current_dungeon = level.get();
    MapView map(BRect(522, 17, 784, 175));
    const int size = int(state.range(0));
    for (auto _ : state)
        map.UpdateMap(Pos(64, 64, 1), size);
    current_dungeon = nullptr;
}
BENCHMARK(BM_UpdateMap)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawInfoView(benchmark::State& state)
{
    BWindow* window
        = new BWindow(BRect(50, 50, 849, 649), "bench", B_TITLED_WINDOW, B_NOT_RESIZABLE);
    InfoView* log = new InfoView(BRect(522, 192, 784, 405));
    for (int i = 0; i < InfoView::kLineCount; i++) {
        std::string text = "The orc suffers " + std::to_string(i % 17) + " dmg.";
        log->AddText(text.c_str(), i % 3 ? *be_plain_font : *be_bold_font,
            rgb_color {255, uint8(i * 40), 80, 255});
    }
    window->AddChild(log);
    window->Show();
    headless::wait_idle();
    window->Lock();
    for (auto _ : state)
        log->Draw(log->Bounds());
    window->Unlock();
    window->Lock();
    window->Quit();
}
BENCHMARK(BM_DrawInfoView)->Unit(benchmark::kMicrosecond);

} // namespace
