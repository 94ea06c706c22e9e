// SPDX-License-Identifier: MIT
// What the kit gives a plug-in maker, in the game's own tree: the call that
// adds a creature to the running level, the refusal of a saved game whose
// plug-in is gone, and drekmor --check-plugin on built plug-ins.
#include "addons/AddonStamp.h"
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/MainWindowSave.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Loads the game's kinds with and without the cave plug-in's and uses them in two ways. The
// PluginKit tests build a headless window with a generated level for each test, then create
// creatures in it or save and reload its game against either set of kinds. The CheckPlugin tests
// instead run the Drekmor program through a pipe and read its report and exit status. Shared is
// made once, on first use, and lives to the end of the process; each window is torn down after its
// test.
const char kCave[] = DREKMOR_BUILD_DIR "/examples/cave-plugin/add-ons";

// The game's own kinds, and the same with the example plug-in's after them.
struct Shared {
    CreatureInfoSet stock_creatures, all_creatures;
    ObjectInfoSet stock_objects, all_objects;
    Graphics graphics;
    std::string folder;

    static Shared& Get()
    {
        static Shared* shared = [] {
            // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
            static char folder[] = "/tmp/drekmor-sdk-test-XXXXXX";
            if (mkdtemp(folder) != nullptr) {
                // Set before the application and the kinds are made, so that a look-up of these
                // variables from then on finds the temporary folder.
                setenv("XDG_CONFIG_HOME", folder, 1);
                setenv("XDG_DATA_HOME", folder, 1);
            }
            headless::start();
            new BApplication("application/x-vnd.drekmor-sdk-kit-test");
            Shared* s = new Shared;
            s->folder = folder;
            testing::internal::CaptureStdout();
            s->stock_objects.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            s->stock_creatures.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            s->all_objects.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            s->all_objects.LoadAddons(kCave);
            s->all_creatures.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            s->all_creatures.LoadAddons(kCave);
            testing::internal::GetCapturedStdout();
            // A pointer into an object that is never deleted, so it stays good for the windows of
            // later tests.
            g_graphics = &s->graphics;
            return s;
        }();
        return *shared;
    }
};

class PluginKit : public ::testing::Test {
protected:
    void SetUp() override
    {
        shared = &Shared::Get();
        ASSERT_NE(shared->all_creatures.FindCreature("cave_bat"), nullptr) << "no " << kCave;
        // BRect edges are inclusive: 50 to 849 by 50 to 649 is 800 by 600 pixels.
        window = new MainWindow(BRect(50, 50, 849, 649));
        // A fixed seed makes the random() draws for the player and the level repeat from run to
        // run.
        srandom(77);
        Creature* player = shared->all_creatures.FindCreature("Warrior")->Create();
        ASSERT_TRUE(window->Lock());
        window->Show();
        window->Setup(&shared->graphics, &shared->all_creatures, &shared->all_objects);
        window->Generate(player, 3, 128);
        // Unlocked before waiting, since the window's thread needs the lock to handle its
        // messages.
        window->Unlock();
        ASSERT_TRUE(headless::wait_idle());
    }
    void TearDown() override
    {
        headless::wait_idle();
        // Quit needs the lock held and deletes the window, so there is no Unlock after it.
        if (window->Lock())
            window->Quit();
        current_dungeon = nullptr;
    }

    Game& State() { return *window->game; }

    // Takes every creature of a kind out of the game.
    void RemoveAll(const char* kind)
    {
        // Runs from the end, so taking an entry out does not shift the ones still to be looked at.
        for (int32 i = State().creatures.NumCreatures() - 1; i >= 0; i--) {
            Creature* c = State().creatures.CreatureAt(i);
            if (strcmp(c->kind, kind) != 0)
                continue;
            // Levels count from 1 but the array from 0: level 3 is levels[2]. The tile holds the
            // creature's id, and 0 marks it free, so it is cleared before the creature goes.
            State().levels[c->pos.level - 1].TileAt(c->pos)->creature = 0;
            State().creatures.Remove(c);
            delete c;
        }
    }

