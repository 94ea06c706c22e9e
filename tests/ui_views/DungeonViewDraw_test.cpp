// SPDX-License-Identifier: MIT
// The dungeon view's pixels: the layers back to front, the shadow rule of
// remembered squares, unexplored and missing squares, facings, scrolling,
// animations and the reload shortcut.
#include "ViewFixture.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "platform/app/Messenger.h"
#include "platform/display/Headless.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "ui/MapView.h"

using namespace views_test;

namespace {

const rgb_color kFloor = rgb(0, 200, 0);
const rgb_color kShadow = rgb(0, 60, 0);
const rgb_color kBlackness = rgb(5, 5, 5);
const rgb_color kSword = rgb(200, 0, 0);
const rgb_color kPotion = rgb(0, 0, 200);
const rgb_color kOrc = rgb(200, 0, 200);
const rgb_color kOrcUpLeft = rgb(200, 200, 0);
const rgb_color kOrcRight = rgb(0, 200, 200);
const rgb_color kPlayer = rgb(255, 128, 0);
const rgb_color kSplash = rgb(250, 250, 250);

// Square (x, y) of the view sits at window pixels 32x.., 32y.. (the view is
// at the window's corner). Inside a square: the ground shows at (2, 2), the
// first item at (9, 9), the second at (13, 13), the creature at (15, 15).
class DungeonViewDraw : public PictureTest {
protected:
    void SetUp() override
    {
        add_picture("t/floor", kFloor);
        add_picture("t/floor.shadow", kShadow);
        add_picture("gfx/blackness", kBlackness);
        add_picture("t/sword", kSword, 8);
        add_picture("t/potion", kPotion, 12);
        add_picture("t/orc", kOrc, 14);
        add_picture("t/orc.up_left", kOrcUpLeft, 14);
        add_picture("t/orc.right", kOrcRight, 14);
        add_picture("t/player", kPlayer, 14);
        add_picture("t/splash", kSplash, 10);
        window = new BWindow(BRect(0, 0, 599, 449), "dungeon", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        map = new MapView(BRect(0, 400, 262, 558));
        view = new DungeonView(BRect(0, 0, 483, 388), map);
        window->AddChild(map);
        window->AddChild(view);
        window->Show();
        // The first frame is drawn before a test sets its level up.
        headless::wait_idle();
    }
    void TearDown() override
    {
        window->Lock();
        window->Quit();
        PictureTest::TearDown();
    }

    void Redraw()
    {
        window->Lock();
        view->Invalidate();
        window->Unlock();
        headless::wait_idle();
    }
    rgb_color At(int squareX, int squareY, int dx, int dy)
    {
        return headless::pixel(window, 32 * squareX + dx, 32 * squareY + dy);
    }

    BWindow* window = nullptr;
    MapView* map = nullptr;
    DungeonView* view = nullptr;
};

} // namespace

TEST_F(DungeonViewDraw, ALitSquareShowsGroundItemsInOrderAndTheCreatureOnTop)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    world.DropItem("t/sword", 2, 1);
    world.DropItem("t/potion", 2, 1);
    world.AddMonster("t/orc", Pos(2, 1, 1), none);
    Redraw();
    EXPECT_EQ(At(2, 1, 2, 2), kFloor);
    EXPECT_EQ(At(2, 1, 9, 9), kSword);
    EXPECT_EQ(At(2, 1, 13, 13), kPotion);
    EXPECT_EQ(At(2, 1, 15, 15), kOrc);
    EXPECT_EQ(At(3, 1, 15, 15), kFloor);
}

TEST_F(DungeonViewDraw, ARememberedSquareShowsOnlyItsShadowedGround)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    world.At(2, 1).flags = tile_room | tile_seen;
    world.DropItem("t/sword", 2, 1);
    world.AddMonster("t/orc", Pos(2, 1, 1), none);
    Redraw();
    for (int d : {2, 9, 15, 30})
        EXPECT_EQ(At(2, 1, d, d), kShadow) << "at " << d;
}

TEST_F(DungeonViewDraw, AnUnexploredSquareShowsBlacknessOnly)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    world.At(2, 1).flags = tile_room | tile_lit; // lit but never seen
    world.DropItem("t/sword", 2, 1);
    world.AddMonster("t/orc", Pos(2, 1, 1), none);
    Redraw();
    for (int d : {2, 9, 15})
        EXPECT_EQ(At(2, 1, d, d), kBlackness);
}

TEST_F(DungeonViewDraw, AMissingPictureSkipsOnlyItsLayer)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    world.DropItem("t/no_such_item", 2, 1);
    world.AddMonster("t/orc", Pos(2, 1, 1), none);
    strcpy(world.At(4, 1).picture, "t/no_such_floor");
    world.AddMonster("t/orc", Pos(4, 1, 1), none);
    Redraw();
    EXPECT_EQ(At(2, 1, 9, 9), kFloor);
    EXPECT_EQ(At(2, 1, 15, 15), kOrc);
    EXPECT_EQ(At(4, 1, 15, 15), kOrc);
}

