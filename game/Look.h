// SPDX-License-Identifier: MIT
// What the player knows of a square, in one line: "an orc", "a white rat
// (wounded)", "a sword and a health potion", "a closed door", "stairs down",
// "you remember: floor", "unexplored".
//
// Only what the player could see is told: creatures and items on squares in
// sight, the ground alone on squares remembered, nothing on squares never
// seen. The dungeon view shows the line of the square under the pointer.
#pragma once

#include "core/misc.h"

#include <string>

class Creature;
class Dungeon;

// Empty for a position that is no square of the level.
std::string look_text(Dungeon& level, Pos where);

// A creature as the player sees it: its name, made more exact by its
// picture's name when that ends in it ("rat" drawn as "white_rat" is
// "white rat").
std::string creature_kind_name(const Creature& creature);
// The same with its article: "a white rat", "an orc".
std::string creature_look_name(const Creature& creature);
// "a " or "an " before a name.
std::string with_article(const std::string& name);
