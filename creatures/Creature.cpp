// SPDX-License-Identifier: MIT
#include "creatures/Creature.h"

#include "core/GameMessage.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/storage/File.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Implements what creatures share: default hooks that kinds override, damage and death, sums over
// worn items, path walking and the saved record. Carried and worn things are held as ids and
// looked up in current_dungeon, which may be null. A fatal blow runs from Damage through the
// dealer's Killed and the victim's Death to removal from the tile and the creature set, then
// deletion. FindPath stores a route that FollowPath uses up one step per call. Save and Load must
// keep the same field order.
constexpr rgb_color kSuffersColor = {255, 64, 64, 255};
// id, picture, pos, three stats, facing: written and read as one block.
constexpr size_t kBlock = 4 + 64 + 12 + 3 * 8 + 4;

// Copies the value's bytes in the machine's own order and moves the cursor on by four, so
// successive calls lay fields out without gaps. The caller must leave room for them in the buffer.
void put32(uint8*& at, int32 value)
{
    memcpy(at, &value, 4);
    at += 4;
}

int32 get32(const uint8*& at)
{
    int32 value;
    memcpy(&value, at, 4);
    at += 4;
    return value;
}

} // namespace

Creature::Creature(const char* creatureName, const char* kindName)
    : name {}, kind(nullptr), id(0), picture {},
      pos(), intelligence {0, 0}, strength {0, 0}, hitpoints {0, 0}, facing(up), path(nullptr)
{
    // The buffer starts zeroed and at most 63 characters are copied, so a longer name is cut but
    // still ends in a zero.
    if (creatureName)
        strncpy(name, creatureName, sizeof(name) - 1);
    // Only the pointer is kept, so kindName must outlive the creature. The fallback points into
    // this creature's own name array, so its text changes when Load replaces the name.
    kind = kindName ? kindName : name;
}

Creature::~Creature()
{
    if (path) {
        path->owns_items = true;
        delete path;
    }
}

void Creature::AI()
{
}

void Creature::Attack(Creature*)
{
}

void Creature::Turn()
{
}

void Creature::ApplyEffect(const char*, int32, int32)
{
}

int32 Creature::Defence()
{
    // Summed in 64 bits and clamped at the end, so extreme item values cannot wrap. The walk stops
    // at the first zero id; an id with no object adds nothing.
    int64 total = 0;
    if (current_dungeon)
        for (int i = 0; uint32 itemId = equipment.ID(i); i++)
            if (Object* object = current_dungeon->FindObject(itemId))
                total += object->Defence();
    return int32(std::clamp<int64>(total, INT32_MIN, INT32_MAX));
}

void Creature::Killed(const Creature&)
{
}

void Creature::InfoLines(std::vector<std::string>*)
{
}

bool Creature::PassesDoors()
{
    return false;
}

void Creature::Start()
{
}

float Creature::SightBonus()
{
    return 0.0f;
}

bool Creature::FreeAction()
{
    return false;
}

void Creature::SaveLiveState(std::vector<uint8>*)
{
}

bool Creature::LoadLiveState(const uint8*, size_t size)
{
    return size == 0;
}

bool Creature::DiscardUsedUp(Object* object, Pos lying)
{
    if (object == nullptr || !object->UsedUp())
        return false;
    // Each of these calls reads object->id, so DeleteObject has to come last.
    inventory.Remove(object->id);
    equipment.Remove(object->id);
    if (current_dungeon != nullptr) {
        // Used where it lies (the ground slot): the square lets go of it too.
        if (Tile* tile = current_dungeon->TileAt(lying))
            tile->RemoveItem(object->id);
        current_dungeon->DeleteObject(object);
    }
    return true;
}

int32 Creature::AfterDefence(int32 amount)
{
    if (amount <= 0)
        return amount;
    // Negative defence counts as zero and so never strengthens a blow. With amount 5, defence 3
    // leaves 2, while defence 9 gives -4, which becomes 1.
    const int64 left = int64(amount) - std::max<int32>(Defence(), 0);
    return left < 1 ? 1 : int32(left);
}

blow_observer creature_blow_observer = nullptr;

