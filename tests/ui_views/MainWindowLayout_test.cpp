// SPDX-License-Identifier: MIT
// The main window as the new-game dialog builds it: the panels at their
// frames in the order of adding, the shortcuts, the messenger, the map toggle,
// and one screenshot of a generated first level.
#include "ViewFixture.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "game/DungeonView.h"
#include "game/MainWindow.h"
#include "platform/app/Messenger.h"
#include "platform/display/Headless.h"
#include "ui/GroundView.h"
#include "ui/InfoView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <cstdlib>

using namespace views_test;

namespace {

// Each test gets a window of its own, built hidden in SetUp and ended in TearDown. The pointer is
// plain because Quit() deletes a BWindow. TearDown locks whatever `window` holds, so a test that
// quits the window itself must store a new one there before it returns.
class MainWindowLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whatever is printed to stdout while the window is built is captured and dropped, which
        // keeps it out of the test output.
        testing::internal::CaptureStdout();
        window = new MainWindow(BRect(50, 50, 849, 649));
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        // The global messenger targets this window, so it is emptied before the window is deleted.
        game_messenger = BMessenger();
        // Quit() must be called with the looper locked. It deletes the window, so no Unlock() or
        // delete may follow.
        window->Lock();
        window->Quit();
    }
    void ToggleByKey()
    {
        // Call this with the window unlocked: the window's own thread needs the lock to handle the
        // key, and wait_idle() lets it finish before the caller looks at the result.
        headless::key(window, RAW_KEY_M, "m", B_COMMAND_KEY);
        headless::wait_idle();
    }

    MainWindow* window = nullptr;
};

} // namespace

TEST_F(MainWindowLayout, FixedWindowOfEightHundredBySixHundred)
{
    // A BRect includes both edges, so 0 to 799 is 800 pixels; the frame's 50 to 849 gives the same
    // width.
    EXPECT_EQ(window->Bounds(), BRect(0, 0, 799, 599));
    EXPECT_STREQ(window->Title(), "Drekmor");
    EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
    EXPECT_EQ(window->Flags(), uint32(B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK));
    EXPECT_TRUE(window->IsHidden());
    // The looper runs although the window was never shown, so keys can be sent to a hidden window.
    EXPECT_TRUE(window->IsRunning());
}

TEST_F(MainWindowLayout, FivePanelsOnTheBackgroundInTheirOrder)
{
    window->Lock();
    ASSERT_EQ(window->CountChildren(), 1);
    BView* background = window->ChildAt(0);
    EXPECT_EQ(background->Frame(), BRect(0, 0, 799, 599));
    EXPECT_STREQ(background->Name(), "");
    struct Panel {
        BView* view;
        BRect frame;
        uint32 resizing;
    } panels[] = {
        {window->player_view, BRect(18, 425, 501, 583), B_FOLLOW_BOTTOM + B_FOLLOW_RIGHT},
        {window->info_view, BRect(522, 192, 784, 405), B_FOLLOW_TOP_BOTTOM + B_FOLLOW_RIGHT},
        {window->map_view, BRect(522, 17, 784, 175), B_FOLLOW_TOP + B_FOLLOW_RIGHT},
        {window->ground_view, BRect(522, 425, 784, 583), B_FOLLOW_NONE},
        {window->dungeon_view, BRect(18, 17, 501, 405), B_FOLLOW_ALL_SIDES},
    };
    // The index in the table is the child index, so the count has to match before the loop asks
    // for each child.
    ASSERT_EQ(background->CountChildren(), 5);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(panels[i].view->Name());
        EXPECT_EQ(background->ChildAt(i), panels[i].view);
        EXPECT_EQ(panels[i].view->Frame(), panels[i].frame);
        EXPECT_EQ(panels[i].view->ResizingMode(), panels[i].resizing);
    }
    EXPECT_EQ(window->dungeon_view->map, window->map_view);
    EXPECT_EQ(window->CurrentFocus(), window->dungeon_view);
    window->Unlock();
}

TEST_F(MainWindowLayout, ShortcutsMessengerAndFilePanels)
{
    window->Lock();
    // Shortcuts imply the command key, so 0 means Command alone, the combination ToggleByKey()
    // sends.
    EXPECT_TRUE(window->HasShortcut('m', 0));
    EXPECT_TRUE(window->HasShortcut('s', 0));
    EXPECT_TRUE(window->HasShortcut('o', 0));
    EXPECT_TRUE(window->HasShortcut('r', B_SHIFT_KEY));
    EXPECT_NE(window->save_panel, nullptr);
    EXPECT_NE(window->open_panel, nullptr);
    window->Unlock();
    BLooper* looper = nullptr;
    game_messenger.Target(&looper);
    EXPECT_EQ(looper, window);
    EXPECT_EQ(key_bindings[0], 56);
}

