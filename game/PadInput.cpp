// SPDX-License-Identifier: MIT
#include "game/PadInput.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/KeyBindings.h"
#include "game/MainWindow.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/interface/GamePad.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The menu's Quit (B_QUIT_REQUESTED itself would only close the menu).
constexpr uint32 kMsgQuit = 'pQut';
constexpr rgb_color kFocusColor = {255, 214, 0, 255};
// The thickness of a focus bar in pixels. BRect edges are inclusive, so PadFrame::Show subtracts 1
// from it to make a bar exactly two pixels thick.
constexpr float kBar = 2;

// The keypad key of each step, as the key table binds it.
constexpr int32 kStepKeys[8] = {RAW_KEY_KP_8, RAW_KEY_KP_9, RAW_KEY_KP_6, RAW_KEY_KP_3,
    RAW_KEY_KP_2, RAW_KEY_KP_1, RAW_KEY_KP_4, RAW_KEY_KP_7};

void say(const char* line)
{
    game_message(Pos(-1, -1, -1), line, TextMode::plain, std_txt);
}

// The game menu: one button a choice, the pad's focus on the first.
class GameMenu : public BWindow {
public:
    // The height is worked out for six choices of 34 pixels each, so another entry in the list
    // needs the 6 changed too. With six, the last button starts at 8 + 5 * 34 = 178 and ends at
    // 205, inside the window's bottom edge at 214.
    explicit GameMenu(MainWindow* over)
        : BWindow(BRect(0, 0, 219, 10 + 6 * 34), "Game menu", B_TITLED_WINDOW,
            B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
          fGame(over)
    {
        struct Choice {
            const char* label;
            uint32 what;
        };
        // Each code becomes its button's message, which a button without a target of its own sends
        // to its window. A new choice therefore needs a case in MessageReceived as well, or it
        // falls to the default there and the menu stays open.
        const Choice choices[] = {
            {"Save", MSG_OPEN_SAVE_PANEL},
            {"Load", MSG_OPEN_LOAD_PANEL},
            {"Message history", MSG_KEY_HISTORY},
            {"Keys", MSG_KEY_LIST},
            {"Items", MSG_PAD_MENU_ITEMS},
            {"Quit", kMsgQuit},
        };
        float y = 8;
        for (const Choice& c : choices) {
            BButton* button
                = new BButton(BRect(10, y, 209, y + 27), "", c.label, new BMessage(c.what));
            AddChild(button);
            if (fFirst == nullptr)
                fFirst = button;
            y += 34;
        }
        DisplayPeer()->SetDialog(true);
        MoveTo(kit::dialog_position(Frame(), BMessenger(over), this));
    }

    void Show() override
    {
        if (fFirst != nullptr)
            fFirst->MakeFocus(true);
        BWindow::Show();
    }

    // Start and Escape are caught here, ahead of the focused button, which would otherwise get
    // them first. Quit destroys the window, so both paths return at once and touch no member
    // afterwards.
    void DispatchMessage(BMessage* message, BHandler* handler) override
    {
        // Start again closes the menu, as B and Escape do.
        if (message->what == B_PAD_DOWN && message->GetInt32("button", -1) == B_PAD_START) {
            Quit();
            return;
        }
        if (message->what == B_KEY_DOWN) {
            const char* bytes = nullptr;
            // The second byte must be the terminator, so only a lone Escape counts and not a
            // longer sequence that begins with that byte.
            if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr
                && bytes[0] == B_ESCAPE && bytes[1] == '\0') {
                Quit();
                return;
            }
        }
        BWindow::DispatchMessage(message, handler);
    }

    void MessageReceived(BMessage* message) override
    {
        // A handled choice breaks out of the switch and reaches Quit at the end, so the menu
        // closes after passing its command on. The default returns instead, which keeps the menu
        // open for messages that are not choices.
        switch (message->what) {
        case MSG_OPEN_SAVE_PANEL:
        case MSG_OPEN_LOAD_PANEL:
        case MSG_PAD_MENU_ITEMS:
            // What Ctrl+S and Ctrl+O post.
            BMessenger(fGame).SendMessage(message->what);
            break;
        case MSG_KEY_HISTORY:
            // Ctrl+P's shortcut is the dungeon view's.
            BMessenger(fGame->dungeon_view, fGame).SendMessage(MSG_KEY_HISTORY);
            break;
        case MSG_KEY_LIST: {
            // F1, as the keyboard sends it.
            BMessage key(B_UNMAPPED_KEY_DOWN);
            key.AddInt64("when", system_time());
            key.AddInt32("key", RAW_KEY_F1);
            key.AddInt32("modifiers", 0);
            BMessenger(fGame).SendMessage(&key);
            break;
        }
        case kMsgQuit:
            // What Ctrl+Q does in every window.
            be_app_messenger.SendMessage(B_QUIT_REQUESTED);
            break;
        default:
            BWindow::MessageReceived(message);
            return;
        }
        Quit();
    }