void Creature::Damage(damage d)
{
    char line[128];
    snprintf(line, sizeof(line), "%s suffers %d dmg.", name, int(d.amount));
    game_message(pos, line, TextMode::bold, kSuffersColor);
    animation(pos, "gfx/blood_splash");
    // Stats from a damaged save may sit at the ends of the range: a blow must
    // not wrap them round.
    int64 left = int64(hitpoints.current) - d.amount;
    hitpoints.current = int32(std::clamp<int64>(left, INT32_MIN, INT32_MAX));
    if (creature_blow_observer != nullptr)
        creature_blow_observer(*this, d, hitpoints.current <= 0);
    if (hitpoints.current > 0)
        return;

    // A creature that dies by its own blow, or by one without a source, is credited to nobody. The
    // source is called through its pointer, so it must still exist here.
    if (d.source != nullptr && d.source != this)
        d.source->Killed(*this);
    // Runs while pos, the inventory and the place in the creature set are still intact, because
    // Death uses the square and the carried ids.
    Death();
    Dungeon* level = current_dungeon;
    if (level) {
        // Only our own mark: a tile held by somebody else stays theirs.
        if (Tile* tile = level->TileAt(pos); tile && tile->creature == id)
            tile->creature = 0;
        // The set must let go of the pointer before the delete below, or later turns and lookups
        // would reach freed memory.
        if (level->creatures)
            level->creatures->Remove(this);
    }
    delete this;
}

void Creature::Death()
{
    Dungeon* level = current_dungeon;
    Tile* tile = level ? level->TileAt(pos) : nullptr;
    if (level) {
        // The remains go down before the items, so they get first claim on room on the square. If
        // they don't fit, the new object is deleted at once rather than left in the game without a
        // place.
        if (Object* remains = level->CreateObject("bloody_mess")) {
            if (!tile || !tile->AddItem(remains->id))
                level->DeleteObject(remains);
        }
        // Off the map there is no floor to drop onto; the items stay in the game.
        if (tile) {
            // Ids are not taken out of the inventory while dropping, so the index moves steadily
            // through them; the list goes away with the creature.
            for (int i = 0; uint32 itemId = inventory.ID(i); i++) {
                if (tile->AddItem(itemId))
                    continue;
                Object* object = level->FindObject(itemId);
                if (!object)
                    continue;
                std::string line = "A '";
                line += object->description ? object->description : "";
                line += "' mysteriously vanishes!";
                game_message(pos, line.c_str(), TextMode::plain, std_txt);
                level->DeleteObject(object);
            }
        }
    }
    char line[96];
    snprintf(line, sizeof(line), "%s died.", name);
    game_message(pos, line, TextMode::plain, std_txt);
}

bool Creature::TestSkill(const char* skillName)
{
    if (!skillName)
        return false;
    Skill* skill = skills.Find(skillName);
    return skill && skill->Test();
}

bool Creature::DropObject(uint32 objectId)
{
    Tile* tile = current_dungeon ? current_dungeon->TileAt(pos) : nullptr;
    // The tile must accept the object before the creature gives it up. If it refuses, both id sets
    // stay as they were and the item is not lost.
    if (!tile || !tile->AddItem(objectId))
        return false;
    equipment.Remove(objectId);
    inventory.Remove(objectId);
    return true;
}

bool Creature::MoveTo(Pos to)
{
    return current_dungeon && current_dungeon->MoveCreature(id, pos, to);
}

bool Creature::FindPath(Pos goal)
{
    // The old route goes before the search, so a failed search leaves no path at all rather than a
    // stale one.
    if (path) {
        path->owns_items = true;
        delete path;
        path = nullptr;
    }
    if (current_dungeon)
        path = current_dungeon->FindPath(pos, goal, 50);
    return path != nullptr;
}

void Creature::FollowPath()
{
    if (!path)
        return;
    // The route is stored goal first, so the next step is the last entry and is removed from the
    // end.
    Pos* step = (*path)[path->NumItems() - 1];
    // A refused move leaves the step in the list, and the next call tries the same square again.
    // After a successful one the position is unlinked, then freed here.
    if (step && current_dungeon && current_dungeon->MoveCreature(id, pos, *step)) {
        *path -= step;
        delete step;
    }
    // Dropping the empty list makes HasPath() false once the goal is reached.
    if (path->NumItems() == 0) {
        delete path;
        path = nullptr;
    }
}

