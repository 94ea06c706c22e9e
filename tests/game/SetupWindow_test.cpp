// SPDX-License-Identifier: MIT
// The new-game dialog: its controls, its alerts, and the game it starts.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/ContinueFile.h"
#include "game/MainWindow.h"
#include "game/MainWindowPanels.h"
#include "game/Morgue.h"
#include "game/SetupWindow.h"
#include "platform/app/Message.h"
#include "platform/interface/Button.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/TextControl.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FilePanel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace game_test;

namespace {

class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shared = &Shared::Get();
        // Each test starts as on a first run: nothing remembered, no game
        // left off (the main window keeps its game when it goes).
        std::filesystem::remove(SettingsFile());
        unlink(continue_file_path().c_str());
        dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        ASSERT_TRUE(headless::wait_idle());
        quits_before = shared->app->CountMessages();
    }
    void TearDown() override
    {
        while (find_alert() != nullptr)
            alert_text();
        headless::wait_idle();
        if (dialog != nullptr && dialog->Lock())
            dialog->Quit();
        g_graphics = &shared->graphics;
    }

    // Sends what an item of the class menu carries, without opening the menu. Any string goes
    // through, including a class the menu does not list.
    void Choose(const char* className)
    {
        BMessage choice(MSG_PLAYER_CLASS);
        choice.AddString("class", className);
        dialog->PostMessage(&choice);
    }
    void Levels(int32 count)
    {
        BMessage choice(MSG_SET_LEVELS);
        choice.AddInt32("levels", count);
        dialog->PostMessage(&choice);
    }
    // Works on the text control directly and so needs the window's lock. The text is in place on
    // return, before any MSG_GENERATE posted afterwards.
    void SetName(const char* name)
    {
        dialog->Lock();
        dialog->name_field->SetText(name);
        dialog->Unlock();
    }
    // The player is the creature with id 1. The game is read without a lock, so call this only
    // after wait_idle().
    Creature* Player() { return dialog->main_window->game->creatures.Find(1); }

    // The project's own settings file, where the dialog keeps its last choices.
    static std::string SettingsFile()
    {
        return std::string(getenv("XDG_CONFIG_HOME")) + "/drekmor/drekmor.conf";
    }
    // A fresh dialog, as the next start of the program makes it.
    void Reopen()
    {
        if (dialog != nullptr && dialog->Lock())
            dialog->Quit();
        headless::wait_idle();
        dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        ASSERT_TRUE(headless::wait_idle());
    }
    // What the dialog shows: "levels|class|name".
    std::string Shown()
    {
        dialog->Lock();
        std::string shown = std::string(dialog->levels_field->ChoiceLabel()) + "|"
            + dialog->class_field->ChoiceLabel() + "|" + dialog->name_field->Text();
        dialog->Unlock();
        return shown;
    }

    Shared* shared = nullptr;
    // Set to null by tests that quit the dialog themselves, which tells TearDown() that there is
    // nothing left to close.
    SetupWindow* dialog = nullptr;
    int32 quits_before = 0;
};

