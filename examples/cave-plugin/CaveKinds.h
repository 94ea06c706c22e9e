// SPDX-License-Identifier: MIT
// The kinds of the cave plug-in and the pictures they show, in one place:
// the plug-in registers its kinds by these names and the drawers in
// pictures/ draw exactly these pictures. Nothing here needs the game.
#pragma once

namespace cave {

// Type names: the keys of saved creatures and items.
namespace kind {
inline constexpr char bat[] = "cave_bat";
inline constexpr char torch[] = "torch";
} // namespace kind

// Picture base names. The game asks for a creature's in its eight facings
// too, and for an item's slot icon (".inventory").
namespace picture_of {
inline constexpr char bat[] = "add-ons/gfx/cave_bat/cave_bat";
inline constexpr char torch[] = "add-ons/gfx/torch/torch";
inline constexpr char burnt_torch[] = "add-ons/gfx/torch/burnt_torch";
} // namespace picture_of

} // namespace cave
