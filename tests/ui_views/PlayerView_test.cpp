// SPDX-License-Identifier: MIT
// The player panel without a window: stat box colours and captions, the page
// tabs, the slot layout and the skills listing.
#include "ViewFixture.h"

#include "ui/GroundView.h"
#include "ui/PlayerView.h"

#include <memory>

using namespace views_test;

// The expected red is the missing share of the maximum times 255, rounded down: 15 of 20 lacks 5,
// and 5 * 255 / 20 gives 63. A value above the maximum gets one fixed colour instead, and a
// maximum of 0 without any excess stays black.
TEST(StatView, ColourAndCaptionFollowTheValue)
{
    struct Case {
        // The maximum comes first, as in Creature::Stat, while the caption prints the current
        // value first.
        int32 max, current;
        rgb_color color;
        const char* caption;
    } cases[] = {
        {20, 20, rgb(0, 0, 0), "HP 20/20"}, {20, 15, rgb(63, 0, 0), "HP 15/20"},
        {20, 0, rgb(255, 0, 0), "HP 0/20"}, {20, 25, rgb(64, 0, 192), "HP 25/20"},
        {20, -5, rgb(62, 0, 0), "HP -5/20"}, // 318 wraps to 62
        {20, 10, rgb(127, 0, 0), "HP 10/20"}, {0, 0, rgb(0, 0, 0), "HP 0/0"},
        {0, -3, rgb(0, 0, 0), "HP -3/0"}, {0, 1, rgb(64, 0, 192), "HP 1/0"},
        {1, -2147483647, rgb(0, 0, 0), "HP -2147483647/1"}, // no overflow either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        StatView box(BRect(10, 10, 65, 30), "HP");
        box.SetStat(Creature::Stat {c.max, c.current});
        // In the last case the missing amount is 2147483648, one more than an int32 holds. Times
        // 255 its low byte is 0, hence black.
        EXPECT_EQ(box.color, c.color);
        EXPECT_STREQ(box.text, c.caption);
        EXPECT_EQ(box.stat.max, c.max);
        EXPECT_EQ(box.stat.current, c.current);
        EXPECT_EQ(box.text_color, rgb(255, 255, 255));
    }
}

// The label given to the constructor does not show until SetStat() writes a caption. Name() is the
// view's own name, the same for a box of any label.
TEST(StatView, StartsBlackWithAnEmptyCaption)
{
    StatView box(BRect(10, 10, 65, 30), "STR");
    EXPECT_EQ(box.color, rgb(0, 0, 0));
    EXPECT_STREQ(box.text, "");
    EXPECT_STREQ(box.Name(), "stat_view");
}

TEST(PlayerView, ChildrenSitAtTheirFrames)
{
    PlayerView panel(BRect(18, 425, 501, 583));
    EXPECT_EQ(panel.Bounds(), BRect(0, 0, 483, 158));
    EXPECT_EQ(panel.ViewColor(), rgb(128, 128, 128));
    EXPECT_EQ(panel.hitpoints_view->Frame(), BRect(10, 10, 65, 30));
    EXPECT_EQ(panel.intelligence_view->Frame(), BRect(10, 70, 65, 90));
    EXPECT_EQ(panel.strength_view->Frame(), BRect(10, 100, 65, 120));
    EXPECT_STREQ(panel.hitpoints_view->name, "HP");
    EXPECT_STREQ(panel.intelligence_view->name, "INT");
    EXPECT_STREQ(panel.strength_view->name, "STR");
    EXPECT_EQ(panel.inventory_page->Frame(), BRect(75, 15, 483, 158));
    EXPECT_EQ(panel.information_page->Frame(), BRect(75, 15, 483, 158));
    EXPECT_EQ(panel.page, panel.inventory_page);
    EXPECT_EQ(panel.inventory_page->Parent(), &panel);
    // Both pages exist from the start, but only the shown one is attached; the other waits without
    // a parent until its tab is clicked.
    EXPECT_EQ(panel.information_page->Parent(), nullptr);

    // Positions are in the inventory page's coordinates and pair with the masks by index: slot 2
    // sits at (93, 45) with mask 0x20. Each mask is a different single bit.
    const BPoint equipment[6] = {{53, 10}, {53, 60}, {93, 45}, {15, 45}, {83, 100}, {25, 100}};
    const uint32 masks[6] = {0x2, 0x10, 0x20, 0x40, 0x200, 0x400};
    for (int i = 0; i < 6; i++) {
        IconView* slot = panel.inventory_page->equipment[i];
        EXPECT_EQ(slot->Frame(),
            BRect(equipment[i].x, equipment[i].y, equipment[i].x + 31, equipment[i].y + 31));
        EXPECT_EQ(slot->type, slot_equipment);
        EXPECT_EQ(slot->mask, masks[i]);
    }
    for (int i = 0; i < 9; i++) {
        IconView* slot = panel.inventory_page->inventory[i];
        // The slots fill row by row: slot 5 is column 2 of row 1, so x is 160 + 90 = 250 and y is
        // 14 + 45 = 59.
        float x = 160 + 45 * (i % 3), y = 14 + 45 * (i / 3);
        EXPECT_EQ(slot->Frame(), BRect(x, y, x + 31, y + 31));
        EXPECT_EQ(slot->type, slot_inventory);
    }
}

