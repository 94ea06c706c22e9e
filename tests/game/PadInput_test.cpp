// SPDX-License-Identifier: MIT
// The game's answer to a gamepad, on seeded games: the pad plays exactly the
// game the keys play (its presses are the keys' own messages, so not one
// draw of the random generator differs), and the items mode makes the moves
// of the drag table.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/HistoryWindow.h"
#include "game/PadInput.h"
#include "platform/interface/GamePad.h"
#include "platform/interface/WindowList.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr int32 kUp = 0, kRight = 2, kDown = 4, kLeft = 6;

void Pad(BWindow* window, int32 button, int32 direction = -1)
{
    headless::pad(window, button, direction);
    headless::wait_idle(2000000);
}

bool has(const IdSet& set, uint32 id)
{
    for (int i = 0; set.ID(i) != 0; i++)
        if (set.ID(i) == id)
            return true;
    return false;
}

// What a game is after some input: where the player stands, its hit points,
// the creatures left, and where the random generator has got to.
struct Outcome {
    Pos pos;
    int32 hitpoints = 0;
    int32 creatures = 0;
    long next_random = 0;
    bool operator==(const Outcome& o) const
    {
        return pos == o.pos && hitpoints == o.hitpoints && creatures == o.creatures
            && next_random == o.next_random;
    }
};

class PadGameTest : public GameTest {
protected:
    Pos Where()
    {
        window->Lock();
        const Pos p = Player() != nullptr ? Player()->pos : Pos();
        window->Unlock();
        return p;
    }

    // Puts the player amid floor two squares every way, so steps are steps.
    void PutPlayerInTheOpen()
    {
        window->Lock();
        Dungeon* level = Level();
        Pos open;
        for (int y = 2; y < level->Height() - 2 && open.level == 0; y++)
            for (int x = 2; x < level->Width() - 2 && open.level == 0; x++) {
                bool floor = true;
                for (int dy = -2; dy <= 2; dy++)
                    for (int dx = -2; dx <= 2; dx++) {
                        Tile* t = level->TileAt(Pos(x + dx, y + dy, level->Level()));
                        floor = floor && t != nullptr && (t->flags & tile_room)
                            && !(t->flags & (tile_door | tile_stairs_up | tile_stairs_down))
                            && t->creature == 0;
                    }
                if (floor)
                    open = Pos(x, y, level->Level());
            }
        window->Unlock();
        ASSERT_NE(open.level, 0);
        PutPlayer(open);
    }

    Outcome Now()
    {
        window->Lock();
        Outcome o;
        o.pos = Player()->pos;
        o.hitpoints = Player()->hitpoints.current;
        o.creatures = window->game->creatures.NumCreatures();
        o.next_random = random();
        window->Unlock();
        return o;
    }
};

} // namespace

