// SPDX-License-Identifier: MIT
// What the panels show after the stairs: the new level's square, not the old one.
#include "GameFixture.h"

#include "ui/GroundView.h"
#include "ui/IconView.h"

using namespace game_test;

TEST_F(GameTest, TheGroundPanelShowsTheArrivalSquareAfterTheStairs)
{
    NewGame(2);
    std::vector<Pos> down = Squares(tile_stairs_down);
    ASSERT_FALSE(down.empty());
    PutPlayer(down.back());

    // An item on the stairs, shown in the ground panel before going down.
    window->Lock();
    Tile* stairs = Level()->TileAt(down.back());
    while (stairs->num_items > 0)
        stairs->RemoveItem(stairs->ItemAt(0));
    Object* sword = Level()->CreateObject("sword_basic");
    ASSERT_TRUE(stairs->AddItem(sword->id));
    window->ground_view->Update();
    window->Unlock();
    ASSERT_EQ(window->ground_view->slots[0]->pack.id, sword->id);

    Key(RAW_KEY_F2);
    headless::wait_idle();
    ASSERT_EQ(window->game->current_level, 1);
    window->Lock();
    Tile* arrival = Level()->TileAt(Player()->pos);
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(window->ground_view->slots[k]->pack.id, arrival->ItemAt(k)) << "slot " << k;
    window->Unlock();
    EXPECT_EQ(stairs->ItemAt(0), sword->id) << "the sword stays on the first level";
}

TEST_F(GameTest, TheKillingBlowIsInTheLogWhenTheDeathAlertShows)
{
    NewGame(1);
    window->Lock();
    Killer* slayer = new Killer;
    window->game->creatures.Add(slayer, true);
    slayer->pos = Pos(-1, -1, Level()->Level());
    window->Unlock();

    KeyToAlert(RAW_KEY_KP_5);
    BAlert* alert = nullptr;
    for (int i = 0; i < 200 && alert == nullptr; i++) {
        alert = find_alert();
        if (alert == nullptr)
            snooze(10000);
    }
    ASSERT_NE(alert, nullptr);
    // The window's thread waits in the alert: the log is read as it stands.
    bool died = false;
    for (int i = 0; i < 5; i++)
        if (const char* line = window->info_view->lines[i])
            died = died || std::string(line) == "Player died.";
    EXPECT_TRUE(died) << "the log lacks the death line while the alert shows";
    EXPECT_EQ(alert_text(), "YOU DIED|Bad news, you just died!");
}
