// SPDX-License-Identifier: MIT
#include "game/ItemKeys.h"

#include "game/replay/Recorder.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <cstdio>
#include <cstring>

namespace {

// The weapon slot is the fourth equipment slot; its mask is its kind.
constexpr int kWeaponSlot = 3;
constexpr const char kPotionKind[] = "potion_health";
// A drunk potion keeps its kind and changes its picture to this one.
constexpr const char kEmptyPotionPicture[] = "add-ons/gfx/empty_potion/empty_potion";

void say(const char* line)
{
    // Level -1 matches no real level, so the in-sight filter in game_message lets the line
    // through.
    game_message(Pos(-1, -1, -1), line, TextMode::plain, std_txt);
}

// "You pick up %s." with the item's description.
void say_item(const char* format, const Object* object)
{
    char line[160];
    snprintf(line, sizeof line, format,
        object->description != nullptr ? object->description : "something");
    say(line);
}

// Gives null when there is no current dungeon, which the callers treat as nothing to do.
Creature* the_player()
{
    return current_dungeon != nullptr ? current_dungeon->FindCreature(1) : nullptr;
}

// Built afresh whenever a slot is filled or its picture changes. A default object_pack is what
// empties a slot.
object_pack pack_of(Object* object)
{
    object_pack pack;
    pack.id = object->id;
    pack.bitmap = inventory_picture(object);
    return pack;
}

bool full_potion(const Object* object)
{
    // An emptied bottle keeps its kind, so the picture is what tells it from a full one.
    return object->kind != nullptr && strcmp(object->kind, kPotionKind) == 0
        && strncmp(object->picture, kEmptyPotionPicture, sizeof object->picture) != 0;
}

} // namespace

// All refusals come before the first change, so a false result leaves the pack, the square and the
// panel as they were.
bool pick_up_item(PlayerView* panel)
{
    Creature* player = the_player();
    if (panel == nullptr || player == nullptr)
        return false;
    Tile* tile = current_dungeon->TileAt(player->pos);
    // Finds the last item of the pile: with items at 0, 1 and 2, top ends at 2. It stays -1 on an
    // empty square.
    int top = -1;
    for (int k = 0; tile != nullptr && k < 9 && tile->ItemAt(k) != 0; k++)
        top = k;
    Object* object = top >= 0 ? current_dungeon->FindObject(tile->ItemAt(top)) : nullptr;
    if (object == nullptr) {
        say("There is nothing here to pick up.");
        return false;
    }
    IconView* free = nullptr;
    for (IconView* slot : panel->inventory_page->inventory) {
        // Keeps the first empty slot and passes over later ones.
        if (free == nullptr && slot->pack.id == 0)
            free = slot;
    }
    if (free == nullptr) {
        say("Your pack is full.");
        return false;
    }
    // Ground to a carried slot: the pack gains it, the square loses it.
    player->inventory.Add(object->id);
    tile->RemoveItem(object->id);
    free->SetObject(pack_of(object));
    say_item("You pick up %s.", object);
    return true;
}

// Slots count from 0 to 8 here, while the message shows them to the player as 1 to 9.
bool drop_pack_item(PlayerView* panel, int32 slot)
{
    Creature* player = the_player();
    if (panel == nullptr || player == nullptr || slot < 0 || slot >= 9)
        return false;
    IconView* from = panel->inventory_page->inventory[slot];
    Object* object = from->pack.id != 0 ? current_dungeon->FindObject(from->pack.id) : nullptr;
    char line[64];
    if (object == nullptr) {
        snprintf(line, sizeof line, "Pack slot %d is empty.", int(slot + 1));
        say(line);
        return false;
    }
    Tile* tile = current_dungeon->TileAt(player->pos);
    // AddItem can refuse, so it runs before the item leaves the inventory; on a full square the
    // item stays carried and no item is lost.
    if (tile == nullptr || !tile->AddItem(object->id)) {
        say("There is no room here to drop anything.");
        return false;
    }
    player->inventory.Remove(object->id);
    from->SetObject(object_pack());
    say_item("You drop %s.", object);
    return true;
}

bool drink_potion(PlayerView* panel)
{
    Creature* player = the_player();
    if (panel == nullptr || player == nullptr)
        return false;
    for (IconView* slot : panel->inventory_page->inventory) {
        Object* object = slot->pack.id != 0 ? current_dungeon->FindObject(slot->pack.id) : nullptr;
        if (object == nullptr || !full_potion(object))
            continue;
        say_item("You drink %s.", object);
        replay::item_used(object->id);
        const Pos stood = player->pos;
        object->Use(player, nullptr);
        // The bottle stays, empty, with its new picture, unless it is used up.
        // Found again: the drink may have ended it.
        Creature* drinker = the_player();
        if (drinker != nullptr && drinker->DiscardUsedUp(object, stood))
            slot->SetObject(object_pack());
        else
            slot->SetObject(pack_of(object));
        return true;
    }
    say("You have no full health potion.");
    return false;
}

// Takes the first pack item whose slots share a bit with the hand's mask, so the choice depends on
// the order of the pack.
bool wield_weapon(PlayerView* panel)
{
    Creature* player = the_player();
    if (panel == nullptr || player == nullptr)
        return false;
    IconView* hand = panel->inventory_page->equipment[kWeaponSlot];
    for (IconView* slot : panel->inventory_page->inventory) {
        Object* object = slot->pack.id != 0 ? current_dungeon->FindObject(slot->pack.id) : nullptr;
        if (object == nullptr || (object->slots & hand->mask) == 0)
            continue;
        // As a drop on an occupied slot: refused, nothing moves.
        if (hand->pack.id != 0) {
            // Reached only when the pack holds something that fits; otherwise the line at the end
            // is shown, even if the hand is full.
            say("Your weapon hand is not free.");
            return false;
        }
        // Carried to worn: it stays in the pack's set and is worn as well.
        player->equipment.Add(object->id);
        hand->SetObject(pack_of(object));
        // Only the panel slot is emptied. The item must remain in the inventory, because
        // object_fault reports a worn item that is not carried. drop_pack_item works from the
        // panel slots, so it cannot drop the item while it is shown in the hand.
        slot->SetObject(object_pack());
        say_item("You wield %s.", object);
        return true;
    }
    say("You have no sword to wield.");
    return false;
}
