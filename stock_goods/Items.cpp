// SPDX-License-Identifier: MIT
#include "stock_goods/Goods.h"

#include "core/GameMessage.h"
#include "core/misc.h"
#include "creatures/Creature.h"
#include "platform/storage/File.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace stock_goods {

namespace {

// Gives the stock items their starting state and carries out their use. A potion heals its target
// once, then marks itself empty and changes its picture; a sword rolls a blow from its user's
// strength and hands it to the target. A saved potion is one flag byte followed by the base
// record, so Save and Load must keep the same order.
constexpr rgb_color kPotionColor = {128, 128, 255, 255};
constexpr rgb_color kSlashColor = {255, 0, 0, 255};

} // namespace

BloodyMess::BloodyMess() : Object("a bloody mess")
{
    strcpy(picture, picture_of::bloody_mess);
}

HealthPotion::HealthPotion() : Object("a health potion"), empty(false)
{
    strcpy(picture, picture_of::blue_potion);
}

void HealthPotion::Use(Creature* target, Creature*)
{
    if (empty || !target)
        return;
    // The remainder is 0 to 9, so a potion heals 5 to 14 points.
    int heal = 5 + int(random() % 10);
    // In 64 bits: a damaged save may leave the hit points near the top of the range.
    int64 healed = int64(target->hitpoints.current) + heal;
    // With 95 of 100 hit points and a roll of 12, the sum 107 is cut to 100.
    if (healed > target->hitpoints.max)
        healed = target->hitpoints.max;
    target->hitpoints.current = int32(healed);
    char line[160];
    snprintf(line, sizeof(line), "*clunk* *clunk* - %s gains %d hitpoints", target->name, heal);
    game_message(target->pos, line, TextMode::bold, kPotionColor);
    empty = true;
    strcpy(picture, picture_of::empty_potion);
}

status_t HealthPotion::Save(BFile* file)
{
    uint8 flag = empty ? 1 : 0;
    if (!file || file->Write(&flag, 1) != 1)
        return -1;
    return Object::Save(file);
}

status_t HealthPotion::Load(BFile* file)
{
    uint8 flag = 0;
    if (!file || file->Read(&flag, 1) != 1)
        return -1;
    // Save writes 0 or 1, but every nonzero byte reads back as empty.
    empty = flag != 0;
    return Object::Load(file);
}

Sword::Sword() : Object("a sword")
{
    strcpy(picture, picture_of::sword);
    slots = 0x40;
    skill = "1H Sword";
}

void Sword::Use(Creature* target, Creature* user)
{
    if (!user) {
        game_message(
            Pos(0, 0, 0), "Invalid source argument to Sword::Use()", TextMode::plain, std_txt);
        return;
    }
    if (!target)
        return;
    // In 64 bits, then held to the int range: a damaged save's strength may be huge.
    int64 blow64 = int64(random() % 5) + user->strength.current;
    // The roll adds 0 to 4, so a strength of 12 gives a blow of 12 to 16.
    int amount = int(std::min<int64>(blow64, INT32_MAX));
    damage blow;
    blow.amount = amount;
    blow.extra = 0;
    blow.source = user;
    char line[160];
    snprintf(line, sizeof(line), "%s slashes %s for %d dmg", user->name, target->name, amount);
    game_message(Pos(0, 0, 0), line, TextMode::bold, kSlashColor);
    target->Damage(blow);
}

} // namespace stock_goods
