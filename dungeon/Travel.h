// SPDX-License-Identifier: MIT
// Walks the player plans over what it knows of a level.
//
// Monsters search with FindPath, a greedy search that finds a path and not a
// shortest one, over the whole grid whether seen or not. The player's walks
// (travel to a square, exploring) need the opposite: the fewest steps, and
// only over squares the player has seen, so a walk never gives away what lies
// in the dark. Every step costs one turn, diagonal or not, so a breadth-first
// search over the eight neighbours finds a shortest walk.
//
// Known ground: a seen square that is not rock. Closed doors are known ground
// too: the walk opens them by stepping into them.
//
// Creatures are no walls: they move, and a rat in a doorway must not seal
// off the rooms beyond it. A walk never attacks, though, so a creature
// stands in the way where the walk cannot wait for it to move: next to the
// start, where the first step must be free, and on the squares where the
// walk has already found one in its way (else it would turn back and forth
// between a detour and the way through the creature).
#pragma once

#include "core/misc.h"

#include <vector>

class Dungeon;

struct travel_blocks {
    // False: plan as if no creature stood anywhere.
    bool creatures = true;
    // Squares where a creature was found in the walk's way.
    const std::vector<Pos>* in_the_way = nullptr;
};

// The squares to step on, in order, from the one next to from to to; empty
// (and false) when to is not reachable over known ground. from == to is no
// walk either.
bool find_travel_path(
    Dungeon& level, Pos from, Pos to, std::vector<Pos>& path, travel_blocks blocks = {});

// A walk to the nearest square of known ground (not from itself) next to a
// square of the grid never seen; false when there is none left to reach.
bool find_explore_path(Dungeon& level, Pos from, std::vector<Pos>& path, travel_blocks blocks = {});

// Whether a creature on `square` stands in the way of a walk planned from
// `from`, as the searches above see it.
bool blocks_walk(Dungeon& level, Pos from, Pos square, travel_blocks blocks = {});

// Whether a square is known ground a walk may step on, whether nobody stands
// there, and whether it is one exploring looks for; a walk checks its
// planned squares with them.
bool is_known_ground(Dungeon& level, Pos square);
bool is_free_square(Dungeon& level, Pos square);
bool is_next_to_unseen(Dungeon& level, Pos square);

// The known stairs with any of the flags nearest to from (by steps over the
// grid, ignoring walls), or false when none is seen.
bool find_known_stairs(Dungeon& level, Pos from, uint32 flags, Pos* stairs);