TEST_F(SetupWindowTest, ControlsAreBuiltAsTheDialogDescribes)
{
    dialog->Lock();
    EXPECT_STREQ(dialog->Title(), "Setup Drekmor");
    EXPECT_EQ(dialog->Bounds(), BRect(0, 0, 350, 350));
    EXPECT_EQ(dialog->generate_button->Frame(), BRect(10, 10, 100, 40));
    EXPECT_STREQ(dialog->generate_button->Label(), "Generate");
    EXPECT_EQ(dialog->levels_field->Frame(), BRect(0, 50, 200, 80));
    EXPECT_STREQ(dialog->levels_field->Name(), "num_lev");
    EXPECT_EQ(dialog->class_field->Frame(), BRect(0, 110, 200, 130));
    EXPECT_STREQ(dialog->class_field->Name(), "player_class");
    EXPECT_STREQ(dialog->name_field->Text(), "Player");
    EXPECT_EQ(dialog->name_field->Frame(), BRect(0, 140, 200, 165));
    EXPECT_STREQ(dialog->name_field->Name(), "");
    EXPECT_STREQ(dialog->name_field->Label(), "Player name");
    EXPECT_STREQ(dialog->generate_button->Name(), "");
    EXPECT_EQ(dialog->DefaultButton(), dialog->generate_button);
    EXPECT_EQ(dialog->generate_button->Command(), uint32(MSG_GENERATE));
    EXPECT_STREQ(dialog->levels_field->Label(), "Number of levels");
    EXPECT_STREQ(dialog->class_field->Label(), "Player class");
    EXPECT_STREQ(dialog->levels_field->Menu()->Name(), "1");
    EXPECT_STREQ(dialog->class_field->Menu()->Name(), "");
    // On a first run the level field shows "1" and the class field the first
    // class, so Enter starts a game at once.
    EXPECT_STREQ(dialog->levels_field->ChoiceLabel(), "1");
    EXPECT_STREQ(dialog->class_field->ChoiceLabel(), "Warrior");

    BMenu* levels = dialog->levels_field->Menu();
    ASSERT_EQ(levels->CountItems(), 19);
    EXPECT_STREQ(levels->ItemAt(0)->Label(), "1");
    EXPECT_STREQ(levels->ItemAt(18)->Label(), "19");
    int32 count = 0;
    levels->ItemAt(18)->Message()->FindInt32("levels", &count);
    EXPECT_EQ(count, 19);

    // Only the kinds offered as classes.
    BMenu* classes = dialog->class_field->Menu();
    ASSERT_EQ(classes->CountItems(), 1);
    EXPECT_STREQ(classes->ItemAt(0)->Label(), "Warrior");
    const char* className = nullptr;
    EXPECT_EQ(classes->ItemAt(0)->Message()->what, uint32(MSG_PLAYER_CLASS));
    classes->ItemAt(0)->Message()->FindString("class", &className);
    EXPECT_STREQ(className, "Warrior");
    EXPECT_EQ(levels->ItemAt(18)->Message()->what, uint32(MSG_SET_LEVELS));
    dialog->Unlock();
    EXPECT_EQ(dialog->num_levels, 1);
    EXPECT_EQ(g_graphics, dialog->graphics);
    EXPECT_TRUE(dialog->main_window->IsHidden());
}

// Catches a fresh dialog whose class menu starts empty, so that Enter answers
// "You have to choose a class!": it starts on the first class offered.
TEST_F(SetupWindowTest, EnterInAFreshDialogStartsAGameOfTheFirstClass)
{
    headless::key(dialog, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle(30000000));
    EXPECT_EQ(find_alert(), nullptr);
    EXPECT_TRUE(dialog->IsHidden());
    EXPECT_FALSE(dialog->main_window->IsHidden());
    EXPECT_EQ(dialog->main_window->game->level_count(), 1) << "the level menu was left alone";
    ASSERT_NE(Player(), nullptr);
    EXPECT_STREQ(Player()->kind, "Warrior");
    EXPECT_STREQ(Player()->name, "Player");
    EXPECT_EQ(current_dungeon, &dialog->main_window->game->levels[0]);
}

TEST_F(SetupWindowTest, GenerateWithoutAClassAsksForOne)
{
    // No class, as when no plug-in offers one.
    Choose("");
    dialog->PostMessage(MSG_GENERATE);
    std::string button;
    EXPECT_EQ(alert_text(&button), "|You have to choose a class!");
    EXPECT_EQ(button, "OK");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(dialog->IsHidden());
    EXPECT_EQ(current_dungeon, nullptr);
    EXPECT_STREQ(dialog->class_field->ChoiceLabel(), "");

    // Choosing then starts the game; Enter is the "Generate" button.
    Choose("Warrior");
    ASSERT_TRUE(headless::wait_idle());
    headless::key(dialog, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle(30000000));
    EXPECT_TRUE(dialog->IsHidden());
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(current_dungeon, &dialog->main_window->game->levels[0]);
}

// Catches a dialog that forgets the last game's choices: the next start shows
// the name, level count and class of the game last started.
TEST_F(SetupWindowTest, TheNextStartShowsTheLastGamesChoices)
{
    Levels(3);
    SetName("Bram");
    ASSERT_TRUE(headless::wait_idle());
    headless::key(dialog, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle(30000000));
    ASSERT_EQ(dialog->main_window->game->level_count(), 3);

    Reopen();
    EXPECT_EQ(Shown(), "3|Warrior|Bram");
    // And Enter plays them again.
    headless::key(dialog, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle(30000000));
    EXPECT_EQ(dialog->main_window->game->level_count(), 3);
    ASSERT_NE(Player(), nullptr);
    EXPECT_STREQ(Player()->name, "Bram");

    // A cleared name is remembered as cleared: the class's own name is used.
    Reopen();
    SetName("");
    dialog->PostMessage(MSG_GENERATE);
    // The game before is kept: starting another is asked first.
    EXPECT_EQ(alert_text(),
        "New game|A game is kept to continue. Start a new one anyway? It stays kept.");
    ASSERT_TRUE(headless::wait_idle(30000000));
    Reopen();
    EXPECT_EQ(Shown(), "3|Warrior|");
}