    Shared* shared = nullptr;
    MainWindow* window = nullptr;
};

// A free floor square of the current level, away from the player.
Pos free_floor(Dungeon* level)
{
    for (int y = 0; y < level->Height(); y++)
        for (int x = 0; x < level->Width(); x++) {
            Tile* tile = level->TileAt(Pos(x, y, level->Level()));
            if (!(tile->flags & (tile_rock | tile_door)) && tile->creature == 0)
                return Pos(x, y, level->Level());
        }
    // Level 0 is no real level, so a caller can tell a failed search by comparing the level.
    return Pos(-1, -1, 0);
}

TEST_F(PluginKit, CreateCreatureStandsANewCreatureOnAFreeSquareOrMakesNothing)
{
    window->Lock();
    Dungeon* level = current_dungeon;
    Pos floor = free_floor(level);
    ASSERT_EQ(floor.level, level->Level());
    Pos rock(0, 0, level->Level());
    ASSERT_TRUE(level->TileAt(rock)->flags & tile_rock);
    Pos door(-1, -1, 0);
    // The break leaves only the inner loop; the level set in door ends the outer one.
    for (int y = 0; y < level->Height() && door.level == 0; y++)
        for (int x = 0; x < level->Width(); x++) {
            Tile* tile = level->TileAt(Pos(x, y, level->Level()));
            if ((tile->flags & tile_door) && tile->creature == 0) {
                // Shut on purpose, so the refusal below is that of a closed door.
                tile->flags &= ~uint32(tile_door_open);
                door = Pos(x, y, level->Level());
                break;
            }
        }
    ASSERT_NE(door.level, 0) << "the level has no door";
    Pos taken = State().creatures.Find(1)->pos;
    Pos elsewhere(floor.x, floor.y, level->Level() + 1);

    const struct {
        const char* kind;
        Pos at;
    } refused[] = {
        {"rat_white", rock},
        {"rat_white", door},
        {"rat_white", taken},
        {"rat_white", elsewhere},
        {"rat_white", Pos(-3, 5, level->Level())},
        {"no_such_kind", floor},
    };
    for (const auto& c : refused) {
        const int32 count = State().creatures.NumCreatures();
        const uint32 next = State().creatures.next_id;
        const uint32 taken_by = level->TileAt(c.at) ? level->TileAt(c.at)->creature : 0;
        srandom(5);
        EXPECT_EQ(level->CreateCreature(c.kind, c.at), nullptr) << c.kind << " " << c.at.x;
        // Nothing made, nothing drawn.
        const long next_draw = random();
        srandom(5);
        EXPECT_EQ(next_draw, random());
        EXPECT_EQ(State().creatures.NumCreatures(), count);
        EXPECT_EQ(State().creatures.next_id, next);
        if (level->TileAt(c.at))
            EXPECT_EQ(level->TileAt(c.at)->creature, taken_by);
    }

    const uint32 next = State().creatures.next_id;
    Creature* rat = level->CreateCreature("rat_white", floor);
    ASSERT_NE(rat, nullptr);
    EXPECT_EQ(rat->id, next);
    EXPECT_STREQ(rat->kind, "rat_white");
    EXPECT_EQ(rat->pos.x, floor.x);
    EXPECT_EQ(rat->pos.y, floor.y);
    EXPECT_EQ(rat->pos.level, floor.level);
    // Position, tile and list have to agree: the tile holds the id, and Find turns the id back
    // into the creature.
    EXPECT_EQ(level->TileAt(floor)->creature, rat->id);
    EXPECT_EQ(State().creatures.Find(rat->id), rat);
    window->Unlock();
}

