// The soak bot: seeded games played headless with random legal inputs.
//
// It drives a real main window on the headless display, as the game tests do:
// steps, waits and the stairs go in as the keys the display would post; the
// item actions (picking up, dropping, wearing, using) as the same changes of
// the player and the tile that the panels make. Every few hundred turns it
// saves, loads the file back and saves again: both files have to be the same
// bytes. After every turn the whole game is checked (play_fault). A player
// close to death is healed, so one game runs as long as asked.
//
//   drekmor_bot [--turns N] [--seed S] [--levels L] [--save-every K]
//
// Prints one line per failure and a summary; the exit status is 1 on any.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/GameCheck.h"
#include "game/MainWindow.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/kernel/OS.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Options {
    long turns = 20000;
    uint32 seed = 1;
    int levels = 3;
    int save_every = 300;
};

bool parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        long value = strtol(argv[i + 1], nullptr, 10);
        if (strcmp(argv[i], "--turns") == 0 && value > 0)
            options->turns = value;
        else if (strcmp(argv[i], "--seed") == 0 && value >= 0)
            options->seed = uint32(value);
        else if (strcmp(argv[i], "--levels") == 0 && value >= 1 && value <= 19)
            options->levels = int(value);
        else if (strcmp(argv[i], "--save-every") == 0 && value > 0)
            options->save_every = int(value);
        else
            return false;
    }
    return argc % 2 == 1;
}