    bool QuitRequested() override { return true; }

private:
    MainWindow* fGame;
    BButton* fFirst = nullptr;
};

// The slots the items mode goes through, with their places in the window.
std::vector<IconView*> item_slots(MainWindow* window)
{
    // The order is part of the contract: equipment, then pack, then ground. PadInput keeps its
    // place as an index into this list, and StartItems starts from a fixed one, so reordering the
    // loops would move the highlight to another slot.
    std::vector<IconView*> slots;
    if (window->player_view != nullptr && window->player_view->inventory_page != nullptr) {
        for (IconView* s : window->player_view->inventory_page->equipment)
            slots.push_back(s);
        for (IconView* s : window->player_view->inventory_page->inventory)
            slots.push_back(s);
    }
    if (window->ground_view != nullptr) {
        for (IconView* s : window->ground_view->slots)
            slots.push_back(s);
    }
    return slots;
}

// Window coordinates let slots with different parents, such as pack and ground, be compared with
// each other. UseItem also needs them for the mouse messages it sends through the window.
BPoint centre_in_window(BView* view)
{
    BRect r = view->ConvertToWindow(view->Bounds());
    return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Null for an empty slot (id 0) and while there is no current dungeon, so callers have to check
// the answer.
Object* object_of(const IconView* slot)
{
    return slot->pack.id != 0 && current_dungeon != nullptr
        ? current_dungeon->FindObject(slot->pack.id)
        : nullptr;
}

} // namespace

// PadFrame ----------------------------------------------------------------------

PadFrame::~PadFrame()
{
    Hide();
}

void PadFrame::Show(BView* parent, BRect r)
{
    // Four thin bars instead of one view leave the framed square itself uncovered. The side bars
    // start below the top one and stop above the bottom one: for a square from 0 to 31 the top
    // covers rows 0 and 1, the bottom 30 and 31, and the sides 2 to 29.
    const BRect bars[4] = {
        BRect(r.left, r.top, r.right, r.top + kBar - 1),
        BRect(r.left, r.bottom - kBar + 1, r.right, r.bottom),
        BRect(r.left, r.top + kBar, r.left + kBar - 1, r.bottom - kBar),
        BRect(r.right - kBar + 1, r.top + kBar, r.right, r.bottom - kBar),
    };
    // Existing bars are only moved while the parent stays the same. For another parent they are
    // deleted first and made anew, since their coordinates and their place in the view tree belong
    // to the old one.
    if (fParent != parent)
        Hide();
    for (int i = 0; i < 4; i++) {
        if (fBars[i] == nullptr) {
            fBars[i] = new BView(bars[i], "pad_focus", B_FOLLOW_NONE, B_WILL_DRAW);
            fBars[i]->SetViewColor(kFocusColor);
            parent->AddChild(fBars[i]);
        } else {
            fBars[i]->MoveTo(bars[i].LeftTop());
            fBars[i]->ResizeTo(bars[i].Width(), bars[i].Height());
        }
    }
    fParent = parent;
}

void PadFrame::Hide()
{
    // The frame owns its bars, yet they are also children of the parent view. Each is detached
    // before it is deleted, and its pointer is cleared so that a second Hide does nothing and the
    // next Show makes new bars.
    for (BView*& bar : fBars) {
        if (bar != nullptr) {
            bar->RemoveSelf();
            delete bar;
            bar = nullptr;
        }
    }
    fParent = nullptr;
}

// PadInput ----------------------------------------------------------------------

PadInput::PadInput(MainWindow* w) : window(w)
{
}

PadInput::~PadInput() = default;