// The settings file is the user's to edit: what it says is shown where it
// makes sense, and the dialog's own defaults stand in for the rest.
TEST_F(SetupWindowTest, RememberedChoicesThatNoLongerFitFallBackToTheDefaults)
{
    const struct {
        const char* what;
        const char* file;
        const char* shown;
    } cases[] = {
        {"all kept", "new_game_name=Bram\nnew_game_levels=19\nnew_game_class=Warrior\n",
            "19|Warrior|Bram"},
        {"a class no plug-in offers", "new_game_class=Wizard\n", "1|Warrior|Player"},
        {"levels out of range", "new_game_levels=20\n", "1|Warrior|Player"},
        {"levels no number", "new_game_levels=3x\nnew_game_name=Ann\n", "1|Warrior|Ann"},
        {"other lines and keys", "# mine\nwhatever\ncolour=blue\nnew_game_levels=7\n",
            "7|Warrior|Player"},
        {"half a character cut off", "new_game_name=Bj\xc3\n", "1|Warrior|Bj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
        std::ofstream(SettingsFile()) << c.file;
        Reopen();
        EXPECT_EQ(Shown(), c.shown);
    }
}

// Catches the project's settings living in file attributes only: a copy of
// the settings folder made without them (cp, tar, a backup) kept none.
TEST_F(SetupWindowTest, TheLastChoicesAndFolderSurviveACopyOfTheSettings)
{
    const std::string config = getenv("XDG_CONFIG_HOME");
    const std::string saves = std::string(getenv("XDG_DATA_HOME")) + "/my saves";
    std::filesystem::create_directories(saves);
    Levels(3);
    SetName("Bram the Bold");
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle(30000000));
    ASSERT_TRUE(dialog->main_window->HasGame());
    ASSERT_TRUE(dialog->main_window->Lock());
    game_file_used(dialog->main_window, (saves + "/bram.dks").c_str());
    dialog->main_window->Unlock();
    ASSERT_TRUE(dialog->Lock());
    dialog->Quit();
    dialog = nullptr;
    headless::wait_idle();

    // cp without --preserve copies no attributes.
    const std::string copy = config + "-copy";
    std::filesystem::remove_all(copy);
    ASSERT_EQ(std::system(("cp -r '" + config + "' '" + copy + "'").c_str()), 0);
    struct Restore {
        std::string config, copy;
        ~Restore()
        {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            std::filesystem::remove_all(copy);
        }
    } restore {config, copy};
    setenv("XDG_CONFIG_HOME", copy.c_str(), 1);

    Reopen();
    EXPECT_EQ(Shown(), "3|Warrior|Bram the Bold");
    MainWindow* window = dialog->main_window;
    ASSERT_TRUE(window->Lock());
    show_open_panel(window);
    entry_ref shown;
    ASSERT_EQ(window->open_panel->GetPanelDirectory(&shown), B_OK);
    window->open_panel->Hide();
    window->Unlock();
    EXPECT_EQ(std::filesystem::path(shown.directory) / shown.name, std::filesystem::path(saves));
}

// A program that plays without a person gets the same game for the same
// seed whatever a person chose last, and leaves those choices as they were.
TEST_F(SetupWindowTest, AGameAskedForByAProgramNeitherUsesNorReplacesTheLastChoices)
{
    std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
    const std::string mine = "new_game_name=Bram\nnew_game_levels=3\nnew_game_class=Warrior\n";
    std::ofstream(SettingsFile()) << mine;
    Reopen();
    dialog->ShowAndGenerate("Warrior");
    ASSERT_TRUE(headless::wait_idle(30000000));
    ASSERT_TRUE(dialog->main_window->HasGame());
    EXPECT_EQ(dialog->main_window->game->level_count(), 1);
    EXPECT_STREQ(Player()->name, "Player");
    std::ifstream in(SettingsFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), mine);
}

