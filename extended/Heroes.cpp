// SPDX-License-Identifier: MIT
// The player's classes: their start, their turn (healing, poison, the
// prayer's rest), their blows and their experience.
#include "Extended.h"
#include "Record.h"

#include "core/GameMessage.h"
#include "dungeon/Dungeon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace extended {

namespace {

constexpr rgb_color kPoisonColor = {120, 220, 80, 255};
constexpr rgb_color kLevelColor = {255, 215, 90, 255};

void set_stat(Creature::Stat& stat, int32 value)
{
    stat.max = value;
    stat.current = value;
}

// Whether the amulet is anywhere in the game: on a floor, in a pack.
bool amulet_exists(const Dungeon& level)
{
    if (level.objects == nullptr)
        return false;
    for (int32 i = 0; i < level.objects->NumObjects(); i++) {
        const Object* object = level.objects->ObjectAt(i);
        if (object->kind != nullptr && strcmp(object->kind, kind::amulet) == 0)
            return true;
    }
    return false;
}

int32 roll(int32 base, int32 spread)
{
    return base + (spread > 0 ? int32(random() % spread) : 0);
}

} // namespace

Hero::Hero(const rules::ClassRules& classRules, const char* pictureName)
    : Creature("Player", nullptr), rules(classRules), experience(0), level(1), poison_turns(0),
      poison_amount(0), turns(0), announced(1)
{
    strcpy(picture, pictureName);
    // Drawn in the order of the classic class: intelligence, strength, hit points.
    set_stat(intelligence, roll(rules.intelligence, rules.intelligence_spread));
    set_stat(strength, roll(rules.strength, rules.strength_spread));
    set_stat(hitpoints, roll(rules.hitpoints, rules.hitpoints_spread));
}

Warrior::Warrior() : Hero(*rules::class_rules(kind::warrior), picture_of::warrior)
{
    skills.Add(new Skill("Hand to hand", 55));
    skills.Add(new Skill("1H Sword", 60));
    skills.Add(new Skill("Dagger", 45));
    skills.Add(new Skill("Mace", 50));
    skills.Add(new Skill("Axe", 50));
}

Rogue::Rogue() : Hero(*rules::class_rules(kind::rogue), picture_of::rogue), steps(0)
{
    skills.Add(new Skill("Hand to hand", 50));
    skills.Add(new Skill("1H Sword", 50));
    skills.Add(new Skill("Dagger", 70));
    skills.Add(new Skill("Mace", 40));
    skills.Add(new Skill("Axe", 35));
}

Priest::Priest() : Hero(*rules::class_rules(kind::priest), picture_of::priest)
{
    skills.Add(new Skill("Hand to hand", 45));
    skills.Add(new Skill("1H Sword", 40));
    skills.Add(new Skill("Dagger", 40));
    skills.Add(new Skill("Mace", 60));
    skills.Add(new Skill("Axe", 35));
}

void Hero::Start()
{
    Dungeon* here = current_dungeon;
    if (here == nullptr)
        return;
    if (Object* weapon = here->CreateObject(rules.weapon)) {
        inventory.Add(weapon->id);
        equipment.Add(weapon->id);
    }
    if (strcmp(rules.kind, kind::priest) == 0) {
        if (Object* symbol = here->CreateObject(kind::holy_symbol))
            inventory.Add(symbol->id);
    }
}

bool Hero::WearsRegeneration()
{
    Dungeon* here = current_dungeon;
    for (int32 i = 0; here != nullptr && i < equipment.Count(); i++) {
        Object* worn = here->FindObject(equipment.ID(i));
        if (worn != nullptr && worn->kind != nullptr
            && strcmp(worn->kind, kind::ring_regeneration) == 0)
            return true;
    }
    return false;
}

void Hero::Turn()
{
    Dungeon* here = current_dungeon;
    turns++;
    // Told in the hero's own turn, after the line of the death that made it.
    while (announced < level) {
        announced++;
        char line[96];
        snprintf(line, sizeof line, "You reach experience level %d!", int(announced));
        game_message(pos, line, TextMode::bold, kLevelColor);
    }
    // The prayer rests whether the symbol is carried or worn.
    for (IdSet* set : {&inventory, &equipment}) {
        for (int32 i = 0; here != nullptr && i < set->Count(); i++) {
            HolySymbol* symbol = dynamic_cast<HolySymbol*>(here->FindObject(set->ID(i)));
            if (symbol != nullptr && symbol->cooldown > 0)
                symbol->cooldown--;
        }
    }
    // Population asks the kinds by the size of a level: a bottom level of a
    // single small room may have been asked nothing, and held no guardian.
    // Then it comes, with the amulet, while the hero stands there; asked
    // afresh each turn from what the game holds, so a load or a replay finds
    // the same answer.
    if (here != nullptr && pos.level == dungeon_depth() && !amulet_exists(*here)) {
        Pos at;
        if (here->FindFreeSquare(&at))
            here->CreateCreature(kind::guardian, at);
    }
    if (poison_turns == 0 && hitpoints.current < hitpoints.max
        && rules::regenerates(turns, rules.regen_every, WearsRegeneration()))
        hitpoints.current++;
    if (poison_turns > 0) {
        poison_turns--;
        if (poison_turns == 0)
            game_message(pos, "The poison wears off.", TextMode::bold, kPoisonColor);
        damage sting;
        sting.amount = poison_amount > 0 ? poison_amount : 1;
        // The last thing: the sting may kill, and the hero is gone then.
        Damage(sting);
    }
}

