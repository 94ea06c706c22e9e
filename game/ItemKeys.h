// SPDX-License-Identifier: MIT
// Items moved by key instead of by drag: pick up, drop, drink, wield.
//
// Each key makes exactly the move a drag between the same slots makes (the
// drag-and-drop table of the item slots), refuses what that drag refuses, and
// takes no turn, as a drag takes none. The pack is the nine carried slots of
// the player panel, which are what the player sees and drags. Every key says
// in the log what it did or why it did nothing; each returns whether it
// changed anything.
#pragma once

#include "platform/support/SupportDefs.h"

class PlayerView;

// The top item under the player (the one drawn last) to the first free pack slot.
bool pick_up_item(PlayerView* panel);
// The item of pack slot `slot` (0 to 8) onto the player's square.
bool drop_pack_item(PlayerView* panel, int32 slot);
// The first full health potion of the pack, used as a secondary click uses it.
bool drink_potion(PlayerView* panel);
// The first pack item that fits the weapon slot, put there.
bool wield_weapon(PlayerView* panel);
