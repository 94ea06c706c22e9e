// SPDX-License-Identifier: MIT
// The monsters, from the cave bats of the first levels to the guardian of
// the bottom. They hunt only the player: a monster that bumps into another
// lets it be.
#include "Extended.h"
#include "Record.h"

#include "core/GameMessage.h"
#include "core/misc.h"
#include "dungeon/Dungeon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace extended {

namespace {

constexpr rgb_color kAngerColor = {255, 200, 0, 255};

void set_stat(Creature::Stat& stat, int32 value)
{
    stat.max = value;
    stat.current = value;
}

void random_step(Creature* creature)
{
    int x = creature->pos.x + int(random() % 3) - 1;
    int y = creature->pos.y + int(random() % 3) - 1;
    if (current_dungeon)
        current_dungeon->MoveCreature(creature->id, creature->pos, Pos(x, y, creature->pos.level));
}

} // namespace

Monster::Monster(const char* monsterName, const char* pictureName, int32 hp, int32 str,
    const char* skillName, int32 skillValue)
    : Creature(monsterName, nullptr), skill(skillName), verb("hits"), sense(7.0f), wander(0)
{
    strcpy(picture, pictureName);
    set_stat(intelligence, 2);
    set_stat(strength, str);
    set_stat(hitpoints, hp);
    skills.Add(new Skill(skillName, skillValue));
}

void Monster::AI()
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    Creature* player = level->FindCreature(1);
    bool hunting = player != nullptr && player->pos.level == pos.level
        && _dist(pos, player->pos) < sense
        && (PassesDoors() || level->CastRay(pos, player->pos, 0));
    if (hunting && (wander == 0 || random() % wander != 0)) {
        if (FindPath(player->pos))
            FollowPath();
        return;
    }
    if (HasPath())
        FollowPath();
    else
        random_step(this);
}

int32 Monster::Blow()
{
    return 1;
}

void Monster::Landed(Creature*)
{
}

void Monster::Attack(Creature* target)
{
    if (target == nullptr || target->id != 1)
        return;
    char line[160];
    if (!TestSkill(skill)) {
        snprintf(line, sizeof line, "%s misses %s.", name, target->name);
        game_message(pos, line, TextMode::plain, std_txt);
        return;
    }
    int32 amount = target->AfterDefence(Blow());
    snprintf(line, sizeof line, "%s %s %s for %d dmg.", name, verb, target->name, int(amount));
    game_message(pos, line, TextMode::plain, std_txt);
    // Told first: the blow may kill, and the target is gone then.
    Landed(target);
    damage blow;
    blow.amount = amount;
    blow.source = this;
    target->Damage(blow);
}

WhiteRat::WhiteRat()
    : Monster("rat", picture_of::white_rat, 4, 4, "Claw", 50), hunted(0), angry(false)
{
    verb = "claws";
}

void WhiteRat::AI()
{
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return;
    Creature* prey = angry ? level->FindCreature(hunted) : nullptr;
    if (prey != nullptr && prey->pos.level == pos.level && level->CastRay(pos, prey->pos, 0)) {
        if (FindPath(prey->pos))
            FollowPath();
        return;
    }
    if (HasPath())
        FollowPath();
    else
        random_step(this);
}

void WhiteRat::Attack(Creature* target)
{
    // Only what it hunts.
    if (angry && target != nullptr && target->id == hunted)
        Monster::Attack(target);
}

void WhiteRat::Damage(damage d)
{
    if (!angry) {
        char line[160];
        snprintf(line, sizeof line, "rat turns to attack %s!", d.source ? d.source->name : "");
        game_message(pos, line, TextMode::bold, kAngerColor);
    }
    angry = true;
    if (d.source)
        hunted = d.source->id;
    Monster::Damage(d);
}

int32 WhiteRat::Blow()
{
    return 1 + int32(random() % 3);
}

// Fast and erratic, as the cave bats of the example: two flits a turn, a
// dive at the player two times in three when next to it.
Bat::Bat() : Monster("cave bat", picture_of::bat, 3, 2, "Bite", 45)
{
    verb = "bites";
}

