// SPDX-License-Identifier: MIT
// The new-game dialog's "Dungeon": offered, kept for the next start, and
// the game it starts made of that dungeon's kinds.
#include "../game/GameFixture.h"

#include "core/GameMessage.h"
#include "game/ContinueFile.h"
#include "game/DungeonKind.h"
#include "game/SetupWindow.h"
#include "platform/app/Message.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"

#include <filesystem>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

// Drives the dialog from outside as a user would, by posted messages and a key press, and waits
// for the program to go idle before looking at the result. SetUp removes the settings file and the
// continue file, so each test begins from the dialog's defaults.
class DungeonChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shared = &Shared::Get();
        set_extended_addon_folder(DREKMOR_BUILD_DIR "/test-addons/extended-fixture");
        fs::remove(std::string(getenv("XDG_CONFIG_HOME")) + "/drekmor/drekmor.conf");
        unlink(continue_file_path().c_str());
        Open();
    }
    void TearDown() override
    {
        Close();
        set_extended_addon_folder("");
        g_graphics = &shared->graphics;
    }
    void Open()
    {
        dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        ASSERT_TRUE(headless::wait_idle());
    }
    // Alerts are answered first, until none is found. Quit needs the window locked and deletes it,
    // so there is no Unlock and the pointer is cleared; a failed Lock skips the Quit.
    void Close()
    {
        while (find_alert() != nullptr)
            alert_text();
        headless::wait_idle();
        if (dialog != nullptr && dialog->Lock())
            dialog->Quit();
        headless::wait_idle();
        dialog = nullptr;
    }
    // Only the continue file is removed here. The settings file stays, so a choice that shows in
    // the new dialog was kept from the old one.
    void Reopen()
    {
        Close();
        unlink(continue_file_path().c_str());
        Open();
    }
    void Choose(dungeon_kind kind)
    {
        BMessage choice(MSG_SET_DUNGEON);
        choice.AddInt32("dungeon", kind == dungeon_kind::extended ? 1 : 0);
        dialog->PostMessage(&choice);
        headless::wait_idle();
    }
    // What the dialog offers: "dungeon|class|the classes".
    std::string Shown()
    {
        // The fields belong to the dialog's own thread, so all of them are read under one lock and
        // describe the same moment.
        dialog->Lock();
        std::string shown = std::string(dialog->dungeon_field->ChoiceLabel()) + "|"
            + dialog->class_field->ChoiceLabel() + "|";
        BMenu* classes = dialog->class_field->Menu();
        for (int32 i = 0; i < classes->CountItems(); i++)
            shown += std::string(i ? "," : "") + classes->ItemAt(i)->Label();
        dialog->Unlock();
        return shown;
    }
    // Enter starts the game from the dialog. TheGame() goes through dialog->main_window, so it may
    // be called only after this.
    void Generate()
    {
        headless::key(dialog, RAW_KEY_ENTER, "\n");
        ASSERT_TRUE(headless::wait_idle(30000000));
    }
    Game& TheGame() { return *dialog->main_window->game; }

    Shared* shared = nullptr;
    SetupWindow* dialog = nullptr;
};

TEST_F(DungeonChoiceTest, ClassicFirstThenTheLastChoiceWithItsClasses)
{
    EXPECT_EQ(Shown(), "Classic|Warrior|Warrior");
    Choose(dungeon_kind::extended);
    EXPECT_EQ(Shown(), "Extended|Warrior|Warrior,fx_rogue");
    Generate();
    ASSERT_EQ(TheGame().level_count(), 1);
    EXPECT_TRUE(TheGame().record.extended);
    // The Extended Warrior: it starts with its shield.
    Creature* player = TheGame().creatures.Find(1);
    ASSERT_NE(player, nullptr);
    dialog->main_window->Lock();
    // Both dungeons label this class "Warrior", so the label cannot tell them apart. The off hand
    // can: filled at the start of an Extended game, empty in a Classic one.
    EXPECT_NE(player->FindEquiped(equip_off_hand), nullptr);
    dialog->main_window->Unlock();

    Reopen();
    EXPECT_EQ(Shown(), "Extended|Warrior|Warrior,fx_rogue");
    Choose(dungeon_kind::classic);
    EXPECT_EQ(Shown(), "Classic|Warrior|Warrior");
    Generate();
    EXPECT_FALSE(TheGame().record.extended);
    player = TheGame().creatures.Find(1);
    ASSERT_NE(player, nullptr);
    dialog->main_window->Lock();
    EXPECT_EQ(player->FindEquiped(equip_off_hand), nullptr);
    dialog->main_window->Unlock();
    Reopen();
    EXPECT_EQ(Shown(), "Classic|Warrior|Warrior");
}

TEST_F(DungeonChoiceTest, AClassOnlyExtendedOffersFallsBackWithTheDungeon)
{
    Choose(dungeon_kind::extended);
    BMessage rogue(MSG_PLAYER_CLASS);
    rogue.AddString("class", "fx_rogue");
    dialog->PostMessage(&rogue);
    headless::wait_idle();
    EXPECT_EQ(Shown(), "Extended|fx_rogue|Warrior,fx_rogue");
    // The chosen class is not in Classic's list, so the dialog must move to one that is, here
    // Warrior.
    Choose(dungeon_kind::classic);
    EXPECT_EQ(Shown(), "Classic|Warrior|Warrior");
}

TEST_F(DungeonChoiceTest, ExtendedWithoutItsPluginsSaysSoAndStaysClassic)
{
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    const std::string empty
        = fs::temp_directory_path() / ("drekmor-none-" + std::to_string(getpid()));
    fs::create_directories(empty);
    set_extended_addon_folder(empty);
    BMessage choice(MSG_SET_DUNGEON);
    choice.AddInt32("dungeon", 1);
    dialog->PostMessage(&choice);
    // The alert is read before any wait for idle, since the dialog has not finished with the
    // message until it is answered. Nothing stands before the bar because this alert has no title.
    EXPECT_EQ(alert_text(),
        "|The Extended dungeon is not installed: there is no plug-in in " + empty + ".");
    headless::wait_idle();
    EXPECT_EQ(Shown(), "Classic|Warrior|Warrior");
    fs::remove_all(empty);
}

} // namespace
