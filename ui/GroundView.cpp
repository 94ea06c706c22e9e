// SPDX-License-Identifier: MIT
#include "ui/GroundView.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslationUtils.h"
#include "ui/IconView.h"

// Lays out nine item slots over a tiled background and keeps them in step with the tile under
// creature 1. An update message runs Update, which goes from the current level to the player to
// the tile and hands every slot a fresh pack, so nothing is remembered between updates.
GroundView::GroundView(BRect frame)
    : BView(frame, "ground", B_FOLLOW_NONE, B_WILL_DRAW), background(nullptr)
{
    SetViewColor(128, 128, 128, 255);
    for (int k = 0; k < 9; k++) {
        // Slots are 32 pixels wide at a pitch of 49, leaving 17 between them: k = 5 is column 2,
        // row 1, at (112, 63).
        slots[k]
            = new IconView(BPoint(14 + 49 * (k % 3), 14 + 49 * (k / 3)), slot_ground, 0xFFFFFFFF);
        AddChild(slots[k]);
    }
}

GroundView::~GroundView()
{
    delete background;
}

void GroundView::AttachedToWindow()
{
    if (background == nullptr)
        background = BTranslationUtils::GetBitmapFile("gfx/ground_background", nullptr);
    if (background == nullptr)
        return;
    SetViewBitmap(background, Bounds(), Bounds(), B_FOLLOW_TOP + B_FOLLOW_LEFT, B_TILE_BITMAP);
}

void GroundView::MessageReceived(BMessage* message)
{
    if (message->what == MSG_UPDATE)
        Update();
}

void GroundView::Update()
{
    Dungeon* level = current_dungeon;
    Creature* player = level != nullptr ? level->FindCreature(1) : nullptr;
    Tile* tile = player != nullptr ? level->TileAt(player->pos) : nullptr;
    for (int k = 0; k < 9; k++) {
        object_pack pack;
        // Without a tile under the player nothing lies there: the slots empty.
        uint32 id = tile != nullptr ? tile->ItemAt(k) : 0;
        // An id that no longer names an object leaves the pack empty, so the slot clears.
        if (id != 0) {
            if (Object* object = level->FindObject(id)) {
                pack.bitmap = inventory_picture(object);
                pack.id = id;
            }
        }
        slots[k]->SetObject(pack);
    }
}
