// SPDX-License-Identifier: MIT
// Skills, blows, creatures and the game-wide set that owns them.
//
// A creature acts on the level in current_dungeon and knows objects and other
// creatures only by id. Kinds derive from Creature in plug-ins; the base holds
// what they share: stats, skills, carried and worn ids, the path being
// walked, taking damage and dying, and the creature's record.
#pragma once

#include <string>
#include <vector>

#include "core/IdIndex.h"
#include "core/IdSet.h"
#include "core/List.h"
#include "core/misc.h"
#include "platform/support/SupportDefs.h"

class BFile;
class Creature;
class CreatureInfoSet;
class Object;

// One blow: what the victim loses and who dealt it.
struct damage {
    int32 amount;
    int32 extra;
    Creature* source;

    damage() : amount(0), extra(0), source(nullptr) {}
};

class Skill {
public:
    Skill(const char* name, int value);

    // Rolls below 100; a roll of 96 or more may raise the value by one first.
    bool Test();
    bool operator==(const char* other) const;

    // The 68-byte record: the name field, then the value. 0, or -1 on a short transfer.
    status_t Save(BFile* file) const;
    status_t Load(BFile* file);

    char name[64];
    int32 value;
};

// A creature's skills in the order they were added; the set owns them.
class SkillSet : public List<Skill> {
public:
    SkillSet();
    ~SkillSet();

    void Add(Skill* skill);
    Skill* Find(const char* name) const;
    Skill* SkillAt(int index) const { return (*this)[index]; }

    // A count, then one skill record each. 0, or -1 on failure.
    status_t Save(BFile* file) const;
    status_t Load(BFile* file);
};

// Told of every blow once it has landed, while the target still exists:
// fatal when it leaves no hit points. The game's record of a game (who hurt
// the player, what the player killed) listens here. Null: nobody listens.
using blow_observer = void (*)(const Creature& target, const damage& blow, bool fatal);
extern blow_observer creature_blow_observer;

class Creature {
public:
    struct Stat {
        int32 max;
        int32 current;
    };

    // kind null: the kind is the creature's own name until a descriptor sets it.
    Creature(const char* name, const char* kind);
    virtual ~Creature();
    Creature(const Creature&) = delete;
    Creature& operator=(const Creature&) = delete;

    virtual void AI();
    // In this order: the line "NAME suffers N dmg.", the blood splash, N off
    // hitpoints.current; above 0 that is all. Otherwise Death() (the kind's
    // override, `this` still whole), the tile's creature cleared, out of the
    // creature set, deleted: do not touch the creature afterwards. An
    // override that acts on the blow (splitting, a last word) does so before
    // it calls the base, and knows it dies when hitpoints.current <= d.amount.
    virtual void Damage(damage d);
    // Remains ("bloody_mess") on the tile, then every carried item (one that
    // no longer fits vanishes with a line), then "NAME died.".
    virtual void Death();
    virtual void Attack(Creature* target);
    virtual status_t Load(BFile* file);
    virtual status_t Save(BFile* file);
    // After the listed operations, so they keep their places. None of them
    // changes a game whose kinds leave them alone.
    //
    // Once a game turn, for the player only, after the monsters' turn and
    // its worn items' (regaining health, an effect running out); monsters
    // have AI(). The base does nothing.
    virtual void Turn();
    // A lasting effect laid on the creature by a blow or an item, such as
    // ("poison", 5, 1); what it does is the kind's own. The base ignores it.
    virtual void ApplyEffect(const char* effect, int32 turns, int32 amount);
    // What the creature's armour takes off a blow: by default the sum of its
    // worn items' Object::Defence(). See AfterDefence.
    virtual int32 Defence();
    // One of this creature's blows (damage::source) killed `victim`, which is
    // still whole; called by Damage just before the victim's Death(). The
    // base does nothing.
    virtual void Killed(const Creature& victim);
    // Lines of the creature's own (experience, level) that the player panel's
    // Information tab shows below the skills and the morgue below the stats.
    // The base adds none.
    virtual void InfoLines(std::vector<std::string>* lines);
    // Whether it walks through closed doors, which stay closed; the base does
    // not (a closed door stops every step but the player's, which opens it).
    virtual bool PassesDoors();
    // Once, for the player of a new game, when it stands on the first
    // level's up-stairs before the first turn (never for a loaded game):
    // current_dungeon is set, so a class can CreateObject its first items
    // and add their ids to inventory and equipment. The base does nothing.
    virtual void Start();
    // Squares added to the creature's sight radius (a keen eye); the base none.
    virtual float SightBonus();
    // Asked after each of the player's steps and waits, before the monsters'
    // turn: true, and the monsters do not act this time (the player is quick).
    // The rest of the turn (worn items, Turn(), sight) goes on. The base false.
    virtual bool FreeAction();
    // What the kind keeps in memory that its record leaves out and its rules
    // use (a grudge, a target), so that a recording's keyframe brings it back:
    // SaveLiveState appends it to `out`, LoadLiveState takes exactly those
    // bytes again on a creature just loaded from its record. The base keeps
    // nothing: it writes none and takes only none.
    virtual void SaveLiveState(std::vector<uint8>* out);
    virtual bool LoadLiveState(const uint8* data, size_t size);

