// SPDX-License-Identifier: MIT
// The item slots: 32 x 32 views that each show one item's small picture.
//
// Items move by drag and drop between slots and onto the dungeon view. A drag
// carries a pointer to the source slot's object_pack; a receiver that accepts
// updates the player's sets or the tile it puts the item on, takes the pack
// over and replies with its own slot type. The source, on the reply, takes
// the item away from where it came from. A receiver that refuses sends
// nothing, so the source keeps the item. A secondary click uses the item.
//
// Slots never trust a picture pointer across a reload of the picture cache:
// before drawing or dragging they fetch the item's picture again by name.
#pragma once

#include "platform/interface/View.h"

class BBitmap;
class Object;

// What a slot holds and what a drag carries.
struct object_pack {
    // The item's ".inventory" picture, borrowed from the picture cache.
    BBitmap* bitmap;
    uint32 id;

    object_pack() : bitmap(nullptr), id(0) {}
};

// Slot kinds, also sent as "type" in the drag messages and their replies.
enum : int32 {
    slot_equipment = 0,
    slot_inventory = 1,
    slot_ground = 2,
};

// The ".inventory" picture of an item, or null.
BBitmap* inventory_picture(const Object* object);

// Told the id of an item the player is about to use by a secondary click
// (the game's recording); null for none.
extern void (*object_use_observer)(uint32 id);

class IconView : public BView {
public:
    IconView(BPoint where, long type, unsigned long mask);
    ~IconView() override;

    void MessageReceived(BMessage* message) override;
    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;

    // Replaces the slot's contents; invalidates it when it would look different.
    void SetObject(object_pack pack);
    // Invalidates the slot when its item's picture is not the one it shows.
    void Refresh();

    object_pack pack;
    int32 type;
    // Equipment slots: the equipment bits accepted. Others: 0xFFFFFFFF.
    uint32 mask;

private:
    void ReceiveDrop(BMessage* message);
    void ReceiveReply(BMessage* message);
    void StartDrag();
    // Fetches the picture of the item held again; null when it has none.
    void RefreshPicture();

    // What the last Draw put down (compared, never drawn from).
    bool drawn = false;
    const BBitmap* drawn_bitmap = nullptr;
};
