// SPDX-License-Identifier: MIT
// Items and the game-wide set that owns them.
//
// Every item is an Object of a kind a plug-in derives. The ObjectSet owns all
// of them and gives each an id unique for the whole game; tiles and creatures
// hold only these ids. The set's record is one of the records of a saved game:
// next_id, then for each object its kind name in a 64-byte field and the
// object's own record, then a 64-byte field whose first byte is 0.
#pragma once

#include <vector>

#include "core/IdIndex.h"
#include "core/List.h"
#include "platform/support/SupportDefs.h"

class BFile;
class Creature;
class ObjectInfoSet;

// The six equipment slots of the player panel, as bits of Object::slots: an
// item fits every slot whose bit it has. The player's attack uses what is worn
// in the weapon slot.
inline constexpr uint32 equip_head = 0x2;
inline constexpr uint32 equip_body = 0x10;
inline constexpr uint32 equip_off_hand = 0x20;
inline constexpr uint32 equip_weapon = 0x40;
inline constexpr uint32 equip_feet = 0x200;
inline constexpr uint32 equip_ring = 0x400;

class Object {
public:
    explicit Object(const char* description);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // target is acted on; user may be absent. The base does nothing.
    virtual void Use(Creature* target, Creature* user);
    // The base record: id, then the 64-byte picture. 0, or -1 on a short transfer.
    virtual status_t Load(BFile* file);
    virtual status_t Save(BFile* file);
    // After the listed operations, so they keep their places. Once a turn,
    // after the monsters' turn, for each item the player wears; the base does
    // nothing.
    virtual void WornTurn(Creature* wearer);
    // Squares a worn item adds to its wearer's sight radius; the base none.
    virtual float Light();
    // What the item takes off a blow while worn (Creature::Defence); the base 0.
    virtual int32 Defence();
    // Whether the player wins by leaving the dungeon, up the first level's
    // stairs, carrying or wearing it; the base does not.
    virtual bool WinsGame();
    // Asked after each Use by the player: true, and the item is gone from the
    // game (a potion that leaves no flask). The base false: it stays.
    virtual bool UsedUp();
    // As Creature's: an item's own state that its record leaves out, for a
    // recording's keyframes. The base keeps nothing.
    virtual void SaveLiveState(std::vector<uint8>* out);
    virtual bool LoadLiveState(const uint8* data, size_t size);

    uint32 id;
    char picture[64];
    const char* description;
    const char* kind;
    uint32 slots;
    const char* skill;
};

class ObjectSet {
public:
    ObjectSet();
    ~ObjectSet();
    ObjectSet(const ObjectSet&) = delete;
    ObjectSet& operator=(const ObjectSet&) = delete;

    void Add(Object* object);
    Object* Find(uint32 id) const;
    // Takes the object out without destroying it; false when the set lacks it.
    bool Remove(Object* object);
    void Clear();

    int32 NumObjects() const { return objects.NumItems(); }
    Object* ObjectAt(int32 index) const { return objects[index]; }

    status_t Save(BFile* file);
    status_t Load(BFile* file, ObjectInfoSet* infos);

    uint32 next_id;
    // Changed only through the set, so the index below stays true; an object's
    // id is fixed while the set holds it.
    List<Object> objects;

private:
    IdIndex<Object> index;
};