// Answers true when the message was the pad's and needs no further handling. Button releases are
// swallowed too, because commands run on the press.
bool PadInput::Handle(BMessage* message)
{
    switch (message->what) {
    case B_PAD_CONNECTED:
    case B_PAD_DISCONNECTED: {
        const char* name = message->GetString("name", "A gamepad");
        char line[160];
        snprintf(line, sizeof line,
            message->what == B_PAD_CONNECTED ? "Gamepad connected: %s."
                                             : "Gamepad disconnected: %s.",
            name);
        game_message(Pos(0, 0, 0), line, TextMode::plain, std_txt);
        // A lost pad must not leave its cursor or highlight on the screen. Both calls do nothing
        // when their mode is off, so neither needs a test here.
        if (message->what == B_PAD_DISCONNECTED) {
            EndLook();
            EndItems();
        }
        return true;
    }
    case B_PAD_UP:
        return true;
    case B_PAD_DOWN:
        Press(message->GetInt32("button", -1), message->GetInt32("direction", -1));
        return true;
    case MSG_PAD_MENU_ITEMS:
        StartItems();
        return true;
    default:
        return false;
    }
}

void PadInput::SendKey(uint32 key, uint32 modifiers)
{
    // Bit 0x100 marks a raw key code, held in the low eight bits: 0x138 goes out as an unmapped
    // key 0x38. Without the bit the value is a character, and 0x67 goes out as a mapped key with
    // the bytes "g".
    const bool raw = key & 0x100u;
    BMessage m(raw ? B_UNMAPPED_KEY_DOWN : B_KEY_DOWN);
    m.AddInt64("when", system_time());
    m.AddInt32("modifiers", int32(modifiers));
    if (raw) {
        m.AddInt32("key", int32(key & 0xffu));
    } else {
        const char bytes[2] = {char(key), 0};
        m.AddInt32("key", 0);
        m.AddString("bytes", bytes);
        m.AddInt32("raw_char", int32(key));
        m.AddInt8("byte", int8(key));
    }
    // Dispatched directly, not posted, so the key has been handled by the time SendKey returns.
    window->DispatchMessage(&m, nullptr);
}

// The modes are asked in order: the items mode takes every button, then the look stick, then an
// active look cursor, and only then the plain commands. Moving a test changes which mode wins.
void PadInput::Press(int32 button, int32 dir)
{
    if (items) {
        // Directions are folded into the button number as negatives: 0 becomes -2 and 7 becomes
        // -9. A missing direction, -1, stays -1 and so is not taken for a move.
        ItemsPress(button == B_PAD_MOVE ? -dir - 2 : button);
        return;
    }
    if (button == B_PAD_LOOK) {
        Look(dir);
        return;
    }
    if (looking) {
        if (button == B_PAD_A) {
            const Pos there = look;
            EndLook();
            // What a click on the square does.
            if (window->dungeon_view != nullptr && there.level != 0)
                window->dungeon_view->TravelTo(there);
            return;
        }
        // Any button but A ends the look. B stops there, while the others go on to do their usual
        // work, so a step while looking both closes the cursor and moves the player.
        EndLook();
        if (button == B_PAD_B)
            return;
    }
    if (button == B_PAD_MOVE) {
        // The range test guards the table index. Directions run clockwise from 0 for up, so 2
        // sends keypad 6, to the right.
        if (dir >= 0 && dir < 8)
            SendKey(raw_key(kStepKeys[dir]), 0);
        return;
    }
    if (button == B_PAD_START) {
        OpenMenu();
        return;
    }
    if (button == B_PAD_B) {
        // Nothing to close: B ends a walk as any key does.
        if (window->dungeon_view != nullptr)
            window->dungeon_view->StopTravel();
        return;
    }
    // The remaining buttons go through the binding table; one with no row, or with key 0, does
    // nothing.
    const pad_command* row = find_pad_command(pad_button(button));
    if (row != nullptr && row->key != 0)
        SendKey(row->key, row->modifiers);
}

// The look cursor ----------------------------------------------------------------

