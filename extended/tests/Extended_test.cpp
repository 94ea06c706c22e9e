// SPDX-License-Identifier: MIT
// The Extended plug-in in whole games, through the game's test kit, and its
// rules as tables. The kinds are reached through the kit's own virtuals
// only: the plug-in's classes are its own.
#include "../ExtendedKinds.h"
#include "../Rules.h"

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "testkit/TestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace extended;

class ExtendedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        ASSERT_TRUE(test_kit_start_extended(EXTENDED_PLUGIN, &why)) << why;
    }

    // The player's own lines of the Information tab.
    static std::vector<std::string> Lines(TestGame& game)
    {
        std::vector<std::string> lines;
        game.Lock();
        game.Player()->InfoLines(&lines);
        game.Unlock();
        return lines;
    }

    // The first thing the player wears or carries of that kind, or null.
    static Object* Held(TestGame& game, const char* kindName)
    {
        Creature* player = game.Player();
        for (IdSet* set : {&player->equipment, &player->inventory})
            for (int32 i = 0; i < set->Count(); i++) {
                Object* object = game.Level()->FindObject(set->ID(i));
                if (object && object->kind && strcmp(object->kind, kindName) == 0)
                    return object;
            }
        return nullptr;
    }

    // Gives the player a new item of that kind, worn when `wear`.
    static Object* Give(TestGame& game, const char* kindName, bool wear)
    {
        Object* object = game.Level()->CreateObject(kindName);
        if (object == nullptr)
            return nullptr;
        game.Player()->inventory.Add(object->id);
        if (wear)
            game.Player()->equipment.Add(object->id);
        return object;
    }
};

TEST_F(ExtendedGame, RegistersThreeClassesAndEveryKindOfTheTables)
{
    std::vector<std::string> creatures = test_kit_creature_kinds();
    std::vector<std::string> objects = test_kit_object_kinds();
    for (const char* name : {kind::warrior, kind::rogue, kind::priest, kind::guardian})
        EXPECT_NE(std::find(creatures.begin(), creatures.end(), name), creatures.end()) << name;
    for (const rules::Band& band : rules::kMonsters)
        EXPECT_NE(std::find(creatures.begin(), creatures.end(), band.kind), creatures.end())
            << band.kind;
    for (const rules::Band& band : rules::kItems)
        EXPECT_NE(std::find(objects.begin(), objects.end(), band.kind), objects.end()) << band.kind;
    for (const char* name : {kind::holy_symbol, kind::amulet})
        EXPECT_NE(std::find(objects.begin(), objects.end(), name), objects.end()) << name;
}

// Each kind only on the levels of its band, and found there, and the
// guardian with its amulet once, at the bottom.
TEST_F(ExtendedGame, KindsArePlacedByDepth)
{
    const int32 depth = 9;
    TestGame game(21, depth, kind::warrior);
    ASSERT_EQ(game.Failure(), "");
    auto check = [&](const rules::Band& band) {
        SCOPED_TRACE(band.kind);
        int32 inBand = 0;
        for (int32 level = 1; level <= depth; level++) {
            if (!rules::in_band(band, level, depth))
                EXPECT_EQ(game.Placed(band.kind, level), 0) << "level " << level;
            else
                inBand += game.Placed(band.kind, level);
        }
        EXPECT_GT(inBand, 0);
    };
    for (const rules::Band& band : rules::kMonsters)
        check(band);
    for (const rules::Band& band : rules::kItems)
        check(band);
    for (int32 level = 1; level <= depth; level++) {
        EXPECT_EQ(game.Placed(kind::guardian, level), level == depth ? 1 : 0) << level;
        EXPECT_EQ(game.Placed(kind::amulet, level), 0) << level;
    }
    EXPECT_EQ(game.Count(kind::guardian), 1);
    // In the guardian's pack, not on the floor.
    EXPECT_EQ(game.Count(kind::amulet), 1);
}

