// SPDX-License-Identifier: MIT
// Every move of the drag-and-drop table between the item slots and onto the
// dungeon view, and the refusals: the player's sets, the tile and both slots.
//
// Drops are posted to the receiving view with the source slot as the reply
// target, exactly as the kit delivers a drop; the reply then reaches the
// source through the window's queue.
#include "ViewFixture.h"

#include "core/GameMessage.h"
#include "game/DungeonView.h"
#include "platform/app/Message.h"
#include "platform/display/Headless.h"
#include "platform/interface/Window.h"
#include "ui/GroundView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <memory>

using namespace views_test;

namespace {

// Moves items between slots and onto the dungeon view, then checks that the player's sets, the
// floor tile and the slots agree. A test builds a TestLevel first and a DropWindow after it, so
// the window and its thread end before the level does. Most tests use Drop, which posts the drag
// message straight to the target; the later ones go through simulated mouse input instead. The
// target handles the item and its reply lets the source slot give it up, so results are read only
// after the queue has gone idle.
enum Place { worn, carried, on_ground, on_view };

const char* place_name(Place p)
{
    switch (p) {
    case worn:
        return "equipment slot";
    case carried:
        return "inventory slot";
    case on_ground:
        return "ground slot";
    default:
        return "dungeon view";
    }
}

// A window with the two panels and a dungeon view, its thread running.
class DropWindow {
public:
    // The map comes before the dungeon view because the view takes it as an argument. The views
    // are added before Run starts the window's thread, so no lock is needed here. The slot point
    // functions below rely on these panel positions.
    DropWindow()
    {
        window = new BWindow(BRect(0, 0, 799, 599), "drops", B_TITLED_WINDOW, B_NOT_RESIZABLE);
        player = new PlayerView(BRect(18, 425, 501, 583));
        ground = new GroundView(BRect(522, 425, 784, 583));
        map = new MapView(BRect(522, 17, 784, 175));
        view = new DungeonView(BRect(18, 17, 501, 405), map);
        window->AddChild(player);
        window->AddChild(ground);
        window->AddChild(map);
        window->AddChild(view);
        window->Run();
    }
    ~DropWindow()
    {
        // Quit is called under the lock and ends the window together with its views, so nothing is
        // deleted here.
        window->Lock();
        window->Quit();
    }

    // The dungeon view has no slots and would fall into the default branch, so callers pick it out
    // before they call this.
    IconView* Slot(Place p, int index = 0)
    {
        switch (p) {
        case worn:
            return player->inventory_page->equipment[index];
        case carried:
            return player->inventory_page->inventory[index];
        default:
            return ground->slots[index];
        }
    }

    // Changes only what the slot shows. The item must be put in the player's sets or on the tile
    // separately, or slot and game disagree.
    void Fill(IconView* slot, uint32 id)
    {
        window->Lock();
        object_pack pack;
        pack.id = id;
        slot->SetObject(pack);
        window->Unlock();
    }

    // Drags the source slot's item onto target (a slot or the dungeon view)
    // and waits until the drop and its reply are handled.
    void Drop(IconView* source, BView* target)
    {
        // The message carries the address of the source's pack, not a copy, so the source slot has
        // to stay in place until the drop is handled.
        BMessage drag(MSG_DRAG_OBJECT);
        drag.AddPointer("object_pack", &source->pack);
        drag.AddPointer("sender", source);
        drag.AddInt32("type", source->type);
        ASSERT_EQ(window->PostMessage(&drag, target, source), B_OK);
        // Handling the drop queues a reply, so a single wait could end before the source slot has
        // been told.
        for (int i = 0; i < 3; i++)
            window->WaitForIdle();
    }

    BWindow* window;
    PlayerView* player;
    GroundView* ground;
    MapView* map;
    DungeonView* view;
};

// Where the item is after the drop. A worn item is in the inventory as well as the equipment, so
// both are true for it.
struct State {
    bool inventory, equipment, tile;
};

} // namespace

