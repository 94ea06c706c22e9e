// SPDX-License-Identifier: MIT
// The kept game's file is the program's own: a link standing in its place is
// neither written through nor read.
#include "GameFixture.h"

#include "game/ContinueFile.h"
#include "game/SetupWindow.h"
#include "platform/interface/Button.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ContinueFileTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        char tmpl[] = "/tmp/drekmor-continue-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        home = tmpl;
        path = continue_file_path();
        ASSERT_FALSE(path.empty());
        fs::create_directories(fs::path(path).parent_path());
        fs::remove(path);
    }
    void TearDown() override
    {
        GameTest::TearDown();
        fs::remove(path);
        fs::remove_all(home);
    }
    void Quit()
    {
        ASSERT_TRUE(window->Lock());
        window->Quit();
        window = nullptr;
        headless::wait_idle();
    }

    fs::path home; // stands for the user's home
    std::string path;
};

// A quit once replaced ~/notes.txt through a link at the kept game's name (or
// made the file a dangling link named): the link now gives way to the game.
TEST_F(ContinueFileTest, QuittingNeverWritesThroughALink)
{
    std::ofstream(home / "notes.txt") << "my notes";
    ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* what;
        fs::path target;
    } cases[] = {
        {"a link to a file of the user's", home / "notes.txt"},
        {"a dangling link", home / "new.txt"},
        {"a link to a FIFO", home / "fifo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        fs::create_symlink(c.target, path);
        if (window == nullptr) {
            window = new MainWindow(BRect(50, 50, 849, 649));
            window_messenger = BMessenger(window);
        }
        NewGame(1);
        Quit();
        EXPECT_EQ(read_text(home / "notes.txt"), "my notes");
        EXPECT_FALSE(fs::exists(home / "new.txt"));
        EXPECT_TRUE(fs::is_fifo(home / "fifo"));
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_TRUE(continue_file_usable());
    }
}

// A link to a sound save is not offered, and --continue (the same message)
// does not load it: the game the link names is not the one kept here.
TEST_F(ContinueFileTest, ALinkIsNotReadAsTheKeptGame)
{
    NewGame(1);
    Quit();
    ASSERT_TRUE(continue_file_usable());
    fs::rename(path, home / "elsewhere.dks");
    fs::create_symlink(home / "elsewhere.dks", path);
    EXPECT_FALSE(continue_file_usable());
    EXPECT_EQ(continue_file_to_read(), "");

    SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
    dialog->Show();
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_TRUE(dialog->Lock());
    EXPECT_FALSE(dialog->continue_button->IsEnabled());
    dialog->Unlock();
    dialog->PostMessage(MSG_CONTINUE_GAME);
    EXPECT_EQ(alert_text(), "|The game could not be continued: there is no game to continue");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(dialog->main_window->HasGame());
    EXPECT_TRUE(fs::is_symlink(path));
    if (dialog->Lock())
        dialog->Quit();
    headless::wait_idle();
}

} // namespace
