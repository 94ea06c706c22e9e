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

void MapView::FillSquare(int i, int j, uint32 word, int size)
{
    rgb_color color;
    memcpy(&color, &word, sizeof word);
    DrawSquareInBitmap(bitmap, Pos(i, j, 0), color, size);
}

void MapView::UpdateMap(Pos center, int size)
{
    Paint(center, size, true);
}

void MapView::UpdatePlayer(Pos center, int size)
{
    Paint(center, size, false);
}

void MapView::Paint(Pos center, int size, bool squares)
{
    if (!bitmap->IsValid())
        return;

    Dungeon* level = current_dungeon;
    Creature* player = level != nullptr && size > 0 ? level->FindCreature(1) : nullptr;
    if (player == nullptr) {
        map_serial++;
        memset(bitmap->Bits(), kBackgroundByte, bitmap->BitsLength());
        painted_level = nullptr;
        pending = Bounds();
        return;
    }

    const BRect bounds = bitmap->Bounds();
    const int cols = int((bounds.right - bounds.left) / size);
    const int rows = int((bounds.bottom - bounds.top) / size);

    // From here on center is the level position of the top-left square.
    center.x -= cols / 2;
    center.y -= rows / 2;
    const Pos first(center.x, center.y, level->Level());
    const int width = level->Width();
    const int height = level->Height();
    // The same spot of the same grid at the same size: only changed squares
    // are written. A scroll, a zoom or another level paints it whole.
    bool whole = painted_level != level || painted_tiles != level->tiles
        || painted_number != level->Level() || painted_width != width || painted_height != height
        || square_size != size || first_square.x != first.x || first_square.y != first.y
        || level->tiles == nullptr
        // At a pixel a square, writing each is no dearer than comparing it.
        || size == 1;
    first_square = first;
    square_size = size;
    // Nothing explored since the squares were last read: only the player
    // can have changed, and reading every tile again (cold after a pause,
    // the dearest part of a turn's map) would find nothing.
    const uint32 exploring = exploring_count();
    const bool playerOnly = !squares && !whole && scanned_exploring == exploring;
    if (!playerOnly)
        scanned_exploring = exploring;

    // The squares are written row by row straight into the pixels; only the
    // columns and rows that have tiles are visited (the rest keep the
    // background), which is what looking each position up would give.
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    const int32 bpr = bitmap->BytesPerRow();
    int iEnd = 0;
    while (size * (iEnd + 1) < bounds.right)
        iEnd++;
    int jEnd = 0;
    while (size * (jEnd + 1) < bounds.bottom)
        jEnd++;
    const int iFirst = center.x < 0 ? -center.x : 0;
    const int iLast = std::min(iEnd, width - center.x); // one past the last
    // The bitmap is anyone's to draw into: a square that does not start with
    // the colour painted there, or a margin not in the background, has been
    // drawn over, and the map is painted whole.
    uint32 background;
    memset(&background, kBackgroundByte, sizeof background);
    for (int j = 0; !whole && !playerOnly && j < jEnd; j++) {
        const uint32* row = reinterpret_cast<const uint32*>(bits + int64(size) * j * bpr);
        const uint32* painted = painted_words.data() + size_t(j) * size_t(iEnd);
        for (int i = 0; i < iEnd && !whole; i++) {
            if (painted_player && i == painted_player_square.x && j == painted_player_square.y)
                continue;
            whole = row[size * i] != (painted[i] != 0 ? painted[i] : background);
        }
    }
    if (!whole && !playerOnly) {
        // The last pixel is in the margin past the squares, unless the player covers it.
        const int32 last = bitmap->BitsLength() / 4 - 1;
        const int64 lastX = bitmap->Width() - 1, lastY = bitmap->Height() - 1;
        const int64 px = int64(size) * painted_player_square.x;
        const int64 py = int64(size) * painted_player_square.y;
        const bool covered = painted_player && px <= lastX && lastX < px + size && py <= lastY
            && lastY < py + size;
        whole = !covered && reinterpret_cast<const uint32*>(bits)[last] != background;
    }
    // Whether the map shows anything else now: a turn that saw nothing new
    // and left the player where it was draws no map again. What changed is
    // gathered into one box, so the view draws only that part again.
    bool changed = whole;
    BRect box;
    auto touch = [&box, size](int i, int j) {
        const BRect square(
            float(size * i), float(size * j), float(size * (i + 1) - 1), float(size * (j + 1) - 1));
        box = box.IsValid() ? (box | square) : square;
    };
    if (whole) {
        memset(bitmap->Bits(), kBackgroundByte, bitmap->BitsLength());
        painted_words.assign(size_t(iEnd) * size_t(jEnd), 0);
        painted_columns = iEnd;
        painted_rows = jEnd;
        painted_player = false;
    }
    for (int j = 0; j < jEnd && !playerOnly; j++) {
        const int y = center.y + j;
        if (y < 0 || y >= height || level->tiles == nullptr)
            continue;
        const int64 base = int64(y) * width + center.x;
        uint32* painted = painted_words.data() + size_t(j) * size_t(iEnd);
        if (whole) {
            for (int i = iFirst; i < iLast; i++)
                painted[i] = SquareWord(level->tiles[base + i]);
            for (int py = size * j; py < size * (j + 1); py++) {
                uint32* out = reinterpret_cast<uint32*>(bits + int64(py) * bpr);
                for (int i = iFirst; i < iLast; i++)
                    for (int px = size * i; px < size * (i + 1); px++)
                        out[px] = painted[i];
            }
            continue;
        }
        for (int i = iFirst; i < iLast; i++) {
            uint32 word = SquareWord(level->tiles[base + i]);
            if (word == painted[i])
                continue;
            painted[i] = word;
            FillSquare(i, j, word, size);
            touch(i, j);
            changed = true;
        }
    }

    // The player may fall in the square just past the last tile column or row,
    // which the bitmap's edge cuts off.
    BRect shown(center.x, center.y, center.x + cols, center.y + rows);
    const bool inside = shown.Contains(BPoint(player->pos.x, player->pos.y));
    const Pos square(player->pos.x - center.x, player->pos.y - center.y, 0);
    if (painted_player
        && (!inside || square.x != painted_player_square.x
            || square.y != painted_player_square.y)) {
        // Where the player was, what a whole repaint leaves there.
        changed = true;
        const int i = painted_player_square.x, j = painted_player_square.y;
        touch(i, j);
        FillSquare(i, j, background, size);
        if (i >= 0 && i < iEnd && j >= 0 && j < jEnd
            && painted_words[size_t(j) * size_t(iEnd) + size_t(i)] != 0)
            FillSquare(i, j, painted_words[size_t(j) * size_t(iEnd) + size_t(i)], size);
    }
    changed = changed || inside != painted_player;
    if (inside && (changed || !painted_player))
        touch(square.x, square.y);
    if (inside)
        DrawSquareInBitmap(bitmap, square, kPlayer, size);
    painted_player = inside;
    painted_player_square = square;
    painted_level = level;
    painted_tiles = level->tiles;
    painted_number = level->Level();
    painted_width = width;
    painted_height = height;

    if (changed) {
        map_serial++;
        const BRect area = whole || !box.IsValid() ? Bounds() : (box & Bounds());
        pending = pending.IsValid() ? (pending | area) : area;
        Invalidate(pending);
    }
}

void MapView::Refresh()
{
    const Dungeon* level = current_dungeon;
    if (!drawn || drawn_level != level || (level != nullptr && drawn_number != level->Level()))
        Invalidate();
    // Changes not yet drawn: their part again, in case the view could not
    // take it then.
    else if (pending.IsValid())
        Invalidate(pending);
}

void MapView::Draw(BRect update)
{
    Dungeon* level = current_dungeon;
    drawn = true;
    drawn_serial = map_serial;
    if (!pending.IsValid() || update.Contains(pending))
        pending = BRect();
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