float Hero::SightBonus()
{
    return rules.sight;
}

bool Rogue::FreeAction()
{
    steps++;
    return steps % rules::kRogueFreeEvery == 0;
}

status_t Rogue::Save(BFile* file)
{
    RecordWriter out(file);
    out.Int(steps);
    return out.ok ? Hero::Save(file) : -1;
}

status_t Rogue::Load(BFile* file)
{
    RecordReader in(file);
    steps = in.Int();
    return in.ok && steps >= 0 ? Hero::Load(file) : -1;
}

void Hero::ApplyEffect(const char* effect, int32 effectTurns, int32 amount)
{
    if (effect == nullptr)
        return;
    if (strcmp(effect, "poison") == 0) {
        if (poison_turns == 0)
            game_message(pos, "You are poisoned!", TextMode::bold, kPoisonColor);
        poison_turns = rules::poison_after_bite(poison_turns, effectTurns);
        poison_amount = std::max(poison_amount, std::max(amount, 1));
    } else if (strcmp(effect, "cure") == 0) {
        if (poison_turns > 0)
            game_message(pos, "The poison leaves you.", TextMode::bold, kPoisonColor);
        poison_turns = 0;
        poison_amount = 0;
    }
}

void Hero::Killed(const Creature& victim)
{
    GainExperience(rules::kill_experience(victim.hitpoints.max, victim.strength.max));
}

void Hero::GainExperience(int32 points)
{
    experience += std::max(points, 0);
    int32 reached = rules::level_for_experience(experience);
    while (level < reached) {
        level++;
        hitpoints.max += rules.hitpoints_per_level;
        hitpoints.current += rules.hitpoints_per_level;
        strength.max += level % 2;
        strength.current += level % 2;
        for (int32 i = 0; i < skills.NumItems(); i++)
            skills.SkillAt(i)->value
                = std::min(skills.SkillAt(i)->value + rules::kSkillPerLevel, 95);
    }
}

void Hero::InfoLines(std::vector<std::string>* lines)
{
    if (lines == nullptr)
        return;
    char line[96];
    snprintf(line, sizeof line, "Level %d, experience %d (next %d)", int(level), int(experience),
        int(rules::experience_for_level(std::min(level + 1, rules::kMaxLevel))));
    lines->push_back(line);
    if (poison_turns > 0) {
        snprintf(line, sizeof line, "Poisoned (%d turns)", int(poison_turns));
        lines->push_back(line);
    }
}

void Hero::Attack(Creature* target)
{
    if (target == nullptr)
        return;
    if (Object* weapon = FindEquiped(equip_weapon)) {
        if (TestSkill(weapon->skill)) {
            weapon->Use(target, this);
        } else {
            char line[160];
            snprintf(line, sizeof line, "%s misses %s.", name, target->name);
            game_message(pos, line, TextMode::plain, std_txt);
        }
        return;
    }
    char line[160];
    if (!TestSkill("Hand to hand")) {
        snprintf(line, sizeof line, "%s misses %s.", name, target->name);
        game_message(pos, line, TextMode::plain, std_txt);
        return;
    }
    int32 amount
        = target->AfterDefence(strength.current > 0 ? 1 + int32(random() % strength.current) : 1);
    snprintf(line, sizeof line, "%s punches %s for %d dmg.", name, target->name, int(amount));
    game_message(pos, line, TextMode::plain, std_txt);
    damage blow;
    blow.amount = amount;
    blow.source = this;
    target->Damage(blow);
}

// The record: experience, level, poison turns and amount, turns, the level
// announced (int32 each), then the base record.
status_t Hero::Save(BFile* file)
{
    RecordWriter out(file);
    out.Int(experience);
    out.Int(level);
    out.Int(poison_turns);
    out.Int(poison_amount);
    out.Int(turns);
    out.Int(announced);
    if (!out.ok)
        return -1;
    return Creature::Save(file);
}

status_t Hero::Load(BFile* file)
{
    RecordReader in(file);
    experience = in.Int();
    level = in.Int();
    poison_turns = in.Int();
    poison_amount = in.Int();
    turns = in.Int();
    announced = in.Int();
    // A damaged record is refused rather than played with.
    if (!in.ok || level < 1 || level > rules::kMaxLevel || experience < 0 || poison_turns < 0
        || poison_turns > rules::kPoisonCap || poison_amount < 0 || turns < 0 || announced < 1
        || announced > level)
        return -1;
    return Creature::Load(file);
}

} // namespace extended