TEST_F(PadGameTest, ThePadPlaysTheGameTheKeysPlay)
{
    // Steps, waits, stairs, a walk to the stairs and exploring, by key ...
    struct Input {
        int32 raw;
        const char* bytes;
        int32 button;
        int32 direction;
    } inputs[] = {
        {RAW_KEY_KP_6, nullptr, B_PAD_MOVE, kRight},
        {RAW_KEY_KP_2, nullptr, B_PAD_MOVE, kDown},
        {RAW_KEY_KP_3, nullptr, B_PAD_MOVE, 3},
        {RAW_KEY_KP_5, nullptr, B_PAD_A, -1},
        {RAW_KEY_KP_7, nullptr, B_PAD_MOVE, 7},
        {0, "o", B_PAD_LEFT_TRIGGER, -1},
        {0, "<", B_PAD_RIGHT_SHOULDER, -1},
        {RAW_KEY_KP_4, nullptr, B_PAD_MOVE, kLeft},
        {RAW_KEY_KP_9, nullptr, B_PAD_MOVE, 1},
        {RAW_KEY_F2, nullptr, B_PAD_RIGHT_TRIGGER, -1},
        {0, "g", B_PAD_X, -1},
        {0, "q", B_PAD_Y, -1},
    };
    NewGame(3, 77);
    PutPlayerInTheOpen();
    const Outcome start = Now();
    std::vector<Pos> keyTrail;
    for (const Input& in : inputs) {
        Key(in.raw, 0, in.bytes);
        headless::wait_idle(5000000);
        keyTrail.push_back(Where());
    }
    const Outcome byKeys = Now();
    ASSERT_FALSE(byKeys == start) << "the keys changed nothing to compare";
    ASSERT_FALSE(byKeys.pos == start.pos) << "the keys made no step";
    window->Lock();
    window->Quit();
    headless::wait_idle();
    window = new MainWindow(BRect(50, 50, 849, 649));
    window_messenger = BMessenger(window);

    // ... and by the pad, on the same seed.
    NewGame(3, 77);
    PutPlayerInTheOpen();
    Now(); // as above: the probe draws once
    std::vector<Pos> padTrail;
    for (const Input& in : inputs) {
        Pad(window, in.button, in.direction);
        headless::wait_idle(5000000);
        padTrail.push_back(Where());
    }
    const Outcome byPad = Now();
    ASSERT_EQ(padTrail.size(), keyTrail.size());
    for (size_t i = 0; i < keyTrail.size(); i++)
        EXPECT_TRUE(padTrail[i] == keyTrail[i])
            << "after input " << i << " the player stands " << padTrail[i].x << "," << padTrail[i].y
            << ", by key " << keyTrail[i].x << "," << keyTrail[i].y;
    EXPECT_TRUE(byPad == byKeys) << "keys: " << byKeys.pos.x << "," << byKeys.pos.y << " hp "
                                 << byKeys.hitpoints << "; pad: " << byPad.pos.x << ","
                                 << byPad.pos.y << " hp " << byPad.hitpoints;
}

// A fight from the pad: pushing the stick at an orc attacks it, as the key
// does, until it dies and leaves its remains.
TEST_F(PadGameTest, ThePadFightsAMonsterBesideThePlayer)
{
    NewGame(1, 5);
    PutPlayerInTheOpen();
    window->Lock();
    const Pos at = Player()->pos;
    Creature* orc = Level()->CreateCreature("orc_basic", Pos(at.x + 1, at.y, at.level));
    ASSERT_NE(orc, nullptr);
    const uint32 id = orc->id;
    window->Unlock();
    bool struck = false, gone = false;
    for (int i = 0; i < 60 && !gone && Player() != nullptr; i++) {
        Pad(window, B_PAD_MOVE, kRight);
        headless::wait_idle(5000000);
        window->Lock();
        for (const std::string& line : Log(6))
            struck = struck || line.find("orc suffers") != std::string::npos;
        gone = window->game->creatures.Find(id) == nullptr;
        window->Unlock();
    }
    EXPECT_TRUE(struck) << "no blow at the orc";
    EXPECT_TRUE(gone) << "the orc outlived sixty blows";
}

