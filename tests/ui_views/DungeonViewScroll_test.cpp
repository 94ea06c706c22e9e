// SPDX-License-Identifier: MIT
// The dungeon view's window onto the level: its size in tiles, the two upper
// clamps of Scroll and ScrollTo, centring on the player, and the zoom steps.
#include "ViewFixture.h"

#include "core/GameMessage.h"
#include "game/DungeonView.h"
#include "platform/app/Message.h"
#include "platform/interface/Window.h"
#include "ui/MapView.h"

#include <atomic>
#include <functional>

#include <cstring>
#include <memory>

using namespace views_test;

namespace {

// The main window's frames.
const BRect kDungeonFrame(18, 17, 501, 405);
const BRect kMapFrame(522, 17, 784, 175);

// The two views are joined without a window, so the tests call them with no locking and read their
// fields straight after each call.
struct Views {
    Views() : map(new MapView(kMapFrame)), view(new DungeonView(kDungeonFrame, map.get())) {}
    // Marks the map's bitmap, so a test can tell whether it was painted again.
    void MarkMap() { memset(map->bitmap->Bits(), 0x5A, map->bitmap->BitsLength()); }
    // Only the first byte is looked at, so a repaint shows up when it leaves something other than
    // 0x5A there.
    bool MapMarked() const { return static_cast<uint8*>(map->bitmap->Bits())[0] == 0x5A; }

    // The order of these two members matters: the map is built first because the view's
    // constructor takes its pointer, and it is destroyed last, so the view never outlives it.
    std::unique_ptr<MapView> map;
    std::unique_ptr<DungeonView> view;
};

} // namespace

TEST(DungeonViewScroll, StartsAtTheCornerWithZoomFourAndIsFifteenByTwelve)
{
    Views v;
    EXPECT_EQ(v.view->left, 0);
    EXPECT_EQ(v.view->top, 0);
    EXPECT_EQ(v.view->zoom, 4);
    // The frame spans 501 - 18 = 483 by 405 - 17 = 388 pixels. At 32 pixels a tile that makes 15
    // whole columns and 12 whole rows; the leftover pixels do not count.
    EXPECT_EQ(v.view->Width(), 15);
    EXPECT_EQ(v.view->Height(), 12);
    EXPECT_STREQ(v.view->Name(), "dungeon_view");
}

TEST(DungeonViewScroll, ScrollStopsAtTheLevelsEdgesButAlwaysRefreshesTheMap)
{
    TestLevel world(128, 128, Pos(5, 5, 1));
    Views v;

    // At the top-left corner up and left change nothing, yet repaint the map.
    for (direction d : {up, left}) {
        // Marked afresh for each direction, because the Scroll before it has painted over the
        // mark.
        v.MarkMap();
        v.view->Scroll(d);
        EXPECT_EQ(v.view->left, 0);
        EXPECT_EQ(v.view->top, 0);
        EXPECT_FALSE(v.MapMarked());
    }
    // 200 steps are more than the 113 columns and 116 rows there are to cross, so the loop runs
    // into both limits and keeps pushing against them.
    for (int i = 0; i < 200; i++) {
        v.view->Scroll(right);
        v.view->Scroll(down);
    }
    EXPECT_EQ(v.view->left, 128 - 15);
    EXPECT_EQ(v.view->top, 128 - 12);

    // Diagonals do nothing to the position.
    v.view->Scroll(up_left);
    EXPECT_EQ(v.view->left, 113);
    EXPECT_EQ(v.view->top, 116);
    v.view->Scroll(left);
    v.view->Scroll(up);
    EXPECT_EQ(v.view->left, 112);
    EXPECT_EQ(v.view->top, 115);
}