    // A blow of `amount` once Defence() is taken off: a landed blow of 1 or
    // more still does 1. Plug-ins call it where their blows land; the game's
    // own blows never do.
    int32 AfterDefence(int32 amount);
    // After a use: an item that is used up (Object::UsedUp) leaves the
    // creature's inventory and equipment, the square `lying` (where the
    // creature stood when it used an item lying there: the use may have
    // moved it) and the game. True when it went; the caller empties its
    // slot then.
    bool DiscardUsedUp(Object* object, Pos lying);
    bool TestSkill(const char* skillName);
    bool DropObject(uint32 objectId);
    bool MoveTo(Pos to);
    bool FindPath(Pos goal);
    void FollowPath();
    bool HasPath() const { return path != nullptr; }
    void TurnToFace(Pos target);
    // The first worn item that fits any of the bits (equip_weapon, ...).
    Object* FindEquiped(uint32 slotBits);
    // vis_range and SightBonus(), widened by the light of what the creature wears.
    float SightRange();
    // Gives each worn item its turn (Object::WornTurn).
    void WornTurn();

    IdSet inventory;
    IdSet equipment;
    SkillSet skills;
    char name[64];
    const char* kind;
    uint32 id;
    char picture[64];
    Pos pos;
    Stat intelligence;
    Stat strength;
    Stat hitpoints;
    int32 facing;
    // Goal first, next step last; owns its positions.
    List<Pos>* path;
};

class CreatureSet {
public:
    CreatureSet();
    // Destroys the creatures still held, after saying how many there are.
    ~CreatureSet();
    CreatureSet(const CreatureSet&) = delete;
    CreatureSet& operator=(const CreatureSet&) = delete;

    // newId: the creature gets next_id; otherwise it keeps its own id.
    void Add(Creature* creature, bool newId);
    void Remove(Creature* creature);
    Creature* Find(uint32 id) const;
    // The turn of every creature standing on level, in list order.
    void DoAI(int level);
    void Clear();
    // After the creature was put on another level: keeps the index by level
    // true. A step within a level needs no word.
    void LevelChanged(Creature* creature);

    int32 NumCreatures() const { return creatures.NumItems(); }
    Creature* CreatureAt(int32 index) const { return creatures[index]; }

    status_t Save(BFile* file);
    status_t Load(BFile* file, CreatureInfoSet* infos);

    uint32 next_id;
    // Changed only through the set, so the index below stays true; a creature's
    // id is fixed while the set holds it.
    List<Creature> creatures;

private:
    // Its monsters' turn asks the memory of the level's creatures ahead.
    friend class Dungeon;
    IdIndex<Creature> index;
    // Where a level's creatures lie in the list: none outside [first, end).
    // Kept as a cover (never too narrow) by every change; found by a walk of
    // `levels` when not known.
    struct Span {
        bool known = false;
        int32 first = 0, end = 0;
    };
    static constexpr int32 kSpanLevels = 64;
    Span SpanOf(int32 level);
    // The entry at `at` now stands on `level`.
    void Spread(int32 level, int32 at);
    std::vector<Span> spans;
    // During a monsters' turn: the places [turn_end, turn_tail) hold none of
    // its level's creatures.
    int32 turn_end = 0, turn_tail = 0;
    // The level of each entry of `creatures`, entry for entry, so that a
    // level's turn finds its creatures without reading every creature.
    std::vector<int32> levels;
};
