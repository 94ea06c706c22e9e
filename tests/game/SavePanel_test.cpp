// SPDX-License-Identifier: MIT
// The save and open panels as the player uses them over a running game: a
// typed path is taken once, a failed save is shown, the game behind an open
// panel takes no input, and loading over unsaved turns asks first.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/Morgue.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/TextControl.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FilePanel.h"
#include "platform/storage/Path.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

constexpr int32 kRawS = RAW_KEY_A + 1;
constexpr int32 kRawO = RAW_KEY_Q + 8;
constexpr int32 kRawD = RAW_KEY_A + 2;

class SavePanelTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        char tmpl[] = "/tmp/drekmor-savepanel-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override
    {
        // A panel left showing would block nothing, but keep the runs apart.
        if (window_messenger.LockTarget()) {
            window->save_panel->Hide();
            window->open_panel->Hide();
            window->Unlock();
        }
        GameTest::TearDown();
        chmod(folder.c_str(), 0700);
        fs::remove_all(folder);
    }

    // The panels open here.
    void PanelsIn(const fs::path& where)
    {
        window->Lock();
        window->panel_folder = where.string();
        window->Unlock();
    }

    BFilePanel* Panel(bool save) { return save ? window->save_panel : window->open_panel; }
    bool Showing(bool save) { return Panel(save)->IsShowing(); }

    void PanelKey(bool save, int32 raw, const char* bytes)
    {
        headless::key(Panel(save)->Window(), raw, bytes);
        headless::wait_idle(2000000);
    }

    // What the save panel's name field holds.
    std::string NameField()
    {
        BWindow* panel = window->save_panel->Window();
        std::string text;
        if (panel->Lock()) {
            if (auto* name = dynamic_cast<BTextControl*>(panel->FindView("name")))
                text = name->Text();
            panel->Unlock();
        }
        return text;
    }

    std::string PanelFolder(bool save)
    {
        entry_ref ref;
        if (Panel(save)->GetPanelDirectory(&ref) != B_OK)
            return "";
        BPath path(&ref);
        return path.Path() ? path.Path() : "";
    }

    void SaveInto(const fs::path& where, const char* name)
    {
        entry_ref dir;
        ASSERT_EQ(get_ref_for_path(where.c_str(), &dir), B_OK);
        BMessage save(MSG_SAVE_GAME);
        save.AddRef("directory", &dir);
        save.AddString("name", name);
        window->PostMessage(&save);
    }

    fs::path folder;
};

// Fault: the name field kept "../y", so each Ctrl+S, Enter went one folder higher.
TEST_F(SavePanelTest, ATypedPathIsTakenOnceAndTheNextSaveGoesToTheSameFile)
{
    fs::create_directories(folder / "a" / "b");
    NewGame(1);
    PanelsIn(folder / "a" / "b");

    Key(kRawS, B_COMMAND_KEY, "s");
    ASSERT_TRUE(Showing(true));
    headless::type(window->save_panel->Window(), "../y");
    PanelKey(true, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Log(1).at(0), "Save complete");
    ASSERT_TRUE(fs::exists(folder / "a" / "y"));
    EXPECT_EQ(NameField(), "y");
    EXPECT_EQ(fs::path(PanelFolder(true)), folder / "a");

    // A turn, then the same two keys again: the same file, no question.
    Key(RAW_KEY_KP_5);
    fs::remove(folder / "a" / "y");
    Key(kRawS, B_COMMAND_KEY, "s");
    ASSERT_TRUE(Showing(true));
    EXPECT_EQ(NameField(), "y");
    PanelKey(true, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(find_alert(), nullptr);
    EXPECT_FALSE(Showing(true));
    EXPECT_TRUE(fs::exists(folder / "a" / "y"));
    EXPECT_FALSE(fs::exists(folder / "y"));
}

// Fault: a save that failed only said so in the log.
TEST_F(SavePanelTest, AFailedSaveShowsAnAlertWithThePathAndTheReason)
{
    NewGame(1);
    fs::path locked = folder / "locked";
    fs::create_directory(locked);
    chmod(locked.c_str(), 0555);

    SaveInto(locked, "x");
    std::string button;
    EXPECT_EQ(alert_text(&button),
        "Save failed|The game was not saved.\n\nCould not write " + (locked / "x").string()
            + ": permission denied.");
    EXPECT_EQ(button, "Ok");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Log(1).at(0), "Save fail, couldn't create file");
    EXPECT_FALSE(fs::exists(locked / "x"));
}