// Catches Enter generating a new game while "Continue" is offered: the game
// left off is the default then; once it is refused, "Generate" is again.
TEST_F(SetupWindowTest, EnterContinuesTheGameLeftOffWhenOneIsOffered)
{
    std::string path = continue_file_path();
    unlink(path.c_str());
    // A game of 2 levels left off; the next start offers it.
    Levels(2);
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle(30000000));
    ASSERT_TRUE(dialog->Lock());
    dialog->Quit();
    dialog = nullptr;
    headless::wait_idle();
    ASSERT_TRUE(continue_file_usable());
    // The next game would be one level: Enter must not make it.
    std::ofstream(SettingsFile()) << "new_game_levels=1\n";

    Reopen();
    EXPECT_EQ(dialog->DefaultButton(), dialog->continue_button);
    headless::key(dialog, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle(30000000));
    EXPECT_EQ(find_alert(), nullptr);
    EXPECT_TRUE(dialog->IsHidden());
    ASSERT_TRUE(dialog->main_window->HasGame());
    EXPECT_EQ(dialog->main_window->game->level_count(), 2) << "a new game, not the kept one";
    // Its record goes on: the game's own, with the seed its record beside it keeps.
    EXPECT_EQ(dialog->main_window->game->record.levels, 2);
    EXPECT_TRUE(dialog->main_window->game->record.seed_known);

    // A kept game that cannot be read: refused, and Enter generates again.
    ASSERT_TRUE(dialog->Lock());
    dialog->Quit();
    dialog = nullptr;
    headless::wait_idle();
    {
        std::string kept;
        std::ifstream in(path, std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(in), {});
        std::ofstream(path, std::ios::binary | std::ios::trunc) << kept.substr(0, kept.size() / 2);
    }
    Reopen();
    ASSERT_EQ(dialog->DefaultButton(), dialog->continue_button);
    headless::key(dialog, RAW_KEY_ENTER, "\n");
    EXPECT_NE(alert_text().find("The game could not be continued"), std::string::npos);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(dialog->DefaultButton(), dialog->generate_button);
    headless::key(dialog, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle(30000000));
    ASSERT_TRUE(dialog->main_window->HasGame());
    EXPECT_EQ(dialog->main_window->game->level_count(), 1);
}

TEST_F(SetupWindowTest, NamesAndLevelCountsReachTheGame)
{
    Choose("Warrior");
    Levels(4);
    // 100 characters: the player's name keeps 63 of them.
    std::string name(100, 'n');
    SetName(name.c_str());
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle(30000000));
    EXPECT_EQ(dialog->main_window->game->level_count(), 4);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(std::string(Player()->name), name.substr(0, 63));
}

TEST_F(SetupWindowTest, ANameIsNeverCutInsideACharacter)
{
    Choose("Warrior");
    // 62 bytes and a two-byte letter: 63 bytes would end halfway through it.
    std::string name = std::string(62, 'a') + "\xc3\xa9";
    SetName(name.c_str());
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle(30000000));
    ASSERT_NE(Player(), nullptr);
    // The letter would make 62 + 2 = 64 bytes, so it is dropped whole and 62 bytes remain, one
    // fewer than the limit allows.
    EXPECT_EQ(std::string(Player()->name), std::string(62, 'a'));
}

TEST_F(SetupWindowTest, AnEmptyNameKeepsTheClassName)
{
    Choose("Warrior");
    SetName("");
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle(30000000));
    ASSERT_NE(Player(), nullptr);
    // With the field empty the creature is still called "Player", not "Warrior".
    EXPECT_STREQ(Player()->name, "Player");
}

TEST_F(SetupWindowTest, ASecondGenerateBuildsNoSecondGame)
{
    Choose("Warrior");
    // Both are posted without a wait between them, so the second can already be queued while the
    // first is building the game.
    dialog->PostMessage(MSG_GENERATE);
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle(30000000));
    MainWindow* main_window = dialog->main_window;
    int players = 0;
    // Counts every creature with id 1, because Find(1) would return one player even if a second
    // had been added.
    for (int32 i = 0; i < main_window->game->creatures.NumCreatures(); i++)
        players += main_window->game->creatures.CreatureAt(i)->id == 1;
    EXPECT_EQ(players, 1);
    EXPECT_EQ(current_dungeon, &main_window->game->levels[0]);
}

TEST_F(SetupWindowTest, AClassNobodyOffersEndsTheProgram)
{
    // The menu offers only "Warrior". Posting the message directly gets past it, so the failure
    // comes when the player is created.
    Choose("Wizard");
    dialog->PostMessage(MSG_GENERATE);
    std::string button;
    EXPECT_EQ(alert_text(&button), "ERROR|Fatal error, couldn't create player!");
    EXPECT_EQ(button, "Ok");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_GT(shared->app->CountMessages(), quits_before);
    EXPECT_EQ(current_dungeon, nullptr);
}

