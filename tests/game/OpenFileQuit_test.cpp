// SPDX-License-Identifier: MIT
// Quitting while the alert about a file named at start-up waits for its
// answer: the game window is gone by the time the alert returns.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/MainWindow.h"
#include "game/SetupWindow.h"
#include "platform/app/Message.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace game_test;

namespace {

class OpenFileQuitTest : public GameTest {};

TEST_F(OpenFileQuitTest, TheGameWindowGoneWhileTheAlertWaitsIsNotTouched)
{
    // A file that is there but no save: the dialog has made way for the game.
    char path[] = "/tmp/drekmor-quit-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
    dialog->Show();
    BMessage open(MSG_OPEN_GAME);
    open.AddString("path", path);
    dialog->PostMessage(&open);
    for (int i = 0; i < 200 && find_alert() == nullptr; i++)
        snooze(10000);
    ASSERT_NE(find_alert(), nullptr);

    // As the application quits its windows: the game window goes first.
    MainWindow* game = dialog->main_window;
    ASSERT_TRUE(game->Lock());
    game->Quit();

    EXPECT_EQ(alert_text(),
        std::string("|Could not open ") + (strrchr(path, '/') + 1) + ": not a Drekmor save file");
    ASSERT_TRUE(headless::wait_idle());
    // Quitting goes on: the dialog is not brought back.
    EXPECT_TRUE(dialog->IsHidden());
    ASSERT_TRUE(dialog->Lock());
    dialog->Quit();
    current_dungeon = nullptr;
    unlink(path);
}

} // namespace
