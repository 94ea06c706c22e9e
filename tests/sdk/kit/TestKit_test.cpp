// SPDX-License-Identifier: MIT
// The test kit itself: a seed makes the same game as the new-game dialog
// makes from it, the kit's own inputs never draw from random(), and a seeded
// game plays the same every time.
#include "addons/CreatureAddon.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "game/KitGame.h"
#include "game/MainWindow.h"
#include "game/MainWindowSave.h"
#include "platform/display/Headless.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/storage/File.h"
#include "testkit/TestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Compares games by the bytes of their save files: one driven by hand through the window against
// one made by the kit from the same seed, then two kit games against each other. It also checks
// that wrong input is answered with a reason. The suite starts the kit once and all tests share
// that session. Only one game is alive at a time, each being closed before the next is made.
const char kCave[] = DREKMOR_BUILD_DIR "/examples/cave-plugin/add-ons/libcave.so";

// The descriptor from mkstemp() only reserves the name, since BFile opens the path itself. The
// inner block closes that file before it is read back. Two empty results would compare equal, so
// the tests first assert that one is not empty.
std::vector<char> saved(Game& game)
{
    char path[] = "/tmp/drekmor-kit-test-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    {
        BFile file(path, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        write_game(game, &file);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    unlink(path);
    return bytes;
}

class TestKit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        ASSERT_TRUE(test_kit_start(kCave, &why)) << why;
        session = KitSession::Start(kCave, &why);
        ASSERT_NE(session, nullptr) << why;
    }
    static KitSession* session;
};

KitSession* TestKit::session = nullptr;

TEST_F(TestKit, ASeedMakesTheDialogsGameAndTheKitsStepsDrawNothing)
{
    // As the new-game dialog does it, with the same kinds, and three waits.
    MainWindow* window = new MainWindow(BRect(50, 50, 849, 649));
    // The seed is set before the player is created, so any draw made there or in Generate() comes
    // from the same sequence the kit gets from 9.
    srandom(9);
    Creature* player = session->creature_kinds->FindCreature("Warrior")->Create();
    window->Lock();
    window->Show();
    window->Setup(session->graphics, session->creature_kinds, session->object_kinds);
    window->Generate(player, 3, 128);
    window->Unlock();
    headless::wait_idle();
    for (int i = 0; i < 3; i++) {
        headless::key(window, RAW_KEY_KP_5);
        // Waiting after each key finishes one turn before the next begins.
        headless::wait_idle();
    }
    window->Lock();
    // The bytes are taken under the lock and before Quit(), which destroys the window.
    std::vector<char> dialogs = saved(*window->game);
    window->Quit();
    current_dungeon = nullptr;
    headless::wait_idle();

    ASSERT_FALSE(dialogs.empty());
    std::vector<char> kits;
    {
        // Same seed, same steps: the same file, byte for byte.
        KitGame direct(session, 9, 3);
        ASSERT_EQ(direct.Failure(), "");
        for (int i = 0; i < 3; i++)
            direct.Key(RAW_KEY_KP_5);
        direct.Lock();
        kits = saved(direct.State());
        direct.Unlock();
    }
    EXPECT_TRUE(kits == dialogs) << kits.size() << " and " << dialogs.size() << " bytes";
}

TEST_F(TestKit, ASeededGamePlaysTheSameEveryTime)
{
    std::vector<char> first, second;
    for (std::vector<char>* bytes : {&first, &second}) {
        KitGame game(session, 21, 2);
        // An empty string means the play went through; otherwise it holds the reason.
        ASSERT_EQ(game.Play(200, 50), "");
        game.Lock();
        *bytes = saved(game.State());
        game.Unlock();
    }
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
}

TEST_F(TestKit, AnotherPathOrNoSessionIsAnAnswerNotACrash)
{
    std::string why;
    // The suite has already started the kit with kCave, so a different path is refused and the
    // first set stays in use, as the cave_bat check shows.
    EXPECT_FALSE(test_kit_start(DREKMOR_BUILD_DIR "/add-ons", &why));
    EXPECT_NE(why.find("one set of plug-ins per program"), std::string::npos) << why;
    EXPECT_EQ(test_kit_creature_kinds(), std::vector<std::string> {"cave_bat"});
    // A game that failed to start can still be called: Play() repeats the reason, Level() gives
    // null and Count() gives 0.
    TestGame game(1, 1, "no_such_class");
    EXPECT_EQ(game.Failure(), "no player class is called no_such_class");
    EXPECT_EQ(game.Play(10), "no player class is called no_such_class");
    EXPECT_EQ(game.Level(), nullptr);
    EXPECT_EQ(game.Count("cave_bat"), 0);
}

} // namespace