TEST(DragDrop, EveryMoveOfTheTable)
{
    struct Case {
        Place from, to;
        State after;
        bool moved;
    } cases[] = {
        // An item moved between equipment slots stays worn.
        {worn, worn, {true, true, false}, true},
        {worn, carried, {true, false, false}, true},
        {worn, on_ground, {false, false, true}, true},
        {worn, on_view, {false, false, true}, true},
        {carried, worn, {true, true, false}, true},
        {carried, carried, {true, false, false}, true},
        {carried, on_ground, {false, false, true}, true},
        {carried, on_view, {false, false, true}, true},
        {on_ground, worn, {true, true, false}, true},
        {on_ground, carried, {true, false, false}, true},
        {on_ground, on_ground, {false, false, true}, true},
        // Already on the floor: the dungeon view refuses it.
        {on_ground, on_view, {false, false, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << place_name(c.from) << " to " << place_name(c.to));
        TestLevel world(8, 8, Pos(3, 3, 1));
        // Fits the first equipment slot (0x2) and the weapon slot (0x40).
        Object* item = world.NewItem("t/sword", 0x42);
        // Puts the item where the source slot says it is, so that the game and the slot filled
        // below start out in agreement.
        switch (c.from) {
        case worn:
            world.player->inventory.Add(item->id);
            world.player->equipment.Add(item->id);
            break;
        case carried:
            world.player->inventory.Add(item->id);
            break;
        default:
            world.At(3, 3).AddItem(item->id);
            break;
        }
        DropWindow w;
        IconView* source = w.Slot(c.from, 0);
        w.Fill(source, item->id);
        // The target index differs from the source's 0, so a move within one panel is a real move.
        // Index 3 is the weapon slot; with flags 0x42 the item fits both it and slot 0, which
        // makes the worn to worn case possible.
        BView* target = c.to == on_view ? static_cast<BView*>(w.view)
                                        : static_cast<BView*>(w.Slot(c.to, c.to == worn ? 3 : 4));
        w.Drop(source, target);

        EXPECT_EQ(world.Holds(world.player->inventory, item->id), c.after.inventory);
        EXPECT_EQ(world.Holds(world.player->equipment, item->id), c.after.equipment);
        // The tile's list ends at the first 0. Matches are counted, so an item added twice shows
        // up as 2.
        int onTile = 0;
        for (int i = 0; world.At(3, 3).ItemAt(i) != 0; i++)
            onTile += world.At(3, 3).ItemAt(i) == item->id;
        EXPECT_EQ(onTile, c.after.tile ? 1 : 0);
        // The source slot empties only when the drop was accepted; after a refusal it still holds
        // the item.
        EXPECT_EQ(source->pack.id, c.moved ? 0u : item->id);
        // Only slots have a pack, so the cast is not valid for the dungeon view.
        if (c.to != on_view)
            EXPECT_EQ(static_cast<IconView*>(target)->pack.id, item->id);
    }
}

TEST(DragDrop, RefusedDropsLeaveEverythingWhereItWas)
{
    // Each case has one reason for refusal: a slot that does not take the item's 0x40 flag, a
    // target that already holds something, a tile with nine stones on it, or a target that is the
    // source itself.
    struct Case {
        const char* what;
        Place from, to;
        int targetIndex;
        bool occupy, fillTile, sameSlot;
    } cases[] = {
        {"the sword onto the slot at (53, 10)", carried, worn, 0, false, false, false},
        {"onto an occupied slot", carried, carried, 4, true, false, false},
        {"onto an occupied equipment slot", carried, worn, 3, true, false, false},
        {"onto a ground slot of a full tile", carried, on_ground, 4, false, true, false},
        {"onto the view over a full tile", carried, on_view, 0, false, true, false},
        {"onto the same slot", carried, carried, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLevel world(8, 8, Pos(3, 3, 1));
        Object* sword = world.NewItem("t/sword", 0x40);
        world.player->inventory.Add(sword->id);
        if (c.fillTile)
            for (int i = 0; i < 9; i++)
                world.DropItem("t/stone", 3, 3);
        // Made before the window runs: its thread reads the object set.
        Object* other = world.NewItem("t/other", 0x40);
        DropWindow w;
        IconView* source = w.Slot(c.from, 0);
        w.Fill(source, sword->id);
        BView* target = c.to == on_view ? static_cast<BView*>(w.view)
            : c.sameSlot                ? static_cast<BView*>(source)
                                        : static_cast<BView*>(w.Slot(c.to, c.targetIndex));
        // The other item is only in the slot, not in the player's sets, so the refusal has to come
        // from the slot's own content.
        if (c.occupy)
            w.Fill(static_cast<IconView*>(target), other->id);

        w.Drop(source, target);

        EXPECT_EQ(source->pack.id, sword->id);
        EXPECT_TRUE(world.Holds(world.player->inventory, sword->id));
        EXPECT_FALSE(world.Holds(world.player->equipment, sword->id));
        for (int i = 0; world.At(3, 3).ItemAt(i) != 0; i++)
            EXPECT_NE(world.At(3, 3).ItemAt(i), sword->id);
        // When both slots are the same, the source check above already covers the target, which
        // rightly still holds the sword.
        if (c.to != on_view && !c.sameSlot)
            EXPECT_EQ(static_cast<IconView*>(target)->pack.id, c.occupy ? other->id : 0u);
    }
}

TEST(DragDrop, TheSwordFitsOnlyTheWeaponSlot)
{
    TestLevel world(8, 8, Pos(3, 3, 1));
    Object* sword = world.NewItem("t/sword", 0x40);
    world.player->inventory.Add(sword->id);
    DropWindow w;
    IconView* source = w.Slot(carried, 0);
    w.Fill(source, sword->id);
    // Slot 3 is left for last: the sword has to come through five refusals and still be movable
    // from the same source slot.
    for (int i = 0; i < 6; i++) {
        if (i == 3)
            continue;
        w.Drop(source, w.Slot(worn, i));
        EXPECT_EQ(w.Slot(worn, i)->pack.id, 0u) << "equipment slot " << i;
    }
    w.Drop(source, w.Slot(worn, 3));
    EXPECT_EQ(w.Slot(worn, 3)->pack.id, sword->id);
    EXPECT_TRUE(world.Holds(world.player->equipment, sword->id));
}

TEST(DragDrop, GroundToGroundKeepsTheTileAndUpdateRestoresTileOrder)
{
    TestLevel world(8, 8, Pos(3, 3, 1));
    Object* first = world.DropItem("t/a", 3, 3);
    Object* second = world.DropItem("t/b", 3, 3);
    DropWindow w;
    w.window->Lock();
    // Fills the ground slots in tile order, the first item in slot 0 and the second in slot 1.
    w.ground->Update();
    w.window->Unlock();
    w.Drop(w.Slot(on_ground, 0), w.Slot(on_ground, 8));
    // Moving between ground slots changes only the layout on screen; the tile keeps its order.
    EXPECT_EQ(world.At(3, 3).ItemAt(0), first->id);
    EXPECT_EQ(world.At(3, 3).ItemAt(1), second->id);
    EXPECT_EQ(w.Slot(on_ground, 8)->pack.id, first->id);

    // The update lays the slots out from the tile again, so the item moved to slot 8 returns to
    // slot 0.
    BMessage update(MSG_UPDATE);
    w.window->PostMessage(&update, w.ground);
    w.window->WaitForIdle();
    EXPECT_EQ(w.Slot(on_ground, 0)->pack.id, first->id);
    EXPECT_EQ(w.Slot(on_ground, 1)->pack.id, second->id);
    EXPECT_EQ(w.Slot(on_ground, 8)->pack.id, 0u);
}

// After the cache is emptied a slot must not draw from a discarded bitmap: it
// fetches the item's picture again by name.
TEST(DragDrop, SlotsFetchTheirPictureAgainAfterAReload)
{
    TestLevel world(8, 8, Pos(3, 3, 1));
    add_picture("t/sword.inventory", rgb(10, 20, 30));
    Object* sword = world.DropItem("t/sword", 3, 3);
    DropWindow w;
    w.window->Lock();
    w.ground->Update();
    BBitmap* before = w.Slot(on_ground, 0)->pack.bitmap;
    ASSERT_NE(before, nullptr);
    // The cache is global, so a temporary Graphics can empty it. The lock is held from here until
    // the new picture is in place, so the window cannot draw in between.
    Graphics().UnloadAll();
    BBitmap* after = add_picture("t/sword.inventory", rgb(40, 50, 60));
    // Only asks for a redraw. The drawing itself, which looks the picture up again, happens once
    // the lock is released.
    w.Slot(on_ground, 0)->Invalidate();
    w.window->Unlock();
    w.window->WaitForIdle();
    EXPECT_EQ(w.Slot(on_ground, 0)->pack.bitmap, after);
    EXPECT_EQ(w.Slot(on_ground, 0)->pack.id, sword->id);
    Graphics().UnloadAll();
}

namespace {

// A potion that empties itself on use and remembers whom it was used on.
class Potion : public Object {
public:
    Potion() : Object("a potion") { strcpy(picture, "t/potion"); }
    void Use(Creature* target, Creature* user) override
    {
        used_on = target;
        used_by = user;
        strcpy(picture, "t/empty_potion");
    }
    Creature* used_on = nullptr;
    // Starts as a non-null marker, so that finding null later proves that Use ran and was given no
    // user.
    Creature* used_by = reinterpret_cast<Creature*>(1);
};

// Window points of slots: the page sits at (75, 15) in the player panel.
BPoint carried_slot_point(int i)
{
    // Panel origin, page offset, grid offset and 45 pixels a slot, three to a row; the last 15
    // moves the point inside the slot. Slot 2 gives x = 18 + 75 + 160 + 90 + 15 = 358 and y = 425
    // + 15 + 14 + 0 + 15 = 469.
    return BPoint(18 + 75 + 160 + 45 * (i % 3) + 15, 425 + 15 + 14 + 45 * (i / 3) + 15);
}
BPoint ground_slot_point(int k)
{
    // The same sum without a page offset and with 49 pixels a slot: slot 4 gives x = 522 + 14 + 49
    // + 15 = 600 and y = 425 + 14 + 49 + 15 = 503.
    return BPoint(522 + 14 + 49 * (k % 3) + 15, 425 + 14 + 49 * (k / 3) + 15);
}

} // namespace

// The whole way through the kit: press on a slot, drag, release on another.
TEST(DragDrop, AMouseDragFromASlotDropsOnTheSlotUnderThePointer)
{
    TestLevel world(8, 8, Pos(3, 3, 1));
    // The picture is needed because a slot without one starts no drag.
    add_picture("t/sword.inventory", rgb(1, 2, 3));
    Object* sword = world.NewItem("t/sword", 0x40);
    world.player->inventory.Add(sword->id);
    DropWindow w;
    w.window->Show();
    w.Fill(w.Slot(carried, 2), sword->id);
    headless::wait_idle();

    EXPECT_TRUE(
        headless::drag_and_drop(w.window, carried_slot_point(2), w.window, ground_slot_point(4)));
    headless::wait_idle();
    EXPECT_EQ(w.Slot(carried, 2)->pack.id, 0u);
    EXPECT_EQ(w.Slot(on_ground, 4)->pack.id, sword->id);
    EXPECT_EQ(world.At(3, 3).ItemAt(0), sword->id);
    EXPECT_FALSE(world.Holds(world.player->inventory, sword->id));

    // Onto the dungeon view, from the ground: refused, nothing moves.
    EXPECT_TRUE(
        headless::drag_and_drop(w.window, ground_slot_point(4), w.window, BPoint(200, 200)));
    // The drag itself reports true although the view refuses the drop: the result tells that a
    // drag took place, not that the item moved.
    headless::wait_idle();
    EXPECT_EQ(w.Slot(on_ground, 4)->pack.id, sword->id);
    EXPECT_EQ(world.At(3, 3).ItemAt(0), sword->id);
    EXPECT_EQ(world.At(3, 3).ItemAt(1), 0u);
    Graphics().UnloadAll();
}

TEST(DragDrop, ASlotWithoutAPictureCannotBeDragged)
{
    TestLevel world(8, 8, Pos(3, 3, 1));
    Object* sword = world.NewItem("t/no_picture", 0x40);
    world.player->inventory.Add(sword->id);
    DropWindow w;
    w.window->Show();
    w.Fill(w.Slot(carried, 0), sword->id);
    // The slot looks for a picture that does not exist, and the capture keeps the failure lines
    // out of the test's output.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        headless::drag_and_drop(w.window, carried_slot_point(0), w.window, ground_slot_point(0)));
    headless::wait_idle();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(w.Slot(carried, 0)->pack.id, sword->id);
}

TEST(DragDrop, ASecondaryClickUsesTheItemOnThePlayerAndShowsItsNewPicture)
{
    for (Place place : {carried, on_ground}) {
        SCOPED_TRACE(place_name(place));
        TestLevel world(8, 8, Pos(3, 3, 1));
        add_picture("t/potion.inventory", rgb(0, 0, 250));
        // The picture for the used state is cached before the click, because Use only changes the
        // name and the slot then looks it up.
        BBitmap* empty = add_picture("t/empty_potion.inventory", rgb(90, 90, 90));
        Potion* potion = new Potion;
        world.objects.Add(potion);
        DropWindow w;
        w.window->Show();
        w.Fill(w.Slot(place, 0), potion->id);
        headless::wait_idle();
        BPoint at = place == carried ? carried_slot_point(0) : ground_slot_point(0);
        headless::click(w.window, at, B_SECONDARY_MOUSE_BUTTON);
        headless::wait_idle();
        // The potion is used on the player, with null for the user.
        EXPECT_EQ(potion->used_on, world.player);
        EXPECT_EQ(potion->used_by, nullptr);
        EXPECT_EQ(w.Slot(place, 0)->pack.bitmap, empty);
        EXPECT_EQ(w.Slot(place, 0)->pack.id, potion->id);
        // The slot's pack could be right while the old picture is still on screen; the pixel shows
        // that the slot was drawn again.
        EXPECT_EQ(headless::pixel(w.window, int(at.x), int(at.y)), rgb(90, 90, 90));
        Graphics().UnloadAll();
    }
}
