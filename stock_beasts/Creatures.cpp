// SPDX-License-Identifier: MIT
#include "stock_beasts/Beasts.h"

#include "core/GameMessage.h"
#include "core/misc.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace stock_beasts {

namespace {

// Gives the player, orcs and rats their starting stats, movement and blows. The AI methods only
// move a beast, while the Attack overrides test a skill and end in a hit or a miss. Bare-handed
// and beast hits go through deal_blow into the target's Damage, and that is where a calm rat turns
// angry, so its next AI call hunts instead of wandering. Stats, steps and damage draw from one
// random() sequence, so adding or reordering draws changes everything rolled later.
constexpr rgb_color kAngerColor = {255, 200, 0, 255};
constexpr uint32 kWeaponSlot = 0x40;

void set_stat(Creature::Stat& stat, int value)
{
    stat.max = value;
    stat.current = value;
}

void send(Creature* who, const char* line)
{
    game_message(who->pos, line, TextMode::plain, std_txt);
}

void miss(Creature* attacker, Creature* target)
{
    char line[160];
    snprintf(line, sizeof(line), "%s misses %s.", attacker->name, target->name);
    send(attacker, line);
}

// Orcs spare orcs and rats spare rats: by name, so a namesake player is spared too.
bool same_kind(Creature* attacker, Creature* target)
{
    return strcmp(attacker->name, target->name) == 0;
}

// A beast's attack: kin are spared; a passed skill test lands least plus a
// roll below spread, a failed one misses.
void beast_attack(Creature* attacker, Creature* target, const char* skill, int least, int spread,
    const char* format)
{
    // The null test must come first, because same_kind reads the target's name.
    if (!target || same_kind(attacker, target))
        return;
    // The roll runs from least to least + spread - 1: an orc's 3 and 4 give 3 to 6, a rat's 1 and
    // 3 give 1 to 3. A spread of 0 would divide by zero.
    if (attacker->TestSkill(skill))
        deal_blow(attacker, target, least + int(random() % spread), format);
    else
        miss(attacker, target);
}

} // namespace

// The format must take the attacker's name, the target's name and the amount, in that order.
// Neither pointer is checked here, so callers rule out null first.
void deal_blow(Creature* attacker, Creature* target, int amount, const char* format)
{
    char line[160];
    snprintf(line, sizeof(line), format, attacker->name, target->name, amount);
    send(attacker, line);
    damage blow;
    blow.amount = amount;
    blow.extra = 0;
    blow.source = attacker;
    target->Damage(blow);
}

void random_step(Creature* creature)
{
    // Each draw gives -1, 0 or 1, so from x = 5 the step lands on 4, 5 or 6. Both draws happen
    // even without a dungeon.
    int x = creature->pos.x + int(random() % 3) - 1;
    int y = creature->pos.y + int(random() % 3) - 1;
    if (current_dungeon)
        current_dungeon->MoveCreature(creature->id, creature->pos, Pos(x, y, creature->pos.level));
}

Player::Player() : Creature("Player", nullptr)
{
    strcpy(picture, picture_of::warrior);
    // Intelligence and strength start at 3 to 5, hitpoints at 20 to 39.
    set_stat(intelligence, 3 + int(random() % 3));
    set_stat(strength, 3 + int(random() % 3));
    set_stat(hitpoints, 20 + int(random() % 20));
    skills.Add(new Skill("Hand to hand", 50));
    skills.Add(new Skill("1H Sword", 50));
}

void Player::Attack(Creature* target)
{
    if (!target)
        return;
    // An equipped weapon replaces the punch altogether: a failed test is a miss and does not fall
    // through to bare hands.
    if (Object* weapon = FindEquiped(kWeaponSlot)) {
        if (TestSkill(weapon->skill))
            weapon->Use(target, this);
        else
            miss(this, target);
        return;
    }
    if (!TestSkill("Hand to hand")) {
        miss(this, target);
        return;
    }
    // A strength of 0 or less (only a damaged save gives it) still lands a blow of 1.
    int amount = strength.current > 0 ? 1 + int(random() % strength.current) : 1;
    deal_blow(this, target, amount, "%s punches %s for %d dmg.");
}