std::vector<char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The game's diagnostic lines go nowhere while it plays.
void quiet()
{
    fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

class Bot {
public:
    Bot(MainWindow* window, const Options& options, const std::string& folder)
        : window(window), options(options), folder(folder)
    {
    }

    int failures = 0;
    long saves = 0;

    void Turn(long turn)
    {
        static const int32 steps[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
            RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
        Heal();
        long roll = random() % 100;
        if (roll < 70)
            Key(steps[random() % 8]);
        else if (roll < 80)
            Key(RAW_KEY_KP_5);
        else if (roll < 85)
            Stairs();
        else
            ItemAction(roll);
        Check(turn, "turn");
        if (turn % options.save_every == 0)
            SaveAndLoad(turn);
    }

private:
    void Key(int32 raw)
    {
        headless::key(window, raw);
        headless::wait_idle(10000000);
    }

    // Only stairs that lead somewhere: up from the first level ends the game,
    // down from the last shows an alert.
    void Stairs()
    {
        window->Lock();
        Game& game = *window->game;
        Creature* player = game.creatures.Find(1);
        Tile* tile = player ? current_dungeon->TileAt(player->pos) : nullptr;
        bool go = tile != nullptr
            && (((tile->flags & tile_stairs_up) && game.current_level > 0)
                || ((tile->flags & tile_stairs_down)
                    && game.current_level + 1 < game.level_count()));
        window->Unlock();
        Key(go ? RAW_KEY_F2 : RAW_KEY_KP_5);
    }

    void ItemAction(long roll)
    {
        window->Lock();
        Creature* player = window->game->creatures.Find(1);
        Tile* tile = current_dungeon->TileAt(player->pos);
        uint32 carried = player->inventory.Count() > 0
            ? player->inventory.ID(int(random() % player->inventory.Count()))
            : 0;
        if (roll < 89 && tile->num_items > 0) {
            uint32 id = tile->ItemAt(long(random() % tile->num_items));
            Object* object = current_dungeon->FindObject(id);
            // The bloody remains are scenery, as the ground panel shows them.
            if (object && object->kind && strcmp(object->kind, "bloody_mess") != 0
                && player->inventory.Count() < 20 && tile->RemoveItem(id))
                player->inventory.Add(id);
        } else if (roll < 93 && carried != 0) {
            player->DropObject(carried);
        } else if (roll < 97 && carried != 0) {
            Object* object = current_dungeon->FindObject(carried);
            bool worn = false;
            for (int32 i = 0; i < player->equipment.Count(); i++)
                worn = worn || player->equipment.ID(i) == carried;
            if (object && object->slots != 0 && !worn
                && player->FindEquiped(object->slots) == nullptr)
                player->equipment.Add(carried);
        } else if (carried != 0) {
            if (Object* object = current_dungeon->FindObject(carried))
                object->Use(player, player);
        }
        window->Unlock();
        Key(RAW_KEY_KP_5);
    }

    void Heal()
    {
        window->Lock();
        Creature* player = window->game->creatures.Find(1);
        if (player && player->hitpoints.current < player->hitpoints.max / 2 + 10) {
            player->hitpoints.max = std::max(player->hitpoints.max, 40);
            player->hitpoints.current = player->hitpoints.max;
        }
        window->Unlock();
    }

    void Check(long turn, const char* when)
    {
        window->Lock();
        std::string fault = play_fault(*window->game);
        window->Unlock();
        if (!fault.empty())
            Fail(turn, std::string(when) + ": " + fault);
    }

    void SaveAndLoad(long turn)
    {
        std::string first = folder + "/first", second = folder + "/second";
        window->Lock();
        {
            BFile file(first.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
            window->Save(&file);
        }
        {
            BFile file(first.c_str(), B_READ_ONLY);
            window->Load(&file);
        }
        bool loaded = window->load_failure.empty();
        {
            BFile file(second.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
            window->Save(&file);
        }
        std::string why = window->load_failure;
        window->Unlock();
        headless::wait_idle(10000000);
        saves++;
        if (!loaded) {
            Fail(turn, "the saved game did not load: " + why);
        } else if (file_bytes(first) != file_bytes(second)) {
            Fail(turn, "the loaded game saves differently");
        }
        Check(turn, "after loading");
    }

    // The first few failures are told; a broken game repeats itself.
    void Fail(long turn, const std::string& what)
    {
        if (++failures <= 20)
            fprintf(stderr, "turn %ld: %s\n", turn, what.c_str());
    }

    MainWindow* window;
    Options options;
    std::string folder;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        fprintf(
            stderr, "usage: drekmor_bot [--turns N] [--seed S] [--levels L] [--save-every K]\n");
        return 2;
    }
    char folder[] = "/tmp/drekmor-bot-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        perror("drekmor_bot: mkdtemp");
        return 2;
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    int out = dup(1);
    quiet();

    headless::start();
    BApplication* app = new BApplication("application/x-vnd.drekmor-bot");
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    std::string addons = DREKMOR_BUILD_DIR "/add-ons";
    objects.LoadAddons(addons.c_str());
    creatures.LoadAddons(addons.c_str());
    Graphics graphics;
    g_graphics = &graphics;
    CreatureInfo* warrior = creatures.FindCreature("Warrior");
    if (warrior == nullptr) {
        fprintf(stderr, "drekmor_bot: no Warrior in %s\n", addons.c_str());
        return 2;
    }

    srandom(options.seed);
    MainWindow* window = new MainWindow(BRect(50, 50, 849, 649));
    window->Lock();
    window->Show();
    window->Setup(&graphics, &creatures, &objects);
    window->Generate(warrior->Create(), options.levels, 128);
    window->Unlock();
    headless::wait_idle(30000000);

    Bot bot(window, options, folder);
    bigtime_t start = system_time();
    for (long turn = 1; turn <= options.turns; turn++)
        bot.Turn(turn);
    double seconds = double(system_time() - start) / 1e6;

    if (window->Lock())
        window->Quit();
    current_dungeon = nullptr;
    headless::wait_idle(10000000);
    std::string cleanup = std::string("rm -rf ") + folder;
    if (system(cleanup.c_str()) != 0)
        fprintf(stderr, "drekmor_bot: could not remove %s\n", folder);
    FILE* report = fdopen(out, "w");
    fprintf(report, "\n%ld turns, %ld saves, seed %u, %d levels, %.1f s, %d failures\n",
        options.turns, bot.saves, options.seed, options.levels, seconds, bot.failures);
    fclose(report);
    delete app;
    return bot.failures == 0 ? 0 : 1;
}
