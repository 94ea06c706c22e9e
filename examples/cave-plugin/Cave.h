// SPDX-License-Identifier: MIT
// An example plug-in with one creature kind and one item kind, written
// against the installed game only: a cave bat, fast, erratic and weak, and a
// torch that widens the sight of whoever wears it while it burns.
//
// The classes live in a namespace of their own so that their symbols never
// meet the game's or another plug-in's.
#pragma once

#include "CaveKinds.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"

namespace cave {

// Flits twice a turn, mostly at random; bites what it bumps into.
class Bat : public Creature {
public:
    Bat();
    void AI() override;
    void Attack(Creature* target) override;

private:
    void Flit();
};

// Worn in the off hand, it adds one square to the wearer's sight while it has
// fuel left; each turn worn burns one.
class Torch : public Object {
public:
    static constexpr uint32 kFullFuel = 250;

    Torch();
    void WornTurn(Creature* wearer) override;
    float Light() override;
    // The fuel (uint32, little-endian), then the base record.
    status_t Load(BFile* file) override;
    status_t Save(BFile* file) override;

    uint32 fuel;
};

using BatInfo = CreatureKind<Bat, kind::bat, place_one_in<2>>;
using TorchInfo = ObjectKind<Torch, kind::torch, place_one_in<3>>;

class CaveBuilder : public CreatureBuilder {
public:
    CaveBuilder();
    uint32 AddonVersion() override;

    KindTable<CreatureInfo, BatInfo> kinds;
};

class CaveObjectBuilder : public ObjectBuilder {
public:
    CaveObjectBuilder();

    KindTable<ObjectInfo, TorchInfo> kinds;
};

} // namespace cave