// Fault: steps, the drop prompt and clicks reached the game behind a panel.
TEST_F(SavePanelTest, WhileAPanelShowsTheGameTakesNoKeysAndNoClicks)
{
    NewGame(1);
    EmptyLevel();
    PanelsIn(folder);
    // The open panel first: with no turn played it opens without a question.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save panel" : "open panel");
        Key(save ? kRawS : kRawO, B_COMMAND_KEY, save ? "s" : "o");
        ASSERT_EQ(find_alert(), nullptr);
        ASSERT_TRUE(Showing(save));
        Pos before = Player()->pos;
        int32 turns = window->game->record.turns;
        std::vector<std::string> log = Log();

        Key(RAW_KEY_KP_5);
        Key(RAW_KEY_KP_6);
        Key(kRawD, 0, "d");
        Key(RAW_KEY_Q + 6, 0, "u"); // a vi step
        // A click two squares away would walk there.
        BPoint square = window->dungeon_view->ConvertToParent(
            BPoint(float((Player()->pos.x - window->dungeon_view->left + 2) * 32 + 16),
                float((Player()->pos.y - window->dungeon_view->top) * 32 + 16)));
        window->Activate();
        ASSERT_TRUE(headless::wait_idle());
        headless::click(window, square);
        ASSERT_TRUE(headless::wait_idle());
        // The click brought the panel to the front, with the keyboard.
        EXPECT_EQ(kit::display()->KeyWindow(), Panel(save)->Window()->DisplayPeer()->Id());

        EXPECT_EQ(Player()->pos, before);
        EXPECT_EQ(window->game->record.turns, turns);
        EXPECT_EQ(Log(), log);
        EXPECT_TRUE(Showing(save));

        PanelKey(save, RAW_KEY_ESCAPE, "\x1b");
        ASSERT_FALSE(Showing(save));
    }
    // With the panels gone, keys play again.
    int32 turns = window->game->record.turns;
    Key(RAW_KEY_KP_5);
    EXPECT_EQ(window->game->record.turns, turns + 1);
}

// Loading over turns that were never saved asks first; nothing else does.
TEST_F(SavePanelTest, LoadingOverUnsavedTurnsAsksFirst)
{
    NewGame(1);
    PanelsIn(folder);
    const std::string question
        = "Load a game|Load another game? The game in progress has not been saved.";
    struct Step {
        const char* what;
        int turns; // played before Ctrl+O
        bool save; // saved after them
        const char* answer; // typed into the question; null: no question
        bool panel; // the open panel shows after it
    } steps[] = {
        {"a new game", 0, false, nullptr, true},
        {"a turn played, Cancel", 1, false, "\n", false},
        {"still unsaved, Escape", 0, false, "\x1b", false},
        {"still unsaved, Load", 0, false, "l", true},
        {"saved since", 2, true, nullptr, true},
        {"a turn after the save", 1, false, "\n", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < s.turns; i++)
            Key(RAW_KEY_KP_5);
        if (s.save) {
            SaveInto(folder, "kept");
            ASSERT_TRUE(headless::wait_idle());
            ASSERT_EQ(Log(1).at(0), "Save complete");
        }
        headless::key(window, kRawO, "o", B_COMMAND_KEY);
        if (s.answer != nullptr) {
            std::string button;
            EXPECT_EQ(alert_text(&button, s.answer), question);
            EXPECT_EQ(button, "Load");
        }
        ASSERT_TRUE(headless::wait_idle());
        EXPECT_EQ(find_alert(), nullptr);
        EXPECT_EQ(Showing(false), s.panel);
        if (Showing(false))
            PanelKey(false, RAW_KEY_ESCAPE, "\x1b");
    }

    // A game just loaded has nothing unsaved.
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path((folder / "kept").c_str(), &ref), B_OK);
    BMessage load(MSG_LOAD_GAME);
    load.AddRef("refs", &ref);
    window->PostMessage(&load);
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_EQ(Log(1).at(0), "Load complete");
    Key(kRawO, B_COMMAND_KEY, "o");
    EXPECT_EQ(find_alert(), nullptr);
    EXPECT_TRUE(Showing(false));
}

} // namespace