TEST_F(DungeonViewDraw, CreaturesWearThePictureOfTheirFacing)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    world.AddMonster("t/orc", Pos(1, 1, 1), up_left);
    world.AddMonster("t/orc", Pos(2, 1, 1), right);
    world.AddMonster("t/orc", Pos(3, 1, 1), none);
    world.AddMonster("t/orc", Pos(4, 1, 1), down); // no such picture: skipped
    Redraw();
    EXPECT_EQ(At(1, 1, 15, 15), kOrcUpLeft);
    EXPECT_EQ(At(2, 1, 15, 15), kOrcRight);
    EXPECT_EQ(At(3, 1, 15, 15), kOrc);
    EXPECT_EQ(At(4, 1, 15, 15), kFloor);
}

TEST_F(DungeonViewDraw, SquaresOutsideTheLevelArePaintedBlack)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    Redraw();
    EXPECT_EQ(At(9, 0, 30, 30), kFloor);
    EXPECT_EQ(At(10, 0, 2, 2), rgb(0, 0, 0));
    EXPECT_EQ(At(14, 11, 2, 2), rgb(0, 0, 0));
    EXPECT_EQ(At(0, 10, 2, 2), rgb(0, 0, 0));

    // After scrolling, what was drawn there before does not stay.
    window->Lock();
    view->Scroll(right);
    view->Scroll(down);
    window->Unlock();
    headless::wait_idle();
    EXPECT_EQ(view->left, 0); // a level narrower than the view does not scroll
    window->Lock();
    view->left = 3;
    window->Unlock();
    Redraw();
    EXPECT_EQ(At(6, 0, 30, 30), kFloor);
    EXPECT_EQ(At(7, 0, 2, 2), rgb(0, 0, 0));
}

TEST_F(DungeonViewDraw, ScrollingMovesTheLevelUnderTheView)
{
    TestLevel world(128, 128, Pos(100, 100, 1));
    world.AddMonster("t/orc", Pos(20, 10, 1), none);
    window->Lock();
    view->ScrollTo(18, 9);
    window->Unlock();
    Redraw();
    EXPECT_EQ(At(2, 1, 15, 15), kOrc);
    window->Lock();
    view->Scroll(left);
    window->Unlock();
    headless::wait_idle();
    EXPECT_EQ(At(3, 1, 15, 15), kOrc);
    EXPECT_EQ(At(2, 1, 15, 15), kFloor);
}

TEST_F(DungeonViewDraw, WithoutALevelTheViewIsBlack)
{
    ASSERT_EQ(current_dungeon, nullptr);
    Redraw();
    EXPECT_EQ(At(0, 0, 0, 0), rgb(0, 0, 0));
    EXPECT_EQ(At(7, 6, 10, 10), rgb(0, 0, 0));
    EXPECT_EQ(headless::pixel(window, 483, 388), rgb(0, 0, 0));
}

// The flash is on screen the moment it is drawn, stays through the pause
// (the window handles nothing meanwhile), and the tile is repainted after.
TEST_F(DungeonViewDraw, AnAnimationFlashesThenTheTileIsRepainted)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    Redraw();
    window->Lock();
    view->Animation("t/splash", Pos(3, 2, 0));
    EXPECT_EQ(At(3, 2, 15, 15), kSplash);
    EXPECT_EQ(At(3, 2, 2, 2), kFloor); // blended over the tile as it was
    window->Unlock();
    headless::wait_idle();
    EXPECT_EQ(At(3, 2, 15, 15), kFloor);
}

namespace {

// Steps aside from where it stands and flashes on the player's square: what
// an attack in the monsters' turn does to the screen.
class Striker : public Creature {
public:
    Striker() : Creature("striker", "striker") { strcpy(picture, "t/orc"); }
    void AI() override
    {
        Pos to(pos.x, pos.y + 1, pos.level);
        current_dungeon->MoveCreature(id, pos, to);
        if (Creature* player = current_dungeon->FindCreature(1))
            animation(player->pos, "t/splash");
    }
};

} // namespace

