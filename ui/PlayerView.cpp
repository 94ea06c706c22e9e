// SPDX-License-Identifier: MIT
#include "ui/PlayerView.h"

#include "core/GameMessage.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Window.h"
#include "platform/translation/TranslationUtils.h"
#include "ui/Graphics.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

// Shows the player creature's state in a panel of stat boxes and two swappable pages. Data is
// pulled rather than pushed: MSG_UPDATE reaches PlayerView::Update, which looks the creature up
// afresh and passes its values to the boxes and to whichever page is attached. Boxes and the skill
// page remember what they last showed and invalidate only on a difference. Slots are dealt out
// separately by Refill, since Update merely refreshes what they already hold. Without a dungeon or
// player, Update leaves the panel as it was, while Refill empties the slots.
BRect invent_rect(75, 0, 164, 14);
BRect info_rect(165, 0, 244, 14);

namespace {

// Looks up creature id 1 on each call and keeps no pointer, so a replaced dungeon cannot leave a
// stale one behind. Callers must handle null.
Creature* the_player()
{
    return current_dungeon != nullptr ? current_dungeon->FindCreature(1) : nullptr;
}

// Tiles the panel picture from the view's top-left corner. A missing picture
// leaves the view plain.
bool set_background(BView* view, BBitmap*& background, const char* file)
{
    // A page is attached again at each tab switch; the bitmap kept from the first time saves
    // loading the file again.
    if (background == nullptr)
        background = BTranslationUtils::GetBitmapFile(file, nullptr);
    if (background == nullptr)
        return false;
    view->SetViewBitmap(
        background, view->Bounds(), view->Bounds(), B_FOLLOW_TOP + B_FOLLOW_LEFT, B_TILE_BITMAP);
    return true;
}

} // namespace

// #pragma mark - StatView

StatView::StatView(BRect frame, const char* statName)
    : BView(frame, "stat_view", B_FOLLOW_TOP + B_FOLLOW_LEFT, B_WILL_DRAW), stat {0, 0},
      color {0, 0, 0, 255}, text_color {255, 255, 255, 255}, name(statName)
{
    SetViewColor(B_TRANSPARENT_COLOR);
    text[0] = '\0';
}

StatView::~StatView()
{
}

// The text is empty after construction and a formatted caption never is, so the first call always
// invalidates.
void StatView::SetStat(Creature::Stat value)
{
    const rgb_color oldColor = color;
    const std::string oldText(text);
    stat = value;
    if (stat.current > stat.max) {
        color = rgb_color {64, 0, 192, 255};
    } else {
        // The low 8 bits of the truncated product: values below 0 wrap.
        uint8 red = 0;
        if (stat.max != 0) {
            // Full gives 0 and empty gives 255; 15 of 20 gives 0.25 * 255 = 63.75, cut to 63. A
            // current of -5 of 20 gives 318, which wraps to 62.
            double shade = std::trunc((1.0 - double(stat.current) / stat.max) * 255.0);
            // Converting a double outside int64's range is undefined, so the bound stays just
            // under 2^63; red is 0 beyond it.
            if (std::isfinite(shade) && std::fabs(shade) < 9.0e18)
                red = uint8(int64(shade) & 0xFF);
        }
        color = rgb_color {red, 0, 0, 255};
    }
    snprintf(text, sizeof text, "%s %d/%d", name != nullptr ? name : "", int(stat.current),
        int(stat.max));
    // Only a box that would look different is drawn again.
    if (color != oldColor || oldText != text)
        Invalidate();
}

void StatView::Draw(BRect update)
{
    // The view colour is transparent, so this fill is what clears the old caption. The low colour
    // matches it because text edges are smoothed towards the low colour.
    SetLowColor(color);
    SetHighColor(color);
    FillRect(update);
    SetHighColor(text_color);
    // The box is narrow: a caption that would run past its right edge is set
    // a little smaller, so the whole value stays readable.
    BFont font;
    GetFont(&font);
    // A box from x 10 to 65 has width 55, which leaves 51 for a caption starting at x 3. Shrinking
    // stops once the size is 8 or less, even if the text is still too wide.
    const float room = Bounds().Width() - 4;
    BFont fitted(font);
    while (fitted.StringWidth(text) > room && fitted.Size() > 8)
        fitted.SetSize(fitted.Size() - 1);
    if (fitted.Size() != font.Size())
        SetFont(&fitted, B_FONT_SIZE);
    DrawString(text, BPoint(3, Bounds().bottom - 5));
    // Without restoring the size, the next Draw would start from the shrunk font and a shorter
    // caption would stay small.
    if (fitted.Size() != font.Size())
        SetFont(&font, B_FONT_SIZE);
}

