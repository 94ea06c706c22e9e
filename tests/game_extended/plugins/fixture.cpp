// SPDX-License-Identifier: MIT
// A small Extended dungeon for the tests: a "Warrior" of its own that stands
// in for the stock one, a ghost, a biter that poisons, and items that guard,
// win, teleport and map. Each kind does one thing a test can see.
#include "addons/AddonKinds.h"
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/storage/File.h"

#include <cstring>
#include <string>

namespace {

// Writes the low byte first, whatever the machine's own order, so saved bytes read back the same
// through get32: 300 (0x12c) becomes 2c 01 00 00. The caller must have four bytes free at `at`.
void put32(uint8* at, uint32 v)
{
    for (int i = 0; i < 4; i++)
        at[i] = uint8(v >> (8 * i));
}

uint32 get32(const uint8* at)
{
    // The bytes are promoted to int before they shift. Only the top one can reach the sign bit, at
    // 128 and above, so it is made unsigned first.
    return at[0] | at[1] << 8 | at[2] << 16 | uint32(at[3]) << 24;
}

class Hero : public Creature {
public:
    Hero() : Creature("Player", nullptr)
    {
        strcpy(picture, "add-ons/gfx/warrior/warrior");
        hitpoints = {30, 30};
        strength = {5, 5};
        skills.Add(new Skill("Hand to hand", 100));
    }

    void Attack(Creature* target) override
    {
        if (!target)
            return;
        // The full 100 goes through the target's own defence first, so what lands depends on what
        // the target makes of it.
        damage blow;
        blow.amount = target->AfterDefence(100);
        blow.source = this;
        target->Damage(blow);
    }

    void Start() override
    {
        // The shield's id goes into both lists, so it is carried and worn from the start. If the
        // kind can't be created, the hero begins without one.
        if (Object* shield = current_dungeon->CreateObject("fx_shield")) {
            inventory.Add(shield->id);
            equipment.Add(shield->id);
        }
    }

    void Turn() override
    {
        // Counted before the test below, so the gifts come when turns goes from 0 to 1. As turns
        // is saved, a game loaded later does not hand them out again.
        turns++;
        // Its first turn finds it a map and a scroll of teleport.
        if (turns == 1)
            for (const char* kind : {"fx_map", "fx_scroll"})
                if (Object* found = current_dungeon->CreateObject(kind))
                    inventory.Add(found->id);
        if (poison_turns > 0) {
            // Counted down before the blow, since no field may be touched after Damage. A biter's
            // poison of 3 turns and amount 1 stings on three turns, 1 each time.
            poison_turns--;
            damage sting;
            sting.amount = poison;
            Damage(sting); // last: it may delete this
        }
    }

    void ApplyEffect(const char* effect, int32 count, int32 amount) override
    {
        // A new poison replaces the old one and does not add to it: bitten again with 1 turn left,
        // the hero is back at 3. Other effects, and a null name, change nothing.
        if (effect && strcmp(effect, "poison") == 0) {
            poison_turns = count;
            poison = amount;
        }
    }

    void Killed(const Creature&) override { kills++; }

    void InfoLines(std::vector<std::string>* lines) override
    {
        lines->push_back("Turns: " + std::to_string(turns));
        lines->push_back("Kills: " + std::to_string(kills));
    }

    float SightBonus() override { return 2.0f; }
    // A player named "quick" leaves the monsters standing.
    bool FreeAction() override { return strcmp(name, "quick") == 0; }

    status_t Save(BFile* file) override
    {
        // These 16 bytes go ahead of the base class's data, and Load must take them in the same
        // order. Rogue inherits both methods, so its saves have the same layout.
        uint8 bytes[16];
        put32(bytes, turns);
        put32(bytes + 4, kills);
        put32(bytes + 8, poison_turns);
        put32(bytes + 12, poison);
        if (file->Write(bytes, sizeof bytes) != ssize_t(sizeof bytes))
            return -1;
        return Creature::Save(file);
    }

    status_t Load(BFile* file) override
    {
        uint8 bytes[16];
        // A short read is refused before any field changes.
        if (file->Read(bytes, sizeof bytes) != ssize_t(sizeof bytes))
            return -1;
        turns = get32(bytes);
        kills = get32(bytes + 4);
        poison_turns = get32(bytes + 8);
        poison = get32(bytes + 12);
        // Bounds what a damaged save can bring in: a poison of 1000 turns is accepted, 1001 fails
        // the load. The fields are already overwritten by then, so a hero that failed to load is
        // not its old self.
        if (poison_turns > 1000 || poison > 1000)
            return -1;
        return Creature::Load(file);
    }