TEST_F(PluginKit, ASavedGameWhosePluginIsGoneIsRefusedNamingTheKind)
{
    // The cases run in order on one game, so the second saves the same game after its bats are
    // taken out.
    const struct {
        const char* remove; // creatures taken out before saving
        const char* why;
    } cases[] = {
        {nullptr, "made with cave_bat, which is not installed"},
        // With no bat left the items name the plug-in: the torch.
        {"cave_bat", "made with torch, which is not installed"},
    };
    for (const auto& c : cases) {
        window->Lock();
        if (c.remove)
            RemoveAll(c.remove);
        // The second case relies on a torch being in the game to be named.
        bool torches = false;
        for (int32 i = 0; i < State().objects.NumObjects(); i++)
            torches |= strcmp(State().objects.ObjectAt(i)->kind, "torch") == 0;
        ASSERT_TRUE(torches);
        const std::string path = shared->folder + "/cave.dks";
        {
            // The inner block closes the file before it is opened again for reading; the erase
            // flag clears the save of the round before.
            BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
            ASSERT_TRUE(write_game(State(), &file));
        }
        std::string why;
        testing::internal::CaptureStdout();
        {
            BFile file(path.c_str(), B_READ_ONLY);
            // Only the stock kinds are offered here, so the plug-in's kinds cannot be found and
            // the answer is null, with the reason in why.
            EXPECT_EQ(read_game(&file, &shared->graphics, &shared->stock_creatures,
                          &shared->stock_objects, &why),
                nullptr);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(why, c.why);
        // With the plug-in there it loads.
        {
            BFile file(path.c_str(), B_READ_ONLY);
            EXPECT_NE(read_game(&file, &shared->graphics, &shared->all_creatures,
                          &shared->all_objects, &why),
                nullptr)
                << why;
        }
        window->Unlock();
        headless::wait_idle();
    }
}

// drekmor --check-plugin ARG: its report and exit status.
std::string check(const std::string& arg, int* status)
{
    // The quotes keep an empty argument as a word of its own, which the last case of
    // FaultsEndInStatusOne needs; stderr is joined to the report.
    std::string command = DREKMOR_BUILD_DIR "/Drekmor --check-plugin '" + arg + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // With no pipe, raw is -1, which WIFEXITED does not take for a normal exit, so the status
    // becomes -1 too.
    int raw = pipe ? pclose(pipe) : -1;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(CheckPlugin, ReportsTheKindsThePlacementAndNoFaultForTheExample)
{
    int status = 0;
    std::string out = check(std::string(kCave) + "/libcave.so", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("  creature  cave_bat\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  item      torch\n"), std::string::npos) << out;
    // The stock kinds beside the plug-in's, the plug-in's marked.
    EXPECT_NE(out.find("* cave_bat "), std::string::npos) << out;
    EXPECT_NE(out.find("  orc_basic "), std::string::npos) << out;
    EXPECT_NE(out.find("1500 turns in all"), std::string::npos) << out;
    EXPECT_NE(out.find("No faults.\n"), std::string::npos) << out;
    // Nothing of the game's own chatter.
    EXPECT_EQ(out.find("Loading creatures"), std::string::npos) << out;
}

TEST(CheckPlugin, FaultsEndInStatusOne)
{
    // The plug-in without its pictures beside it.
    fs::path bare = fs::temp_directory_path() / ("drekmor-bare-" + std::to_string(getpid()));
    fs::create_directories(bare);
    fs::copy_file(std::string(kCave) + "/libcave.so", bare / "libcave.so",
        fs::copy_options::overwrite_existing);
    // The version numbers are worked out from DREKMOR_ADDON_ABI, so the expected text follows when
    // it is raised.
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {(bare / "libcave.so").string(),
            "FAULT: the picture add-ons/gfx/cave_bat/cave_bat.up of cave_bat is missing"},
        {DREKMOR_BUILD_DIR "/test-addons/libstamp_future.so",
            "built for interface version " + std::to_string(DREKMOR_ADDON_ABI + 1)
                + ", this game has " + std::to_string(DREKMOR_ADDON_ABI)},
        {DREKMOR_BUILD_DIR "/test-addons/no-such.so", "there is no file or folder"},
        {"", "no plug-in given"},
    };
    for (const auto& c : cases) {
        int status = 0;
        std::string out = check(c.path, &status);
        EXPECT_EQ(status, 1) << c.path << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.path << "\n" << out;
    }
    fs::remove_all(bare);
}

} // namespace