TEST_F(MainWindowLayout, CommandMHidesTheMapAndGrowsTheLogUpward)
{
    window->Lock();
    // This line is added before the first toggle to prove that two resizes leave the log's text
    // alone.
    window->info_view->AddText("a line that survives", *be_plain_font, std_txt);
    window->Unlock();
    ToggleByKey();
    window->Lock();
    // The top rises by 158, the difference between the map's edges (175 - 17), so 192 becomes 34
    // while the bottom stays at 405.
    EXPECT_EQ(window->info_view->Frame(), BRect(522, 34, 784, 405));
    // The map is only detached: the pointer stays valid, and the second toggle puts the same view
    // back at its old frame.
    EXPECT_EQ(window->map_view->Window(), nullptr);
    window->Unlock();

    ToggleByKey();
    window->Lock();
    EXPECT_EQ(window->info_view->Frame(), BRect(522, 192, 784, 405));
    EXPECT_EQ(window->map_view->Window(), window);
    EXPECT_EQ(window->map_view->Frame(), BRect(522, 17, 784, 175));
    EXPECT_STREQ(window->info_view->lines[0], "a line that survives");
    window->Unlock();
}

TEST_F(MainWindowLayout, GapsShowTheBackgroundPicture)
{
    window->Show();
    headless::wait_idle();
    // Between the dungeon view and the map, nothing but the background.
    rgb_color gap = headless::pixel(window, 510, 200);
    // The grey expected when there is no picture. The path is relative, so the branch taken
    // depends on the directory the test runs in.
    rgb_color plain = {216, 216, 216, 255};
    if (access("gfx/murkel layout", R_OK) == 0)
        EXPECT_NE(gap, plain);
    else
        EXPECT_EQ(gap, plain);
}

// A first level generated with the shipped plug-ins, drawn and saved to
// ui_views_screenshot.png in the build tree for a person to look at.
TEST_F(MainWindowLayout, ScreenshotOfAGeneratedFirstLevel)
{
    if (access("gfx/murkel layout", R_OK) != 0 || access("add-ons", R_OK) != 0)
        GTEST_SKIP() << "the picture set or the plug-ins are not built";
    CreatureInfoSet creatureInfos;
    ObjectInfoSet objectInfos;
    Graphics graphics;
    g_graphics = &graphics;
    testing::internal::CaptureStdout();
    objectInfos.LoadAddons("add-ons");
    creatureInfos.LoadAddons("add-ons");
    CreatureInfo* warrior = creatureInfos.FindCreature("Warrior");
    ASSERT_NE(warrior, nullptr);
    // A fixed seed makes random() give the same sequence in every run.
    srandom(7);
    window->Show();
    // The window is already shown and its thread may draw, so the level is set up and generated
    // under the lock.
    window->Lock();
    window->Setup(&graphics, &creatureInfos, &objectInfos);
    Creature* player = warrior->Create();
    strcpy(player->name, "Tester");
    window->Generate(player, 1, 128);
    window->Unlock();
    headless::wait_idle();
    testing::internal::GetCapturedStdout();

    // The player's square is drawn in the view and red on the map.
    window->Lock();
    Pos at = player->pos;
    int32 left = window->dungeon_view->left, top = window->dungeon_view->top;
    window->Unlock();
    // The visible tiles run from left to left + 14 and from top to top + 11; with left at 40,
    // columns 40 to 54 pass.
    EXPECT_GE(at.x - left, 0);
    EXPECT_LT(at.x - left, 15);
    EXPECT_GE(at.y - top, 0);
    EXPECT_LT(at.y - top, 12);
    EXPECT_EQ(headless::save_png(window, "ui_views_screenshot.png"), B_OK);

    // The level must go before the plug-ins whose code its creatures run.
    window->Lock();
    window->Quit();
    // The sets and pictures are locals, destroyed before TearDown runs, so the old window has to
    // end here. The new one gives TearDown something to lock and quit.
    window = new MainWindow(BRect(50, 50, 849, 649));
    g_graphics = nullptr;
    graphics.UnloadAll();
}
