// SPDX-License-Identifier: MIT
// The Extended dungeon's kinds and the pictures they show, in one place: the
// plug-in registers its kinds by these names and the drawers in pictures/
// draw exactly these pictures. Nothing here needs the game.
#pragma once

namespace extended {

// Type names: the keys of saved creatures and items, and the class menu's labels.
namespace kind {
inline constexpr char warrior[] = "Warrior";
inline constexpr char rogue[] = "Rogue";
inline constexpr char priest[] = "Priest";

// Takes the place of the classic white rat, which otherwise fills every level.
inline constexpr char white_rat[] = "rat_white";
inline constexpr char bat[] = "bat";
inline constexpr char goblin[] = "goblin";
inline constexpr char giant_rat[] = "giant_rat";
inline constexpr char skeleton[] = "skeleton";
inline constexpr char spider[] = "spider";
inline constexpr char troll[] = "troll";
inline constexpr char ghost[] = "ghost";
inline constexpr char guardian[] = "guardian";

inline constexpr char dagger[] = "dagger";
inline constexpr char short_sword[] = "short_sword";
inline constexpr char mace[] = "mace";
inline constexpr char axe[] = "battle_axe";
inline constexpr char long_sword[] = "long_sword";
inline constexpr char helmet[] = "helmet";
inline constexpr char leather_armour[] = "leather_armour";
inline constexpr char chain_mail[] = "chain_mail";
inline constexpr char shield[] = "shield";
inline constexpr char boots[] = "boots";
inline constexpr char ring_protection[] = "ring_protection";
inline constexpr char ring_regeneration[] = "ring_regeneration";
inline constexpr char holy_symbol[] = "holy_symbol";
inline constexpr char amulet[] = "amulet_of_drekmor";
inline constexpr char scroll_teleport[] = "scroll_teleport";
inline constexpr char scroll_mapping[] = "scroll_mapping";
inline constexpr char potion_healing[] = "potion_healing";
inline constexpr char potion_cure[] = "potion_cure";
inline constexpr char potion_strength[] = "potion_strength";
} // namespace kind

// Picture base names. The game asks for a creature's in its eight facings
// too, and for an item's slot icon (".inventory").
namespace picture_of {
#define EXTENDED_PICTURE(name) "add-ons/extended/gfx/" name "/" name
inline constexpr char warrior[] = EXTENDED_PICTURE("warrior");
inline constexpr char rogue[] = EXTENDED_PICTURE("rogue");
inline constexpr char priest[] = EXTENDED_PICTURE("priest");
// The classic white rat's own picture.
inline constexpr char white_rat[] = "add-ons/gfx/white_rat/white_rat";
inline constexpr char bat[] = EXTENDED_PICTURE("bat");
inline constexpr char goblin[] = EXTENDED_PICTURE("goblin");
inline constexpr char giant_rat[] = EXTENDED_PICTURE("giant_rat");
inline constexpr char skeleton[] = EXTENDED_PICTURE("skeleton");
inline constexpr char spider[] = EXTENDED_PICTURE("spider");
inline constexpr char troll[] = EXTENDED_PICTURE("troll");
inline constexpr char ghost[] = EXTENDED_PICTURE("ghost");
inline constexpr char guardian[] = EXTENDED_PICTURE("guardian");
inline constexpr char dagger[] = EXTENDED_PICTURE("dagger");
inline constexpr char short_sword[] = EXTENDED_PICTURE("short_sword");
inline constexpr char mace[] = EXTENDED_PICTURE("mace");
inline constexpr char axe[] = EXTENDED_PICTURE("battle_axe");
inline constexpr char long_sword[] = EXTENDED_PICTURE("long_sword");
inline constexpr char helmet[] = EXTENDED_PICTURE("helmet");
inline constexpr char leather_armour[] = EXTENDED_PICTURE("leather_armour");
inline constexpr char chain_mail[] = EXTENDED_PICTURE("chain_mail");
inline constexpr char shield[] = EXTENDED_PICTURE("shield");
inline constexpr char boots[] = EXTENDED_PICTURE("boots");
inline constexpr char ring_protection[] = EXTENDED_PICTURE("ring_protection");
inline constexpr char ring_regeneration[] = EXTENDED_PICTURE("ring_regeneration");
inline constexpr char holy_symbol[] = EXTENDED_PICTURE("holy_symbol");
inline constexpr char amulet[] = EXTENDED_PICTURE("amulet");
inline constexpr char scroll_teleport[] = EXTENDED_PICTURE("scroll_teleport");
inline constexpr char scroll_mapping[] = EXTENDED_PICTURE("scroll_mapping");
inline constexpr char potion_healing[] = EXTENDED_PICTURE("potion_red");
inline constexpr char potion_cure[] = EXTENDED_PICTURE("potion_green");
inline constexpr char potion_strength[] = EXTENDED_PICTURE("potion_gold");
#undef EXTENDED_PICTURE
} // namespace picture_of

} // namespace extended
