// SPDX-License-Identifier: MIT
// The Extended dungeon: player classes that heal over time and grow with
// experience, monsters chosen by depth, armour, rings, scrolls, potions and
// weapons, and at the bottom a guardian with the amulet to carry back out.
// One plug-in holds both the creature and the item kinds, since the classes
// and their items know each other (a priest's holy symbol, a ring of
// regeneration).
//
// Everything is written against the installed kit; the numbers live in
// Rules.h. The classes live in a namespace of their own so that their
// symbols never meet the game's or another plug-in's.
#pragma once

#include "ExtendedKinds.h"
#include "Rules.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"

#include <string>
#include <vector>

namespace extended {

// ---- The player's classes ----

// What every class shares: its start, healing, poison, experience.
class Hero : public Creature {
public:
    explicit Hero(const rules::ClassRules& rules, const char* picture);

    void Attack(Creature* target) override;
    // A new game's start: the class's weapon in hand (a priest's symbol too).
    void Start() override;
    void Turn() override;
    float SightBonus() override;
    void ApplyEffect(const char* effect, int32 turns, int32 amount) override;
    void Killed(const Creature& victim) override;
    void InfoLines(std::vector<std::string>* lines) override;
    // The hero's own fields (see SaveHero), then the base record.
    status_t Load(BFile* file) override;
    status_t Save(BFile* file) override;

    // Experience gained, and the levels it makes (each raising hit points and skills).
    void GainExperience(int32 points);

    const rules::ClassRules& rules;
    int32 experience;
    int32 level;
    int32 poison_turns;
    int32 poison_amount;
    // Turns since the game began for this hero, for regeneration.
    int32 turns;
    // The last level told to the player.
    int32 announced;

private:
    bool WearsRegeneration();
};

class Warrior : public Hero {
public:
    Warrior();
};

// Quick: one step in every few takes the monsters no turn.
class Rogue : public Hero {
public:
    Rogue();
    bool FreeAction() override;
    // The step count (int32), then the hero's record.
    status_t Load(BFile* file) override;
    status_t Save(BFile* file) override;

    int32 steps;
};

class Priest : public Hero {
public:
    Priest();
};

// ---- Monsters ----

// A monster's common manner: it hunts the player once in sight within
// `sense` squares, and bites or strikes with one skill.
class Monster : public Creature {
public:
    Monster(const char* name, const char* picture, int32 hitpoints, int32 strength,
        const char* skill, int32 skillValue);

    void AI() override;
    void Attack(Creature* target) override;

    // The blow a landed attack deals, before the target's defence; kinds roll theirs.
    virtual int32 Blow();
    // Told after a blow of theirs landed on the target (still whole).
    virtual void Landed(Creature* target);

    const char* skill;
    const char* verb;
    float sense;
    // One in this many turns it steps at random even when hunting (0: never).
    int32 wander;
};

// The white rat of the first levels, as the classic one: it minds its own
// business until something hurts it, then hunts that.
class WhiteRat : public Monster {
public:
    WhiteRat();
    void AI() override;
    void Attack(Creature* target) override;
    void Damage(damage d) override;
    int32 Blow() override;

    // Who last hurt it, once angry. Neither is stored, as in the classic rat.
    uint32 hunted;
    bool angry;
};

class Bat : public Monster {
public:
    Bat();
    void AI() override;
    int32 Blow() override;
};

class Goblin : public Monster {
public:
    Goblin();
    int32 Blow() override;
};

class GiantRat : public Monster {
public:
    GiantRat();
    int32 Blow() override;
};

class Skeleton : public Monster {
public:
    Skeleton();
    int32 Blow() override;
};

class Spider : public Monster {
public:
    Spider();
    int32 Blow() override;
    void Landed(Creature* target) override;
};

class Troll : public Monster {
public:
    Troll();
    void AI() override;
    int32 Blow() override;
    // The regeneration's count (int32), then the base record.
    status_t Load(BFile* file) override;
    status_t Save(BFile* file) override;

    int32 mending;
};

class Ghost : public Monster {
public:
    Ghost();
    bool PassesDoors() override;
    int32 Blow() override;
};

class Guardian : public Monster {
public:
    Guardian();
    int32 Blow() override;
};

// ---- Items ----

// A weapon for the weapon slot: its blow is least plus a roll below spread,
// plus half the wielder's strength, less the target's defence.
class Weapon : public Object {
public:
    Weapon(const char* description, const char* picture, const char* skill, int32 least,
        int32 spread, const char* verb);
    void Use(Creature* target, Creature* user) override;

    int32 least, spread;
    const char* verb;
};

class Dagger : public Weapon {
public:
    Dagger();
};
class ShortSword : public Weapon {
public:
    ShortSword();
};
class Mace : public Weapon {
public:
    Mace();
};
class LongSword : public Weapon {
public:
    LongSword();
};
class BattleAxe : public Weapon {
public:
    BattleAxe();
};

// Worn armour and rings: what they take off a blow.
class Armour : public Object {
public:
    Armour(const char* description, const char* picture, uint32 slots, int32 defence);
    int32 Defence() override;