// Scroll lets the corner reach 128 - 15 = 113 and 128 - 12 = 116, while ScrollTo stops at 112 and
// 115. The case {113, 116} pins the difference: a corner that Scroll can reach is pulled back by
// one when handed to ScrollTo. Negative input ends at 0.
TEST(DungeonViewScroll, ScrollToClampsOneTileTighterThanScroll)
{
    TestLevel world(128, 128, Pos(5, 5, 1));
    Views v;
    struct Case {
        int x, y;
        int left, top;
    } cases[] = {
        {1000, 0, 112, 0},
        {0, 1000, 0, 115},
        {-7, -3, 0, 0},
        {112, 115, 112, 115},
        {113, 116, 112, 115},
        {50, 60, 50, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ScrollTo(" << c.x << ", " << c.y << ")");
        v.view->ScrollTo(c.x, c.y);
        EXPECT_EQ(v.view->left, c.left);
        EXPECT_EQ(v.view->top, c.top);
    }
}

TEST(DungeonViewScroll, ALevelNarrowerThanTheViewGetsANegativeCorner)
{
    TestLevel world(10, 8, Pos(2, 2, 1));
    Views v;
    // The upper limit wins over zero: 3 exceeds both 10 - 15 - 1 = -6 and 8 - 12 - 1 = -5, and the
    // result is not raised to 0 afterwards. The corner therefore cannot be taken for a valid tile
    // index.
    v.view->ScrollTo(3, 3);
    EXPECT_EQ(v.view->left, 10 - 15 - 1);
    EXPECT_EQ(v.view->top, 8 - 12 - 1);
}

TEST(DungeonViewScroll, ScrollToTheSamePlaceLeavesTheMapUntouched)
{
    TestLevel world(128, 128, Pos(5, 5, 1));
    Views v;
    v.view->ScrollTo(20, 30);
    // The mark goes on after the first ScrollTo, which moves the corner and would paint over it.
    v.MarkMap();
    v.view->ScrollTo(20, 30);
    EXPECT_TRUE(v.MapMarked());
    v.view->ScrollTo(21, 30);
    EXPECT_FALSE(v.MapMarked());
}

TEST(DungeonViewScroll, ScrollToPlayerCentresTheView)
{
    TestLevel world(128, 128, Pos(64, 40, 1));
    Views v;
    // Half the view is 15 / 2 = 7 columns and 12 / 2 = 6 rows in whole numbers, so the player at
    // (64, 40) puts the corner at (57, 34).
    v.view->ScrollToPlayer();
    EXPECT_EQ(v.view->left, 64 - 7);
    EXPECT_EQ(v.view->top, 40 - 6);

    // Scroll with none does the same.
    v.view->ScrollTo(0, 0);
    v.view->Scroll(none);
    EXPECT_EQ(v.view->left, 57);
    EXPECT_EQ(v.view->top, 34);
}

TEST(DungeonViewScroll, ScrollToPlayerWithoutPlayerSaysSoAndStays)
{
    TestLevel world(128, 128, Pos(64, 40, 1));
    // Taken out of the list before the delete, so that the search for the player does not meet a
    // freed creature.
    world.creatures.Remove(world.player);
    delete world.player;
    Views v;
    v.view->ScrollTo(10, 11);
    // The corner is first moved to (10, 11), away from the starting (0, 0), so staying put can be
    // told from a reset.
    testing::internal::CaptureStdout();
    v.view->ScrollToPlayer();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "DungeonView::ScrollToPlayer() - player not found\n");
    EXPECT_EQ(v.view->left, 10);
    EXPECT_EQ(v.view->top, 11);
}

