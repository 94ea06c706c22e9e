// SPDX-License-Identifier: MIT
// The shipped creature kinds: the player's class "Warrior", orcs and white rats.
//
// Everything here is plug-in code run through the program's Creature and
// CreatureInfo bases; the classes live in a namespace of their own so that
// their symbols never meet the program's.
#pragma once

#include "addons/CreatureAddon.h"
#include "creatures/Creature.h"
#include "stock_beasts/BeastsKinds.h"

namespace stock_beasts {

class Player : public Creature {
public:
    Player();
    void Attack(Creature* target) override;
};

class Orc : public Creature {
public:
    Orc();
    void AI() override;
    void Death() override;
    void Attack(Creature* target) override;
};

class Rat : public Creature {
public:
    Rat();
    void AI() override;
    void Damage(damage d) override;
    void Death() override;
    void Attack(Creature* target) override;
    // The anger and the target: a save forgets them, a recording keeps them.
    void SaveLiveState(std::vector<uint8>* out) override;
    bool LoadLiveState(const uint8* data, size_t size) override;

    // Who last hurt the rat; meaningful only once it is angry. Neither is stored.
    uint32 target;
    bool angry;
};

// The descriptors.
using PlayerInfo = PlayerClassKind<Player, kind::warrior>;
using OrcInfo = CreatureKind<Orc, kind::orc, place_one_in<3>>;
using RatInfo = CreatureKind<Rat, kind::rat, place_always>;

class BasicBuilder : public CreatureBuilder {
public:
    BasicBuilder();
    uint32 AddonVersion() override;
    Creature* Create(const char* typeName) override;

    // In registration order.
    KindTable<CreatureInfo, PlayerInfo, OrcInfo, RatInfo> kinds;
};

// One blow: the attack line first, then the target's own reaction.
void deal_blow(Creature* attacker, Creature* target, int amount, const char* line);
// A step to one of the nine squares around (the own square included), x drawn first.
void random_step(Creature* creature);

} // namespace stock_beasts