Orc::Orc() : Creature("orc", nullptr)
{
    strcpy(picture, picture_of::orc);
    set_stat(intelligence, 4);
    set_stat(strength, 7);
    set_stat(hitpoints, 6);
    skills.Add(new Skill("Sword", 40));
    // One orc in five carries a potion. The draw comes before the dungeon test, so it is used up
    // either way.
    if (random() % 5 == 0 && current_dungeon) {
        if (Object* potion = current_dungeon->CreateObject("potion_health"))
            inventory.Add(potion->id);
    }
}

void Orc::AI()
{
    Dungeon* level = current_dungeon;
    if (!level)
        return;
    Creature* player = level->FindCreature(1);
    // The player is the creature with id 1. A distance of exactly 8 is already too far, and the
    // ray is cast only when the player is near enough.
    if (player && _dist(pos, player->pos) < 8.0f && level->CastRay(pos, player->pos, 0)) {
        if (FindPath(player->pos))
            FollowPath();
        // An orc that sees the player but finds no path stays where it is.
        return;
    }
    // With the player out of sight, the orc first walks out the path it still has, then wanders.
    if (HasPath())
        FollowPath();
    else
        random_step(this);
}

void Orc::Death()
{
    Creature::Death();
}

void Orc::Attack(Creature* target)
{
    beast_attack(this, target, "Sword", 3, 4, "%s hits %s for %d dmg.");
}

Rat::Rat() : Creature("rat", nullptr), target(0), angry(false)
{
    strcpy(picture, picture_of::white_rat);
    set_stat(intelligence, 2);
    set_stat(strength, 4);
    set_stat(hitpoints, 4);
    skills.Add(new Skill("Claw", 50));
}

void Rat::AI()
{
    Dungeon* level = current_dungeon;
    if (!level)
        return;
    if (!angry) {
        random_step(this);
        return;
    }
    // The target is kept as an id and looked up every turn, so a creature that is gone gives null
    // here and the rat falls back to its old path or a random step.
    Creature* hunted = level->FindCreature(target);
    if (hunted && level->CastRay(pos, hunted->pos, 0)) {
        if (FindPath(hunted->pos))
            FollowPath();
        return;
    }
    if (HasPath())
        FollowPath();
    else
        random_step(this);
}

void Rat::Damage(damage d)
{
    const char* attacker = d.source ? d.source->name : "";
    if (!angry) {
        char line[160];
        snprintf(line, sizeof(line), "rat turns to attack %s!", attacker);
        game_message(pos, line, TextMode::bold, kAngerColor);
    }
    angry = true;
    // The latest attacker replaces the earlier one; damage without a source angers the rat but
    // leaves the target as it was.
    if (d.source)
        target = d.source->id;
    Creature::Damage(d);
}

void Rat::Death()
{
    Creature::Death();
}

void Rat::Attack(Creature* victim)
{
    beast_attack(this, victim, "Claw", 1, 3, "%s claws %s for %d dmg.");
}

void Rat::SaveLiveState(std::vector<uint8>* out)
{
    // Nothing for a calm rat: that is how every rat starts.
    if (!angry && target == 0)
        return;
    // One flag byte, then the four bytes of the target id in the machine's own byte order.
    uint8 bytes[5] = {uint8(angry ? 1 : 0)};
    memcpy(bytes + 1, &target, 4);
    out->insert(out->end(), bytes, bytes + 5);
}

bool Rat::LoadLiveState(const uint8* data, size_t size)
{
    if (size == 0) {
        angry = false;
        target = 0;
        return true;
    }
    // Checked before anything is assigned, so refused data leaves the rat unchanged.
    if (size != 5 || data[0] > 1)
        return false;
    angry = data[0] == 1;
    memcpy(&target, data + 1, 4);
    return true;
}

} // namespace stock_beasts
