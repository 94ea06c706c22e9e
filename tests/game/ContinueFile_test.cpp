// SPDX-License-Identifier: MIT
// The kept game: only the game it holds removes it, a quit whose save fails
// asks, the record goes with it over sittings, and it lives in the state
// folder.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/ContinueFile.h"
#include "game/Morgue.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FilePanel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> names_in(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

class KeptGameTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        path = continue_file_path();
        ASSERT_FALSE(path.empty());
        fs::remove_all(path);
        fs::remove(path + kRecordSuffix);
        char tmpl[] = "/tmp/drekmor-kept-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override
    {
        GameTest::TearDown();
        fs::remove_all(folder);
        fs::remove_all(path);
        fs::remove(path + kRecordSuffix);
    }

    // The window ends as the program's end ends it, its game kept.
    void Quit()
    {
        ASSERT_TRUE(window->Lock());
        window_thread = window->Thread();
        window->Quit();
        EndOfWindowThread();
        headless::wait_idle();
    }
    // The next start of the program: a fresh window with nothing in it.
    void Reopen()
    {
        if (window_messenger.LockTarget()) {
            window_thread = window->Thread();
            window->Quit();
        }
        EndOfWindowThread();
        headless::wait_idle();
        window = new MainWindow(BRect(50, 50, 849, 649));
        window_messenger = BMessenger(window);
        window_thread = window->Thread();
        window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
        window->Show();
    }
    void Open(const std::string& file)
    {
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
        BMessage load(MSG_LOAD_GAME);
        load.AddRef("refs", &ref);
        window->PostMessage(&load);
        ASSERT_TRUE(headless::wait_idle());
        ASSERT_EQ(Log(1).at(0), "Load complete");
    }
    void SaveAs(const fs::path& dir, const char* name)
    {
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(dir.c_str(), &ref), B_OK);
        BMessage message(MSG_SAVE_GAME);
        message.AddRef("directory", &ref);
        message.AddString("name", name);
        window->PostMessage(&message);
        ASSERT_TRUE(headless::wait_idle());
    }
    // A monster whose turn kills the player; the next turn ends the game.
    void Die()
    {
        ASSERT_NE(Level(), nullptr) << "no game to end";
        ASSERT_TRUE(window->Lock());
        Killer* killer = new Killer;
        window->game->creatures.Add(killer, true);
        killer->pos = Pos(-1, -1, Level()->Level());
        window->Unlock();
        KeyToAlert(RAW_KEY_KP_5);
        EXPECT_EQ(alert_text(), "YOU DIED|Bad news, you just died!");
        headless::wait_idle();
    }
    // The morgue file the game that just ended wrote.
    std::string NewestMorgue(const std::set<std::string>& before)
    {
        for (const std::string& name : names_in(Morgue()))
            if (!before.count(name))
                return read_text(Morgue() / name);
        return "";
    }
    fs::path Morgue() { return fs::path(getenv("XDG_DATA_HOME")) / "drekmor" / "morgue"; }
    fs::path Saves() { return fs::path(getenv("XDG_DATA_HOME")) / "drekmor" / "saves"; }

    std::string path;
    fs::path folder;
};

// Catches another game deleting the kept one when it ends: a new game and
// a game opened from a copy of the kept file both end and leave it; only the
// game loaded from the kept file itself removes it (with its record).
TEST_F(KeptGameTest, OnlyTheGameTheKeptFileHoldsRemovesIt)
{
    NewGame(1, 11);
    Key(RAW_KEY_KP_5);
    Quit();
    const std::string kept = read_text(path);
    ASSERT_FALSE(kept.empty());
    fs::copy_file(path, folder / "copy.dks");

    struct {
        const char* how;
        std::function<void()> start;
    } others[] = {
        {"a new game", [&] { NewGame(1, 22); }},
        {"a copy of the kept game", [&] { Open((folder / "copy.dks").string()); }},
    };
    for (auto& other : others) {
        SCOPED_TRACE(other.how);
        Reopen();
        other.start();
        Die();
        EXPECT_EQ(read_text(path), kept) << "the kept game is gone";
    }

    Reopen();
    Open(path);
    Die();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + kRecordSuffix));
    Quit();
    EXPECT_FALSE(fs::exists(path)) << "a finished game is kept again";
}

// Catches a new game written over the kept one when it is quit: the one kept
// before goes to the saves folder first, whole, where Ctrl+O finds it.
TEST_F(KeptGameTest, QuittingAnotherGameMovesTheKeptOneToTheSaves)
{
    NewGame(1, 11);
    Quit();
    const std::string first = read_text(path);
    const std::set<std::string> before = names_in(Saves());

    Reopen();
    NewGame(1, 22);
    Quit();
    EXPECT_NE(read_text(path), first);
    std::vector<std::string> moved;
    for (const std::string& name : names_in(Saves()))
        if (!before.count(name))
            moved.push_back(name);
    ASSERT_EQ(moved.size(), 2u) << "the game and its record";
    EXPECT_EQ(read_text(Saves() / moved[0]), first);
    EXPECT_EQ(moved[1], moved[0] + kRecordSuffix);
    for (const std::string& name : moved)
        fs::remove(Saves() / name);
}

