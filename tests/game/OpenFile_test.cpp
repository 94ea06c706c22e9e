// SPDX-License-Identifier: MIT
// A save file named at start-up: the dialog opens it in place of a new game,
// or says why it cannot and stays as if no file had been given.
#include "GameFixture.h"

#include "game/ContinueFile.h"

#include "core/GameMessage.h"
#include "game/SetupWindow.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"

#include <filesystem>
#include <fstream>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

// Checks what the start dialog does with a path handed to it in MSG_OPEN_GAME. MakeSave writes a
// real save through the fixture's own window and then closes that window, so the dialog opened
// afterwards owns the only game in play. Open creates the dialog and only queues the message, so a
// test must wait for idle or answer the alert before it looks at dialog->main_window. After a
// refusal, ExpectTheDialogAsBefore checks that nothing of the file stayed behind and that a new
// game can start. The global current_dungeon points into a game's levels, so it is cleared
// whenever that game is closed.
class OpenFileTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        char tmpl[] = "/tmp/drekmor-open-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override
    {
        // A test that stopped at a failed assertion may leave its alert open; it is answered
        // first, since the dialog cannot finish while it waits.
        while (find_alert() != nullptr)
            alert_text();
        headless::wait_idle();
        // Quit needs the window locked and takes the lock away with the window, so no Unlock
        // follows. The pointer is null when the test has closed its dialog already.
        if (dialog != nullptr && dialog->Lock())
            dialog->Quit();
        // The dialog has graphics of its own, so the global goes back to the shared ones before
        // the base class cleans up.
        g_graphics = &shared->graphics;
        GameTest::TearDown();
        fs::remove_all(folder);
    }

    // Plays a two-level game to a known square of its second level, saves it
    // as the save panel answers, and ends it.
    void MakeSave(const char* name)
    {
        NewGame(2, 4321);
        std::vector<Pos> down = Squares(tile_stairs_down);
        ASSERT_FALSE(down.empty());
        PutPlayer(down.back());
        Key(RAW_KEY_F2);
        // Levels count from 0, so 1 is the second level.
        ASSERT_EQ(window->game->current_level, 1);
        EmptyLevel();
        std::vector<Pos> floor = Squares(tile_room);
        ASSERT_GT(floor.size(), 3u);
        // With at least four squares the index is 2 or more, so the player never stands on the
        // first square of the list.
        PutPlayer(floor[floor.size() / 2]);
        saved_at = Player()->pos;

        entry_ref dir;
        ASSERT_EQ(get_ref_for_path(folder.c_str(), &dir), B_OK);
        BMessage save(MSG_SAVE_GAME);
        save.AddRef("directory", &dir);
        save.AddString("name", name);
        window->PostMessage(&save);
        ASSERT_TRUE(headless::wait_idle());
        ASSERT_TRUE(fs::exists(Path(name)));

        ASSERT_TRUE(window->Lock());
        window->Quit();
        window = nullptr;
        // It pointed at a level of the game that has just gone.
        current_dungeon = nullptr;
    }

    // Starts the dialog and hands it the file as the program does.
    void Open(const std::string& path)
    {
        // A game kept by an earlier test would make a new game ask first.
        unlink(continue_file_path().c_str());
        dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        BMessage open(MSG_OPEN_GAME);
        open.AddString("path", path.c_str());
        dialog->PostMessage(&open);
    }

    // Looks for the exact text in every line slot, skipping the empty ones. The game window stays
    // locked meanwhile, as its own thread may be adding lines.
    bool LogHas(const char* line)
    {
        MainWindow* game = dialog->main_window;
        bool found = false;
        game->Lock();
        for (int i = 0; i < InfoView::kLineCount; i++)
            if (game->info_view->lines[i] != nullptr
                && strcmp(game->info_view->lines[i], line) == 0)
                found = true;
        game->Unlock();
        return found;
    }

    // After a refused file: the dialog is back and a new game starts from it.
    void ExpectTheDialogAsBefore()
    {
        ASSERT_TRUE(headless::wait_idle());
        EXPECT_FALSE(dialog->IsHidden());
        EXPECT_TRUE(dialog->main_window->IsHidden());
        // A file can be refused after part of it was read, so levels, creatures and the current
        // dungeon must all be empty again.
        EXPECT_EQ(dialog->main_window->game->level_count(), 0);
        EXPECT_TRUE(dialog->main_window->game->levels.empty());
        EXPECT_EQ(current_dungeon, nullptr);
        EXPECT_EQ(dialog->main_window->game->creatures.NumCreatures(), 0);

        BMessage choice(MSG_PLAYER_CLASS);
        choice.AddString("class", "Warrior");
        // Messages are handled in the order they are posted, so the class is chosen before the
        // game is generated.
        dialog->PostMessage(&choice);
        dialog->PostMessage(MSG_GENERATE);
        ASSERT_TRUE(headless::wait_idle(30000000));
        EXPECT_TRUE(dialog->IsHidden());
        EXPECT_FALSE(dialog->main_window->IsHidden());
        EXPECT_EQ(dialog->main_window->game->level_count(), 1);
        EXPECT_EQ(current_dungeon, &dialog->main_window->game->levels[0]);
    }

    std::string Path(const char* name) { return folder + "/" + name; }

    std::string folder;
    SetupWindow* dialog = nullptr;
    Pos saved_at;
};