TEST_F(PadGameTest, TheItemsModeMakesTheDragTablesMoves)
{
    NewGame(1);
    EmptyLevel();
    window->Lock();
    Pos floor;
    for (int y = 1; y < Level()->Height() && floor.level == 0; y++)
        for (int x = 1; x < Level()->Width() && floor.level == 0; x++) {
            Tile* t = Level()->TileAt(Pos(x, y, Level()->Level()));
            if (t != nullptr && (t->flags & tile_room)
                && !(t->flags & (tile_stairs_up | tile_stairs_down)) && t->ItemAt(0) == 0)
                floor = Pos(x, y, Level()->Level());
        }
    window->Unlock();
    ASSERT_NE(floor.level, 0);
    PutPlayer(floor);
    window->Lock();
    Object* sword = Level()->CreateObject("sword_basic");
    Object* potion = Level()->CreateObject("potion_health");
    Tile* under = Level()->TileAt(Player()->pos);
    under->AddItem(sword->id);
    under->AddItem(potion->id);
    Player()->hitpoints.current = 1;
    window->Unlock();
    window->PostMessage(MSG_UPDATE);
    headless::wait_idle();

    InventoryView* page = window->player_view->inventory_page;
    IconView** pack = page->inventory;
    IconView* hand = page->equipment[3];
    IconView** ground = window->ground_view->slots;
    auto at = [&] {
        window->Lock();
        IconView* s = window->pad->ItemsSlot();
        window->Unlock();
        return s;
    };

    // The game menu's Items: the frame starts on the first pack slot.
    window->PostMessage(MSG_PAD_MENU_ITEMS);
    headless::wait_idle();
    ASSERT_EQ(at(), pack[0]);
    // Right along the pack's top row and on to the ground's first slot.
    for (IconView* next : {pack[1], pack[2], ground[0]}) {
        Pad(window, B_PAD_MOVE, kRight);
        EXPECT_EQ(at(), next);
    }
    // A on the ground: picked up into the first free pack slot.
    Pad(window, B_PAD_A);
    EXPECT_EQ(pack[0]->pack.id, sword->id);
    EXPECT_TRUE(has(Player()->inventory, sword->id));
    EXPECT_EQ(under->ItemAt(0), potion->id);
    window->PostMessage(MSG_UPDATE);
    Pad(window, B_PAD_X); // X on the ground picks up as well
    EXPECT_EQ(pack[1]->pack.id, potion->id);
    EXPECT_EQ(under->ItemAt(0), 0u);

    // Back to the first pack slot; A wears the sword in the weapon hand.
    for (int i = 0; i < 3; i++)
        Pad(window, B_PAD_MOVE, kLeft);
    ASSERT_EQ(at(), pack[0]);
    Pad(window, B_PAD_A);
    EXPECT_EQ(hand->pack.id, sword->id);
    EXPECT_EQ(pack[0]->pack.id, 0u);
    EXPECT_TRUE(has(Player()->equipment, sword->id));

    // Y on the potion uses it as a right-click does.
    Pad(window, B_PAD_MOVE, kRight);
    ASSERT_EQ(at(), pack[1]);
    Pad(window, B_PAD_Y);
    EXPECT_GT(Player()->hitpoints.current, 1);

    // Left over the equipment to the weapon hand; A takes the sword off into
    // the pack, and X there drops it where the player stands.
    for (int i = 0; i < 6 && at() != hand; i++)
        Pad(window, B_PAD_MOVE, kLeft);
    ASSERT_EQ(at(), hand);
    Pad(window, B_PAD_A);
    EXPECT_EQ(hand->pack.id, 0u);
    EXPECT_FALSE(has(Player()->equipment, sword->id));
    EXPECT_TRUE(has(Player()->inventory, sword->id));
    EXPECT_EQ(pack[0]->pack.id, sword->id);
    // Right into the pack (its middle row is nearest), up to its first slot.
    for (int i = 0; i < 8 && at() != pack[0]; i++)
        Pad(window, B_PAD_MOVE, at() == pack[3] || at() == pack[6] ? kUp : kRight);
    ASSERT_EQ(at(), pack[0]);
    Pad(window, B_PAD_X);
    EXPECT_EQ(under->ItemAt(0), sword->id);
    EXPECT_FALSE(has(Player()->inventory, sword->id));
    EXPECT_EQ(pack[0]->pack.id, 0u);

    // B ends the mode: the d-pad steps again.
    Pad(window, B_PAD_B);
    EXPECT_EQ(at(), nullptr);
}

namespace {

// The window of that title, waited for; null when it does not come.
BWindow* find_window(const char* title, bool gone = false)
{
    for (int i = 0; i < 300; i++) {
        BWindow* found = nullptr;
        for (int32 w = 0; w < kit::count_windows(); w++)
            if (BWindow* window = kit::window_at(w); window && strcmp(window->Title(), title) == 0)
                found = window;
        if ((found != nullptr) != gone)
            return found;
        snooze(10000);
    }
    return nullptr;
}

} // namespace

