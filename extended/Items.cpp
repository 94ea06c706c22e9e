// SPDX-License-Identifier: MIT
// The items: weapons, armour and rings, potions and scrolls, the priest's
// holy symbol and the amulet.
#include "Extended.h"
#include "Record.h"

#include "core/GameMessage.h"
#include "dungeon/Dungeon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace extended {

namespace {

constexpr rgb_color kBlowColor = {255, 90, 60, 255};
constexpr rgb_color kMagicColor = {150, 170, 255, 255};
constexpr rgb_color kHolyColor = {255, 240, 170, 255};

// Adds in 64 bits so a large amount cannot overflow, then caps at the maximum: 12 points on 18 of
// 20 give 20.
void heal(Creature* target, int32 amount)
{
    int64 healed = int64(target->hitpoints.current) + amount;
    target->hitpoints.current = int32(std::min<int64>(healed, target->hitpoints.max));
}

} // namespace

// ---- Weapons ----

Weapon::Weapon(const char* text, const char* pictureName, const char* skillName, int32 leastBlow,
    int32 spreadBlow, const char* blowVerb)
    : Object(text), least(leastBlow), spread(spreadBlow), verb(blowVerb)
{
    strcpy(picture, pictureName);
    slots = equip_weapon;
    skill = skillName;
}

// Hero::Attack tests the weapon's skill before it calls this, so there is no chance to miss here.
void Weapon::Use(Creature* target, Creature* user)
{
    // A secondary click on it does nothing: only a wielder's blow uses it.
    if (target == nullptr || user == nullptr || target == user)
        return;
    // A spread of zero or less skips the roll, which would otherwise divide by zero, and negative
    // strength counts as none. A long sword (3, 6) with strength 15 gives 3 + 0..5 + 7, so 10 to
    // 15 before defence.
    int64 raw = int64(least) + (spread > 0 ? int64(random() % spread) : 0)
        + std::max<int64>(user->strength.current, 0) / 2;
    // Defence is taken off before the line is written, so the number shown is the number dealt.
    int32 amount = target->AfterDefence(int32(std::min<int64>(raw, INT32_MAX)));
    char line[160];
    snprintf(
        line, sizeof line, "%s %s %s for %d dmg.", user->name, verb, target->name, int(amount));
    game_message(user->pos, line, TextMode::bold, kBlowColor);
    damage blow;
    blow.amount = amount;
    blow.source = user;
    // Damage comes last because the blow may kill: the target's name has already been used, and
    // nothing touches the target afterwards.
    target->Damage(blow);
}

// The two numbers are least and spread, so the blow is 2 to 4 before strength. The skill text must
// match a name added in the heroes' constructors, since Hero::Attack passes it to TestSkill.
Dagger::Dagger() : Weapon("a dagger", picture_of::dagger, "Dagger", 2, 3, "stabs")
{
}
ShortSword::ShortSword()
    : Weapon("a short sword", picture_of::short_sword, "1H Sword", 2, 4, "slashes")
{
}
Mace::Mace() : Weapon("a mace", picture_of::mace, "Mace", 2, 5, "smites")
{
}
LongSword::LongSword() : Weapon("a long sword", picture_of::long_sword, "1H Sword", 3, 6, "slashes")
{
}
BattleAxe::BattleAxe() : Weapon("a battle axe", picture_of::axe, "Axe", 4, 7, "hews")
{
}

// ---- Armour and rings ----

Armour::Armour(const char* text, const char* pictureName, uint32 fits, int32 takesOff)
    : Object(text), defence(takesOff)
{
    strcpy(picture, pictureName);
    slots = fits;
}

int32 Armour::Defence()
{
    return defence;
}

Helmet::Helmet() : Armour("a helmet", picture_of::helmet, equip_head, 1)
{
}
LeatherArmour::LeatherArmour()
    : Armour("a leather armour", picture_of::leather_armour, equip_body, 1)
{
}
ChainMail::ChainMail() : Armour("a chain mail", picture_of::chain_mail, equip_body, 2)
{
}
Shield::Shield() : Armour("a shield", picture_of::shield, equip_off_hand, 1)
{
}
Boots::Boots() : Armour("a pair of boots", picture_of::boots, equip_feet, 1)
{
}
RingOfProtection::RingOfProtection()
    : Armour("a ring of protection", picture_of::ring_protection, equip_ring, 1)
{
}
// It takes nothing off a blow. Its effect comes from Hero::WearsRegeneration, which looks for this
// kind's name among the equipped objects.
RingOfRegeneration::RingOfRegeneration()
    : Armour("a ring of regeneration", picture_of::ring_regeneration, equip_ring, 0)
{
}

// ---- Potions and scrolls ----

Consumable::Consumable(const char* text, const char* pictureName) : Object(text), used(false)
{
    strcpy(picture, pictureName);
}

void Consumable::Use(Creature* target, Creature*)
{
    if (used || target == nullptr)
        return;
    // Apply decides whether the item is spent: when it returns false, used stays false and the
    // item can be tried again.
    used = Apply(target);
}

bool Consumable::UsedUp()
{
    return used;
}

status_t Consumable::Save(BFile* file)
{
    RecordWriter out(file);
    // The flag goes ahead of the base record, and Load must read in the same order. If writing it
    // fails, the base record is not attempted.
    out.Byte(used ? 1 : 0);
    return out.ok ? Object::Save(file) : -1;
}

