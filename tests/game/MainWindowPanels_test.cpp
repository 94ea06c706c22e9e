// SPDX-License-Identifier: MIT
// The save panel's folder on a first save: nothing is stored yet, which is no
// failure, so nothing may say "fail".
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/MainWindow.h"
#include "platform/app/Message.h"

#include <sys/xattr.h>

#include <cstdlib>
#include <string>

using namespace game_test;

namespace {

class MainWindowPanelsTest : public GameTest {};

TEST_F(MainWindowPanelsTest, AFirstSaveFindsNoFolderStoredAndSaysNoFailure)
{
    NewGame(1);
    // No folder stored from an earlier save in this process.
    const std::string settings = std::string(getenv("XDG_CONFIG_HOME")) + "/Drekmor.settings";
    removexattr(settings.c_str(), "user.panel_folder");
    testing::internal::CaptureStdout();
    window->PostMessage(MSG_OPEN_SAVE_PANEL);
    ASSERT_TRUE(headless::wait_idle());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("fail"), std::string::npos) << out;
}

} // namespace
