// SPDX-License-Identifier: MIT
#include "Cave.h"

#include "core/GameMessage.h"
#include "core/misc.h"
#include "dungeon/Dungeon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cave {

Bat::Bat() : Creature("cave bat", nullptr)
{
    strcpy(picture, picture_of::bat);
    intelligence = {1, 1};
    strength = {2, 2};
    hitpoints = {3, 3};
    skills.Add(new Skill("Bite", 45));
}

void Bat::AI()
{
    // Fast: two flits for every step of the player.
    Flit();
    Flit();
}

// Next to the player it dives at it two times in three; otherwise, and
// always when no player is near, it flutters to a random square around.
void Bat::Flit()
{
    Dungeon* level = current_dungeon;
    if (!level)
        return;
    Creature* player = level->FindCreature(1);
    if (player && player->pos.level == pos.level && _dist(pos, player->pos) < 1.5f
        && random() % 3 != 0) {
        level->MoveCreature(id, pos, player->pos);
        return;
    }
    int x = pos.x + int(random() % 3) - 1;
    int y = pos.y + int(random() % 3) - 1;
    level->MoveCreature(id, pos, Pos(x, y, pos.level));
}

void Bat::Attack(Creature* target)
{
    if (!target || strcmp(target->name, name) == 0)
        return;
    char line[160];
    if (!TestSkill("Bite")) {
        snprintf(line, sizeof(line), "%s misses %s.", name, target->name);
        game_message(pos, line, TextMode::plain, std_txt);
        return;
    }
    int amount = 1 + int(random() % 2);
    snprintf(line, sizeof(line), "%s bites %s for %d dmg.", name, target->name, amount);
    game_message(pos, line, TextMode::plain, std_txt);
    damage bite;
    bite.amount = amount;
    bite.extra = 0;
    bite.source = this;
    target->Damage(bite);
}

} // namespace cave
