// SPDX-License-Identifier: MIT
// The item kinds of this plug-in and the pictures they show, in one place:
// the plug-in registers its kinds by these names, the picture generator draws
// exactly the pictures listed here (the drawers are in pictures/), and the
// picture tests check them. Nothing here needs the game, so the generator
// reads it too.
#pragma once

namespace stock_goods {

// Type names: the keys of saved items and of Dungeon::CreateObject.
namespace kind {
inline constexpr char potion[] = "potion_health";
inline constexpr char bloody_mess[] = "bloody_mess";
inline constexpr char sword[] = "sword_basic";
} // namespace kind

// Picture base names; each is drawn lying on the floor and as its slot icon
// (".inventory").
namespace picture_of {
inline constexpr char sword[] = "add-ons/gfx/sword/sword";
inline constexpr char blue_potion[] = "add-ons/gfx/blue_potion/blue_potion";
inline constexpr char empty_potion[] = "add-ons/gfx/empty_potion/empty_potion";
inline constexpr char bloody_mess[] = "add-ons/gfx/bloody_mess/bloody_mess";
} // namespace picture_of

inline constexpr const char* kItemPictures[] = {
    picture_of::sword, picture_of::blue_potion, picture_of::empty_potion, picture_of::bloody_mess};

} // namespace stock_goods