status_t Consumable::Load(BFile* file)
{
    RecordReader in(file);
    used = in.Byte() != 0;
    return in.ok ? Object::Load(file) : -1;
}

HealingPotion::HealingPotion() : Consumable("a potion of healing", picture_of::potion_healing)
{
}

bool HealingPotion::Apply(Creature* target)
{
    // Rolls 10 to 19 points.
    int32 amount = 10 + int32(random() % 10);
    heal(target, amount);
    char line[160];
    snprintf(line, sizeof line, "*gulp* - %s gains %d hitpoints", target->name, int(amount));
    game_message(target->pos, line, TextMode::bold, kMagicColor);
    return true;
}

CurePotion::CurePotion() : Consumable("a potion of cure poison", picture_of::potion_cure)
{
}

bool CurePotion::Apply(Creature* target)
{
    // For a Hero this clears both the poison's turns and its amount. The five points are given,
    // and the potion spent, even when there was no poison.
    target->ApplyEffect("cure", 0, 0);
    heal(target, 5);
    game_message(target->pos, "*gulp* - you feel clean.", TextMode::bold, kMagicColor);
    return true;
}

StrengthPotion::StrengthPotion() : Consumable("a potion of strength", picture_of::potion_strength)
{
}

bool StrengthPotion::Apply(Creature* target)
{
    // Strength stops growing at a maximum of 99, though the potion is still spent. Below that,
    // drained strength is also restored: 12 of 15 becomes 16 of 16.
    if (target->strength.max < 99) {
        target->strength.max++;
        target->strength.current = std::max(target->strength.current + 1, target->strength.max);
    }
    game_message(target->pos, "*gulp* - you feel stronger!", TextMode::bold, kMagicColor);
    return true;
}

TeleportScroll::TeleportScroll() : Consumable("a scroll of teleport", picture_of::scroll_teleport)
{
}

bool TeleportScroll::Apply(Creature* target)
{
    Dungeon* here = current_dungeon;
    // The checks run left to right, so Teleport is tried only when a dungeon exists and the target
    // stands on its current level.
    if (here == nullptr || target->pos.level != here->Level() || !here->Teleport(target)) {
        game_message(
            target->pos, "The scroll crumbles, but nothing happens.", TextMode::bold, kMagicColor);
        // A failed teleport still uses up the scroll; it is kept only when there is no dungeon at
        // all.
        return here != nullptr;
    }
    game_message(target->pos, "You are whisked away!", TextMode::bold, kMagicColor);
    return true;
}

MappingScroll::MappingScroll() : Consumable("a scroll of magic mapping", picture_of::scroll_mapping)
{
}

bool MappingScroll::Apply(Creature* target)
{
    Dungeon* here = current_dungeon;
    if (here == nullptr)
        return false;
    here->RevealMap();
    game_message(target->pos, "The level's map forms in your mind.", TextMode::bold, kMagicColor);
    return true;
}

// ---- The priest's symbol and the amulet ----

HolySymbol::HolySymbol() : Object("a holy symbol"), cooldown(0)
{
    strcpy(picture, picture_of::holy_symbol);
}

void HolySymbol::Use(Creature* target, Creature*)
{
    // The cast gives null for a null target and for any creature that is not a Hero, so monsters
    // get no prayer.
    Hero* hero = dynamic_cast<Hero*>(target);
    if (hero == nullptr)
        return;
    char line[160];
    // The rest is checked before the class, so any hero holding a resting symbol sees this line.
    // Hero::Turn counts it down.
    if (cooldown > 0) {
        // Short enough for the log's width at the smallest scale.
        snprintf(line, sizeof line, "Unheard: pray again in %d turns.", int(cooldown));
        game_message(target->pos, line, TextMode::plain, std_txt);
        return;
    }
    // Only a priest is heard; anyone else's prayer is a whisper.
    if (strcmp(hero->rules.kind, kind::priest) != 0) {
        game_message(target->pos, "You pray, but are not heard.", TextMode::plain, std_txt);
        return;
    }
    // The line tells what the prayer gave, not what it could have.
    const int32 before = hero->hitpoints.current;
    // heal caps at the maximum, so the gain is measured as a difference: a prayer worth 10 at 17
    // of 20 reports 3.
    heal(hero, rules::prayer_heal(hero->level));
    const int32 amount = hero->hitpoints.current - before;
    hero->ApplyEffect("cure", 0, 0);
    // The rest starts even when nothing was healed, so a prayer at full health costs the same
    // wait.
    cooldown = rules::kPrayerCooldown;
    snprintf(line, sizeof line, "Your prayer heals %d hitpoints.", int(amount));
    game_message(target->pos, line, TextMode::bold, kHolyColor);
}

status_t HolySymbol::Save(BFile* file)
{
    RecordWriter out(file);
    out.Int(cooldown);
    return out.ok ? Object::Save(file) : -1;
}

status_t HolySymbol::Load(BFile* file)
{
    RecordReader in(file);
    cooldown = in.Int();
    // Use never sets more than kPrayerCooldown and Hero::Turn stops at zero, so a value outside
    // that range marks a damaged record and is refused before the base record is read.
    if (!in.ok || cooldown < 0 || cooldown > rules::kPrayerCooldown)
        return -1;
    return Object::Load(file);
}

Amulet::Amulet() : Object("the Amulet of Drekmor")
{
    strcpy(picture, picture_of::amulet);
}

bool Amulet::WinsGame()
{
    return true;
}

} // namespace extended
