/*
 * Answers canvases of fixed size with nothing drawn on them. The layout and panel functions have
 * the same signatures as those in Panels.cpp, so one program can link only one of the two.
 */
#include "tools/pictures/Pictures.h"
namespace pictures {
Canvas item_on_floor(Item) { return Canvas(32, 32); }
Canvas item_icon(Item) { return Canvas(32, 32); }
Canvas murkel_layout() { return Canvas(800, 600, {0,0,0,1}); }
Canvas player_background() { return Canvas(484, 159, {0,0,0,1}); }
Canvas inventory_background() { return Canvas(409, 144, {0,0,0,1}); }
Canvas information_background() { return Canvas(409, 144, {0,0,0,1}); }
Canvas ground_background() { return Canvas(263, 159, {0,0,0,1}); }
}