// Start, down twice and A: the message history, scrolled by the d-pad and
// closed by B; Start again closes the menu without a choice.
TEST_F(PadGameTest, TheGameMenuOpensTheHistoryWhichThePadScrolls)
{
    NewGame(1);
    for (int i = 0; i < 300; i++)
        game_message(Pos(-1, -1, -1), std::to_string(i).c_str(), TextMode::plain, std_txt);
    headless::wait_idle();

    Pad(window, B_PAD_START);
    BWindow* menu = find_window("Game menu");
    ASSERT_NE(menu, nullptr);
    headless::wait_idle();
    Pad(menu, B_PAD_START);
    EXPECT_EQ(find_window("Game menu", true), nullptr) << "Start closes the menu again";

    Pad(window, B_PAD_START);
    menu = find_window("Game menu");
    ASSERT_NE(menu, nullptr);
    headless::wait_idle();
    // The menu opens on Save: down to Load, down to the history.
    Pad(menu, B_PAD_MOVE, kDown);
    Pad(menu, B_PAD_MOVE, kDown);
    Pad(menu, B_PAD_A);
    HistoryWindow* history = dynamic_cast<HistoryWindow*>(find_window("Message history"));
    ASSERT_NE(history, nullptr);
    headless::wait_idle();
    ASSERT_TRUE(history->Lock());
    const int32 end = history->view->top;
    history->Unlock();
    Pad(history, B_PAD_MOVE, kUp);
    Pad(history, B_PAD_MOVE, kUp);
    ASSERT_TRUE(history->Lock());
    EXPECT_EQ(history->view->top, end - 2);
    history->Unlock();
    Pad(history, B_PAD_B);
    EXPECT_EQ(find_window("Message history", true), nullptr) << "B closes the history";
}

// The right stick frames a square of the dungeon view, step by step from the
// player; A walks there as a click on it does; any other button ends looking.
TEST_F(PadGameTest, TheLookCursorWalksWhereItStands)
{
    NewGame(1);
    EmptyLevel();
    PutPlayerInTheOpen();
    Pad(window, B_PAD_A); // a turn waited: the player sees where it was put
    const Pos from = Where();
    // Within sight: a walk goes only to squares the player has seen.
    Pad(window, B_PAD_LOOK, kRight);
    Pad(window, B_PAD_LOOK, 3); // down and right
    window->Lock();
    const bool looking = window->pad->Looking();
    // The frame is four bars in the dungeon view, around the square looked at.
    int bars = 0;
    for (int32 i = 0; i < window->dungeon_view->CountChildren(); i++)
        bars += strcmp(window->dungeon_view->ChildAt(i)->Name(), "pad_focus") == 0;
    window->Unlock();
    EXPECT_TRUE(looking);
    EXPECT_EQ(bars, 4);

    Pad(window, B_PAD_A);
    for (int i = 0; i < 100 && Where() != Pos(from.x + 2, from.y + 1, from.level); i++) {
        snooze(20000); // a walk's steps come by the clock
        headless::wait_idle();
    }
    EXPECT_TRUE(Where() == Pos(from.x + 2, from.y + 1, from.level))
        << "stands at " << Where().x - from.x << "," << Where().y - from.y
        << " from the start; the log says " << (Log(1).empty() ? "" : Log(1)[0]);
    window->Lock();
    EXPECT_FALSE(window->pad->Looking());
    EXPECT_EQ(window->dungeon_view->CountChildren(), 0) << "the frame went with the look";
    window->Unlock();

    // B only ends a look: no turn, no step.
    Pad(window, B_PAD_LOOK, kLeft);
    const Pos before = Where();
    Pad(window, B_PAD_B);
    EXPECT_TRUE(Where() == before);
    window->Lock();
    EXPECT_FALSE(window->pad->Looking());
    window->Unlock();
}
