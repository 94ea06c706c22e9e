// SPDX-License-Identifier: MIT
#include "addons/CreatureAddon.h"
#include "core/DebugLine.h"
#include "creatures/Creature.h"
#include "platform/storage/File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the game's creatures in a list with an id index beside it; Add, Remove, Clear and Load
// update both. Save writes next_id, then a kind name and record per creature, then an empty kind
// name as end mark. Load clears the set and uses each kind name to find the descriptor that
// creates the creature, which then reads its own record.
constexpr size_t kKindField = 64;

} // namespace

// Clear returns to this same first id. An id of 0 would not do, since 0 marks a tile without a
// creature.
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
    Spread(creature->pos.level, creatures.NumItems() - 1);
    index.Added(creature);
}

void CreatureSet::Spread(int32 level, int32 at)
{
    // One not yet placed may be on any level: every level looks at it.
    if (level < 1) {
        spans.clear();
        return;
    }
    if (size_t(level) < spans.size() && spans[size_t(level)].known) {
        Span& span = spans[size_t(level)];
        span.first = std::min(span.first, at);
        span.end = std::max(span.end, at + 1);
    }
}

CreatureSet::Span CreatureSet::SpanOf(int32 level)
{
    if (level < 1 || level > kSpanLevels)
        return Span {true, 0, creatures.NumItems()};
    if (spans.size() <= size_t(level))
        spans.resize(size_t(level) + 1);
    Span& span = spans[size_t(level)];
    if (!span.known) {
        span = Span {true, creatures.NumItems(), 0};
        for (int32 i = 0; i < int32(levels.size()); i++) {
            if (levels[size_t(i)] == level || levels[size_t(i)] < 1) {
                span.first = std::min(span.first, i);
                span.end = i + 1;
            }
        }
    }
    return span;
}

void CreatureSet::Remove(Creature* creature)
{
    if (!creature)
        return;
    for (int32 i = 0; i < creatures.NumItems(); i++) {
        if (creatures[i] == creature) {
            levels.erase(levels.begin() + i);
            // Every place after it moves down one: the spans stay around
            // what they held.
            for (Span& span : spans) {
                if (span.first > i)
                    span.first--;
                if (span.end > i)
                    span.end--;
            }
            if (turn_end > i)
                turn_end--;
            if (turn_tail > i)
                turn_tail--;
            break;
        }
    }
    creatures -= creature;
    index.Removed(creature, creatures);
}

void CreatureSet::LevelChanged(Creature* creature)
{
    for (int32 i = 0; i < creatures.NumItems(); i++)
        if (creatures[i] == creature) {
            levels[size_t(i)] = creature->pos.level;
            Spread(creature->pos.level, i);
        }
    // A turn under way no longer knows where the level's creatures stop.
    turn_tail = turn_end;
}

Creature* CreatureSet::Find(uint32 id) const
{
    return index.Find(id);
}

void CreatureSet::DoAI(int level)
{
    // The count is taken anew each time: a turn may kill and remove creatures,
    // and those after them move down one place, as in the list. The level's
    // creatures lie within their span, and those added meanwhile after the
    // list's end as it was: the places between hold no creature of the
    // level and are passed over.
    const Span span = SpanOf(level);
    const int32 savedEnd = turn_end, savedTail = turn_tail;
    turn_end = span.end;
    turn_tail = creatures.NumItems();
    for (int32 i = span.first; i < creatures.NumItems(); i++) {
        if (i >= turn_end && i < turn_tail) {
            i = turn_tail - 1;
            continue;
        }
        int32* at = levels.data();
        // A creature added before it was placed is on no level yet: it is
        // looked at until it has one.
        if (at[i] != level && at[i] >= 1)
            continue;
        Creature* creature = creatures[i];
        if (at[i] < 1) {
            at[i] = creature->pos.level;
            Spread(at[i], i);
        }
        if (creature->pos.level == level)
            creature->AI();
    }
    turn_end = savedEnd;
    turn_tail = savedTail;
}

void CreatureSet::Clear()
{
    creatures.Clear(true);
    levels.clear();
    spans.clear();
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
        Spread(creature->pos.level, creatures.NumItems() - 1);
        index.Added(creature);
    }
    printf("loaded %ld creatures\n", long(creatures.NumItems()));
    return 0;
}
