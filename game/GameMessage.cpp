// SPDX-License-Identifier: MIT
// Lines for the message log and picture effects, filtered by what is in sight.
#include "core/GameMessage.h"

#include "dungeon/Dungeon.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

rgb_color std_txt = {255, 255, 255, 255};
BMessenger game_messenger;

namespace {

// A request about a square of the current level that is out of sight now is
// not worth a line; everything not tied to such a square is shown.
bool InView(const Pos& where)
{
    Dungeon* level = current_dungeon;
    if (where.level == 0 || !level || level->Level() != where.level)
        return true;
    Tile* tile = level->TileAt(where);
    return !tile || (tile->flags & tile_lit);
}

} // namespace

void game_message(Pos where, const char* text, TextMode::mode mode, rgb_color color)
{
    if (!InView(where))
        return;
    BMessage message(MSG_GAME_TEXT);
    message.AddString("msg", text ? text : "");
    message.AddInt32("mode", int32(mode));
    message.AddData("color", RAW_TYPE_CODE, &color, sizeof(color), true, 1);
    game_messenger.SendMessage(&message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void animation(Pos where, const char* bitmap)
{
    if (!InView(where))
        return;
    BMessage message(MSG_ANIMATION);
    message.AddString("bitmap", bitmap ? bitmap : "");
    message.AddInt32("x", where.x);
    message.AddInt32("y", where.y);
    game_messenger.SendMessage(&message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}