// #pragma mark - InventoryView

namespace {

struct SlotPlace {
    float x, y;
    // Bits tested against an object's slots in Refill; one shared bit is enough to fit.
    uint32 mask;
};

// The equipment slots, in their fixed order; the weapon slot is the fourth.
constexpr SlotPlace kEquipmentSlots[6] = {
    {53, 10, equip_head},
    {53, 60, equip_body},
    {93, 45, equip_off_hand},
    {15, 45, equip_weapon},
    {83, 100, equip_feet},
    {25, 100, equip_ring},
};

} // namespace

InventoryView::InventoryView(BRect frame)
    : BView(frame, "Inventory", B_FOLLOW_BOTTOM + B_FOLLOW_RIGHT, B_WILL_DRAW), background(nullptr)
{
    SetViewColor(B_TRANSPARENT_COLOR);
    for (int i = 0; i < 6; i++) {
        equipment[i] = new IconView(BPoint(kEquipmentSlots[i].x, kEquipmentSlots[i].y),
            slot_equipment, kEquipmentSlots[i].mask);
        AddChild(equipment[i]);
    }
    for (int i = 0; i < 9; i++) {
        // Three columns and three rows, 45 pixels apart: i = 5 is column 2, row 1, at (250, 59).
        inventory[i] = new IconView(
            BPoint(160 + 45 * (i % 3), 14 + 45 * (i / 3)), slot_inventory, 0xFFFFFFFF);
        AddChild(inventory[i]);
    }
}

InventoryView::~InventoryView()
{
    delete background;
}

void InventoryView::AttachedToWindow()
{
    set_background(this, background, "gfx/inventory_background");
}

// #pragma mark - InformationView

InformationView::InformationView(BRect frame)
    : BView(frame, "Information", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), background(nullptr)
{
    SetViewColor(B_TRANSPARENT_COLOR);
}

InformationView::~InformationView()
{
    delete background;
}

void InformationView::AttachedToWindow()
{
    set_background(this, background, "gfx/information_background");
}

std::vector<std::string> InformationView::Lines()
{
    std::vector<std::string> lines;
    Creature* player = the_player();
    if (player == nullptr)
        return lines;
    for (int a = 0;; a++) {
        Skill* skill = player->skills.SkillAt(a);
        if (skill == nullptr)
            break;
        // Large enough for any skill: at most 11 characters of number, a space, 63 of name and the
        // terminator make 76.
        char line[96];
        format_skill_line(line, sizeof line, *skill);
        lines.push_back(line);
    }
    // The creature's own lines (experience, level), after a blank one.
    std::vector<std::string> own;
    player->InfoLines(&own);
    if (!own.empty()) {
        lines.push_back("");
        lines.insert(lines.end(), own.begin(), own.end());
    }
    return lines;
}

void InformationView::Refresh()
{
    if (!drawn || Lines() != drawn_lines)
        Invalidate();
}

void InformationView::Draw(BRect update)
{
    // Recorded before the player check, so a page drawn with no player counts as drawn with no
    // lines and Refresh stays quiet until there are some.
    drawn = true;
    drawn_lines = Lines();
    if (the_player() == nullptr)
        return;
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    SetDrawingMode(B_OP_ALPHA);
    SetHighColor(216, 216, 216, 255);
    for (size_t a = 0; a < drawn_lines.size(); a++)
        DrawString(drawn_lines[a].c_str(), BPoint(10, 15 * float(a) + 10));
}

void format_skill_line(char* buffer, size_t size, const Skill& skill)
{
    // A precision of 0 prints no digits for a value of 0; the name comes from
    // a saved game, so it is never read past its field.
    snprintf(buffer, size, "%3.0d %.63s", int(skill.value), skill.name);
}

// #pragma mark - PlayerView

