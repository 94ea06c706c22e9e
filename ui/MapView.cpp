// SPDX-License-Identifier: MIT
#include "ui/MapView.h"

#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/InterfaceDefs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Square colours in the bitmap's byte order: blue, green, red, fourth.
constexpr rgb_color kUnseen = {0x40, 0x40, 0x40, 0x00};
// The fields are filled by byte position, not by their names: kDoor's 0xFF comes first and shows
// as blue, kPlayer's comes third and shows as red.
constexpr rgb_color kRock = {0xFF, 0xFF, 0xFF, 0x00};
constexpr rgb_color kDoor = {0xFF, 0x00, 0x00, 0x00};
constexpr rgb_color kGround = {0x80, 0x80, 0x80, 0x00};
constexpr rgb_color kPlayer = {0x00, 0x00, 0xFF, 0x00};
// Repeated by memset over the whole bitmap, this gives the same grey as kUnseen; they differ only
// in the fourth byte, which B_RGB32 does not use.
constexpr uint8 kBackgroundByte = 0x40;

// Copying the bytes keeps their order in memory, so the word can be stored as a pixel whatever the
// machine's byte order.
uint32 Word(rgb_color color)
{
    uint32 word;
    memcpy(&word, &color, sizeof word);
    return word;
}

// The colour of a tile, first match from the top.
inline uint32 SquareWord(const Tile& tile)
{
    static const uint32 unseen = Word(kUnseen), rock = Word(kRock), door = Word(kDoor),
                        ground = Word(kGround);
    // Tested first so that the map gives away nothing about rock or doors the player has not seen.
    if (!(tile.flags & tile_seen))
        return unseen;
    if (tile.flags & tile_rock)
        return rock;
    if (tile.flags & tile_door)
        return door;
    return ground;
}

} // namespace

MapView::MapView(BRect frame) : BView(frame, "map_view", B_FOLLOW_TOP + B_FOLLOW_RIGHT, B_WILL_DRAW)
{
    SetViewColor(B_TRANSPARENT_COLOR);
    bitmap = new BBitmap(Bounds(), B_RGB32);
}

MapView::~MapView()
{
    delete bitmap;
}

void DrawSquareInBitmap(BBitmap* bitmap, Pos square, rgb_color color, int size)
{
    if (bitmap == nullptr || !bitmap->IsValid() || size <= 0)
        return;
    uint32 word;
    memcpy(&word, &color, sizeof word);

    // The square is clipped to the bitmap on every side.
    int64 x0 = int64(size) * square.x;
    int64 y0 = int64(size) * square.y;
    int64 x1 = x0 + size;
    int64 y1 = y0 + size;
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > bitmap->Width())
        x1 = bitmap->Width();
    if (y1 > bitmap->Height())
        y1 = bitmap->Height();
    if (x0 >= x1 || y0 >= y1)
        return;

    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    const int32 bpr = bitmap->BytesPerRow();
    for (int64 y = y0; y < y1; y++) {
        uint32* row = reinterpret_cast<uint32*>(bits + y * bpr);
        for (int64 x = x0; x < x1; x++)
            row[x] = word;
    }
}

void MapView::UpdateMap(Pos center, int size)
{
    if (!bitmap->IsValid())
        return;
    memset(bitmap->Bits(), kBackgroundByte, bitmap->BitsLength());
    // Counted as soon as the bitmap is cleared: the returns below skip Invalidate, and the new
    // number lets Refresh notice the change.
    map_serial++;

    Dungeon* level = current_dungeon;
    if (level == nullptr || size <= 0)
        return;
    Creature* player = level->FindCreature(1);
    if (player == nullptr)
        return;

    const BRect bounds = bitmap->Bounds();
    // With bounds 0 to 159 and size 8 this gives 19 columns; a center.x of 50 then puts column 0
    // at level column 41 and the center in column 9.
    const int cols = int((bounds.right - bounds.left) / size);
    const int rows = int((bounds.bottom - bounds.top) / size);

    // From here on center is the level position of the top-left square.
    center.x -= cols / 2;
    center.y -= rows / 2;
    // Kept for SquareAt, which must turn points into squares by the layout actually painted, not
    // by a newer center.
    first_square = Pos(center.x, center.y, level->Level());
    square_size = size;

    // The squares are written row by row straight into the pixels; only the
    // columns and rows that have tiles are visited (the rest keep the
    // background), which is what looking each position up would give.
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    const int32 bpr = bitmap->BytesPerRow();
    const int width = level->Width();
    const int height = level->Height();
    int iEnd = 0;
    while (size * (iEnd + 1) < bounds.right)
        iEnd++;
    // Columns left of the level are skipped: with center.x = -3 the first one drawn is i = 3,
    // which is level column 0.
    const int iFirst = center.x < 0 ? -center.x : 0;
    const int iLast = std::min(iEnd, width - center.x); // one past the last
    for (int j = 0; size * (j + 1) < bounds.bottom; j++) {
        const int y = center.y + j;
        if (y < 0 || y >= height || level->tiles == nullptr)
            continue;
        // With a negative center.x this lies before the row's first tile; adding i, which is at
        // least iFirst, brings it back. For y = 2, width 50 and center.x = -3, base is 97 and i =
        // 3 reaches tile 100.
        const int64 base = int64(y) * width + center.x;
        for (int py = size * j; py < size * (j + 1); py++) {
            uint32* out = reinterpret_cast<uint32*>(bits + int64(py) * bpr);
            for (int i = iFirst; i < iLast; i++) {
                uint32 word = SquareWord(level->tiles[base + i]);
                for (int px = size * i; px < size * (i + 1); px++)
                    out[px] = word;
            }
        }
    }

    // The player may fall in the square just past the last tile column or row,
    // which the bitmap's edge cuts off.
    BRect shown(center.x, center.y, center.x + cols, center.y + rows);
    // Drawn after the tiles so that the player's square covers the one beneath it.
    if (shown.Contains(BPoint(player->pos.x, player->pos.y)))
        DrawSquareInBitmap(
            bitmap, Pos(player->pos.x - center.x, player->pos.y - center.y, 0), kPlayer, size);

    Invalidate();
}

