// The player's actions: keys, steps, stairs and items dropped on the floor.
//
// A step is a full turn: the player moves, attacks or opens a door, the view
// follows, the monsters act, and sight is swept again. Turning in place,
// scrolling, zooming, the stairs and drops take no turn.
//
// Besides the 16 bound keys (the keypad, Page Up/Down, the cursor keys and
// F2, which keep their places and physical keys), laptops without a keypad
// get the vi keys h j k l y u b n (Shift turns in place), '.' to wait and F1
// for a list of the keys. They are matched by the character typed, so they
// follow the keyboard layout.
#include "game/DungeonView.h"

#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/KeyBindings.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "ui/Graphics.h"
#include "ui/IconView.h"

#include <cctype>

int32 key_bindings[16];

namespace {
// Posted to the view itself when the player is gone after the monsters' turn.
constexpr uint32 kMsgPlayerDied = 'yDie';

void player_died(BWindow* window)
{
    // Show the last lines before the alert holds the window's thread.
    if (window != nullptr)
        window->UpdateIfNeeded();
    BAlert* alert = new BAlert("YOU DIED", "Bad news, you just died!", "Ok", nullptr, nullptr,
        B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->Go();
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
}
} // namespace

void load_key_bindings()
{
    static const int32 defaults[16] = {
        RAW_KEY_KP_8, RAW_KEY_KP_9, RAW_KEY_KP_6, RAW_KEY_KP_3, // up .. down_right
        RAW_KEY_KP_2, RAW_KEY_KP_1, RAW_KEY_KP_4, RAW_KEY_KP_7, // down .. up_left
        RAW_KEY_KP_5, // wait
        RAW_KEY_PAGE_UP, RAW_KEY_PAGE_DOWN, // zoom
        RAW_KEY_LEFT, RAW_KEY_RIGHT, RAW_KEY_UP, RAW_KEY_DOWN, // scroll
        RAW_KEY_F2, // stairs
    };
    for (int i = 0; i < 16; i++)
        key_bindings[i] = defaults[i];
}

const char* key_help_text()
{
    return "Keypad 1-9, or h j k l y u b n: step or attack\n"
           "Step into a closed door to open it\n"
           "Keypad 5 or '.': wait a turn\n"
           "Shift + a step key: turn in place\n"
           "F2: use the stairs\n"
           "Cursor keys: scroll the view\n"
           "Page Up / Page Down: zoom the map\n"
           "Ctrl+M: show or hide the map\n"
           "Ctrl+S: save the game\n"
           "Ctrl+O: load a game\n"
           "Ctrl+Shift+R: reload the pictures\n"
           "Ctrl+Q: quit\n"
           "Drag items between slots to pick up, drop,\n"
           "wear or take off; right-click one to use it\n"
           "F1: this list";
}

direction extra_key_direction(const char* bytes)
{
    if (bytes == nullptr || bytes[0] == '\0' || bytes[1] != '\0')
        return direction(-1);
    switch (std::tolower((unsigned char)bytes[0])) {
    case 'k':
        return up;
    case 'u':
        return up_right;
    case 'l':
        return right;
    case 'n':
        return down_right;
    case 'j':
        return down;
    case 'b':
        return down_left;
    case 'h':
        return left;
    case 'y':
        return up_left;
    case '.':
        return none;
    default:
        return direction(-1);
    }
}

bool is_extra_key(BMessage* message)
{
    int32 key = 0;
    if (message->FindInt32("key", &key) == B_OK && key == RAW_KEY_F1)
        return true;
    const char* bytes = nullptr;
    message->FindString("bytes", &bytes);
    return extra_key_direction(bytes) != direction(-1);
}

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
        if (bitmap != nullptr && current_dungeon != nullptr)
            Animation(bitmap, Pos(x, y, 0));
        break;
    }
    case kMsgPlayerDied:
        player_died(Window());
        break;
    case MSG_RELOAD_GRAPHICS:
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

    bool bound = false;
    for (int i = 0; i <= 8; i++) {
        if (key == key_bindings[i]) {
            PlayerMove(direction(i));
            bound = true;
        }
    }
    if (key == key_bindings[13]) {
        Scroll(direction::up);
        bound = true;
    }
    if (key == key_bindings[12]) {
        Scroll(direction::right);
        bound = true;
    }
    if (key == key_bindings[14]) {
        Scroll(direction::down);
        bound = true;
    }
    if (key == key_bindings[11]) {
        Scroll(direction::left);
        bound = true;
    }
    if (key == key_bindings[9]) {
        Zoom(+1);
        bound = true;
    }
    if (key == key_bindings[10]) {
        Zoom(-1);
        bound = true;
    }
    if (key == key_bindings[15]) {
        ClimbStairs();
        bound = true;
    }
    if (bound)
        return;

    // Command-key combinations belong to the window's shortcuts.
    int32 mods = 0;
    message->FindInt32("modifiers", &mods);
    if (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
        return;
    if (key == RAW_KEY_F1) {
        BAlert* alert = new BAlert(
            "Keys", key_help_text(), "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
        alert->Go();
        return;
    }
    const char* bytes = nullptr;
    message->FindString("bytes", &bytes);
    direction d = extra_key_direction(bytes);
    if (d != direction(-1))
        PlayerMove(d);
}

void DungeonView::PlayerMove(direction dir)
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    Creature* player = level->FindCreature(1);
    if (player == nullptr)
        return;

    Pos target = player->pos + dir;

    if (modifiers() & B_SHIFT_KEY) {
        player->TurnToFace(target);
        level->ClearTileFlags(tile_lit);
        level->DoLOS(player->pos, vis_range, tile_lit | tile_seen, none);
        level->DoLOS(player->pos, vis_range + 1.0f, tile_seen, none);
        UpdateMap();
        if (Window() != nullptr)
            Window()->PostMessage(MSG_REDRAW);
        return;
    }

    bool moved = level->MoveCreature(player->id, player->pos, target);
    if (!moved) {
        Tile* tile = level->TileAt(target);
        if (tile != nullptr && (tile->flags & tile_door) && !(tile->flags & tile_door_open)) {
            tile->flags |= tile_door_open;
            snprintf(tile->picture, sizeof(tile->picture), "%s", "gfx/door_open");
            game_message(
                Pos(-1, -1, -1), "The door opens with a screech..", TextMode::plain, std_txt);
        }
    }

    int dx = target.x - left;
    if (dx < 4 || dx > Width() - 4)
        ScrollTo(target.x - Width() / 2, top);
    int dy = target.y - top;
    if (dy < 4 || dy > Height() - 4)
        ScrollTo(left, target.y - Height() / 2);

    if (dir != none)
        UpdateMap();
    Draw(Bounds());

    level->DoAI();

    player = level->FindCreature(1);
    if (player == nullptr) {
        // The lines of the killing blow are still queued for the log: let them
        // and the panels' refresh arrive first, so the player sees how it ended.
        if (Window() != nullptr) {
            Window()->PostMessage(MSG_UPDATE);
            Window()->PostMessage(kMsgPlayerDied, this);
        } else {
            player_died(nullptr);
        }
        return;
    }

    level->ClearTileFlags(tile_lit);
    level->DoLOS(player->pos, vis_range, tile_lit | tile_seen, none);
    level->DoLOS(player->pos, vis_range + 0.9f, tile_seen, none);
    if (Window() != nullptr)
        Window()->PostMessage(MSG_UPDATE);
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
    if (message->FindPointer("object_pack", (void**)&pack) != B_OK || pack == nullptr)
        return;
    int32 type = 255;
    message->FindInt32("type", &type);
    if (type == slot_ground)
        return;
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    Creature* player = level->FindCreature(1);
    Tile* tile = player != nullptr ? level->TileAt(player->pos) : nullptr;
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
