// SPDX-License-Identifier: MIT
// The overview map in the main window's top-right corner.
//
// One small square per tile around the spot the dungeon view looks at:
// explored rock, doors and other explored ground in three shades, unexplored
// squares in dark grey, and the player in red, with the "Level %d" caption at
// the bottom-left. The squares are written as pixel words straight into an
// off-screen bitmap whenever the dungeon view asks (UpdateMap), so Draw only
// copies that picture and sets the caption over it.
//
// The map also answers the pointer: a click on a square (press and release
// without a drag) and the square under the pointer go to square_target as
// MSG_MAP_CLICK and MSG_MAP_LOOK with the square's "x" and "y" (-1 for none).
#pragma once

#include "core/misc.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/View.h"

#include <vector>

class BBitmap;
class BHandler;
class Dungeon;

constexpr uint32 MSG_MAP_CLICK = 'mpCk';
constexpr uint32 MSG_MAP_LOOK = 'mpLk';

class MapView : public BView {
public:
    MapView(BRect frame);
    ~MapView() override;

    // Repaints the bitmap around center with squares of size pixels (the
    // dungeon view's zoom: 1, 2, 4, 8 or 16) and invalidates the view.
    void UpdateMap(Pos center, int size);
    // The same where only the player may have moved since: while the spot,
    // the size and the level are the ones painted and no square was
    // explored since (exploring_count), only the player's square is
    // written; otherwise as UpdateMap.
    void UpdatePlayer(Pos center, int size);
    // Invalidates the view when the map or its level is not the one it shows.
    void Refresh();
    void Draw(BRect update) override;
    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

    // The level square drawn at a point of the view, or Pos() where there is none.
    Pos SquareAt(BPoint where);

    // The map picture: the view's bounds in B_RGB32, kept for the view's life.
    BBitmap* bitmap;
    // Where the pointer's messages go; none when null.
    BHandler* square_target = nullptr;

private:
    void Tell(uint32 what, Pos square);
    // UpdateMap, or with `squares` false UpdatePlayer.
    void Paint(Pos center, int size, bool squares);
    // Fills the pixels of square (i, j) with word, clipped to the bitmap.
    void FillSquare(int i, int j, uint32 word, int size);

    // What the bitmap shows, so that a repaint of the same spot of the same
    // level writes only the squares whose colour changed: the level and
    // tiles it was painted from, the tile squares' colours (0 where there is
    // no tile), their columns and rows, and where the player was painted.
    const Dungeon* painted_level = nullptr;
    const void* painted_tiles = nullptr;
    int32 painted_number = 0;
    int32 painted_width = 0;
    int32 painted_height = 0;
    std::vector<uint32> painted_words;
    int painted_columns = 0;
    int painted_rows = 0;
    bool painted_player = false;
    Pos painted_player_square;
    // exploring_count() when the tiles were last read.
    uint32 scanned_exploring = 0;

    // The level square of the bitmap's top-left corner and the square size,
    // as the last UpdateMap drew them; size 0 before the first.
    Pos first_square;
    int32 square_size = 0;
    // Counts the bitmap's repaints; what the last Draw showed.
    uint32 map_serial = 0;
    bool drawn = false;
    uint32 drawn_serial = 0;
    // The part of the view changed since it was last drawn; invalid for none.
    BRect pending;
    const Dungeon* drawn_level = nullptr;
    int32 drawn_number = 0;
    bool pressed = false;
    BPoint press_point;
    Pos looked_at;
};

// Whether the press being handled by view is one of the primary button.
bool primary_press(BView* view);

// Fills square (square.x, square.y) of a size x size grid with color, stored
// byte for byte into each pixel, so color must already be in the bitmap's pixel
// order (blue, green, red, fourth). Pixels outside the bitmap are not written.
void DrawSquareInBitmap(BBitmap* bitmap, Pos square, rgb_color color, int size);