    uint32 turns = 0, kills = 0, poison_turns = 0, poison = 0;
};

// A second class, only to be offered.
class Rogue : public Hero {};

class Ghost : public Creature {
public:
    Ghost() : Creature("ghost", nullptr)
    {
        strcpy(picture, "add-ons/gfx/orc/orc");
        hitpoints = {5, 5};
    }
    bool PassesDoors() override { return true; }
};

// Its blow is armour's business and leaves a poison behind.
class Biter : public Creature {
public:
    Biter() : Creature("biter", nullptr)
    {
        strcpy(picture, "add-ons/gfx/white_rat/white_rat");
        hitpoints = {5, 5};
    }
    void Attack(Creature* target) override
    {
        if (!target)
            return;
        // The poison comes before the blow because Damage may delete the target. It also takes
        // hold however much of the 5 the defence stops.
        target->ApplyEffect("poison", 3, 1);
        damage blow;
        blow.amount = target->AfterDefence(5);
        blow.source = this;
        target->Damage(blow);
    }
};

class Shield : public Object {
public:
    Shield() : Object("a wooden shield")
    {
        strcpy(picture, "add-ons/gfx/sword/sword");
        slots = equip_off_hand;
    }
    int32 Defence() override { return 2; }
};

class Amulet : public Object {
public:
    Amulet() : Object("the Amulet of Tests")
    {
        strcpy(picture, "add-ons/gfx/blue_potion/blue_potion");
        slots = equip_ring;
    }
    bool WinsGame() override { return true; }
};

class Scroll : public Object {
public:
    Scroll() : Object("a scroll of teleport")
    {
        strcpy(picture, "add-ons/gfx/blue_potion/blue_potion");
    }
    void Use(Creature* target, Creature*) override
    {
        // Keeps whether the teleport worked. UsedUp returns it, so a scroll that failed to move
        // its reader is not spent.
        if (target && current_dungeon)
            read = current_dungeon->Teleport(target);
    }
    bool UsedUp() override { return read; }
    bool read = false;
};

class Map : public Object {
public:
    Map() : Object("a scroll of mapping")
    {
        strcpy(picture, "add-ons/gfx/blue_potion/blue_potion");
    }
    void Use(Creature*, Creature*) override
    {
        if (current_dungeon)
            current_dungeon->RevealMap();
    }
};

// Drunk, it kills outright: a death outside any turn.
class Bane : public Object {
public:
    Bane() : Object("a flask of bane") { strcpy(picture, "add-ons/gfx/blue_potion/blue_potion"); }
    void Use(Creature* target, Creature*) override
    {
        if (!target)
            return;
        damage blow;
        // Not passed through AfterDefence, unlike the attacks above, so armour does not lessen it.
        // No source is set either.
        blow.amount = 1000;
        target->Damage(blow); // last: it may delete the target
    }
};

// Named arrays because a string literal can't be a template argument. Hero asks for its shield,
// map and scroll by these same spellings, so a change here must be made there too.
constexpr char kHero[] = "Warrior";
constexpr char kRogue[] = "fx_rogue";
constexpr char kGhost[] = "fx_ghost";
constexpr char kBiter[] = "fx_biter";
constexpr char kShield[] = "fx_shield";
constexpr char kAmulet[] = "fx_amulet";
constexpr char kScroll[] = "fx_scroll";
constexpr char kMap[] = "fx_map";
constexpr char kBane[] = "fx_bane";

class Creatures : public CreatureBuilder {
public:
    // Set in the body because kinds, a member, is constructed only after the CreatureBuilder base.
    Creatures() : CreatureBuilder("fixture creatures") { infos = kinds.table; }
    uint32 AddonVersion() override { return CREATURE_ADDON_VERSION; }
    KindTable<CreatureInfo, PlayerClassKind<Hero, kHero>, PlayerClassKind<Rogue, kRogue>,
        CreatureKind<Ghost, kGhost, place_never>, CreatureKind<Biter, kBiter, place_never>>
        kinds;
};

class Objects : public ObjectBuilder {
public:
    Objects() : ObjectBuilder("fixture objects") { infos = kinds.table; }
    KindTable<ObjectInfo, ObjectKind<Shield, kShield, place_never>,
        ObjectKind<Amulet, kAmulet, place_never>, ObjectKind<Scroll, kScroll, place_never>,
        ObjectKind<Map, kMap, place_never>, ObjectKind<Bane, kBane, place_never>>
        kinds;
};

} // namespace

extern "C" {
// C linkage keeps the name unmangled, so it can be looked up in the plug-in by its plain spelling.
// No pointer to the new builder is kept here; the caller holds the only one.
CreatureBuilder* CreateBuilder()
{
    return new Creatures;
}
ObjectBuilder* CreateObjectBuilder()
{
    return new Objects;
}
}
