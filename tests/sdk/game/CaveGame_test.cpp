// SPDX-License-Identifier: MIT
// The example plug-in as a player meets it: built out of tree against an
// installed copy and put in the user's plug-in folder ($XDG_DATA_HOME, set by
// sdk_test.sh), loaded by the game's own start-up call after the shipped
// plug-ins beside this program.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Headless.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs whole games in a headless window and checks how plug-in kinds register, find their
// pictures, are placed, act in play and survive a save. The kinds and pictures are loaded once per
// process and shared, while every test gets its own window, seeded game and scratch folder. Tests
// act on a game in two ways: by keys and messages, which the window handles on its own thread and
// which need a wait before the result is read, and by direct edits of its state under the window's
// lock.
struct Shared {
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    Graphics graphics;
    std::string loaded;

    static Shared& Get()
    {
        // The static initialiser runs on the first call only, with the display started before the
        // application object. The result is never deleted, so the kinds and g_graphics stay valid
        // for each later window.
        static Shared* shared = [] {
            headless::start();
            new BApplication("application/x-vnd.drekmor-sdk-test");
            Shared* s = new Shared;
            // One capture spans both loads, so the registration test can look for a second opening
            // line anywhere in the text.
            testing::internal::CaptureStdout();
            s->objects.LoadAddons();
            s->creatures.LoadAddons();
            s->loaded = testing::internal::GetCapturedStdout();
            g_graphics = &s->graphics;
            return s;
        }();
        return *shared;
    }
};

std::vector<char> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

class CaveGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("XDG_DATA_HOME"), nullptr) << "run by sdk_test.sh";
        shared = &Shared::Get();
        window = new MainWindow(BRect(50, 50, 849, 649));
        // Seeding comes before the player is created and the level generated, so the same bats and
        // torches are placed on each run; the tests that count them rely on it.
        srandom(4242);
        CreatureInfo* warrior = shared->creatures.FindCreature("Warrior");
        ASSERT_NE(warrior, nullptr);
        // Holding the lock from before Show() until Generate() returns keeps the window's thread
        // from handling a message while the game is half set up.
        ASSERT_TRUE(window->Lock());
        window->Show();
        window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
        window->Generate(warrior->Create(), 3, 128);
        window->Unlock();
        ASSERT_TRUE(headless::wait_idle());
        // The process id in the name keeps two runs at the same time out of each other's saves.
        folder = fs::temp_directory_path() / ("drekmor-cave-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        headless::wait_idle();
        // Quit() needs the lock and destroys the window, so no Unlock() follows.
        if (window->Lock())
            window->Quit();
        // This global outlives the window, so it is cleared before the next test builds its own
        // game.
        current_dungeon = nullptr;
        fs::remove_all(folder);
    }

    Creature* Player() { return window->game->creatures.Find(1); }

    // Counts over the game's whole list, whatever the level. Monsters that OpenRoom() has moved
    // away are still in that list and still count.
    int32 CountKind(const char* kind, bool creatures)
    {
        int32 n = 0;
        if (creatures) {
            for (int32 i = 0; i < window->game->creatures.NumCreatures(); i++)
                n += strcmp(window->game->creatures.CreatureAt(i)->kind, kind) == 0;
        } else {
            for (int32 i = 0; i < window->game->objects.NumObjects(); i++)
                n += strcmp(window->game->objects.ObjectAt(i)->kind, kind) == 0;
        }
        return n;
    }

    // Lays open floor around the player and takes every monster off the
    // level, so the lit area is the sweep's alone.
    void OpenRoom()
    {
        window->Lock();
        Dungeon* level = current_dungeon;
        for (int32 i = 0; i < window->game->creatures.NumCreatures(); i++) {
            Creature* c = window->game->creatures.CreatureAt(i);
            if (c->id != 1 && c->pos.level == level->Level()) {
                // A creature's place is held twice, in the tile's creature id and in its own pos.
                // The tile has to be cleared first, while pos still leads to it.
                level->TileAt(c->pos)->creature = 0;
                c->pos = Pos(-1, -1, 0);
            }
        }
        Creature* player = Player();
        level->TileAt(player->pos)->creature = 0;
        player->pos = Pos(64, 64, level->Level());
        // From 56 to 72 is 17 squares each way, 8 on either side of the player at 64, so even a
        // sight radius of 3.7 ends inside the room. Assigning the flags, not adding to them, also
        // drops old lit and seen bits.
        for (int y = 56; y <= 72; y++)
            for (int x = 56; x <= 72; x++)
                level->TileAt(Pos(x, y, level->Level()))->flags = tile_room;
        level->TileAt(player->pos)->creature = 1;
        window->Unlock();
    }

    // Waits a turn and counts the squares in sight.
    int LitAfterATurn()
    {
        // Every call costs a turn and so burns fuel from a worn torch. Some callers want only that
        // and ignore the count.
        headless::key(window, RAW_KEY_KP_5, nullptr, 0);
        headless::wait_idle(2000000);
        window->Lock();
        int lit = 0;
        Dungeon* level = current_dungeon;
        // The whole level is scanned, so a lit square outside the room would also change the
        // count.
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++)
                lit += (level->TileAt(Pos(x, y, level->Level()))->flags & tile_lit) != 0;
        window->Unlock();
        return lit;
    }

    // Makes a torch and puts it in the player's hand.
    Object* WearTorch()
    {
        // Editing the lists directly passes no turn, so the torch still has all its fuel when the
        // next key is sent. The result is null if no torch could be made, which callers check.
        window->Lock();
        Object* torch = current_dungeon->CreateObject("torch");
        if (torch) {
            Player()->inventory.Add(torch->id);
            Player()->equipment.Add(torch->id);
        }
        window->Unlock();
        return torch;
    }

    // A save names its folder and file separately, while a load carries one ref to the file
    // itself. Posting returns at once; the wait lets the window finish, so callers can read the
    // file or the new state straight away.
    void Send(uint32 what, const char* name)
    {
        BMessage message(what);
        entry_ref ref;
        if (what == MSG_SAVE_GAME) {
            get_ref_for_path(folder.c_str(), &ref);
            message.AddRef("directory", &ref);
            message.AddString("name", name);
        } else {
            get_ref_for_path((folder / name).c_str(), &ref);
            message.AddRef("refs", &ref);
        }
        window->PostMessage(&message);
        headless::wait_idle();
    }

    Shared* shared = nullptr;
    MainWindow* window = nullptr;
    fs::path folder;
};

TEST_F(CaveGame, TheUserFolderRegistersAfterTheShippedKinds)
{
    const char* creatures[] = {"Warrior", "orc_basic", "rat_white", "cave_bat"};
    const char* objects[] = {"potion_health", "bloody_mess", "sword_basic", "torch"};
    ASSERT_EQ(shared->creatures.NumCreatures(), 4) << shared->loaded;
    ASSERT_EQ(shared->objects.NumObjects(), 4) << shared->loaded;
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(shared->creatures.CreatureAt(i)->name, creatures[i]);
        EXPECT_STREQ(shared->objects.ObjectAt(i)->name, objects[i]);
    }
    // One opening and one closing line each, around both folders.
    EXPECT_EQ(shared->loaded.find("Loading objects\n"), 0u) << shared->loaded;
    // Searching from position 1 skips the match at 0, so only a repeated line is found.
    EXPECT_EQ(shared->loaded.find("Loading objects\n", 1), std::string::npos);
}

