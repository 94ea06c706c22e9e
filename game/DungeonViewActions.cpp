// SPDX-License-Identifier: MIT
// The player's actions: keys, steps, stairs and items dropped on the floor.
//
// A step is a full turn: the player moves, attacks or opens a door, the view
// follows, the monsters act, and sight is swept again. Turning in place,
// scrolling, zooming, the stairs and drops take no turn.
#include "game/DungeonView.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/ContinueFile.h"
#include "game/Game.h"
#include "game/HistoryWindow.h"
#include "game/ItemKeys.h"
#include "game/KeyBindings.h"
#include "game/MainWindow.h"
#include "game/Morgue.h"
#include "game/TravelWalk.h"
#include "game/replay/Recorder.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "ui/Graphics.h"
#include "ui/IconView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <cstring>
#include <vector>

namespace {
// Posted to the view itself when the player is gone after the monsters' turn.
constexpr uint32 kMsgPlayerDied = 'yDie';

// What a creature carries and wears, in order, as one number: every turn
// asks, so nothing is copied.
uint64 holdings(const Creature& creature)
{
    uint64 hash = 0xcbf29ce484222325ull;
    auto add = [&hash](uint32 id) { hash = (hash ^ id) * 0x100000001b3ull; };
    for (int i = 0; uint32 id = creature.inventory.ID(i); i++)
        add(id);
    add(0);
    for (int i = 0; uint32 id = creature.equipment.ID(i); i++)
        add(id);
    return hash;
}

void player_died(BWindow* window)
{
    MainWindow* main = dynamic_cast<MainWindow*>(window);
    game_finished(main);
    // The panel's refresh finds no player any more: the box shows the value
    // the killing blow left, which the record kept.
    if (main != nullptr && main->player_view != nullptr && main->game->record.hurt)
        main->player_view->hitpoints_view->SetStat(
            Creature::Stat {main->game->record.max_hitpoints, main->game->record.hitpoints});
    // Show the last lines and the box before the alert holds the window's thread.
    if (window != nullptr)
        window->UpdateIfNeeded();
    if (main != nullptr)
        end_game_record(*main->game, true);
    if (main != nullptr)
        replay::game_ended(*main->game, replay::end_died);
    BAlert* alert = new BAlert("YOU DIED", "Bad news, you just died!", "Ok", nullptr, nullptr,
        B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->Go();
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
}
} // namespace

void DungeonView::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case B_KEY_DOWN:
    case B_UNMAPPED_KEY_DOWN:
        HandleKey(message);
        break;
    case MSG_DRAG_OBJECT:
        HandleDrop(message);
        break;
    case MSG_ANIMATION: {
        const char* bitmap = nullptr;
        int32 x = 0;
        int32 y = 0;
        message->FindString("bitmap", &bitmap);
        message->FindInt32("x", &x);
        message->FindInt32("y", &y);
        // Animation places the flash by x and y alone, so the level of the Pos it gets does not
        // matter.
        if (bitmap != nullptr && current_dungeon != nullptr)
            Animation(bitmap, Pos(x, y, 0));
        break;
    }
    case MSG_MAP_CLICK:
    case MSG_MAP_LOOK: {
        int32 x = -1;
        int32 y = -1;
        message->FindInt32("x", &x);
        message->FindInt32("y", &y);
        Dungeon* level = current_dungeon;
        // Pos() has level 0 and stands for no square. Coordinates missing from the message stay at
        // -1 and end up there too: a look then clears the look line, while a click starts no walk.
        Pos square = level != nullptr && level->TileAt(Pos(x, y, level->Level())) != nullptr
            ? Pos(x, y, level->Level())
            : Pos();
        if (message->what == MSG_MAP_LOOK)
            LookAt(square);
        else if (square.level != 0)
            TravelTo(square);
        break;
    }
    case MSG_TRAVEL_STEP: {
        int32 serial = 0;
        // StopTravel raises the walk's serial, so a step still queued from an ended walk no longer
        // matches and TravelStep ignores it. A message without a serial is dropped instead of
        // being taken for serial 0.
        if (message->FindInt32("serial", &serial) == B_OK)
            TravelStep(serial);
        break;
    }
    case MSG_KEY_HISTORY:
        RunKey(message->what, 0);
        break;
    case kMsgPlayerDied:
        player_died(Window());
        break;
    case MSG_RELOAD_GRAPHICS:
        // The step's picture and the one shown hold pictures of the cache.
        before_monsters.reset();
        // Strokes are compared by bitmap pointer, and a freshly loaded picture may get the address
        // of an old one. With nothing shown, the next draw puts down every square instead of
        // comparing.
        shown.reset();
        if (g_graphics != nullptr)
            g_graphics->UnloadAll();
        Invalidate();
        break;
    default:
        BView::MessageReceived(message);
        break;
    }
}