void Bat::AI()
{
    for (int flit = 0; flit < 2; flit++) {
        Dungeon* level = current_dungeon;
        if (level == nullptr)
            return;
        Creature* player = level->FindCreature(1);
        if (player && player->pos.level == pos.level && _dist(pos, player->pos) < 1.5f
            && random() % 3 != 0) {
            level->MoveCreature(id, pos, player->pos);
            continue;
        }
        random_step(this);
    }
}

int32 Bat::Blow()
{
    return 1 + int32(random() % 2);
}

Goblin::Goblin() : Monster("goblin", picture_of::goblin, 6, 3, "Club", 45)
{
    verb = "clubs";
    sense = 6.0f;
    wander = 4;
}

int32 Goblin::Blow()
{
    return 1 + int32(random() % 3);
}

GiantRat::GiantRat() : Monster("giant rat", picture_of::giant_rat, 5, 3, "Bite", 50)
{
    verb = "bites";
    // It comes for the player it sees rather than loiter in sight.
    sense = 6.0f;
    wander = 4;
}

int32 GiantRat::Blow()
{
    return 1 + int32(random() % 3);
}

Skeleton::Skeleton() : Monster("skeleton", picture_of::skeleton, 14, 5, "Sword", 55)
{
    verb = "slashes";
}

int32 Skeleton::Blow()
{
    return 2 + int32(random() % 5);
}

// Its bite poisons the player for some turns.
Spider::Spider() : Monster("giant spider", picture_of::spider, 7, 3, "Bite", 55)
{
    verb = "bites";
    sense = 5.0f;
}

int32 Spider::Blow()
{
    return 2 + int32(random() % 3);
}

void Spider::Landed(Creature* target)
{
    target->ApplyEffect("poison", rules::kSpiderPoisonTurns, 1);
}

// Heals a hit point every other turn, hunting or not.
Troll::Troll() : Monster("troll", picture_of::troll, 28, 8, "Claw", 60), mending(0)
{
    verb = "claws";
    sense = 6.0f;
}

void Troll::AI()
{
    if (++mending >= 2) {
        mending = 0;
        if (hitpoints.current < hitpoints.max)
            hitpoints.current++;
    }
    Monster::AI();
}

int32 Troll::Blow()
{
    return 4 + int32(random() % 5);
}

status_t Troll::Save(BFile* file)
{
    RecordWriter out(file);
    out.Int(mending);
    return out.ok ? Creature::Save(file) : -1;
}

status_t Troll::Load(BFile* file)
{
    RecordReader in(file);
    mending = in.Int();
    if (!in.ok || mending < 0 || mending > 1)
        return -1;
    return Creature::Load(file);
}

// Senses the player through walls and drifts through closed doors.
Ghost::Ghost() : Monster("ghost", picture_of::ghost, 9, 4, "Touch", 50)
{
    verb = "chills";
    sense = 9.0f;
    wander = 3;
}

bool Ghost::PassesDoors()
{
    return true;
}

int32 Ghost::Blow()
{
    return 3 + int32(random() % 4);
}

// Keeps the amulet; placed once, on the bottom level, with it in its pack.
// As strong as the dungeon is deep, so that a short game can be won too;
// a loaded one has its stats from its record.
Guardian::Guardian()
    : Monster("guardian", picture_of::guardian, rules::guardian_hitpoints(dungeon_depth()),
        rules::guardian_strength(dungeon_depth()), "Halberd", 65)
{
    verb = "cleaves";
    sense = 8.0f;
    // During generation the level being made is current: the amulet goes
    // into its pack. A loaded guardian gets its pack from the record.
    if (current_dungeon != nullptr) {
        if (Object* amulet = current_dungeon->CreateObject(kind::amulet))
            inventory.Add(amulet->id);
    }
}

int32 Guardian::Blow()
{
    const int32 half = std::max(strength.current / 2, 1);
    return half + int32(random() % (half + 1));
}

} // namespace extended