TEST_F(OpenFileTest, ASavedGameOpensOnItsLevelWithThePlayerWhereItStood)
{
    MakeSave("game");
    Open(Path("game"));
    ASSERT_TRUE(headless::wait_idle(30000000));
    EXPECT_EQ(find_alert(), nullptr);

    MainWindow* main_window = dialog->main_window;
    EXPECT_TRUE(dialog->IsHidden());
    EXPECT_FALSE(main_window->IsHidden());
    EXPECT_EQ(main_window->game->graphics, dialog->graphics);
    EXPECT_EQ(main_window->game->creature_infos, dialog->creature_infos);
    EXPECT_EQ(main_window->game->object_infos, dialog->object_infos);
    ASSERT_EQ(main_window->game->level_count(), 2);
    EXPECT_EQ(main_window->game->current_level, 1);
    EXPECT_EQ(current_dungeon, &main_window->game->levels[1]);
    Creature* player = main_window->game->creatures.Find(1);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->pos, saved_at);
    // The player's position and the square's creature number are stored separately, and both must
    // agree after a load.
    EXPECT_EQ(current_dungeon->TileAt(player->pos)->creature, 1u);
    EXPECT_TRUE(LogHas("Load complete"));

    // The game runs: a Generate arriving late builds nothing over it.
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle());
    // A new game would have one level and make levels[0] current, so either check would notice a
    // rebuild.
    EXPECT_EQ(main_window->game->level_count(), 2);
    EXPECT_EQ(current_dungeon, &main_window->game->levels[1]);
}

// A damaged save is named by what is wrong with it, any other file as no save.
TEST_F(OpenFileTest, AFileThatIsNoSaveShowsTheAlertThenTheDialog)
{
    MakeSave("good");
    std::ifstream in(Path("good"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4000u);

    struct Case {
        const char* name;
        std::vector<char> content; // empty: a folder of that name
        const char* why;
    };
    // The save ends in two level records of equal size. Half of the file is half of what precedes
    // them plus one whole record, which stops short of the end of level 1.
    std::vector<Case> cases = {
        {"cut.sav", std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2),
            "level 1 of 2 is cut short"},
        {"magic.sav", bytes, "not a Drekmor save file"},
        {"notes.txt", std::vector<char> {'h', 'e', 'l', 'l', 'o', '\n'}, "not a Drekmor save file"},
        {"folder", {}, "not a Drekmor save file"},
    };
    // Turns the 'e' (0x65) of the magic into 'E' (0x45); the rest of the file stays intact.
    cases[1].content[3] ^= 0x20;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content.empty()) {
            fs::create_directory(Path(c.name));
        } else {
            std::ofstream out(Path(c.name), std::ios::binary);
            out.write(c.content.data(), std::streamsize(c.content.size()));
        }
        Open(Path(c.name));
        std::string button;
        // The alert gives the last part of the path, not the whole of it. It must be answered
        // before the wait below, as the dialog comes back only afterwards.
        EXPECT_EQ(alert_text(&button), std::string("|Could not open ") + c.name + ": " + c.why);
        EXPECT_EQ(button, "OK");
        ASSERT_TRUE(headless::wait_idle());
        // A folder may fail when it is opened or when it is read, so either line will do for it.
        EXPECT_TRUE(c.content.empty()
                ? LogHas("Error reading file") || LogHas("Load fail, couldn't open file")
                : LogHas("Error reading file"));
        ExpectTheDialogAsBefore();

        dialog->Lock();
        dialog->Quit();
        dialog = nullptr;
        // The check above started a new game, and the next round expects no current dungeon.
        current_dungeon = nullptr;
    }
}

TEST_F(OpenFileTest, AMissingFileShowsTheAlertThenTheDialog)
{
    // One path lacks only the file, the other its parent folders too; the second alert names just
    // "game".
    for (std::string path : {Path("gone"), folder + "/no/such/folder/game"}) {
        SCOPED_TRACE(path);
        Open(path);
        std::string button;
        EXPECT_EQ(alert_text(&button),
            "|Could not open " + path.substr(path.rfind('/') + 1) + ": no such file");
        EXPECT_EQ(button, "OK");
        ExpectTheDialogAsBefore();

        dialog->Lock();
        dialog->Quit();
        dialog = nullptr;
        current_dungeon = nullptr;
    }
}

} // namespace