// All clicks go to one panel, so each case starts from the page the previous one left. The order
// matters: the click at (250, 7) expects the information page only because the click before it
// chose that page.
TEST(PlayerView, TabsPickThePage)
{
    PlayerView panel(BRect(18, 425, 501, 583));
    struct Case {
        BPoint click;
        bool information;
    } cases[] = {
        {{200, 7}, true}, // the information tab
        {{250, 7}, true}, // outside both tabs: nothing changes
        {{100, 7}, false}, // the inventory tab
        {{164, 14}, false}, // the tab's last pixel, edges inclusive
        {{165, 0}, true}, {{200, 15}, true}, // below the tabs
        {{100, 7}, false}, {{100, 7}, false}, // the tab of the page shown: attached again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "click at " << c.click.x << ", " << c.click.y);
        panel.MouseDown(c.click);
        // The two pages have different types, so both branches are cast to BView* to give the
        // conditional a common type.
        BView* shown = c.information ? static_cast<BView*>(panel.information_page)
                                     : static_cast<BView*>(panel.inventory_page);
        BView* hidden = c.information ? static_cast<BView*>(panel.inventory_page)
                                      : static_cast<BView*>(panel.information_page);
        EXPECT_EQ(panel.page, shown);
        EXPECT_EQ(shown->Parent(), &panel);
        // After every click one page is attached and the other detached, even when the clicked tab
        // belongs to the page already shown.
        EXPECT_EQ(hidden->Parent(), nullptr);
    }
}

TEST(PlayerView, UpdateTakesThePlayersStats)
{
    TestLevel world(8, 8, Pos(2, 2, 1));
    // Maximum first: 15 of 20 hitpoints, then an intelligence of 12 above its maximum of 10, which
    // takes the colour for excess.
    world.player->hitpoints = {20, 15};
    world.player->intelligence = {10, 12};
    world.player->strength = {14, 0};
    PlayerView panel(BRect(18, 425, 501, 583));
    panel.Update();
    EXPECT_STREQ(panel.hitpoints_view->text, "HP 15/20");
    EXPECT_EQ(panel.hitpoints_view->color, rgb(63, 0, 0));
    EXPECT_STREQ(panel.intelligence_view->text, "INT 12/10");
    EXPECT_EQ(panel.intelligence_view->color, rgb(64, 0, 192));
    EXPECT_STREQ(panel.strength_view->text, "STR 0/14");
}

// Slots follow the order in which the items were dropped on the player's tile, and Update() fills
// them again from the start each time.
TEST(GroundView, SlotsShowTheTilesItemsInOrder)
{
    TestLevel world(8, 8, Pos(2, 2, 1));
    add_picture("t/sword.inventory", rgb(1, 2, 3));
    Object* a = world.DropItem("t/sword", 2, 2);
    Object* b = world.DropItem("t/missing", 2, 2); // no picture: an empty-looking slot
    Object* c = world.DropItem("t/sword", 2, 2);
    GroundView ground(BRect(522, 425, 784, 583));
    for (int k = 0; k < 9; k++) {
        // Three slots to a row, 49 pixels apart: slot 4 has its corner at (63, 63).
        EXPECT_EQ(ground.slots[k]->Frame().LeftTop(), BPoint(14 + 49 * (k % 3), 14 + 49 * (k / 3)));
        EXPECT_EQ(ground.slots[k]->type, slot_ground);
    }
    ground.Update();
    EXPECT_EQ(ground.slots[0]->pack.id, a->id);
    EXPECT_NE(ground.slots[0]->pack.bitmap, nullptr);
    // An item without a picture still takes its slot and keeps its id; only the bitmap is null. An
    // id of 0 marks a slot that is really empty.
    EXPECT_EQ(ground.slots[1]->pack.id, b->id);
    EXPECT_EQ(ground.slots[1]->pack.bitmap, nullptr);
    EXPECT_EQ(ground.slots[2]->pack.id, c->id);
    for (int k = 3; k < 9; k++)
        EXPECT_EQ(ground.slots[k]->pack.id, 0u);

    // With the first item gone the others move up one slot, and slot 2 must be cleared or it would
    // go on showing the third item.
    world.At(2, 2).RemoveItem(a->id);
    ground.Update();
    EXPECT_EQ(ground.slots[0]->pack.id, b->id);
    EXPECT_EQ(ground.slots[1]->pack.id, c->id);
    EXPECT_EQ(ground.slots[2]->pack.id, 0u);
    Graphics().UnloadAll();
}

// The value is right-aligned in three columns, followed by a space and the name. A value of 0
// leaves the columns blank.
TEST(InformationView, SkillLinesRightAlignTheValue)
{
    struct Case {
        int value;
        const char* line;
    } cases[] = {
        {7, "  7 Sword"},
        {0, "    Sword"},
        {42, " 42 Sword"},
        {100, "100 Sword"},
        {-3, " -3 Sword"},
    };
    for (const Case& c : cases) {
        Skill skill("Sword", c.value);
        char line[96];
        format_skill_line(line, sizeof line, skill);
        EXPECT_STREQ(line, c.line);
    }
    // A name that fills its whole field is never read past it.
    Skill full("x", 5);
    // This overwrites the terminator too, so the formatter has to stop by the field's size.
    memset(full.name, 'n', sizeof full.name);
    char line[96];
    format_skill_line(line, sizeof line, full);
    // Four characters for the value and its space, then 63 of the name: 67 in all, which fits the
    // buffer of 96.
    EXPECT_EQ(strlen(line), 4u + 63u);
}
