// SPDX-License-Identifier: MIT
#include "addons/CreatureAddon.h"
#include "core/DebugLine.h"
#include "creatures/Creature.h"
#include "platform/storage/File.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kKindField = 64;

} // namespace

CreatureSet::CreatureSet() : next_id(2)
{
}

CreatureSet::~CreatureSet()
{
    printf("~CreatureSet() - %ld creatues\n", long(creatures.NumItems()));
    // The plug-ins are unloaded only after the game state is gone, so their
    // creatures can still be destroyed here instead of leaking.
    creatures.owns_items = true;
}

void CreatureSet::Add(Creature* creature, bool newId)
{
    if (!creature)
        return;
    if (newId)
        creature->id = next_id++;
    creatures += creature;
    levels.push_back(creature->pos.level);
    index.Added(creature);
}

void CreatureSet::Remove(Creature* creature)
{
    if (!creature)
        return;
    for (int32 i = 0; i < creatures.NumItems(); i++) {
        if (creatures[i] == creature) {
            levels.erase(levels.begin() + i);
            break;
        }
    }
    creatures -= creature;
    index.Removed(creature, creatures);
}

void CreatureSet::LevelChanged(Creature* creature)
{
    for (int32 i = 0; i < creatures.NumItems(); i++)
        if (creatures[i] == creature)
            levels[size_t(i)] = creature->pos.level;
}

Creature* CreatureSet::Find(uint32 id) const
{
    return index.Find(id);
}

void CreatureSet::DoAI(int level)
{
    // The count is taken anew each time: a turn may kill and remove creatures,
    // and those after them move down one place, as in the list.
    for (int32 i = 0; i < creatures.NumItems(); i++) {
        int32* at = levels.data();
        const int32 count = creatures.NumItems();
        // A creature added before it was placed is on no level yet: it is
        // looked at until it has one.
        while (i < count && at[i] != level && at[i] >= 1)
            i++;
        if (i == count)
            break;
        Creature* creature = creatures[i];
        if (at[i] < 1)
            at[i] = creature->pos.level;
        if (creature->pos.level == level)
            creature->AI();
    }
}

void CreatureSet::Clear()
{
    creatures.Clear(true);
    levels.clear();
    index.Clear();
    next_id = 2;
}

status_t CreatureSet::Save(BFile* file)
{
    if (!file || file->Write(&next_id, sizeof(next_id)) != ssize_t(sizeof(next_id)))
        return -1;
    int32 saved = 0;
    for (int32 i = 0; i < creatures.NumItems(); i++) {
        Creature* creature = creatures[i];
        // An empty kind would read back as the end marker and shift the rest.
        if (!creature->kind || !creature->kind[0]) {
            debug_line("creature %ld has no kind, not saved\n", long(creature->id));
            continue;
        }
        char field[kKindField] = {};
        strncpy(field, creature->kind, kKindField - 1);
        if (file->Write(field, sizeof(field)) != ssize_t(sizeof(field)))
            return -1;
        status_t result = creature->Save(file);
        if (result != 0)
            return result;
        saved++;
    }
    char end[kKindField] = {};
    if (file->Write(end, sizeof(end)) != ssize_t(sizeof(end)))
        return -1;
    printf("saved %ld creatures\n", long(saved));
    return 0;
}

status_t CreatureSet::Load(BFile* file, CreatureInfoSet* infos)
{
    Clear();
    uint32 stored = 0;
    if (!file || file->Read(&stored, sizeof(stored)) != ssize_t(sizeof(stored)))
        return -1;
    next_id = stored;
    for (;;) {
        char field[kKindField];
        if (file->Read(field, sizeof(field)) != ssize_t(sizeof(field)))
            return -1;
        if (field[0] == '\0')
            break;
        field[kKindField - 1] = '\0';
        CreatureInfo* info = infos ? infos->FindCreature(field) : nullptr;
        if (!info)
            return -1;
        Creature* creature = info->Create();
        if (!creature)
            return -1;
        status_t result = creature->Load(file);
        if (result != 0) {
            delete creature;
            return result;
        }
        creatures += creature;
        levels.push_back(creature->pos.level);
        index.Added(creature);
    }
    printf("loaded %ld creatures\n", long(creatures.NumItems()));
    return 0;
}