// Catches a quit whose save fails closing the window: it stays and asks,
// with the reason; Retry keeps the game once the fault is gone, "Save as…"
// quits once the game is saved there, and "Quit without keeping" quits.
TEST_F(KeptGameTest, AQuitWhoseSaveFailsAsksAndTheWindowStays)
{
    struct {
        const char* answer;
        bool kept;
    } answers[] = {{"r", true}, {"s", false}, {"q", false}};
    for (auto& a : answers) {
        SCOPED_TRACE(a.answer);
        Reopen();
        NewGame(1, 33);
        // continue.dks is a folder: no save can take its place.
        fs::create_directories(path);
        window->PostMessage(B_QUIT_REQUESTED);
        for (int i = 0; i < 200 && find_alert() == nullptr; i++)
            snooze(10000);
        ASSERT_TRUE(window_messenger.IsValid()) << "the window went without asking";
        if (a.kept)
            fs::remove(path);
        std::string first;
        EXPECT_EQ(alert_text(&first, a.answer),
            "Quit|The game could not be kept to continue: is a folder.\n\nRetry, save it in a "
            "file of your choice, or quit and lose it.");
        EXPECT_EQ(first, "Quit without keeping");
        headless::wait_idle();
        if (a.answer[0] == 's') {
            ASSERT_TRUE(window_messenger.IsValid());
            ASSERT_TRUE(window->Lock());
            EXPECT_TRUE(window->save_panel->IsShowing());
            window->Unlock();
            SaveAs(folder, "mine.dks");
            EXPECT_TRUE(fs::exists(folder / "mine.dks"));
        }
        for (int i = 0; i < 200 && window_messenger.IsValid(); i++)
            snooze(10000);
        EXPECT_FALSE(window_messenger.IsValid()) << "the window stayed after the answer";
        EndOfWindowThread();
        EXPECT_EQ(fs::is_regular_file(path), a.kept);
        fs::remove_all(path);
    }
}

// Catches a continued game starting a blank record: the turns, the seed and
// the deepest level of every sitting end in one record.
TEST_F(KeptGameTest, AGamePlayedOverSittingsEndsWithOneRecord)
{
    NewGame(2, 44);
    const game_record first = window->game->record;
    for (int i = 0; i < 3; i++)
        Key(RAW_KEY_KP_5);
    Quit();
    ASSERT_TRUE(fs::exists(path + kRecordSuffix));

    Reopen();
    Open(path);
    const game_record& record = window->game->record;
    EXPECT_EQ(record.turns, 3);
    EXPECT_EQ(record.name, first.name);
    EXPECT_EQ(record.kind, "Warrior");
    EXPECT_EQ(record.seed_known, first.seed_known);
    EXPECT_EQ(record.seed, first.seed);
    EXPECT_EQ(record.levels, 2);
    Key(RAW_KEY_KP_5);
    const std::set<std::string> before = names_in(Morgue());
    Die();
    const std::string morgue = NewestMorgue(before);
    EXPECT_NE(morgue.find("Name: " + first.name + "\n"), std::string::npos) << morgue;
    EXPECT_NE(morgue.find("Class: Warrior\n"), std::string::npos) << morgue;
    EXPECT_NE(morgue.find("Turns: 5\n"), std::string::npos) << morgue;
    EXPECT_NE(morgue.find("Levels: 2\n"), std::string::npos) << morgue;
}

// Catches a record used with a save it does not belong to: missing, of
// another state of the game, or no record at all, the save still loads, with
// a record started from what it holds.
TEST_F(KeptGameTest, ARecordThatIsNotTheSavesOwnIsNotUsed)
{
    NewGame(1, 55);
    const std::string name = window->game->record.name;
    for (int i = 0; i < 2; i++)
        Key(RAW_KEY_KP_5);
    SaveAs(folder, "early.dks");
    Key(RAW_KEY_KP_5);
    SaveAs(folder, "late.dks");
    const std::string early = read_text(folder / "early.dks.record");
    ASSERT_NE(early.find("turns=2\n"), std::string::npos) << early;

    struct {
        const char* what;
        std::string record; // empty: none at all
    } cases[] = {
        {"none", ""},
        {"another state's", early},
        {"not a record", "turns=900\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder / "late.dks.record");
        if (!c.record.empty())
            std::ofstream(folder / "late.dks.record", std::ios::binary) << c.record;
        Reopen();
        Open((folder / "late.dks").string());
        const game_record& record = window->game->record;
        EXPECT_EQ(record.turns, 0);
        EXPECT_FALSE(record.seed_known);
        EXPECT_EQ(record.name, name);
        EXPECT_EQ(record.kind, "Warrior");
        EXPECT_EQ(record.levels, 1);
        EXPECT_EQ(record.deepest, 1);
    }
}

// Catches the kept game staying in the data folder: it is state, and one
// left there by an earlier version is moved once, with its record.
TEST_F(KeptGameTest, TheKeptGameIsStateAndAnOldOneIsMovedThere)
{
    EXPECT_EQ(path, std::string(getenv("XDG_STATE_HOME")) + "/drekmor/continue.dks");
    NewGame(1, 66);
    SaveAs(folder, "game.dks");
    const fs::path old = fs::path(getenv("XDG_DATA_HOME")) / "drekmor" / "continue.dks";
    fs::create_directories(old.parent_path());
    fs::copy_file(folder / "game.dks", old, fs::copy_options::overwrite_existing);
    fs::copy_file(folder / "game.dks.record", old.string() + kRecordSuffix,
        fs::copy_options::overwrite_existing);
    fs::remove_all(fs::path(path).parent_path());

    EXPECT_TRUE(continue_file_usable());
    EXPECT_EQ(read_text(path), read_text(folder / "game.dks"));
    EXPECT_EQ(read_text(path + kRecordSuffix), read_text(folder / "game.dks.record"));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_FALSE(fs::exists(old.string() + kRecordSuffix));
}

} // namespace