TEST(DungeonViewScroll, ZoomRunsThroughOneToSixteen)
{
    TestLevel world(128, 128, Pos(64, 40, 1));
    struct Case {
        int step;
        int32 expected;
        bool repaints;
    };
    // From 4 the steps double to 8 and 16 or halve to 2 and 1, then hold. A step that leaves the
    // zoom as it was, 0 included, does not repaint the map.
    const Case in[] = {{+1, 8, true}, {+1, 16, true}, {+1, 16, false}};
    const Case out[] = {{-1, 2, true}, {-1, 1, true}, {-1, 1, false}, {0, 1, false}};
    for (const auto& run : {std::vector<Case>(std::begin(in), std::end(in)),
             std::vector<Case>(std::begin(out), std::end(out))}) {
        // Each run gets new views, so zooming out starts from 4 again and not from 16.
        Views v;
        for (const Case& c : run) {
            SCOPED_TRACE(testing::Message() << "Zoom(" << c.step << ") to " << c.expected);
            v.MarkMap();
            v.view->Zoom(c.step);
            EXPECT_EQ(v.view->zoom, c.expected);
            EXPECT_EQ(!v.MapMarked(), c.repaints);
        }
    }
}

TEST(DungeonViewScroll, UpdateMapCentresTheMapOnTheViewsMiddle)
{
    TestLevel world(128, 128, Pos(64, 64, 1));
    for (int i = 0; i < 128 * 128; i++)
        world.level.tiles[i].flags = tile_room | tile_seen;
    // This is square (32, 44), the only rock among seen rooms, so the bitmap's first bytes reveal
    // whether it landed in the map's corner.
    world.At(57 - 32 + 7, 57 - 19 + 6).flags = tile_rock | tile_seen;
    Views v;
    v.view->ScrollTo(57, 57);
    // Centre (57 + 7, 57 + 6) at size 4: the top-left square is (32, 44).
    const uint8* first = static_cast<const uint8*>(v.map->bitmap->Bits());
    EXPECT_EQ(first[0], 0xFF);
    EXPECT_EQ(first[3], 0x00);
}

namespace {

// Counts the redraw requests that reach the window.
class RedrawCounter : public BWindow {
public:
    RedrawCounter() : BWindow(BRect(0, 0, 799, 599), "count", B_TITLED_WINDOW, B_NOT_RESIZABLE) {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == MSG_REDRAW)
            redraws++;
        else
            BWindow::MessageReceived(message);
    }
    // Atomic because the window's thread counts while the test's thread reads.
    std::atomic<int> redraws {0};
};

} // namespace

// ScrollTo asks the window for a redraw only when the corner moved; Scroll
// and Zoom invalidate the view themselves and post nothing.
TEST(DungeonViewScroll, OnlyAScrollToThatMovesPostsARedraw)
{
    TestLevel world(128, 128, Pos(5, 5, 1));
    RedrawCounter* window = new RedrawCounter;
    MapView* map = new MapView(kMapFrame);
    DungeonView* view = new DungeonView(kDungeonFrame, map);
    window->AddChild(map);
    window->AddChild(view);
    window->Run();
    // The steps build on each other: -5 is clamped to 0, which is a move from 20 and posts once;
    // -9 is clamped to 0 again and posts nothing. Reordering them changes the expected counts.
    struct Step {
        const char* what;
        std::function<void()> act;
        int posts;
    } steps[] = {
        {"ScrollTo a new place", [&] { view->ScrollTo(20, 30); }, 1},
        {"ScrollTo the same place", [&] { view->ScrollTo(20, 30); }, 0},
        {"ScrollTo past the edge to where it stands", [&] { view->ScrollTo(-5, 30); }, 1},
        {"ScrollTo clamped to the same corner", [&] { view->ScrollTo(-9, 30); }, 0},
        {"Scroll", [&] { view->Scroll(right); }, 0},
        {"Zoom", [&] { view->Zoom(1); }, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        int before = window->redraws;
        window->Lock();
        s.act();
        window->Unlock();
        // The lock has to be released first, or the window could not handle the posted message;
        // reading the count before the window is idle could miss it.
        window->WaitForIdle();
        EXPECT_EQ(window->redraws - before, s.posts);
    }
    // Quit must be called with the window locked. It deletes the window along with its attached
    // views, so nothing here is deleted by hand.
    window->Lock();
    window->Quit();
}