void DungeonView::HandleKey(BMessage* message)
{
    int32 key = 0;
    if (message->FindInt32("key", &key) != B_OK)
        return;
    // Without a level every action would read a missing grid.
    if (current_dungeon == nullptr)
        return;

    // The key after 'd': a digit (from the keypad too) picks the slot, any
    // other key drops nothing and does what it always does.
    if (drop_asked) {
        // Cleared before the key is looked at, so one ask covers one key press, whatever it is.
        drop_asked = false;
        const char* bytes = nullptr;
        message->FindString("bytes", &bytes);
        // One byte from '1' to '9' becomes slot 0 to 8: '3' drops from slot 2. A '0' or a longer
        // sequence falls through to the ordinary key handling.
        if (bytes != nullptr && bytes[0] >= '1' && bytes[0] <= '9' && bytes[1] == '\0') {
            ItemMoved(drop_pack_item(PlayerPanel(), bytes[0] - '1'));
            return;
        }
    }

    bool bound = false;
    // The loop does not stop at the first match: a key code set for two positions runs both
    // commands. The extra keys are tried only when no position matched.
    for (const bound_key& b : bound_keys()) {
        if (key == key_bindings[b.position]) {
            RunKey(b.command, b.argument);
            bound = true;
        }
    }
    if (bound)
        return;
    if (const key_command* extra = find_extra_key(message))
        RunKey(extra->message, extra->argument);
}

// The meaning of argument depends on the command: a direction, a zoom step, a stairs flag, or for
// a drop a negative value that asks for the slot. Commands not listed do nothing.
void DungeonView::RunKey(uint32 command, int32 argument)
{
    switch (command) {
    case MSG_KEY_STEP:
        PlayerMove(direction(argument));
        break;
    case MSG_KEY_SCROLL:
        Scroll(direction(argument));
        break;
    case MSG_KEY_ZOOM:
        Zoom(argument);
        break;
    case MSG_KEY_STAIRS:
        ClimbStairs();
        break;
    case MSG_KEY_TRAVEL_STAIRS:
        TravelToStairs(uint32(argument));
        break;
    case MSG_KEY_EXPLORE:
        Explore();
        break;
    case MSG_KEY_LIST: {
        BAlert* alert = new BAlert(
            "Keys", key_help_text(), "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
        alert->Go();
        break;
    }
    case MSG_KEY_PICK_UP:
        ItemMoved(pick_up_item(PlayerPanel()));
        break;
    case MSG_KEY_DROP:
        if (argument < 0) {
            drop_asked = true;
            game_message(
                Pos(-1, -1, -1), "Drop from which pack slot (1-9)?", TextMode::plain, std_txt);
        }
        // A digit without the ask before it is no drop.
        break;
    case MSG_KEY_DRINK:
        ItemMoved(drink_potion(PlayerPanel()));
        break;
    case MSG_KEY_WIELD:
        ItemMoved(wield_weapon(PlayerPanel()));
        break;
    case MSG_KEY_HISTORY:
        HistoryWindow::Toggle(Window());
        break;
    }
}

PlayerView* DungeonView::PlayerPanel()
{
    // Null without a window, or when the view of that name is missing or of another type.
    return Window() != nullptr ? dynamic_cast<PlayerView*>(Window()->FindView("Player")) : nullptr;
}

void DungeonView::ItemMoved(bool moved)
{
    if (!moved || Window() == nullptr)
        return;
    Window()->PostMessage(MSG_REDRAW);
    Window()->PostMessage(MSG_UPDATE);
}

void DungeonView::PlayerMove(direction dir)
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    if (level->FindCreature(1) == nullptr)
        return;

    if (modifiers() & B_SHIFT_KEY) {
        TurnInPlace(dir);
        return;
    }
    Step(dir);
}

void DungeonView::TurnInPlace(direction dir)
{
    Dungeon* level = current_dungeon;
    Creature* player = level != nullptr ? level->FindCreature(1) : nullptr;
    if (player == nullptr)
        return;
    replay::turn_in_place(dir);
    player->TurnToFace(player->pos + dir);
    level->ClearLit();
    float range = player->SightRange();
    level->DoLOS(player->pos, range, tile_lit | tile_seen, none);
    level->DoLOS(player->pos, range + 1.0f, tile_seen, none);
    UpdateMap();
    if (Window() != nullptr)
        Window()->PostMessage(MSG_REDRAW);
}

