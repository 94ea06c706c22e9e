// The overview map in the main window's top-right corner.
//
// One small square per tile around the spot the dungeon view looks at:
// explored rock, doors and other explored ground in three shades, unexplored
// squares in dark grey, and the player in red, with the "Level %d" caption at
// the bottom-left. The squares are written as pixel words straight into an
// off-screen bitmap whenever the dungeon view asks (UpdateMap), so Draw only
// copies that picture and sets the caption over it.
#pragma once

#include "core/misc.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/View.h"

class BBitmap;

class MapView : public BView {
public:
    MapView(BRect frame);
    ~MapView() override;

    // Repaints the bitmap around center with squares of size pixels (the
    // dungeon view's zoom: 1, 2, 4, 8 or 16) and invalidates the view.
    void UpdateMap(Pos center, int size);
    void Draw(BRect update) override;

    // The map picture: the view's bounds in B_RGB32, kept for the view's life.
    BBitmap* bitmap;
};

// Fills square (square.x, square.y) of a size x size grid with color, stored
// byte for byte into each pixel, so color must already be in the bitmap's pixel
// order (blue, green, red, fourth). Pixels outside the bitmap are not written.
void DrawSquareInBitmap(BBitmap* bitmap, Pos square, rgb_color color, int size);