void MapView::Refresh()
{
    const Dungeon* level = current_dungeon;
    // drawn_level is only compared, never followed. The level number is compared as well, since a
    // different level may be found at the same address.
    if (!drawn || drawn_serial != map_serial || drawn_level != level
        || (level != nullptr && drawn_number != level->Level()))
        Invalidate();
}

void MapView::Draw(BRect update)
{
    Dungeon* level = current_dungeon;
    // Recorded before the early return, so that a panel painted black for want of a level also
    // counts as drawn.
    drawn = true;
    drawn_serial = map_serial;
    drawn_level = level;
    drawn_number = level != nullptr ? level->Level() : 0;
    if (level == nullptr) {
        SetHighColor(0, 0, 0, 255);
        FillRect(update);
        return;
    }

    // The bitmap has no alpha channel, so copy and alpha give the same picture.
    SetDrawingMode(B_OP_COPY);
    DrawBitmap(bitmap, BPoint(0, 0));

    SetDrawingMode(B_OP_ALPHA);
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    SetHighColor(255, 255, 255, 255);
    SetFont(be_plain_font, B_FONT_ALL);
    char caption[32];
    snprintf(caption, sizeof caption, "Level %d", int(level->Level()));
    DrawString(caption, BPoint(3, Bounds().bottom - 5));
}

// Inverts UpdateMap's layout: with first_square.x = 41 and size 8, where.x = 20 is level column
// 43. A map painted for another level answers no square until it is repainted. Callers recognise
// "none" by level 0.
Pos MapView::SquareAt(BPoint where)
{
    Dungeon* level = current_dungeon;
    // Negative coordinates are refused before the division, which rounds toward zero and would
    // place them in the first square.
    if (level == nullptr || square_size <= 0 || where.x < 0 || where.y < 0
        || !Bounds().Contains(where) || first_square.level != level->Level())
        return Pos();
    Pos square(first_square.x + int(where.x) / square_size,
        first_square.y + int(where.y) / square_size, level->Level());
    return level->TileAt(square) != nullptr ? square : Pos();
}

void MapView::Tell(uint32 what, Pos square)
{
    if (square_target == nullptr || square_target->Looper() == nullptr)
        return;
    BMessage message(what);
    message.AddInt32("x", square.level != 0 ? square.x : -1);
    message.AddInt32("y", square.level != 0 ? square.y : -1);
    // Posted rather than called, so the target handles it later in its own looper's thread.
    square_target->Looper()->PostMessage(&message, square_target);
}

bool primary_press(BView* view)
{
    BPoint point;
    uint32 buttons = 0;
    view->GetMouse(&point, &buttons, true);
    return (buttons & B_PRIMARY_MOUSE_BUTTON) != 0;
}

void MapView::MouseDown(BPoint where)
{
    // A press of another button clears the flag, so its release is not taken for a click.
    pressed = primary_press(this);
    press_point = where;
}

void MapView::MouseUp(BPoint where)
{
    // Moved farther than a few pixels, the press was a drag.
    const bool click = pressed && std::abs(where.x - press_point.x) <= 4
        && std::abs(where.y - press_point.y) <= 4;
    pressed = false;
    Pos square = SquareAt(where);
    if (click && square.level != 0)
        Tell(MSG_MAP_CLICK, square);
}

void MapView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    const bool inside = (transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW);
    // Leaving the view or dragging something over it counts as no square, so the target is told -1
    // once and can drop what it was showing.
    Pos square = inside && dragMessage == nullptr ? SquareAt(where) : Pos();
    // Moves within one square send nothing; only a change of square is reported.
    if (square == looked_at)
        return;
    looked_at = square;
    Tell(MSG_MAP_LOOK, square);
}
