// SPDX-License-Identifier: MIT
// The drawers of the game's own pictures, one per picture family. Each
// answers a finished canvas; main.cpp names them and writes the files. The
// plug-ins' kinds are drawn by the plug-ins' own drawers (KindPictures.h).
#pragma once

#include "tools/pictures/Canvas.h"

namespace pictures {

class Figure;

constexpr int kTile = 32;

// The shared palette: warm torch-lit earth and stone, cool remembered dark.
namespace palette {
constexpr Rgba kDirtDark = hex(0x3b2c20);
constexpr Rgba kDirt = hex(0x5e4732);
constexpr Rgba kDirtLight = hex(0x7a6145);
constexpr Rgba kStoneDark = hex(0x4a4640);
constexpr Rgba kStone = hex(0x77706a);
constexpr Rgba kMortar = hex(0x221d19);
constexpr Rgba kWoodDark = hex(0x4d2e17);
constexpr Rgba kIron = hex(0x45464d);
constexpr Rgba kSteel = hex(0xb9c2cc);
constexpr Rgba kGold = hex(0xd9a93f);
constexpr Rgba kBlood = hex(0x9c1212);
constexpr Rgba kInk = hex(0x120d0a); // outlines
} // namespace palette

// Height-field lighting: the normal of a bumpy surface h (in pixels of
// height per pixel), so every texture takes the one light.
Normal height_normal(const std::function<float(Vec)>& h, Vec p, float strength = 1);

// Ground tiles (opaque, 32 × 32).
Canvas rock_wall_compact();
Canvas rock_wall_front();
Canvas dirt_floor();
Canvas door_closed();
Canvas door_open();
Canvas stairs_up();
Canvas stairs_down();
Canvas blackness();
Canvas blood_splash(); // with alpha, flashed over a tile

// The sword, pointing up the figure's own t axis with the hilt below: the
// stock sword item, and the emblem on the player panel. The second form draws
// it centred at centre, tip towards angle (clockwise from up, radians), size
// pixels per unit (1 is the floor item's).
void draw_sword(Figure& f);
void draw_sword(Canvas& canvas, Vec centre, float angle, float size);

// The window and its panels.
Canvas murkel_layout(); // 800 × 600
Canvas player_background(); // 484 × 159
Canvas inventory_background(); // 409 × 144
Canvas information_background(); // 409 × 144
Canvas ground_background(); // 263 × 159

} // namespace pictures