TEST_F(SetupWindowTest, ClosingTheDialogQuitsAndEndsTheMainWindowFirst)
{
    // Made while the main window still exists. The messenger can later be asked whether its target
    // is there without touching a destroyed window.
    BMessenger mainWindow(dialog->main_window);
    EXPECT_TRUE(dialog->QuitRequested());
    EXPECT_GT(shared->app->CountMessages(), quits_before);
    ASSERT_TRUE(dialog->Lock());
    dialog->Quit();
    dialog = nullptr;
    EXPECT_FALSE(mainWindow.IsValid());
}

// "Continue" is offered only for a file that reads as a save, loads it, and
// a damaged one is refused with the dialog kept.
TEST_F(SetupWindowTest, ContinueLoadsTheGameLeftOffAndRefusesADamagedOne)
{
    // Captures this rather than the pointer, so it reads whichever dialog is current as the test
    // replaces them.
    auto enabled = [this] {
        dialog->Lock();
        bool on = dialog->continue_button->IsEnabled();
        dialog->Unlock();
        return on;
    };
    // Earlier games here have left one off: start without.
    ASSERT_TRUE(dialog->Lock());
    // The dialog from SetUp() may have found an older file, so it is closed and a new one is built
    // after the file is removed.
    dialog->Quit();
    headless::wait_idle();
    std::string path = continue_file_path();
    unlink(path.c_str());
    dialog = new SetupWindow(BRect(50, 50, 400, 400));
    dialog->Show();
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(enabled());
    EXPECT_EQ(dialog->continue_button->Frame(), BRect(110, 10, 200, 40));

    // A game left off: a fresh dialog offers it, and Continue plays it.
    Choose("Warrior");
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_TRUE(dialog->Lock());
    dialog->Quit();
    dialog = nullptr;
    headless::wait_idle();
    ASSERT_TRUE(continue_file_usable());
    std::string kept;
    {
        std::ifstream in(path, std::ios::binary);
        // Held in memory so both rounds start from the same bytes, whatever loading did to the
        // file.
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The file is cut inside its first level: the header still reads as a save.
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before the next dialog looks at the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << (damaged ? kept.substr(0, kept.size() / 2) : kept);
        dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        ASSERT_TRUE(headless::wait_idle());
        // True in both rounds: the damage shows only when the levels are loaded, not when the
        // button is set up.
        EXPECT_TRUE(enabled());
        dialog->PostMessage(MSG_CONTINUE_GAME);
        if (damaged) {
            // The alert says why, as the log does.
            EXPECT_EQ(alert_text(), "|The game could not be continued: level 1 of 1 is cut short");
            ASSERT_TRUE(headless::wait_idle());
            EXPECT_FALSE(dialog->IsHidden());
            EXPECT_FALSE(dialog->main_window->HasGame());
            EXPECT_FALSE(enabled());
        } else {
            ASSERT_TRUE(headless::wait_idle());
            EXPECT_TRUE(dialog->IsHidden());
            EXPECT_TRUE(dialog->main_window->HasGame());
            // The intact round comes first and closes its dialog here, since the next round
            // overwrites the pointer. The damaged round is last and leaves its dialog to
            // TearDown().
            if (dialog->Lock()) {
                dialog->Quit();
                dialog = nullptr;
            }
            headless::wait_idle();
        }
    }
}

} // namespace

namespace {

// Catches a new game started over a kept one without a word: the dialog asks
// first; Cancel (Escape) changes nothing, Start makes the game, and the kept
// game stays as it was either way.
TEST_F(SetupWindowTest, StartingANewGameWhileOneIsKeptAsksFirst)
{
    Levels(2);
    dialog->PostMessage(MSG_GENERATE);
    ASSERT_TRUE(headless::wait_idle(30000000));
    Reopen();
    auto read = [] {
        std::ifstream in(continue_file_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string kept = read();
    ASSERT_FALSE(kept.empty());
    Levels(1);
    for (const char* answer : {"\x1b", "\n"}) {
        SCOPED_TRACE(answer[0] == '\n' ? "Start" : "Cancel");
        const bool start = answer[0] == '\n';
        dialog->PostMessage(MSG_GENERATE);
        std::string first;
        EXPECT_EQ(alert_text(&first, answer),
            "New game|A game is kept to continue. Start a new one anyway? It stays kept.");
        EXPECT_EQ(first, "Cancel");
        ASSERT_TRUE(headless::wait_idle(30000000));
        EXPECT_EQ(dialog->main_window->HasGame(), start);
        EXPECT_EQ(dialog->IsHidden(), start);
        EXPECT_EQ(read(), kept);
    }
    EXPECT_EQ(dialog->main_window->game->level_count(), 1);
}

} // namespace
