// SPDX-License-Identifier: MIT
// The screen equals the state: the frame the main window has published is
// what a fresh draw of the whole window gives, after play that redraws only
// what changed.
#include "GameFixture.h"

#include "../dungeon/TextMap.h"
#include "game/ScreenCheck.h"
#include "game/TravelWalk.h"

#include <cstring>

using namespace game_test;

namespace {

class ScreenCheckTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        travel_step_delay = 0;
        NewGame(1);
        EmptyLevel();
    }
    void TearDown() override
    {
        travel_step_delay = 40000;
        GameTest::TearDown();
    }

    // Lays rows into the current level (the player on '@'), all of it seen,
    // with the generator's pictures, and sweeps sight.
    void Lay(const std::vector<std::string>& rows)
    {
        window->Lock();
        Dungeon* level = Level();
        LoadMap(*level, rows, level->Level());
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++) {
                Tile* tile = level->TileAt(At(x, y));
                tile->flags |= tile_seen;
                strcpy(tile->picture,
                    (tile->flags & tile_rock) ? "gfx/rock_wall_compact" : "gfx/dirt_floor");
                if (rows[y][x] == '@')
                    Player()->pos = At(x, y);
            }
        level->DoLOS(Player()->pos, Player()->SightRange(), tile_lit | tile_seen, none);
        window->dungeon_view->ScrollToPlayer();
        window->dungeon_view->Invalidate();
        window->Unlock();
        headless::wait_idle();
    }

    BPoint SquarePoint(Pos square)
    {
        window->Lock();
        DungeonView* view = window->dungeon_view;
        BPoint where = view->ConvertToWindow(BPoint(
            32.0f * float(square.x - view->left) + 16, 32.0f * float(square.y - view->top) + 16));
        window->Unlock();
        return where;
    }

    std::string ScreenFault()
    {
        headless::wait_idle();
        window->Lock();
        std::string fault = screen_fault(window);
        window->Unlock();
        return fault;
    }

    Pos At(int x, int y) { return Pos(x, y, Level()->Level()); }
};

} // namespace

// The check sees a square the view did not draw, and names it.
TEST_F(ScreenCheckTest, ASquareDrawnOverBehindTheViewsBackIsFoundAndNamed)
{
    Lay({
        "#########",
        "#.......#",
        "#....@..#",
        "#.......#",
        "#########",
    });
    ASSERT_EQ(ScreenFault(), "");

    window->Lock();
    DungeonView* view = window->dungeon_view;
    const int column = 2 - view->left, row = 1 - view->top;
    view->SetDrawingMode(B_OP_COPY);
    view->SetHighColor(255, 0, 255);
    view->FillRect(BRect(32 * column + 10, 32 * row + 10, 32 * column + 11, 32 * row + 11));
    view->Sync();
    window->Unlock();

    const std::string fault = ScreenFault();
    EXPECT_NE(fault.find("dungeon_view, square " + std::to_string(column) + ","
                  + std::to_string(row) + " of the view (level 1 at 2,1)"),
        std::string::npos)
        << fault;
    EXPECT_NE(fault.find("shown #ff00ff"), std::string::npos) << fault;
    EXPECT_NE(fault.find("(4 pixels differ)"), std::string::npos) << fault;
}

// The ghost hero: the pointer moves onto a square and clicks it at once, so
// the look line's redraw comes after the walk's first step. A walk of a few
// squares then left the hero and its light on the square it started from.
TEST_F(ScreenCheckTest, AClickedWalkLeavesNoHeroBehind)
{
    Lay({
        "#########",
        "#.......#",
        "#.....@.#",
        "#.......#",
        "#########",
    });
    ASSERT_EQ(ScreenFault(), "");
    const Pos start = Player()->pos, goal = At(3, 2);

    // As the display posts them: the move, the press and the release queued
    // before the window handles the first.
    const BPoint click = SquarePoint(goal);
    window->Lock();
    headless::mouse_moved(window, click);
    headless::click(window, click);
    window->Unlock();
    headless::wait_idle();

    window->Lock();
    const Pos arrived = Player()->pos;
    const bool startInSight = (Level()->TileAt(start)->flags & tile_lit) != 0;
    window->Unlock();
    ASSERT_EQ(arrived, goal);
    ASSERT_TRUE(startInSight) << "the start square shows as it did, but for the hero";
    EXPECT_EQ(ScreenFault(), "");
}

// The map draws again only the squares a turn changed: walking into a dark
// room and back, each turn lighting new squares and moving the hero's mark,
// the published frame stays what a whole draw gives, map included.
TEST_F(ScreenCheckTest, TheMapShowsEveryTurnsChangesAndNothingStale)
{
    std::vector<std::string> rows(9, "#" + std::string(40, '.') + "#");
    rows.front() = rows.back() = std::string(42, '#');
    rows[4][2] = '@';
    Lay(rows);
    window->Lock();
    for (int y = 0; y < Level()->Height(); y++)
        for (int x = 0; x < Level()->Width(); x++)
            Level()->TileAt(At(x, y))->flags &= ~(tile_seen | tile_lit);
    Level()->DoLOS(Player()->pos, Player()->SightRange(), tile_lit | tile_seen, none);
    window->dungeon_view->UpdateMap();
    window->dungeon_view->Invalidate();
    window->Unlock();
    ASSERT_EQ(ScreenFault(), "");
    for (int step = 0; step < 60; step++) {
        const direction way = step < 30 ? right : (step < 45 ? left : (step % 2 ? up : down));
        headless::key(window, key_bindings[way]);
        const std::string fault = ScreenFault();
        ASSERT_EQ(fault, "") << "after step " << step;
    }
    window->Lock();
    const Pos at = Player()->pos;
    window->Unlock();
    EXPECT_EQ(at.x, 2 + 30 - 15);
}