    int32 defence;
};

class Helmet : public Armour {
public:
    Helmet();
};
class LeatherArmour : public Armour {
public:
    LeatherArmour();
};
class ChainMail : public Armour {
public:
    ChainMail();
};
class Shield : public Armour {
public:
    Shield();
};
class Boots : public Armour {
public:
    Boots();
};
class RingOfProtection : public Armour {
public:
    RingOfProtection();
};
// Worn, its wearer regains hit points twice as often (Hero::Turn).
class RingOfRegeneration : public Armour {
public:
    RingOfRegeneration();
};

// Something used once and gone: a potion drunk, a scroll read. Until it is
// gone it remembers it was used, so a second use does nothing.
class Consumable : public Object {
public:
    Consumable(const char* description, const char* picture);
    void Use(Creature* target, Creature* user) override;
    bool UsedUp() override;
    // The flag byte, then the base record.
    status_t Load(BFile* file) override;
    status_t Save(BFile* file) override;

    // The effect on the target; false when it had none (nothing is used up).
    virtual bool Apply(Creature* target) = 0;

    bool used;
};

class HealingPotion : public Consumable {
public:
    HealingPotion();
    bool Apply(Creature* target) override;
};
class CurePotion : public Consumable {
public:
    CurePotion();
    bool Apply(Creature* target) override;
};
class StrengthPotion : public Consumable {
public:
    StrengthPotion();
    bool Apply(Creature* target) override;
};
class TeleportScroll : public Consumable {
public:
    TeleportScroll();
    bool Apply(Creature* target) override;
};
class MappingScroll : public Consumable {
public:
    MappingScroll();
    bool Apply(Creature* target) override;
};

// The priest's prayer: used, it heals the priest, then needs a rest of
// some turns (counted by Hero::Turn).
class HolySymbol : public Object {
public:
    HolySymbol();
    void Use(Creature* target, Creature* user) override;
    // The cooldown (int32), then the base record.
    status_t Load(BFile* file) override;
    status_t Save(BFile* file) override;

    int32 cooldown;
};

// Carried out of the dungeon by its first level's up-stairs, it wins the game.
class Amulet : public Object {
public:
    Amulet();
    bool WinsGame() override;
};

// ---- Placement ----

// The kind of a band of Rules.h: placed one ask in one_in on the levels it covers.
template <const char* Name> bool place_monster(int level);
template <const char* Name> bool place_item(int level);
// The guardian: once, on the bottom level.
bool place_guardian(int level);

// ---- The builders ----

template <class T, const char* Name> using HeroKind = PlayerClassKind<T, Name>;
template <class T, const char* Name> using MonsterKind = CreatureKind<T, Name, place_monster<Name>>;
template <class T, const char* Name> using ItemKind = ObjectKind<T, Name, place_item<Name>>;

class ExtendedBuilder : public CreatureBuilder {
public:
    ExtendedBuilder();
    uint32 AddonVersion() override;

    KindTable<CreatureInfo, HeroKind<Warrior, kind::warrior>, HeroKind<Rogue, kind::rogue>,
        HeroKind<Priest, kind::priest>, MonsterKind<WhiteRat, kind::white_rat>,
        MonsterKind<Bat, kind::bat>, MonsterKind<Goblin, kind::goblin>,
        MonsterKind<GiantRat, kind::giant_rat>, MonsterKind<Skeleton, kind::skeleton>,
        MonsterKind<Spider, kind::spider>, MonsterKind<Ghost, kind::ghost>,
        MonsterKind<Troll, kind::troll>, CreatureKind<Guardian, kind::guardian, place_guardian>>
        kinds;
};

class ExtendedObjectBuilder : public ObjectBuilder {
public:
    ExtendedObjectBuilder();

    KindTable<ObjectInfo, ItemKind<Dagger, kind::dagger>, ItemKind<ShortSword, kind::short_sword>,
        ItemKind<Mace, kind::mace>, ItemKind<LongSword, kind::long_sword>,
        ItemKind<BattleAxe, kind::axe>, ItemKind<Helmet, kind::helmet>,
        ItemKind<LeatherArmour, kind::leather_armour>, ItemKind<ChainMail, kind::chain_mail>,
        ItemKind<Shield, kind::shield>, ItemKind<Boots, kind::boots>,
        ItemKind<RingOfProtection, kind::ring_protection>,
        ItemKind<RingOfRegeneration, kind::ring_regeneration>,
        ItemKind<TeleportScroll, kind::scroll_teleport>,
        ItemKind<MappingScroll, kind::scroll_mapping>,
        ItemKind<HealingPotion, kind::potion_healing>, ItemKind<CurePotion, kind::potion_cure>,
        ItemKind<StrengthPotion, kind::potion_strength>,
        ObjectKind<HolySymbol, kind::holy_symbol, place_never>,
        ObjectKind<Amulet, kind::amulet, place_never>>
        kinds;
};

} // namespace extended
