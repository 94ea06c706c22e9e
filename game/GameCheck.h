// SPDX-License-Identifier: MIT
// Whether a game holds together as a whole.
//
// Every record of a saved game can be sound on its own while the game they
// make is not: a creature its tile does not name, an item in two places, an
// id the set would hand out again. The loader asks game_fault before a read
// game replaces the running one; the soak bot asks play_fault after every
// turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Game;

// For each level in order, the indexes of its tiles that name a creature or
// hold items, in grid order.
using occupied_squares = std::vector<std::vector<int32_t>>;

// Empty when the game is consistent; otherwise what is wrong, in a player's words:
// - every creature stands on the grid of its own level, on a square that is
//   not rock, and the tile there names it;
// - every tile that names a creature is the tile that creature stands on;
// - every creature has health above 0 and not above its most;
// - every id is unique and below its set's next id, and each next id leaves
//   room for the game to give out more;
// - every item lies on exactly one tile or is carried by exactly one creature,
//   once, and every worn item is carried and worn once;
// - every item id on a tile or carried is an item of the game;
// - the player is there, with health above 0.
// Whatever passes can be played and saved, and the save loads again.
// With `occupied`, as the strict reading of the levels found it, the tiles
// are not walked again.
std::string game_fault(Game& game, const occupied_squares* occupied = nullptr);

// What the soak bot asks after every turn: the same rules, which a game in
// play keeps as well as a loaded one.
std::string play_fault(Game& game);