TEST_F(ExtendedGame, EveryClassWieldsItsWeaponFromTheFirstTurn)
{
    struct Case {
        const char* cls;
        const char* weapon;
        bool symbol;
    } cases[] = {
        {kind::warrior, kind::short_sword, false},
        {kind::rogue, kind::dagger, false},
        {kind::priest, kind::mace, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        TestGame game(3, 2, c.cls);
        ASSERT_EQ(game.Failure(), "");
        game.Step(none);
        game.Lock();
        Object* weapon = game.Player()->FindEquiped(equip_weapon);
        ASSERT_NE(weapon, nullptr);
        EXPECT_STREQ(weapon->kind, c.weapon);
        EXPECT_EQ(Held(game, kind::holy_symbol) != nullptr, c.symbol);
        game.Unlock();
        EXPECT_EQ(game.Check(), "");
    }
}

TEST(ExtendedRules, PoisonAddsUpToItsCap)
{
    struct Case {
        int32_t left, laid, after;
    } cases[] = {
        {0, 5, 5}, {3, 5, 8}, {10, 5, rules::kPoisonCap}, {0, -2, 0}, {rules::kPoisonCap, 1, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(rules::poison_after_bite(c.left, c.laid), c.after) << c.left << "+" << c.laid;
}

// A bite's five turns cost one hit point each, stop regeneration meanwhile,
// and run out; a cure ends them at once.
TEST_F(ExtendedGame, PoisonRunsItsTurnsAndIsCured)
{
    TestGame game(5, 2, kind::warrior);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    Creature* player = game.Player();
    player->hitpoints.current = player->hitpoints.max - 20;
    const int32 before = player->hitpoints.current;
    player->ApplyEffect("poison", 5, 1);
    std::vector<std::string> lines;
    player->InfoLines(&lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Poisoned (5 turns)"), lines.end());
    for (int i = 0; i < 5; i++)
        player->Turn();
    EXPECT_EQ(player->hitpoints.current, before - 5);
    // Over: healing again, and no more loss.
    for (int i = 0; i < 40; i++)
        player->Turn();
    EXPECT_GT(player->hitpoints.current, before - 5);
    lines.clear();
    player->InfoLines(&lines);
    EXPECT_EQ(lines.size(), 1u);

    player->ApplyEffect("poison", 5, 1);
    Object* cure = Give(game, kind::potion_cure, false);
    ASSERT_NE(cure, nullptr);
    cure->Use(player, nullptr);
    const int32 cured = player->hitpoints.current;
    player->Turn();
    EXPECT_GE(player->hitpoints.current, cured);
    game.Unlock();
}

TEST_F(ExtendedGame, PoisonCanKill)
{
    TestGame game(6, 2, kind::rogue);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    Creature* player = game.Player();
    player->Turn();
    player->hitpoints.current = 2;
    player->ApplyEffect("poison", 5, 1);
    player->Turn();
    ASSERT_EQ(game.Level()->FindCreature(1), player);
    EXPECT_EQ(player->hitpoints.current, 1);
    // The second sting is the last thing the hero does.
    player->Turn();
    EXPECT_EQ(game.Level()->FindCreature(1), nullptr);
    game.Unlock();
}

// Regeneration: one hit point every so many turns, by class; a ring of
// regeneration halves the wait.
TEST_F(ExtendedGame, EachClassRegeneratesAtItsOwnRate)
{
    for (const rules::ClassRules& cls : rules::kClasses) {
        for (bool ring : {false, true}) {
            SCOPED_TRACE(std::string(cls.kind) + (ring ? " with the ring" : ""));
            TestGame game(8, 2, cls.kind);
            ASSERT_EQ(game.Failure(), "");
            game.Lock();
            Creature* player = game.Player();
            player->Turn(); // turn 1: the start
            if (ring)
                ASSERT_NE(Give(game, kind::ring_regeneration, true), nullptr);
            player->hitpoints.current = 1;
            const int32 wait = ring ? std::max(cls.regen_every / 2, 1) : cls.regen_every;
            // From turn 2 to turn 1 + 10 waits: ten hit points, and none more.
            for (int32 turn = 2; turn <= 1 + 10 * wait; turn++)
                player->Turn();
            int32 gained = player->hitpoints.current - 1;
            EXPECT_GE(gained, 9);
            EXPECT_LE(gained, 10);
            game.Unlock();
        }
    }
}

// What worn armour takes off a blow: a dagger's stab of 2 to 4 (with half
// the wielder's strength of 0) becomes that less the defence, at least 1.
TEST_F(ExtendedGame, ArmourTakesItsDefenceOffABlow)
{
    struct Case {
        std::vector<const char*> worn;
        int32 defence;
    } cases[] = {
        {{}, 0},
        {{kind::helmet}, 1},
        {{kind::helmet, kind::leather_armour, kind::boots}, 3},
        {{kind::chain_mail, kind::shield, kind::ring_protection}, 4},
        {{kind::helmet, kind::chain_mail, kind::shield, kind::boots, kind::ring_protection}, 6},
        // carried only: nothing
        {{}, 0},
    };
    TestGame game(9, 2, kind::warrior);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    Creature* player = game.Player();
    Pos at;
    ASSERT_TRUE(game.Level()->FindFreeSquare(&at));
    Creature* foe = game.Level()->CreateCreature(kind::goblin, at);
    ASSERT_NE(foe, nullptr);
    foe->strength.current = 0;
    Object* dagger = game.Level()->CreateObject(kind::dagger);
    ASSERT_NE(dagger, nullptr);
    for (size_t k = 0; k < std::size(cases); k++) {
        const Case& c = cases[k];
        SCOPED_TRACE(k);
        while (player->equipment.Count() > 0)
            player->equipment.Remove(player->equipment.ID(0));
        for (const char* name : c.worn)
            ASSERT_NE(Give(game, name, true), nullptr);
        if (k + 1 == std::size(cases))
            ASSERT_NE(Give(game, kind::chain_mail, false), nullptr);
        EXPECT_EQ(player->Defence(), c.defence);
        for (int blow = 0; blow < 30; blow++) {
            player->hitpoints.current = 100;
            dagger->Use(player, foe);
            int32 lost = 100 - player->hitpoints.current;
            EXPECT_GE(lost, std::max(2 - c.defence, 1));
            EXPECT_LE(lost, std::max(4 - c.defence, 1));
        }
    }
    game.Unlock();
}

TEST(ExtendedRules, ExperienceMakesLevels)
{
    struct Case {
        int32_t experience, level;
    } cases[] = {
        {0, 1}, {19, 1}, {20, 2}, {59, 2}, {60, 3}, {140, 4}, {299, 4}, {300, 5}, {100000000, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(rules::level_for_experience(c.experience), c.level) << c.experience;
    EXPECT_EQ(rules::kill_experience(6, 3), 9);
}

// Kills are told to the killer: experience, levels, more hit points and
// better skills, and the Information tab says so.
TEST_F(ExtendedGame, KillsGiveExperienceAndLevels)
{
    TestGame game(10, 2, kind::warrior);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    Creature* player = game.Player();
    player->Turn();
    const int32 hp = player->hitpoints.max;
    const int32 sword = player->skills.Find("1H Sword")->value;
    Pos at;
    ASSERT_TRUE(game.Level()->FindFreeSquare(&at));
    Creature* troll = game.Level()->CreateCreature(kind::troll, at);
    ASSERT_NE(troll, nullptr);
    // A troll is worth 28 + 8 = 36 points: level 2; a second one, level 3.
    damage blow;
    blow.amount = 1000;
    blow.source = player;
    troll->Damage(blow);
    ASSERT_TRUE(game.Level()->FindFreeSquare(&at));
    troll = game.Level()->CreateCreature(kind::troll, at);
    ASSERT_NE(troll, nullptr);
    troll->Damage(blow);
    EXPECT_EQ(
        player->hitpoints.max, hp + 2 * rules::class_rules(kind::warrior)->hitpoints_per_level);
    EXPECT_EQ(player->skills.Find("1H Sword")->value, sword + 2 * rules::kSkillPerLevel);
    game.Unlock();
    std::vector<std::string> lines = Lines(game);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Level 3, experience 72 (next 140)");
}

TEST_F(ExtendedGame, APriestsPrayerHealsThenRests)
{
    TestGame game(12, 2, kind::priest);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    Creature* player = game.Player();
    player->Turn();
    Object* symbol = Held(game, kind::holy_symbol);
    ASSERT_NE(symbol, nullptr);
    player->hitpoints.current = 1;
    symbol->Use(player, nullptr);
    EXPECT_EQ(player->hitpoints.current, 1 + rules::prayer_heal(1));
    // Unheard until it has rested.
    for (int32 turn = 1; turn < rules::kPrayerCooldown; turn++) {
        const int32 hp = player->hitpoints.current = 1;
        symbol->Use(player, nullptr);
        ASSERT_EQ(player->hitpoints.current, hp) << "turn " << turn;
        player->Turn();
        player->hitpoints.current = 1;
    }
    player->Turn();
    player->hitpoints.current = 1;
    symbol->Use(player, nullptr);
    EXPECT_EQ(player->hitpoints.current, 1 + rules::prayer_heal(1));
    game.Unlock();
}

// Potions and scrolls are used once and are gone: no empty flask stays.
TEST_F(ExtendedGame, ADrunkPotionLeavesNoFlask)
{
    TestGame game(15, 2, kind::warrior);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    Creature* player = game.Player();
    player->Turn();
    const int32 objects = game.NumObjects();
    for (const char* name : {kind::potion_healing, kind::potion_strength, kind::scroll_mapping}) {
        SCOPED_TRACE(name);
        Object* item = Give(game, name, false);
        ASSERT_NE(item, nullptr);
        const uint32 id = item->id;
        player->hitpoints.current = 1;
        const int32 strength = player->strength.max;
        EXPECT_FALSE(item->UsedUp());
        item->Use(player, nullptr);
        EXPECT_TRUE(item->UsedUp());
        // Used once: a second use does nothing.
        const int32 hp = player->hitpoints.current;
        item->Use(player, nullptr);
        EXPECT_EQ(player->hitpoints.current, hp);
        if (strcmp(name, kind::potion_healing) == 0)
            EXPECT_GE(hp, 11);
        if (strcmp(name, kind::potion_strength) == 0)
            EXPECT_EQ(player->strength.max, strength + 1);
        // As the game does after each use.
        EXPECT_TRUE(player->DiscardUsedUp(item, player->pos));
        EXPECT_EQ(game.Level()->FindObject(id), nullptr);
        EXPECT_EQ(Held(game, name), nullptr);
    }
    EXPECT_EQ(game.NumObjects(), objects);
    game.Unlock();
}

// The rogue sees farther and is quick: one step in five the monsters wait.
TEST_F(ExtendedGame, ARogueSeesFartherAndMovesFirst)
{
    struct Case {
        const char* cls;
        float bonus;
        int32 free;
    } cases[] = {{kind::warrior, 0, 0}, {kind::rogue, 1.5f, 4}, {kind::priest, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        TestGame game(16, 2, c.cls);
        ASSERT_EQ(game.Failure(), "");
        game.Lock();
        EXPECT_FLOAT_EQ(game.Player()->SightBonus(), c.bonus);
        int32 free = 0;
        for (int step = 0; step < 20; step++)
            free += game.Player()->FreeAction();
        EXPECT_EQ(free, c.free);
        game.Unlock();
    }
}

TEST_F(ExtendedGame, TheAmuletWinsAndNothingElseDoes)
{
    TestGame game(13, 1, kind::warrior);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    for (const char* name : {kind::amulet, kind::holy_symbol, kind::potion_healing, kind::helmet}) {
        Object* object = game.Level()->CreateObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->WinsGame(), strcmp(name, kind::amulet) == 0) << name;
    }
    game.Unlock();
}

// The guardian is as strong as the dungeon is deep, and leaves the amulet
// where it falls.
TEST_F(ExtendedGame, TheGuardianGrowsWithTheDepthAndDropsTheAmulet)
{
    for (int32 depth : {1, 3, 8}) {
        SCOPED_TRACE(depth);
        TestGame game(17, depth, kind::warrior);
        ASSERT_EQ(game.Failure(), "");
        game.Lock();
        Creature* guardian = nullptr;
        for (int32 i = 0; i < game.NumCreatures(); i++) {
            Creature* c = game.CreatureAt(i);
            if (c->kind != nullptr && strcmp(c->kind, kind::guardian) == 0)
                guardian = c;
        }
        ASSERT_NE(guardian, nullptr);
        EXPECT_EQ(guardian->pos.level, depth);
        EXPECT_EQ(guardian->hitpoints.max, rules::guardian_hitpoints(depth));
        // Killed where it stands on the level being played: the amulet lies there.
        if (depth == 1) {
            const Pos fell = guardian->pos;
            damage blow;
            blow.amount = guardian->hitpoints.current;
            blow.source = game.Player();
            guardian->Damage(blow);
            Tile* tile = game.Level()->TileAt(fell);
            bool there = false;
            for (int32 k = 0; k < tile->num_items; k++)
                there |= game.Level()->FindObject(tile->ItemAt(k))->WinsGame();
            EXPECT_TRUE(there);
        }
        game.Unlock();
        EXPECT_EQ(game.Check(), "");
    }
}

TEST_F(ExtendedGame, MagicMappingShowsTheLevel)
{
    TestGame game(14, 2, kind::rogue);
    ASSERT_EQ(game.Failure(), "");
    game.Lock();
    Dungeon* level = game.Level();
    auto seen = [&] {
        int32 count = 0;
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++) {
                Tile* tile = level->TileAt(Pos(x, y, level->Level()));
                count += (tile->flags & tile_seen) && !(tile->flags & tile_rock);
            }
        return count;
    };
    const int32 before = seen();
    Object* scroll = Give(game, kind::scroll_mapping, false);
    ASSERT_NE(scroll, nullptr);
    scroll->Use(game.Player(), nullptr);
    EXPECT_GT(seen(), before + 500);
    game.Unlock();
}

TEST_F(ExtendedGame, SeededGamesOfEachClassPlaySaveAndLoadWhole)
{
    for (const rules::ClassRules& cls : rules::kClasses) {
        TestGame game(31, 6, cls.kind);
        EXPECT_EQ(game.Play(800, 200), "") << cls.kind;
        EXPECT_EQ(game.SaveAndLoad(), "") << cls.kind;
    }
}

// A bottom level too small for population to ask the kinds (a single room:
// seeds 12 and 139 of 200 three-level games) held no guardian and no amulet,
// and the game could not be won. The hero's first turn there brings them,
// unless the amulet is in the game already.
TEST_F(ExtendedGame, TheBottomLevelAlwaysHoldsTheAmulet)
{
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the amulet where the guardian fell" : "no amulet anywhere");
        TestGame game(17, 1, kind::warrior);
        ASSERT_EQ(game.Failure(), "");
        game.Lock();
        Creature* guardian = nullptr;
        for (int32 i = 0; i < game.NumCreatures(); i++) {
            Creature* c = game.CreatureAt(i);
            if (c->kind != nullptr && strcmp(c->kind, kind::guardian) == 0)
                guardian = c;
        }
        ASSERT_NE(guardian, nullptr);
        const Pos fell = guardian->pos;
        damage blow;
        blow.amount = guardian->hitpoints.current;
        blow.source = game.Player();
        guardian->Damage(blow);
        Tile* tile = game.Level()->TileAt(fell);
        uint32 amulet = 0;
        for (int32 k = 0; k < tile->num_items; k++)
            if (game.Level()->FindObject(tile->ItemAt(k))->WinsGame())
                amulet = tile->ItemAt(k);
        ASSERT_NE(amulet, 0u);
        if (!kept) {
            tile->RemoveItem(amulet);
            game.Level()->DeleteObject(amulet);
        }
        game.Unlock();
        ASSERT_EQ(game.Count(kind::guardian), 0);

        game.Step(none);
        EXPECT_EQ(game.Count(kind::guardian), kept ? 0 : 1);
        EXPECT_EQ(game.Count(kind::amulet), 1);
        game.Step(none);
        EXPECT_EQ(game.Count(kind::guardian), kept ? 0 : 1);
        EXPECT_EQ(game.Check(), "");
    }
}

} // namespace