void PadInput::Look(int32 dir)
{
    DungeonView* view = window->dungeon_view;
    Dungeon* level = current_dungeon;
    if (view == nullptr || level == nullptr || dir < 0)
        return;
    Creature* player = level->FindCreature(1);
    // The first push starts from the player's square and then takes its step below, so the cursor
    // first appears beside the player, not on it.
    if (!looking) {
        if (player == nullptr)
            return;
        view->StopTravel();
        looking = true;
        look = player->pos;
    }
    // Within the squares the view shows, on the level.
    Pos next = look + static_cast<direction>(dir);
    const int32 right = std::min(view->left + view->Width(), level->Width() - 1);
    const int32 bottom = std::min(view->top + view->Height(), level->Height() - 1);
    // Each axis is clamped by itself, so a diagonal push against an edge slides along it: up and
    // right in the top row still moves right. On a level 80 wide, x stops at 79.
    next.x = std::clamp(next.x, std::max(view->left, int32(0)), right);
    next.y = std::clamp(next.y, std::max(view->top, int32(0)), bottom);
    look = next;
    view->LookAt(look);
    // Level squares become view pixels relative to the first square shown: with left at 10, a
    // cursor at x 13 is drawn three squares in.
    const float x = float(DungeonView::kSquare * (look.x - view->left));
    const float y = float(DungeonView::kSquare * (look.y - view->top));
    cursor.Show(view, BRect(x, y, x + DungeonView::kSquare - 1, y + DungeonView::kSquare - 1));
}

void PadInput::EndLook()
{
    if (!looking)
        return;
    looking = false;
    cursor.Hide();
    if (window->dungeon_view != nullptr)
        window->dungeon_view->LookAt(Pos());
}

// The game menu -------------------------------------------------------------------

void PadInput::OpenMenu()
{
    // A walk is stopped before the menu comes up. The menu is not kept anywhere, since its own
    // Quit disposes of it.
    if (window->dungeon_view != nullptr)
        window->dungeon_view->StopTravel();
    (new GameMenu(window))->Show();
}

// The items mode ------------------------------------------------------------------

IconView* PadInput::ItemsSlot() const
{
    if (!items)
        return nullptr;
    // The list is built afresh and only the index is remembered, so no slot pointer is kept
    // between presses. An index past the end gives null, which callers treat as no slot.
    std::vector<IconView*> slots = item_slots(window);
    return slot >= 0 && slot < int32(slots.size()) ? slots[size_t(slot)] : nullptr;
}

void PadInput::StartItems()
{
    if (!window->HasGame() || window->player_view == nullptr)
        return;
    // Ends the look cursor so that only one of the two modes is on at a time.
    EndLook();
    PlayerView* panel = window->player_view;
    // The slots are on the inventory page: its tab, clicked.
    if (panel->page != panel->inventory_page)
        panel->MouseDown(BPoint((invent_rect.left + invent_rect.right) / 2, invent_rect.top + 7));
    items = true;
    // An index into item_slots, where the equipment comes first, so it has to equal the number of
    // equipment slots.
    slot = 6; // the first pack slot
    ShowItemsFrame();
    // Two short lines: the log cuts what is wider than itself.
    char line[160];
    say("Items: the d-pad picks a slot.");
    snprintf(line, sizeof line, "%s takes or wears, %s drops, %s uses.", pad_label(B_PAD_A),
        pad_label(B_PAD_X), pad_label(B_PAD_Y));
    say(line);
}

void PadInput::EndItems()
{
    if (!items)
        return;
    items = false;
    highlight.Hide();
}

void PadInput::ShowItemsFrame()
{
    IconView* s = ItemsSlot();
    if (s == nullptr || s->Parent() == nullptr) {
        highlight.Hide();
        return;
    }
    // Frame() is in the parent's coordinates, which is why the bars go into the slot's parent.
    // Growing by 3 with bars 2 thick leaves one pixel free between slot and frame.
    BRect r = s->Frame().InsetByCopy(-3, -3);
    highlight.Show(s->Parent(), r);
}

void PadInput::MoveItems(int32 dir)
{
    std::vector<IconView*> slots = item_slots(window);
    IconView* here = ItemsSlot();
    if (here == nullptr)
        return;
    // The nearest slot that way, with a square's worth of slack across.
    const BPoint from = centre_in_window(here);
    const float angle = float(dir) * float(M_PI) / 4;
    // The unit vector of the direction, with y growing downwards: 0 gives (0, -1), up, and 2 gives
    // (1, 0), right.
    const float dx = std::sin(angle), dy = -std::cos(angle);
    int32 best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < slots.size(); i++) {
        if (slots[i] == here || slots[i]->Window() == nullptr)
            continue;
        const BPoint to = centre_in_window(slots[i]);
        const float ax = to.x - from.x, ay = to.y - from.y;
        const float along = ax * dx + ay * dy;
        const float across = std::fabs(ax * dy - ay * dx);
        // Slots behind, level with or barely ahead of this one are out, as are those too far to
        // the side. Going right from (100, 100), a slot at (100, 140) has along 0 and is skipped.
        if (along <= 4 || across > along * 1.5f + 20)
            continue;
        // Sideways distance counts double, so a slot straight ahead beats a diagonal one: going
        // right, 40 ahead scores 40, while 40 ahead and 40 across scores 120. On a tie the earlier
        // slot in the list stays.
        const float score = along + 2 * across;
        if (best < 0 || score < bestScore) {
            best = int32(i);
            bestScore = score;
        }
    }
    if (best >= 0) {
        slot = best;
        ShowItemsFrame();
    }
}

