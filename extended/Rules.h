// SPDX-License-Identifier: MIT
// The Extended dungeon's numbers, in one place and free of the game, so that
// the kinds and their tests read the same tables: how each class starts and
// heals, how poison runs, how experience makes levels, and which monsters
// and items each depth holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace extended::rules {

// A player class's start: stats as base plus a roll below spread, the
// weapon it wields, how often it regains a hit point, what a new experience
// level adds to its hit points.
struct ClassRules {
    const char* kind;
    int32_t hitpoints, hitpoints_spread;
    int32_t strength, strength_spread;
    int32_t intelligence, intelligence_spread;
    int32_t regen_every;
    int32_t hitpoints_per_level;
    const char* weapon;
    // Squares the class sees beyond the others in the dark.
    float sight;
};

inline constexpr ClassRules kClasses[] = {
    {"Warrior", 34, 8, 6, 2, 3, 2, 18, 5, "short_sword", 0.0f},
    {"Rogue", 28, 6, 4, 2, 4, 2, 21, 4, "dagger", 1.5f},
    {"Priest", 32, 6, 5, 2, 6, 2, 24, 5, "mace", 0.0f},
};

inline const ClassRules* class_rules(const char* kind)
{
    for (const ClassRules& rules : kClasses)
        if (kind != nullptr && strcmp(rules.kind, kind) == 0)
            return &rules;
    return nullptr;
}

// The rogue's quickness: every this many steps, one takes the monsters no turn.
inline constexpr int32_t kRogueFreeEvery = 5;

// Regeneration: one hit point every `every` turns; a worn ring of
// regeneration halves the wait. Whether this turn (counted from 1) heals.
inline bool regenerates(int32_t turn, int32_t every, bool ring)
{
    int32_t wait = ring ? std::max(every / 2, 1) : every;
    return wait > 0 && turn > 0 && turn % wait == 0;
}

// Poison: a bite lays some turns of it; more bites add up to a cap. Each
// poisoned turn costs the amount in hit points.
inline constexpr int32_t kPoisonCap = 12;
inline constexpr int32_t kSpiderPoisonTurns = 6;
inline int32_t poison_after_bite(int32_t left, int32_t laid)
{
    return std::clamp(left + std::max(laid, 0), 0, kPoisonCap);
}

// The prayer of a priest heals, then waits this many turns to be heard again.
inline constexpr int32_t kPrayerCooldown = 50;
inline int32_t prayer_heal(int32_t level)
{
    return 10 + 3 * level;
}

// Experience: a kill is worth the victim's full hit points and strength.
// Each level needs twice the points of the one before: level n (from 1)
// needs 20 * (2^(n-1) - 1): 0, 20, 60, 140, 300, ...
inline int32_t kill_experience(int32_t maxHitpoints, int32_t strength)
{
    return std::max(maxHitpoints, 0) + std::max(strength, 0);
}
inline constexpr int32_t kMaxLevel = 20;
inline int32_t experience_for_level(int32_t level)
{
    return 20 * ((int32_t(1) << (std::clamp(level, 1, kMaxLevel) - 1)) - 1);
}
inline int32_t level_for_experience(int32_t experience)
{
    int32_t level = 1;
    while (level < kMaxLevel && experience >= experience_for_level(level + 1))
        level++;
    return level;
}
// What each level gained adds to every skill.
inline constexpr int32_t kSkillPerLevel = 3;

// The guardian of the amulet grows with the dungeon's depth: in a dungeon of
// eight levels it has 55 hit points and strikes for 6 to 12.
inline int32_t guardian_hitpoints(int32_t depth)
{
    return 15 + 5 * std::clamp(depth, 1, 19);
}
inline int32_t guardian_strength(int32_t depth)
{
    return 4 + std::clamp(depth, 1, 19);
}

// Where a kind is placed: on levels first to last (0: to the bottom), one
// ask in one_in accepted. The bottom-only kinds are placed apart.
struct Band {
    const char* kind;
    int32_t first, last, one_in;
};

inline constexpr Band kMonsters[] = {
    {"rat_white", 1, 3, 4},
    {"bat", 1, 4, 2},
    {"goblin", 1, 6, 2},
    {"giant_rat", 1, 5, 3},
    {"skeleton", 3, 0, 2},
    {"spider", 4, 0, 3},
    {"ghost", 5, 0, 4},
    {"troll", 7, 0, 4},
};

inline constexpr Band kItems[] = {
    {"dagger", 1, 4, 6},
    {"short_sword", 1, 8, 8},
    {"mace", 2, 10, 8},
    {"long_sword", 5, 0, 8},
    {"battle_axe", 7, 0, 10},
    {"helmet", 1, 0, 8},
    {"leather_armour", 1, 6, 8},
    {"chain_mail", 5, 0, 10},
    {"shield", 2, 0, 10},
    {"boots", 1, 0, 10},
    {"ring_protection", 3, 0, 15},
    {"ring_regeneration", 4, 0, 20},
    {"scroll_teleport", 1, 0, 8},
    {"scroll_mapping", 1, 0, 8},
    {"potion_healing", 1, 0, 4},
    {"potion_cure", 3, 0, 6},
    {"potion_strength", 2, 0, 12},
};

template <size_t N> const Band* band_of(const Band (&bands)[N], const char* kind)
{
    for (const Band& band : bands)
        if (strcmp(band.kind, kind) == 0)
            return &band;
    return nullptr;
}

// Whether the band covers the level; the deepest level of a game is `depth`.
inline bool in_band(const Band& band, int32_t level, int32_t depth)
{
    int32_t last = band.last == 0 ? depth : band.last;
    return level >= band.first && level <= last;
}

} // namespace extended::rules