void DungeonView::Step(direction dir)
{
    Dungeon* level = current_dungeon;
    Creature* player = level != nullptr ? level->FindCreature(1) : nullptr;
    if (player == nullptr)
        return;
    Pos target = player->pos + dir;
    replay::step(dir);

    bool moved = level->MoveCreature(player->id, player->pos, target);
    if (!moved) {
        Tile* tile = level->TileAt(target);
        if (tile != nullptr && (tile->flags & tile_door) && !(tile->flags & tile_door_open)) {
            tile->flags |= tile_door_open;
            snprintf(tile->picture, sizeof(tile->picture), "%s", "gfx/door_open");
            game_message(Pos(-1, -1, -1), kDoorOpensLine, TextMode::plain, std_txt);
        }
    }

    int dx = target.x - left;
    if (dx < 4 || dx > Width() - 4)
        ScrollTo(target.x - Width() / 2, top);
    int dy = target.y - top;
    if (dy < 4 || dy > Height() - 4)
        ScrollTo(left, target.y - Height() / 2);

    // Before the monsters and sight only the player has moved on the map;
    // the turn's end reads the squares sight explored.
    if (dir != none && map != nullptr)
        map->UpdatePlayer(Pos(left + Width() / 2, top + Height() / 2, level->Level()), zoom);
    auto before = std::make_unique<Picture>();
    Compose(Bounds(), before.get());
    before_monsters = std::move(before);

    // A quick player's step now and then leaves the monsters where they are.
    if (!player->FreeAction())
        level->DoAI();
    if (MainWindow* main = dynamic_cast<MainWindow*>(Window()))
        record_turn(main->game->record);

    player = level->FindCreature(1);
    if (player == nullptr) {
        PlayerGone();
        return;
    }

    MonstersActed();
    player->WornTurn();
    // The player's own turn may end it (a poison running its course), or
    // change what it holds, which the slots then show.
    const uint64 held = holdings(*player);
    player->Turn();
    player = level->FindCreature(1);
    if (player == nullptr) {
        PlayerGone();
        return;
    }
    if (holdings(*player) != held)
        if (PlayerView* panel = PlayerPanel())
            panel->Refill();
    level->ClearLit();
    float range = player->SightRange();
    level->DoLOS(player->pos, range, tile_lit | tile_seen, none);
    level->DoLOS(player->pos, range + 0.9f, tile_seen, none);
    if (Window() != nullptr)
        Window()->PostMessage(MSG_UPDATE);
}

void DungeonView::PlayerGoneOutsideATurn()
{
    if (!death_posted)
        PlayerGone();
}

void DungeonView::PlayerGone()
{
    death_posted = true;
    // The lines of the killing blow are still queued for the log: let them
    // and the panels' refresh arrive first, so the player sees how it ended.
    if (Window() != nullptr) {
        Window()->PostMessage(MSG_UPDATE);
        Window()->PostMessage(kMsgPlayerDied, this);
    } else {
        player_died(nullptr);
    }
}

void DungeonView::ClimbStairs()
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    // Without a player (it died) there is nothing to climb and nothing to say.
    Creature* player = level->FindCreature(1);
    if (player == nullptr)
        return;
    Tile* tile = level->TileAt(player->pos);
    if (tile != nullptr && (tile->flags & tile_stairs_up)) {
        // The change of level is only requested here and happens when the window handles the
        // message, after this method is done with its level and player.
        if (Window() != nullptr)
            Window()->PostMessage(MSG_LEVEL_UP);
    } else if (tile != nullptr && (tile->flags & tile_stairs_down)) {
        if (Window() != nullptr)
            Window()->PostMessage(MSG_LEVEL_DOWN);
    } else {
        game_message(Pos(0, 0, 0), "No stairs here", TextMode::plain, std_txt);
    }
}

void DungeonView::HandleDrop(BMessage* message)
{
    object_pack* pack = nullptr;
    // The message carries a bare pointer, so the sender has to keep the pack alive until the drop
    // is handled.
    if (message->FindPointer("object_pack", (void**)&pack) != B_OK || pack == nullptr)
        return;
    int32 type = 255;
    message->FindInt32("type", &type);
    // An item dragged from the floor already lies there; adding it again would list it twice.
    if (type == slot_ground)
        return;
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    Creature* player = level->FindCreature(1);
    Tile* tile = player != nullptr ? level->TileAt(player->pos) : nullptr;
    // A missing player leaves tile null, so this one test covers that too. When the square does
    // not take the item, no reply is sent, and the sender is not told of a drop.
    if (tile == nullptr || !tile->AddItem(pack->id))
        return;

    BMessage reply(MSG_DRAG_OBJECT);
    reply.AddInt32("type", slot_ground);
    message->SendReply(&reply, (BHandler*)nullptr, B_INFINITE_TIMEOUT);
    if (Window() != nullptr) {
        Window()->PostMessage(MSG_REDRAW);
        Window()->PostMessage(MSG_UPDATE);
    }
}