void PadInput::ItemsPress(int32 press)
{
    // Directions come as -2 - direction.
    if (press <= -2) {
        MoveItems(-press - 2);
        return;
    }
    IconView* s = ItemsSlot();
    // A slot that can no longer be found ends the mode just as B does. Start ends it too, then
    // opens the menu.
    if (press == B_PAD_B || press == B_PAD_START || s == nullptr) {
        EndItems();
        if (press == B_PAD_START)
            OpenMenu();
        return;
    }
    Object* object = object_of(s);
    if (press != B_PAD_A && press != B_PAD_X && press != B_PAD_Y)
        return;
    if (object == nullptr) {
        say("That slot is empty.");
        return;
    }
    PlayerView* panel = window->player_view;
    auto free_pack_slot = [&]() -> IconView* {
        for (IconView* p : panel->inventory_page->inventory) {
            if (p->pack.id == 0)
                return p;
        }
        return nullptr;
    };
    if (press == B_PAD_Y) {
        UseItem(s);
        return;
    }
    // X on a ground slot has nothing to drop, so it falls through to the switch and picks the item
    // up, as A does.
    if (press == B_PAD_X && s->type != slot_ground) {
        MoveItem(s, nullptr);
        return;
    }
    switch (s->type) {
    case slot_ground:
    case slot_equipment: {
        IconView* to = free_pack_slot();
        if (to == nullptr)
            say("Your pack is full.");
        else
            MoveItem(s, to);
        break;
    }
    case slot_inventory: {
        IconView* fits = nullptr;
        bool taken = false;
        for (IconView* e : panel->inventory_page->equipment) {
            // An item and a slot fit when their bit masks share a bit. The first free match wins,
            // and an occupied one only matters when none is free, where it picks the message: with
            // the first match full and the second empty, the item goes to the second.
            if ((object->slots & e->mask) == 0)
                continue;
            if (e->pack.id == 0 && fits == nullptr)
                fits = e;
            else if (e->pack.id != 0)
                taken = true;
        }
        if (fits != nullptr)
            MoveItem(s, fits);
        else
            say(taken ? "Take off what you wear there first."
                      : "That is not worn; X drops it, Y uses it.");
        break;
    }
    default:
        break;
    }
}

// A null `to` means the dungeon view, which is how an item is dropped. The message holds pointers
// to the slot and its pack, not copies, and is queued, so the slot must still exist when the
// receiver gets to it.
void PadInput::MoveItem(IconView* from, BView* to)
{
    // The message a drag carries, dropped on the receiver; its reply
    // reaches the slot it came from, as after a drag.
    BMessage drag(MSG_DRAG_OBJECT);
    drag.AddPointer("object_pack", &from->pack);
    drag.AddPointer("sender", from);
    drag.AddInt32("type", from->type);
    window->PostMessage(
        &drag, to != nullptr ? to : static_cast<BView*>(window->dungeon_view), from);
}

void PadInput::UseItem(IconView* s)
{
    // A secondary click on the slot, pressed and let go.
    const BPoint where = centre_in_window(s);
    // The press carries the secondary button and a click count; the release has no buttons down.
    // Both are dispatched at once and in order, with the slot's centre as the mouse position.
    for (uint32 what : {uint32(B_MOUSE_DOWN), uint32(B_MOUSE_UP)}) {
        BMessage click(what);
        click.AddInt64("when", system_time());
        click.AddPoint("where", where);
        click.AddInt32("buttons", what == B_MOUSE_DOWN ? int32(B_SECONDARY_MOUSE_BUTTON) : 0);
        click.AddInt32("modifiers", 0);
        if (what == B_MOUSE_DOWN)
            click.AddInt32("clicks", 1);
        window->DispatchMessage(&click, nullptr);
    }
}
