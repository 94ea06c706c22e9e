// SPDX-License-Identifier: MIT
#include "ui/IconView.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Window.h"
#include "ui/Graphics.h"

#include <cstring>

namespace {

// Each slot keeps an item id in its pack and looks the picture up again from that id, so the id is
// what counts and the bitmap is only a passing copy. A move runs in two halves: ReceiveDrop in the
// target slot adds the item and replies, then ReceiveReply in the source slot removes it. Between
// the two the item is recorded at both ends, so the two switches must be changed together. A worn
// item stays in the player's inventory set as well as the equipment set, and both halves rely on
// that.
Creature* the_player()
{
    return current_dungeon != nullptr ? current_dungeon->FindCreature(1) : nullptr;
}

} // namespace

BBitmap* inventory_picture(const Object* object)
{
    if (object == nullptr)
        return nullptr;
    // The name comes from a saved game: never read past its field.
    char name[sizeof object->picture];
    memcpy(name, object->picture, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    Graphics cache;
    return cache.Bitmap(name, gfx_inventory);
}

// BRect edges are inclusive, so adding 31 gives 32 pixels: a slot placed at x = 10 covers 10 to
// 41.
IconView::IconView(BPoint where, long type, unsigned long mask)
    : BView(BRect(where.x, where.y, where.x + 31, where.y + 31), "iconview",
        B_FOLLOW_TOP + B_FOLLOW_LEFT, B_WILL_DRAW),
      type(int32(type)), mask(uint32(mask))
{
    SetViewColor(B_TRANSPARENT_COLOR);
}

IconView::~IconView()
{
}

void (*object_use_observer)(uint32 id) = nullptr;

// Only the id of newPack matters: Refresh overwrites the bitmap that came with it.
void IconView::SetObject(object_pack newPack)
{
    pack = newPack;
    Refresh();
}

void IconView::Refresh()
{
    RefreshPicture();
    if (!drawn || pack.bitmap != drawn_bitmap)
        Invalidate();
}

void IconView::RefreshPicture()
{
    if (pack.id == 0 || current_dungeon == nullptr) {
        pack.bitmap = nullptr;
        return;
    }
    // An id that no longer finds an object gives a null picture, so the slot is drawn empty.
    pack.bitmap = inventory_picture(current_dungeon->FindObject(pack.id));
}

void IconView::Draw(BRect update)
{
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    // Alpha 255 keeps the black fill opaque even if B_OP_ALPHA is still set from an earlier Draw.
    SetHighColor(0, 0, 0, 255);
    FillRect(Bounds());
    RefreshPicture();
    // Set for an empty slot too, so that Refresh does not invalidate it again while it stays
    // empty.
    drawn = true;
    drawn_bitmap = pack.bitmap;
    if (pack.bitmap != nullptr) {
        SetDrawingMode(B_OP_ALPHA);
        DrawBitmap(pack.bitmap, BPoint(0, 0));
    }
}

void IconView::MouseDown(BPoint where)
{
    if (current_dungeon == nullptr)
        return;
    BPoint point;
    uint32 buttons = 0;
    GetMouse(&point, &buttons, true);

    if (buttons & B_SECONDARY_MOUSE_BUTTON) {
        Object* object = pack.id != 0 ? current_dungeon->FindObject(pack.id) : nullptr;
        Creature* player = the_player();
        if (object != nullptr && player != nullptr) {
            if (object_use_observer != nullptr)
                object_use_observer(object->id);
            // Taken before Use, so DiscardUsedUp gets the square where the use began even if the
            // player moves or dies by it.
            const Pos stood = player->pos;
            object->Use(player, nullptr);
            // Used up, it is gone; otherwise using may change the picture: a
            // potion becomes an empty bottle.
            // Found again: the use may have ended it.
            Creature* user = the_player();
            if (user != nullptr && user->DiscardUsedUp(object, stood))
                SetObject(object_pack());
            else
                pack.bitmap = inventory_picture(object);
            Invalidate();
            if (Window() != nullptr) {
                Window()->PostMessage(MSG_REDRAW);
                Window()->PostMessage(MSG_UPDATE);
            }
        }
    }
    if (buttons & B_PRIMARY_MOUSE_BUTTON) {
        // StartDrag dereferences the bitmap, so it is fetched anew and checked first; a slot
        // without a picture cannot be dragged.
        RefreshPicture();
        if (pack.bitmap != nullptr)
            StartDrag();
    }
}

void IconView::StartDrag()
{
    BMessage drag(MSG_DRAG_OBJECT);
    // The address of the member, not a copy: the receiver reads whatever this slot holds at the
    // moment of the drop.
    drag.AddPointer("object_pack", &pack);
    drag.AddPointer("sender", this);
    drag.AddInt32("type", type);

    // The drag image is a deep copy: the kit owns it, the cache keeps its own.
    BMessage archive;
    if (pack.bitmap->Archive(&archive, true) != B_OK)
        return;
    BBitmap* image = new BBitmap(&archive);
    // The offset puts the pointer near the middle of the 32-pixel image. Passing this as the last
    // argument brings the reply back to this view.
    DragMessage(&drag, image, B_OP_ALPHA, BPoint(15, 15), this);
}

void IconView::MessageReceived(BMessage* message)
{
    if (message->what != MSG_DRAG_OBJECT) {
        BView::MessageReceived(message);
        return;
    }
    // The drop and its answer share one message code; only IsReply tells them apart.
    if (message->IsReply())
        ReceiveReply(message);
    else
        ReceiveDrop(message);
}

void IconView::ReceiveDrop(BMessage* message)
{
    Dungeon* level = current_dungeon;
    // An occupied slot refuses the drop; items are not swapped.
    if (level == nullptr || pack.id != 0)
        return;
    if (message->GetPointer("sender", nullptr) == this)
        return;
    const object_pack* dragged
        = static_cast<const object_pack*>(message->GetPointer("object_pack", nullptr));
    // The id is 0 if the source slot was emptied while the drag was under way.
    if (dragged == nullptr || dragged->id == 0)
        return;
    const int32 source = message->GetInt32("type", 0);
    Creature* player = level->FindCreature(1);
    if (player == nullptr)
        return;

    switch (type) {
    case slot_equipment: {
        Object* object = level->FindObject(dragged->id);
        // One common bit is enough: a mask of 0x4 takes an item with slots 0x6 and refuses one
        // with 0x3.
        if (object == nullptr || (object->slots & mask) == 0)
            return;
        // From an inventory slot the item is already in the inventory set; from the ground it must
        // join both sets.
        if (source == slot_ground)
            player->inventory.Add(dragged->id);
        player->equipment.Add(dragged->id);
        break;
    }
    case slot_inventory:
        if (source == slot_ground)
            player->inventory.Add(dragged->id);
        break;
    case slot_ground:
        if (source != slot_ground) {
            Tile* tile = level->TileAt(player->pos);
            // A failed AddItem returns before the reply, so the source slot keeps its item.
            if (tile == nullptr || !tile->AddItem(dragged->id))
                return;
        }
        break;
    default:
        return;
    }

    // Copied before the reply goes out, because the source clears the pack that dragged points to
    // when it handles that reply.
    pack = *dragged;
    BMessage reply(MSG_DRAG_OBJECT);
    reply.AddInt32("type", type);
    message->SendReply(&reply);

    if (BWindow* window = Window()) {
        window->Lock();
        window->PostMessage(MSG_REDRAW);
        window->Unlock();
    }
    Invalidate();
}

void IconView::ReceiveReply(BMessage* message)
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    const int32 receiver = message->GetInt32("type", 0);
    if (Creature* player = level->FindCreature(1)) {
        // Equipment to ground leaves both sets, equipment to inventory leaves only the equipment
        // set, and inventory to equipment removes nothing.
        switch (type) {
        case slot_equipment:
            // Moved to another equipment slot, the item is still worn.
            if (receiver != slot_equipment)
                player->equipment.Remove(pack.id);
            if (receiver == slot_ground)
                player->inventory.Remove(pack.id);
            break;
        case slot_ground:
            if (receiver != slot_ground) {
                if (Tile* tile = level->TileAt(player->pos))
                    tile->RemoveItem(pack.id);
            }
            break;
        case slot_inventory:
            if (receiver == slot_ground)
                player->inventory.Remove(pack.id);
            break;
        }
    }
    // Cleared last, since the removals above need pack.id; the slot empties even when no player is
    // found.
    pack = object_pack();
    Invalidate();
}