PlayerView::PlayerView(BRect frame)
    : BView(frame, "Player", B_FOLLOW_BOTTOM + B_FOLLOW_RIGHT, B_WILL_DRAW), page(nullptr),
      information_page(nullptr), inventory_page(nullptr), background(nullptr), background_set(false)
{
    Bounds().PrintToStream();
    SetViewColor(128, 128, 128, 255);

    hitpoints_view = new StatView(BRect(10, 10, 65, 30), "HP");
    AddChild(hitpoints_view);
    intelligence_view = new StatView(BRect(10, 70, 65, 90), "INT");
    AddChild(intelligence_view);
    strength_view = new StatView(BRect(10, 100, 65, 120), "STR");
    AddChild(strength_view);

    const BRect bounds = Bounds();
    // The pages start at y 15, just below the tab areas, which end at 14, so an attached page does
    // not cover the tabs.
    const BRect pageFrame(75, 15, bounds.right, bounds.bottom);
    inventory_page = new InventoryView(pageFrame);
    information_page = new InformationView(pageFrame);
    AddChild(inventory_page);
    page = inventory_page;
}

PlayerView::~PlayerView()
{
    // The detached page is ours alone; take the attached one out too so both
    // go the same way.
    if (page != nullptr)
        RemoveChild(page);
    delete inventory_page;
    delete information_page;
}

void PlayerView::AttachedToWindow()
{
    if (background_set)
        return;
    // On failure background stays null and the flag false, so the next attach tries again. Either
    // way no bitmap is left for the destructor to free.
    if (set_background(this, background, "gfx/player_background")) {
        delete background;
        background = nullptr;
        background_set = true;
    }
}

void PlayerView::Draw(BRect update)
{
}

void PlayerView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case MSG_UPDATE:
        Update();
        break;
    case MSG_REDRAW:
        Redraw();
        break;
    default:
        BView::MessageReceived(message);
    }
}

void PlayerView::ShowPage(BView* next)
{
    // Removing first also covers a click on the tab already showing, where next is the page still
    // attached.
    if (page != nullptr)
        RemoveChild(page);
    AddChild(next);
    page = next;
}

void PlayerView::MouseDown(BPoint where)
{
    if (invent_rect.Contains(where))
        ShowPage(inventory_page);
    if (info_rect.Contains(where))
        ShowPage(information_page);
}

void PlayerView::Update()
{
    Creature* player = the_player();
    if (player == nullptr)
        return;
    hitpoints_view->SetStat(player->hitpoints);
    intelligence_view->SetStat(player->intelligence);
    strength_view->SetStat(player->strength);
    // Only what would look different is drawn again.
    if (page == inventory_page) {
        for (IconView* slot : inventory_page->equipment)
            slot->Refresh();
        for (IconView* slot : inventory_page->inventory)
            slot->Refresh();
    } else if (page == information_page) {
        information_page->Refresh();
    }
}

// Clearing comes before the player check, so the old items vanish even when there is no player.
// The inventory list drives the deal; the equipment list only decides which slots an item tries
// first.
void PlayerView::Refill()
{
    // The slots are filled only by drops, so after a load they would still
    // show the old game's items, by ids that now name other objects.
    for (IconView* slot : inventory_page->equipment)
        slot->SetObject(object_pack());
    for (IconView* slot : inventory_page->inventory)
        slot->SetObject(object_pack());
    Creature* player = the_player();
    if (player == nullptr)
        return;

    // An id of 0 ends the list.
    auto worn = [&](uint32 id) {
        for (int i = 0; player->equipment.ID(i) != 0; i++)
            if (player->equipment.ID(i) == id)
                return true;
        return false;
    };
    size_t carried = 0;
    for (int i = 0; player->inventory.ID(i) != 0; i++) {
        Object* object = current_dungeon->FindObject(player->inventory.ID(i));
        if (object == nullptr)
            continue;
        object_pack pack;
        pack.id = object->id;
        pack.bitmap = inventory_picture(object);
        IconView* home = nullptr;
        if (worn(object->id)) {
            // The first free matching slot wins. A worn item whose slots are all taken falls
            // through to the pack below.
            for (IconView* slot : inventory_page->equipment)
                if (home == nullptr && slot->pack.id == 0 && (slot->mask & object->slots))
                    home = slot;
        }
        // Only items placed here advance carried, so worn or unknown ones leave no gaps. Once nine
        // are placed, further items get no slot but stay in the player's inventory.
        if (home == nullptr && carried < std::size(inventory_page->inventory))
            home = inventory_page->inventory[carried++];
        if (home != nullptr)
            home->SetObject(pack);
    }
}

void PlayerView::Redraw()
{
    Invalidate();
}
