// SPDX-License-Identifier: MIT
// Pixels of the smaller views: the map's picture and caption, the log drawn
// from the bottom up, the stat boxes, the item slots and the skills page.
#include "ViewFixture.h"

#include "platform/display/Headless.h"
#include "platform/interface/Window.h"
#include "ui/InfoView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <functional>
#include <string>

using namespace views_test;

namespace {

// A window of one view at (10, 10), shown; pixels are asked in view coordinates.
class OneView : public PictureTest {
protected:
    void Show(BView* child)
    {
        view = child;
        window = new BWindow(BRect(0, 0, 499, 399), "panel", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        BView* backdrop = new BView(window->Bounds(), "backdrop", B_FOLLOW_NONE, B_WILL_DRAW);
        backdrop->SetViewColor(kBackdrop);
        window->AddChild(backdrop);
        backdrop->AddChild(view);
        window->Show();
        headless::wait_idle();
    }
    void TearDown() override
    {
        if (window != nullptr) {
            window->Lock();
            window->Quit();
        }
        PictureTest::TearDown();
    }
    void Redraw()
    {
        window->Lock();
        view->Invalidate();
        window->Unlock();
        headless::wait_idle();
    }
    rgb_color At(int x, int y) { return headless::pixel(window, 10 + x, 10 + y); }
    // How many pixels of the view's rectangle r pass the test.
    int Count(BRect r, const std::function<bool(rgb_color)>& test)
    {
        int n = 0;
        for (int y = int(r.top); y <= int(r.bottom); y++)
            for (int x = int(r.left); x <= int(r.right); x++)
                n += test(At(x, y));
        return n;
    }

    static constexpr rgb_color kBackdrop = {90, 100, 110, 255};
    BWindow* window = nullptr;
    BView* view = nullptr;
};

bool reddish(rgb_color c)
{
    return c.red > 120 && c.green < 60 && c.blue < 60;
}
bool greenish(rgb_color c)
{
    return c.green > 120 && c.red < 60 && c.blue < 60;
}
bool whitish(rgb_color c)
{
    return c.red > 150 && c.green > 150 && c.blue > 150;
}
bool bright(rgb_color c)
{
    return c.red + c.green + c.blue > 150;
}

} // namespace

TEST_F(OneView, TheMapCopiesItsPictureAndCaptionsTheLevel)
{
    TestLevel world(128, 128, Pos(64, 64, 3), 3);
    MapView* map = new MapView(BRect(10, 10, 272, 168));
    Show(map);
    window->Lock();
    map->UpdateMap(Pos(64, 64, 3), 4);
    window->Unlock();
    headless::wait_idle();
    // Seen floor is grey; the player square (32, 19) is red.
    EXPECT_EQ(At(200, 10), rgb(128, 128, 128));
    EXPECT_EQ(At(4 * 32 + 1, 4 * 19 + 1), rgb(255, 0, 0));
    // The caption sits at the bottom-left over the map: white text.
    const BRect caption(3, 140, 80, 158);
    EXPECT_GT(Count(caption, whitish), 10);
    EXPECT_EQ(Count(BRect(3, 100, 80, 130), whitish), 0);

    // "Level 1" differs from "Level 3" only in the caption's last character.
    std::vector<rgb_color> three;
    for (int x = 3; x < 80; x++)
        for (int y = 140; y <= 158; y++)
            three.push_back(At(x, y));
    world.level.info.level = 1;
    world.player->pos.level = 1;
    Redraw();
    int differ = 0;
    size_t i = 0;
    for (int x = 3; x < 80; x++)
        for (int y = 140; y <= 158; y++)
            differ += !(At(x, y) == three[i++]);
    EXPECT_GT(differ, 0);
}

TEST_F(OneView, WithoutALevelTheMapIsBlack)
{
    MapView* map = new MapView(BRect(10, 10, 272, 168));
    Show(map);
    EXPECT_EQ(
        Count(BRect(0, 0, 262, 158), [](rgb_color c) { return c == rgb(0, 0, 0); }), 263 * 159);
}

// Newest line at the bottom: each line's band, from the bottom up, holds its
// text; every band is filled black, so the log's own pixels are black or text.
TEST_F(OneView, TheLogDrawsTheNewestLineAtTheBottom)
{
    InfoView* log = new InfoView(BRect(10, 10, 272, 223));
    log->AddText("older line in green", *be_plain_font, rgb(0, 255, 0));
    log->AddText("newest line in red", *be_plain_font, rgb(255, 0, 0));
    Show(log);
    font_height fh;
    be_plain_font->GetHeight(&fh);
    const float h = fh.ascent + fh.descent;
    const float bottom = 213;
    const BRect newest(0, bottom - h + 1, 262, bottom);
    const BRect older(0, bottom - 2 * h - fh.leading + 1, 262, bottom - h - fh.leading);
    EXPECT_GT(Count(newest, reddish), 10);
    EXPECT_EQ(Count(newest, greenish), 0);
    EXPECT_GT(Count(older, greenish), 10);
    EXPECT_EQ(Count(older, reddish), 0);
    // Above the lines only black bands (and unpainted leading) remain.
    EXPECT_EQ(At(100, 20), rgb(0, 0, 0));
    EXPECT_EQ(Count(BRect(0, 0, 262, older.top - 1), bright), 0);
}

TEST_F(OneView, BoldLinesAreBoldAndLongLinesAreCutAtTheEdge)
{
    InfoView* log = new InfoView(BRect(10, 10, 272, 223));
    std::string text = "Mmmmmmmm";
    log->AddText(text.c_str(), *be_bold_font, rgb(255, 0, 0));
    log->AddText(text.c_str(), *be_plain_font, rgb(0, 255, 0));
    log->AddText(std::string(300, 'W').c_str(), *be_plain_font, rgb(255, 255, 255));
    Show(log);
    font_height plain, bold;
    be_plain_font->GetHeight(&plain);
    be_bold_font->GetHeight(&bold);
    const float hp = plain.ascent + plain.descent + plain.leading;
    // The same text is wider in bold.
    int boldInk
        = Count(BRect(0, 213 - 2 * hp - bold.ascent - bold.descent, 262, 213 - 2 * hp), reddish);
    int plainInk = Count(BRect(0, 213 - 2 * hp + 1, 262, 213 - hp), greenish);
    EXPECT_GT(boldInk, plainInk);
    EXPECT_GT(plainInk, 10);
    // The long line reaches the edge and nothing is drawn past it.
    EXPECT_GT(Count(BRect(250, 213 - hp + 1, 262, 213), whitish), 0);
    for (int y = 200; y <= 213; y++)
        EXPECT_EQ(At(263, y), kBackdrop);
}

TEST_F(OneView, ATallerLogShowsMoreLines)
{
    InfoView* log = new InfoView(BRect(10, 10, 272, 223));
    for (int i = 0; i < 40; i++)
        log->AddText("a red line", *be_plain_font, rgb(255, 0, 0));
    Show(log);
    auto rowsWithText = [&](float height) {
        int rows = 0;
        for (int y = 0; y <= int(height); y++)
            rows += Count(BRect(0, y, 100, y), reddish) > 0;
        return rows;
    };
    int shortRows = rowsWithText(213);
    window->Lock();
    log->MoveBy(0, 0);
    log->ResizeBy(0, 158);
    window->Unlock();
    Redraw();
    int tallRows = rowsWithText(213 + 158);
    EXPECT_GT(tallRows, shortRows + 50);
}

TEST_F(OneView, AStatBoxIsFilledWithItsColourUnderAWhiteCaption)
{
    StatView* box = new StatView(BRect(10, 10, 65, 30), "HP");
    box->SetStat(Creature::Stat {20, 15});
    Show(box);
    EXPECT_EQ(At(0, 0), rgb(63, 0, 0));
    EXPECT_EQ(At(55, 20), rgb(63, 0, 0));
    EXPECT_GT(Count(BRect(3, 5, 55, 16), whitish), 5);
    window->Lock();
    box->SetStat(Creature::Stat {20, 25});
    window->Unlock();
    headless::wait_idle();
    EXPECT_EQ(At(0, 0), rgb(64, 0, 192));
}

// A caption wider than the narrow box used to run off its right edge.
TEST_F(OneView, ALongCaptionStaysInsideItsBox)
{
    StatView* box = new StatView(BRect(10, 10, 65, 30), "HP");
    box->SetStat(Creature::Stat {100, 100});
    Show(box);
    EXPECT_EQ(Count(BRect(54, 0, 55, 20), whitish), 0);
    EXPECT_GT(Count(BRect(40, 5, 53, 16), whitish), 3);
}

TEST_F(OneView, AnEmptySlotIsBlackAndAFullOneShowsItsPicture)
{
    TestLevel world(4, 4, Pos(1, 1, 1));
    add_picture("t/gem.inventory", rgb(0, 250, 0), 4);
    Object* gem = world.NewItem("t/gem");
    IconView* slot = new IconView(BPoint(10, 10), slot_inventory, 0xFFFFFFFF);
    Show(slot);
    EXPECT_EQ(At(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(At(31, 31), rgb(0, 0, 0));
    EXPECT_EQ(At(32, 32), kBackdrop);
    object_pack pack;
    pack.id = gem->id;
    window->Lock();
    slot->SetObject(pack);
    window->Unlock();
    headless::wait_idle();
    EXPECT_EQ(At(16, 16), rgb(0, 250, 0));
    EXPECT_EQ(At(1, 1), rgb(0, 0, 0)); // the transparent border shows black
}

TEST_F(OneView, TheInformationPageListsTheSkillsFifteenPixelsApart)
{
    TestLevel world(4, 4, Pos(1, 1, 1));
    world.player->skills.Add(new Skill("Sword", 40));
    world.player->skills.Add(new Skill("Hand to hand", 7));
    InformationView* page = new InformationView(BRect(10, 10, 418, 153));
    // The page is transparent and has no picture here: a plain ground makes
    // the grey text stand out from whatever lies below.
    page->SetViewColor(0, 0, 0);
    Show(page);
    auto grey = [](rgb_color c) { return c.red > 120 && c.red == c.green && c.green == c.blue; };
    // Baselines at 10 and 25: ink just above each, none around a third line.
    EXPECT_GT(Count(BRect(10, 1, 200, 11), grey), 10);
    EXPECT_GT(Count(BRect(10, 16, 200, 26), grey), 10);
    EXPECT_EQ(Count(BRect(10, 31, 200, 45), grey), 0);
}