// The flash of the monsters' turn shows over the level as the step left it:
// the player on the new square, the monster still where it stood. The turn's
// own picture comes after.
TEST_F(DungeonViewDraw, AFlashInTheMonstersTurnShowsTheLevelAsTheStepLeftIt)
{
    add_picture("t/player.right", kPlayer, 14);
    add_picture("t/orc.up", kOrc, 14);
    add_picture("t/orc.down", kOrcRight, 14);
    TestLevel world(40, 40, Pos(6, 5, 1));
    Striker* monster = new Striker;
    world.creatures.Add(monster, true);
    world.Place(monster, Pos(9, 5, 1));
    world.At(4, 8).flags &= ~tile_seen;
    Redraw();
    ASSERT_EQ(At(9, 5, 15, 15), kOrc);
    const bigtime_t pause = animation_pause;
    animation_pause = 2500000;
    game_messenger = BMessenger(view);

    window->Lock();
    view->PlayerMove(right);
    window->Unlock();
    bigtime_t deadline = system_time() + 5000000;
    while (At(7, 5, 15, 15) != kSplash && system_time() < deadline)
        snooze(2000);
    ASSERT_EQ(At(7, 5, 15, 15), kSplash);
    EXPECT_EQ(At(7, 5, 2, 2), kFloor);
    EXPECT_EQ(At(6, 5, 15, 15), kFloor); // the square the player left
    EXPECT_EQ(At(9, 5, 15, 15), kOrc); // the monster before its move
    EXPECT_EQ(At(9, 6, 15, 15), kFloor);
    EXPECT_EQ(At(4, 8, 15, 15), kBlackness);

    headless::wait_idle();
    animation_pause = pause;
    game_messenger = BMessenger();
    EXPECT_EQ(At(7, 5, 15, 15), kPlayer);
    Redraw();
    EXPECT_EQ(At(9, 5, 15, 15), kFloor);
    EXPECT_EQ(At(9, 6, 15, 15), kOrcRight);
}

TEST_F(DungeonViewDraw, AnAnimationOutsideTheViewShowsNothingButStillPauses)
{
    TestLevel world(128, 128, Pos(8, 8, 1));
    Redraw();
    window->Lock();
    bigtime_t start = system_time();
    view->Animation("t/splash", Pos(100, 100, 0));
    view->Animation("t/no_such_picture", Pos(1, 1, 0));
    view->Animation("t/splash", Pos(2147483647, -2147483647, 0));
    bigtime_t spent = system_time() - start;
    window->Unlock();
    EXPECT_GE(spent, 3 * 100000);
    headless::wait_idle();
    for (int x = 0; x < 15; x++)
        for (int y = 0; y < 12; y++)
            ASSERT_EQ(At(x, y, 15, 15), kFloor) << x << ", " << y;
}

TEST_F(DungeonViewDraw, CommandShiftRReachesTheViewAndEmptiesTheCache)
{
    TestLevel world(10, 10, Pos(8, 8, 1));
    Graphics cache;
    g_graphics = &cache;
    Redraw();
    ASSERT_GT(g_bitmaps.NumItems(), 0);
    window->Lock();
    map->MakeFocus(true); // the shortcut names the view, whoever has the focus
    window->Unlock();
    headless::key(window, RAW_KEY_Q + 3, "R", B_COMMAND_KEY | B_SHIFT_KEY);
    headless::wait_idle();
    // The test pictures have no files, so nothing comes back on the redraw.
    EXPECT_EQ(g_bitmaps.NumItems(), 0);
    g_graphics = nullptr;
}

// A square of several pictures is put together once and then copied: it
// must show the very pixels its layers give when drawn one by one, for every
// stack of half-transparent items and facings, the first draw and the next.
TEST_F(DungeonViewDraw, StackedSquaresShowWhatTheirLayersDrawnOneByOneGive)
{
    add_picture("t/glass", rgb(90, 140, 250, 128), 4);
    add_picture("t/smoke", rgb(250, 250, 250, 77), 10);
    add_picture("t/orc.down", rgb(30, 220, 60, 200), 6);
    TestLevel world(10, 10, Pos(8, 8, 1));
    const char* items[] = {"t/glass", "t/smoke", "t/sword"};
    for (int x = 0; x < 6; x++)
        for (int y = 0; y < 4; y++) {
            for (int i = 0; i < (x + y) % 4; i++)
                world.DropItem(items[(x + i) % 3], x, y);
            if (y % 2 == 0)
                world.AddMonster("t/orc", Pos(x, y, 1), (x % 2) ? down : none);
        }
    auto frame = [&] {
        std::vector<rgb_color> pixels;
        for (int y = 0; y < 4 * 32; y++)
            for (int x = 0; x < 6 * 32; x++)
                pixels.push_back(headless::pixel(window, x, y));
        return pixels;
    };
    for (int draw = 0; draw < 2; draw++) {
        Redraw();
        const std::vector<rgb_color> composed = frame();
        window->Lock();
        view->SetHighColor(0, 0, 0, 255);
        view->SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
        for (int x = 0; x < 6; x++)
            for (int y = 0; y < 4; y++)
                world.At(x, y).Draw(view, BPoint(32 * x, 32 * y));
        view->Sync();
        window->Unlock();
        headless::wait_idle();
        const std::vector<rgb_color> layered = frame();
        ASSERT_EQ(composed.size(), layered.size());
        size_t differ = 0;
        for (size_t i = 0; i < composed.size(); i++)
            differ += memcmp(&composed[i], &layered[i], sizeof(rgb_color)) != 0;
        EXPECT_EQ(differ, 0u) << "draw " << draw;
        // The blends are real: smoke and an orc over the floor are not the floor.
        EXPECT_NE(memcmp(&composed[32 * 6 * 12 + 32 + 12], &kFloor, sizeof(rgb_color)), 0);
    }
}