void Creature::TurnToFace(Pos t)
{
    // Only the sign of each difference counts, not the distance, and the level is ignored. A
    // target 5 right and 1 up gives dx 1 and dy -1, so index 0 * 3 + 2 = 2, up_right.
    int dx = t.x > pos.x ? 1 : (t.x < pos.x ? -1 : 0);
    int dy = t.y > pos.y ? 1 : (t.y < pos.y ? -1 : 0);
    // Indexed by (dy + 1) * 3 + (dx + 1); the middle is the creature's own square.
    static const int8 facings[9]
        = {up_left, up, up_right, left, -1, right, down_left, down, down_right};
    int8 next = facings[(dy + 1) * 3 + (dx + 1)];
    // The creature's own square yields -1, which keeps the present facing.
    if (next >= 0)
        facing = next;
}

Object* Creature::FindEquiped(uint32 slotBits)
{
    if (!current_dungeon)
        return nullptr;
    for (int i = 0; uint32 itemId = equipment.ID(i); i++) {
        Object* object = current_dungeon->FindObject(itemId);
        if (object && (object->slots & slotBits) != 0)
            return object;
    }
    return nullptr;
}

float Creature::SightRange()
{
    float range = vis_range;
    range += SightBonus();
    if (current_dungeon)
        for (int i = 0; uint32 itemId = equipment.ID(i); i++)
            if (Object* object = current_dungeon->FindObject(itemId))
                range += object->Light();
    return range;
}

void Creature::WornTurn()
{
    if (!current_dungeon)
        return;
    for (int i = 0; uint32 itemId = equipment.ID(i); i++)
        if (Object* object = current_dungeon->FindObject(itemId))
            object->WornTurn(this);
}

status_t Creature::Save(BFile* file)
{
    // The kind is not part of this record: CreatureSet::Save writes it first, since the reader
    // needs it to create the right creature before calling Load.
    if (!file || inventory.Save(file) != 0 || equipment.Save(file) != 0 || skills.Save(file) != 0)
        return -1;
    uint8 block[kBlock];
    uint8* at = block;
    put32(at, int32(id));
    memcpy(at, picture, sizeof(picture));
    at += sizeof(picture);
    // Load reads these ten values back by position, max before current in each stat. Any change
    // here needs the same change there and in kBlock: 4 + 64 + 10 * 4 = 108 bytes.
    for (int32 v : {pos.x, pos.y, pos.level, intelligence.max, intelligence.current, strength.max,
             strength.current, hitpoints.max, hitpoints.current, facing})
        put32(at, v);
    if (file->Write(block, sizeof(block)) != ssize_t(sizeof(block)))
        return -1;
    if (file->Write(name, sizeof(name)) != ssize_t(sizeof(name)))
        return -1;
    return 0;
}

status_t Creature::Load(BFile* file)
{
    // These sets are read straight into the creature, so a later failure leaves them changed.
    // CreatureSet::Load deletes the creature in that case.
    if (!file || inventory.Load(file) != 0 || equipment.Load(file) != 0 || skills.Load(file) != 0)
        return -1;
    uint8 block[kBlock];
    if (file->Read(block, sizeof(block)) != ssize_t(sizeof(block)))
        return -1;
    // The name is read in full before any field below is assigned, so a short record does not
    // leave the stats half replaced.
    char storedName[sizeof(name)];
    if (file->Read(storedName, sizeof(storedName)) != ssize_t(sizeof(storedName)))
        return -1;

    const uint8* at = block;
    id = uint32(get32(at));
    memcpy(picture, at, sizeof(picture));
    at += sizeof(picture);
    pos.x = get32(at);
    pos.y = get32(at);
    pos.level = get32(at);
    intelligence.max = get32(at);
    intelligence.current = get32(at);
    strength.max = get32(at);
    strength.current = get32(at);
    hitpoints.max = get32(at);
    hitpoints.current = get32(at);
    facing = get32(at);
    memcpy(name, storedName, sizeof(name));

    // Damaged records must not leave unterminated text or a facing that indexes
    // past the eight picture turns.
    picture[sizeof(picture) - 1] = '\0';
    name[sizeof(name) - 1] = '\0';
    if (facing < up || facing > up_left)
        facing = up;
    return 0;
}
