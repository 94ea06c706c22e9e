// SPDX-License-Identifier: MIT
// What the loader accepts has to be a game: loaded into the main window as
// the 'rgLO' answer does, every accepted input is played for a few turns as a
// player would (steps, waits, the stairs, as keys on the headless display),
// saved, and that save has to load again. A refusal of the game's own save is
// a failure: the loader took something that breaks later.
//
// The player's choices come from the input's bytes, not from random(), which
// only the game's rules draw from; the game is seeded alike for every input,
// so a failing input replays the same game.
#include "fuzz/FuzzSupport.h"

#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/MainWindowSave.h"
#include "platform/display/Headless.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/storage/File.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kTurns = 8;

// Only stairs that lead to another level: up from the first ends the game,
// down from the last asks nothing but an alert.
bool stairs_lead_on(Game& game)
{
    Creature* player = game.creatures.Find(1);
    Dungeon& level = game.levels[size_t(game.current_level)];
    Tile* tile = player != nullptr ? level.TileAt(player->pos) : nullptr;
    if (tile == nullptr)
        return false;
    return ((tile->flags & tile_stairs_up) && game.current_level > 0)
        || ((tile->flags & tile_stairs_down) && game.current_level + 1 < game.level_count());
}

void fail(const char* what, const std::string& why)
{
    fprintf(stderr, "save_play: %s: %s\n", what, why.c_str());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MainWindow* window = fuzz::game_window();
    srandom(1);
    {
        std::unique_ptr<BFile> file = fuzz::memory_file(data, size);
        window->Load(file.get());
    }
    if (!window->load_failure.empty()) {
        fuzz::let_window_run();
        return 0;
    }
    fuzz::let_window_run();

    // The choices: a hash of the input's start and length.
    uint32 choice = 2166136261u ^ uint32(size);
    for (size_t i = 0; i < size && i < 4096; i++)
        choice = (choice ^ data[i]) * 16777619u;
    static const int32 keys[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
        RAW_KEY_KP_5, RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
    for (int turn = 0; turn < kTurns && !window->game->finished; turn++) {
        choice = choice * 1103515245u + 12345u;
        // On stairs that lead on, they are taken one time in two.
        bool climb = stairs_lead_on(*window->game) && (choice >> 16) % 2 == 0;
        headless::key(window, climb ? RAW_KEY_F2 : keys[(choice >> 20) % 9]);
        fuzz::let_window_play();
    }
    if (window->game->finished || window->game->creatures.Find(1) == nullptr)
        return 0;

    std::string path = std::string(fuzz::own_home()) + "/played";
    {
        BFile out(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        if (!write_game(*window->game, &out))
            fail("the played game could not be saved", path);
    }
    BFile in(path.c_str(), B_READ_ONLY);
    std::string why;
    std::unique_ptr<Game> again = read_game(&in, window->game->graphics,
        window->game->creature_infos, window->game->object_infos, &why);
    if (again == nullptr)
        fail("the played game's save is refused", why);
    // As the window lets a replaced game go: while no level is current.
    Dungeon* playing = current_dungeon;
    current_dungeon = nullptr;
    again.reset();
    current_dungeon = playing;
    fuzz::let_window_run();
    return 0;
}
