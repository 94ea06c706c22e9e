// SPDX-License-Identifier: MIT
// The creature kinds of this plug-in and the pictures they show, in one
// place: the plug-in registers its kinds by these names, the picture
// generator draws exactly the pictures listed here (the drawers are in
// pictures/), and the picture tests check them. Nothing here needs the game,
// so the generator reads it too.
#pragma once

namespace stock_beasts {

// Type names: the keys of saved creatures and the labels of the class menu.
namespace kind {
inline constexpr char warrior[] = "Warrior";
inline constexpr char orc[] = "orc_basic";
inline constexpr char rat[] = "rat_white";
} // namespace kind

// Picture base names; the game asks for each in its eight facings too.
namespace picture_of {
inline constexpr char warrior[] = "add-ons/gfx/warrior/warrior";
inline constexpr char orc[] = "add-ons/gfx/orc/orc";
inline constexpr char white_rat[] = "add-ons/gfx/white_rat/white_rat";
} // namespace picture_of

inline constexpr const char* kCreaturePictures[]
    = {picture_of::warrior, picture_of::orc, picture_of::white_rat};

} // namespace stock_beasts
