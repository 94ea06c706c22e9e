// SPDX-License-Identifier: MIT
#include "creatures/Creature.h"

#include "platform/storage/File.h"

#include <cstdlib>
#include <cstring>

namespace {

// Implements skill rolls and the owned list of a creature's skills, with their records. A set's
// record is a count followed by fixed-size skill records, 64 bytes of name and 4 of value, which
// lets Load check the count against the file's length.
constexpr int32 kSkillRecord = 68;

} // namespace

Skill::Skill(const char* skillName, int skillValue) : name {}, value(skillValue)
{
    if (skillName)
        strncpy(name, skillName, sizeof(name) - 1);
}

bool Skill::Test()
{
    // Rolls run from 0 to 99, and 0 fails whatever the value. At value 50, rolls 1 to 49 succeed.
    long roll = random() % 100;
    if (roll == 0)
        return false;
    if (roll >= 96) {
        long second = random() % 100;
        // Learning slows as skill grows: at 40, 59 of 100 second rolls raise it; at 99 none can.
        if (second > value)
            value++;
    }
    // The raised value counts at once: at 96, a roll of 96 succeeds only if the second roll lifted
    // the value to 97.
    return roll < value;
}

bool Skill::operator==(const char* other) const
{
    return other && strcmp(name, other) == 0;
}

status_t Skill::Save(BFile* file) const
{
    if (!file || file->Write(name, sizeof(name)) != ssize_t(sizeof(name)))
        return -1;
    int32 stored = value;
    if (file->Write(&stored, sizeof(stored)) != ssize_t(sizeof(stored)))
        return -1;
    return 0;
}

status_t Skill::Load(BFile* file)
{
    char record[kSkillRecord];
    if (!file || file->Read(record, sizeof(record)) != ssize_t(sizeof(record)))
        return -1;
    memcpy(name, record, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    memcpy(&value, record + sizeof(name), sizeof(value));
    return 0;
}

SkillSet::SkillSet()
{
}

SkillSet::~SkillSet()
{
    // The base list's destructor runs after this one and finds the flag already set.
    owns_items = true;
}

void SkillSet::Add(Skill* skill)
{
    if (skill)
        *this += skill;
}

Skill* SkillSet::Find(const char* skillName) const
{
    for (int32 i = 0; i < NumItems(); i++) {
        Skill* skill = (*this)[i];
        // A null name equals no skill, so the search then ends in null.
        if (*skill == skillName)
            return skill;
    }
    return nullptr;
}

status_t SkillSet::Save(BFile* file) const
{
    int32 count = NumItems();
    if (!file || file->Write(&count, sizeof(count)) != ssize_t(sizeof(count)))
        return -1;
    for (int32 i = 0; i < count; i++)
        if ((*this)[i]->Save(file) != 0)
            return -1;
    return 0;
}

status_t SkillSet::Load(BFile* file)
{
    int32 count = 0;
    if (!file || file->Read(&count, sizeof(count)) != ssize_t(sizeof(count)))
        return -1;
    Clear(true);
    if (count < 0)
        return -1;
    // A damaged count must not make us read on past the record: check what is left.
    off_t size = 0;
    // A count of 3 needs 204 bytes, so it is refused when 200 are left. The product is 64-bit so a
    // huge count cannot wrap. If the size is unknown, a short read in the loop ends the load
    // instead.
    off_t here = file->Position();
    if (file->GetSize(&size) == B_OK && here >= 0 && size >= here
        && int64(count) * kSkillRecord > int64(size - here))
        return -1;
    for (int32 i = 0; i < count; i++) {
        Skill* skill = new Skill("", 0);
        if (skill->Load(file) != 0) {
            delete skill;
            return -1;
        }
        Add(skill);
    }
    return 0;
}
