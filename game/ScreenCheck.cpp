// SPDX-License-Identifier: MIT
#include "game/ScreenCheck.h"

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/MainWindow.h"
#include "platform/display/Display.h"
#include "platform/interface/Window.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Frame words are 0xAARRGGBB; the alpha byte is never shown.
constexpr uint32 kShown = 0x00FFFFFFu;

// Names a window point for the fault text in screen_fault: the view under it, then the point in
// that view's own coordinates. In a DungeonView the answer is in squares instead of pixels.
std::string where_in(BWindow* window, int32 x, int32 y)
{
    char line[160];
    BView* view = window->FindView(BPoint(float(x), float(y)));
    if (view == nullptr)
        return "outside every view";
    // A view with a null or empty name is reported as "?", so the text still has something to
    // print.
    const char* name = view->Name() != nullptr && view->Name()[0] != '\0' ? view->Name() : "?";
    BPoint local = view->ConvertFromWindow(BPoint(float(x), float(y)));
    if (auto* dungeon = dynamic_cast<DungeonView*>(view)) {
        // Whole-number division gives the square within the view; adding the view's left and top
        // gives the square on the level. With left at 10, view column 3 is level column 13.
        const int32 column = int32(local.x) / DungeonView::kSquare;
        const int32 row = int32(local.y) / DungeonView::kSquare;
        const Dungeon* level = current_dungeon;
        snprintf(line, sizeof line, "%s, square %d,%d of the view (level %d at %d,%d)", name,
            int(column), int(row), level != nullptr ? int(level->Level()) : 0,
            int(column + dungeon->left), int(row + dungeon->top));
    } else {
        snprintf(line, sizeof line, "%s at %d,%d", name, int(local.x), int(local.y));
    }
    return line;
}

} // namespace

// Being unable to compare also gives a non-empty answer, so a caller cannot mistake a missing
// window or frame for a match.
std::string screen_fault(BWindow* window)
{
    if (window == nullptr || window->DisplayPeer() == nullptr)
        return "no window";
    // Kept from call to call: a check after every turn allocates nothing.
    static thread_local std::vector<uint32> fresh;
    window->DrawAfresh(&fresh);
    kit::DisplayWindow* peer = window->DisplayPeer();
    // Held until the return, because `shown` points straight at the peer's pixels and is read down
    // to the message.
    std::lock_guard<std::mutex> lock(peer->Lock());
    const uint32* shown = peer->AllPixels();
    const int32 width = peer->width, height = peer->height;
    if (shown == nullptr)
        return "nothing published yet";
    // Both frames are walked with one index, so a different width would pair up unrelated points.
    if (width != window->FrameWidth() || height != window->FrameHeight())
        return "the published frame is not the window's size";
    const size_t total = fresh.size();
    // The frame is opaque: alike bytes are the common case, and quick to see.
    if (memcmp(shown, fresh.data(), total * sizeof(uint32)) == 0)
        return {};
    size_t first = total, count = 0;
    for (size_t i = 0; i < total; i++) {
        // Frames that differ only in alpha get past memcmp but match here: 0xFF102030 against
        // 0x00102030 leaves 0xFF000000, which the mask turns to 0.
        if (((shown[i] ^ fresh[i]) & kShown) == 0)
            continue;
        if (count++ == 0)
            first = i;
    }
    if (count == 0)
        return {};
    // Pixels lie row by row: in a frame 800 wide, index 1605 is x 5, y 2.
    const int32 x = int32(first % size_t(width)), y = int32(first / size_t(width));
    const uint32 was = shown[first] & kShown, now = fresh[first] & kShown;
    char line[320];
    snprintf(line, sizeof line,
        "the screen is not the state: first at %d,%d in %s, shown #%06x, drawn afresh #%06x "
        "(%zu pixels differ)",
        int(x), int(y), where_in(window, x, y).c_str(), unsigned(was), unsigned(now), count);
    return line;
}

namespace {

bool holds(const IdSet& set, uint32 id)
{
    for (int32 i = 0; i < set.Count(); i++)
        if (set.ID(i) == id)
            return true;
    return false;
}

} // namespace

// Checks both directions: each filled slot must agree with the player's sets, then each carried
// item must have a slot. The first mismatch ends the check.
std::string panel_fault(MainWindow* window)
{
    Dungeon* level = current_dungeon;
    Creature* player = level ? level->FindCreature(1) : nullptr;
    if (player == nullptr)
        return "the player is gone";
    InventoryView* page = window->player_view->inventory_page;
    std::vector<uint32> shown;
    char line[160];
    for (IconView* slot : page->inventory) {
        uint32 id = slot->pack.id;
        if (id == 0)
            continue;
        shown.push_back(id);
        // Worn items stay in the inventory set too, so being carried loose means being in
        // inventory and not in equipment.
        if (!holds(player->inventory, id) || holds(player->equipment, id)) {
            snprintf(line, sizeof line, "pack slot shows item %u, which is not carried loose",
                unsigned(id));
            return line;
        }
    }
    for (IconView* slot : page->equipment) {
        uint32 id = slot->pack.id;
        if (id == 0)
            continue;
        shown.push_back(id);
        Object* object = level->FindObject(id);
        // A worn item must be in both sets, and its slots must share at least one bit with this
        // slot's mask: 0x6 fits mask 0x2, but not 0x1.
        if (object == nullptr || !holds(player->equipment, id) || !holds(player->inventory, id)
            || (object->slots & slot->mask) == 0) {
            snprintf(line, sizeof line, "equipment slot %#x shows item %u, which is not worn there",
                unsigned(slot->mask), unsigned(id));
            return line;
        }
    }
    // Sorting puts equal ids side by side for adjacent_find and is also required by the
    // binary_search below.
    std::sort(shown.begin(), shown.end());
    if (std::adjacent_find(shown.begin(), shown.end()) != shown.end())
        return "one item shows in two slots";
    // Worn items are covered here as well, since the loop above accepts them only when inventory
    // holds them.
    for (int32 i = 0; i < player->inventory.Count(); i++) {
        if (!std::binary_search(shown.begin(), shown.end(), player->inventory.ID(i))) {
            snprintf(line, sizeof line, "carried item %u shows in no slot",
                unsigned(player->inventory.ID(i)));
            return line;
        }
    }
    Tile* tile = level->TileAt(player->pos);
    for (int32 k = 0; k < 9; k++) {
        // Empty slots are compared too, so an item missing from the panel is caught as well as a
        // stale one. The message counts slots from 1.
        if (window->ground_view->slots[k]->pack.id != tile->ItemAt(k)) {
            snprintf(line, sizeof line, "ground slot %d shows item %u, the square holds %u",
                int(k + 1), unsigned(window->ground_view->slots[k]->pack.id),
                unsigned(tile->ItemAt(k)));
            return line;
        }
    }
    return {};
}