TEST_F(CaveGame, ThePicturesComeFromTheUserFolder)
{
    // Not beside this program: only the user's folder has them.
    ASSERT_FALSE(fs::exists(DREKMOR_BUILD_DIR "/add-ons/gfx/cave_bat"));
    window->Lock();
    testing::internal::CaptureStdout();
    // A loaded line is printed only when a picture is first decoded, so the expected text holds
    // only if neither picture was drawn earlier in this process. The third name leads to the same
    // torch file but is refused for its "..".
    EXPECT_NE(shared->graphics.Bitmap("add-ons/gfx/cave_bat/cave_bat", gfx_up_left), nullptr);
    EXPECT_NE(shared->graphics.Bitmap("add-ons/gfx/torch/torch", gfx_inventory), nullptr);
    EXPECT_EQ(shared->graphics.Bitmap("add-ons/gfx/../gfx/torch/torch", gfx_inventory), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "loaded bitmap: add-ons/gfx/cave_bat/cave_bat.up_left\n"
        "loaded bitmap: add-ons/gfx/torch/torch.inventory\n"
        "picture name refused: add-ons/gfx/../gfx/torch/torch.inventory\n");
    window->Unlock();
}

TEST_F(CaveGame, ASeededGamePlacesBatsAndTorches)
{
    EXPECT_GT(CountKind("cave_bat", true), 0);
    EXPECT_GT(CountKind("torch", false), 0);
}

TEST_F(CaveGame, AWornTorchWidensSightByOneWhileItBurns)
{
    OpenRoom();
    // Radius 2.7 marks 37 squares, 3.7 marks 61.
    EXPECT_EQ(LitAfterATurn(), 37);
    Object* torch = WearTorch();
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(LitAfterATurn(), 61);
    // Its own record with one turn of fuel left: that burns on the next turn,
    // and then it is dark again.
    window->Lock();
    BFile scratch((folder / "fuel").c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(torch->Save(&scratch), 0);
    const uint8 fuel[4] = {1, 0, 0, 0};
    // Save() leaves the position at the end of the record. Going back to 0 puts the new fuel over
    // the first four bytes, low byte first, and the second seek lets Load() read from the start.
    scratch.Seek(0, SEEK_SET);
    scratch.Write(fuel, 4);
    scratch.Seek(0, SEEK_SET);
    ASSERT_EQ(torch->Load(&scratch), 0);
    window->Unlock();
    EXPECT_EQ(LitAfterATurn(), 37);
    EXPECT_STREQ(torch->picture, "add-ons/gfx/torch/burnt_torch");
}

TEST_F(CaveGame, ASaveWithBatsAndABurningTorchLoadsBackTheSame)
{
    Object* torch = WearTorch();
    ASSERT_NE(torch, nullptr);
    for (int i = 0; i < 3; i++)
        LitAfterATurn();
    // The id is kept because the torch is looked up afresh after the load, not reached through the
    // old pointer.
    const uint32 torchId = torch->id;
    const int32 bats = CountKind("cave_bat", true);
    ASSERT_GT(bats, 0);
    Send(MSG_SAVE_GAME, "cave");
    const std::vector<char> first = read_file(folder / "cave");
    ASSERT_FALSE(first.empty());

    // One more turn makes the running game differ from the file. Without it, a load that did
    // nothing could still give an identical second save.
    LitAfterATurn();
    Send(MSG_LOAD_GAME, "cave");
    EXPECT_EQ(CountKind("cave_bat", true), bats);
    Send(MSG_SAVE_GAME, "again");
    EXPECT_TRUE(read_file(folder / "again") == first);

    // The fuel came back: 250 less the three turns worn, and it still lights.
    window->Lock();
    Object* loaded = window->game->objects.Find(torchId);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->kind, "torch");
    EXPECT_EQ(loaded->Light(), 1.0f);
    BFile record((folder / "record").c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(loaded->Save(&record), 0);
    window->Unlock();
    const std::vector<char> bytes = read_file(folder / "record");
    ASSERT_EQ(bytes.size(), 4u + 4u + 64u);
    // The low byte comes first: 247 is stored as F7 00, giving 247 | 0 << 8. Without the uint8
    // casts, F7 in a signed char would be -9 and spoil the sum.
    EXPECT_EQ(uint8(bytes[0]) | uint8(bytes[1]) << 8, 247);
}

} // namespace
