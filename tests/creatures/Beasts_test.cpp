// SPDX-License-Identifier: MIT
// The shipped creature kinds, loaded from the build tree's plug-in.
#include "World.h"

namespace {

// Plays the shipped warrior, orc and rat on a small level and checks their stats, blows, messages
// and movement. SetUp places a warrior with fixed name, strength and hitpoints, so that damage
// sums and texts do not depend on its random start values. Most tests then place a monster, choose
// the coming rolls with seed_giving, and make a creature attack or think. What happened is read
// from the creature's state and from the lines the collector gathered since it was last emptied.
// The pairs given to seed_giving read as the range and the result of each roll in turn.
class BeastsTest : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        player = Place("Warrior", 5, 5, 1);
        strcpy(player->name, "Conan");
        player->strength = {3, 3};
        player->hitpoints = {30, 30};
    }
    Creature* player = nullptr;
};

TEST_F(BeastsTest, NewPlayerStatsAndSkills)
{
    CreatureInfo* warrior = creatureInfos->FindCreature("Warrior");
    EXPECT_EQ(warrior->flags & 1, 1u);
    EXPECT_FALSE(warrior->ShouldPlace(1));
    for (unsigned seed = 1; seed <= 200; seed++) {
        SCOPED_TRACE(seed);
        // The same seed is used twice: first to work out the expected stats here, then for Create.
        // The three draws must stay in the order Create makes them, or the values land on the
        // wrong stats.
        srandom(seed);
        long intelligence = 3 + random() % 3;
        long strength = 3 + random() % 3;
        long hitpoints = 20 + random() % 20;
        srandom(seed);
        Creature* fresh = warrior->Create();
        EXPECT_STREQ(fresh->kind, "Warrior");
        EXPECT_STREQ(fresh->name, "Player");
        EXPECT_STREQ(fresh->picture, "add-ons/gfx/warrior/warrior");
        EXPECT_EQ(fresh->intelligence.max, intelligence);
        EXPECT_EQ(fresh->intelligence.current, intelligence);
        EXPECT_EQ(fresh->strength.max, strength);
        EXPECT_EQ(fresh->strength.current, strength);
        EXPECT_EQ(fresh->hitpoints.max, hitpoints);
        EXPECT_EQ(fresh->hitpoints.current, hitpoints);
        ASSERT_EQ(fresh->skills.NumItems(), 2);
        EXPECT_STREQ(fresh->skills.SkillAt(0)->name, "Hand to hand");
        EXPECT_EQ(fresh->skills.SkillAt(0)->value, 50);
        EXPECT_STREQ(fresh->skills.SkillAt(1)->name, "1H Sword");
        EXPECT_EQ(fresh->skills.SkillAt(1)->value, 50);
        // Create hands over a creature that is in no set, so the test has to delete it.
        delete fresh;
    }
}

TEST_F(BeastsTest, MonsterKinds)
{
    struct Case {
        const char* kind;
        const char* name;
        const char* picture;
        int intelligence, strength, hitpoints;
        const char* skill;
        int value;
    } const cases[] = {
        {"orc_basic", "orc", "add-ons/gfx/orc/orc", 4, 7, 6, "Sword", 40},
        {"rat_white", "rat", "add-ons/gfx/white_rat/white_rat", 2, 4, 4, "Claw", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Creature* monster = creatureInfos->FindCreature(c.kind)->Create();
        EXPECT_STREQ(monster->kind, c.kind);
        EXPECT_STREQ(monster->name, c.name);
        EXPECT_STREQ(monster->picture, c.picture);
        EXPECT_EQ(monster->intelligence.current, c.intelligence);
        EXPECT_EQ(monster->strength.max, c.strength);
        EXPECT_EQ(monster->hitpoints.current, c.hitpoints);
        ASSERT_EQ(monster->skills.NumItems(), 1);
        EXPECT_STREQ(monster->skills.SkillAt(0)->name, c.skill);
        EXPECT_EQ(monster->skills.SkillAt(0)->value, c.value);
        delete monster;
    }
    EXPECT_TRUE(creatureInfos->FindCreature("rat_white")->ShouldPlace(5));
    // The orc's answer hangs on a roll of three: 0 places it, 2 does not.
    seed_giving({{3, 0}});
    EXPECT_TRUE(creatureInfos->FindCreature("orc_basic")->ShouldPlace(1));
    seed_giving({{3, 2}});
    EXPECT_FALSE(creatureInfos->FindCreature("orc_basic")->ShouldPlace(1));
}

TEST_F(BeastsTest, OneOrcInFiveCarriesAPotion)
{
    seed_giving({{5, 0}});
    Creature* orc = Place("orc_basic", 2, 2);
    // The potion is known to the level by its id but lies on no tile; the loop below checks that
    // none was dropped on the floor.
    Object* potion = level.FindObject(orc->inventory.ID(0));
    ASSERT_NE(potion, nullptr);
    EXPECT_STREQ(potion->kind, "potion_health");
    for (int i = 0; i < level.Width() * level.Height(); i++)
        EXPECT_EQ(level.tiles[i].num_items, 0);

    seed_giving({{5, 3}});
    EXPECT_EQ(Place("orc_basic", 3, 3)->inventory.ID(0), 0u);

    // The same lucky roll without a current dungeon leaves the orc with nothing, and Create must
    // cope with that.
    current_dungeon = nullptr;
    seed_giving({{5, 0}});
    Creature* loner = creatureInfos->FindCreature("orc_basic")->Create();
    EXPECT_EQ(loner->inventory.ID(0), 0u);
    delete loner;
    // Put back so that the fixture's own level is the current one again.
    current_dungeon = &level;
}

TEST_F(BeastsTest, PunchesAndTheRatsAngerOnce)
{
    Creature* rat = Place("rat_white", 6, 5);
    // Kept because the second blow takes the rat out of the set, after which it must be looked up
    // by id and not through the pointer.
    uint32 ratId = rat->id;
    // A roll of 10 is under the player's skill of 50 and hits. The damage is 1 plus a roll below
    // the strength of 3, here 1 + 0, so the rat goes from 4 to 3.
    seed_giving({{100, 10}, {3, 0}});
    // Walking onto an occupied square attacks instead, so the move answers false.
    EXPECT_FALSE(player->MoveTo(rat->pos));
    EXPECT_EQ(rat->hitpoints.current, 3);
    std::vector<Line> lines = collector->Take();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Conan punches rat for 1 dmg.");
    EXPECT_EQ(lines[0].mode, int32(TextMode::plain));
    EXPECT_EQ(lines[1].text, "rat turns to attack Conan!");
    EXPECT_EQ(lines[1].mode, int32(TextMode::bold));
    EXPECT_EQ(lines[1].color, (rgb_color {255, 200, 0, 255}));
    EXPECT_EQ(lines[2].text, "rat suffers 1 dmg.");
    EXPECT_EQ(lines[3].text, "animation gfx/blood_splash");

    // 1 + 2 = 3 damage takes the last 3 hitpoints. The rat is angry already, so the line about
    // turning to attack is missing this time.
    seed_giving({{100, 10}, {3, 2}});
    player->Attack(rat);
    EXPECT_EQ(creatures->Find(ratId), nullptr);
    EXPECT_EQ(collector->Texts(),
        (std::vector<std::string> {"Conan punches rat for 3 dmg.", "rat suffers 3 dmg.",
            "animation gfx/blood_splash", "rat died."}));
    EXPECT_EQ(level.TileAt(Pos(6, 5, 1))->creature, 0u);
    EXPECT_STREQ(level.FindObject(level.TileAt(Pos(6, 5, 1))->ItemAt(0))->kind, "bloody_mess");
}

TEST_F(BeastsTest, ARatKilledByItsFirstHitStillTurnsFirst)
{
    Creature* rat = Place("rat_white", 6, 5);
    // With 2 hitpoints left, a blow of 3 kills. The anger line must still come before the
    // suffering and the death.
    rat->hitpoints.current = 2;
    seed_giving({{100, 10}, {3, 2}});
    player->Attack(rat);
    EXPECT_EQ(collector->Texts(),
        (std::vector<std::string> {"Conan punches rat for 3 dmg.", "rat turns to attack Conan!",
            "rat suffers 3 dmg.", "animation gfx/blood_splash", "rat died."}));
}

TEST_F(BeastsTest, PunchAmounts)
{
    Creature* orc = Place("orc_basic", 6, 5);
    for (long roll = 0; roll < 3; roll++) {
        SCOPED_TRACE(roll);
        // Filled up on each round so the orc survives and the loss can be read off directly: rolls
        // 0, 1 and 2 take 1, 2 and 3.
        orc->hitpoints.current = 100;
        seed_giving({{100, 10}, {3, roll}});
        player->Attack(orc);
        EXPECT_EQ(orc->hitpoints.current, 100 - (1 + roll));
    }
    // No strength left (a damaged save): the punch still lands for 1, with no roll for it.
    for (int32 strength : {0, -4}) {
        SCOPED_TRACE(strength);
        player->strength.current = strength;
        orc->hitpoints.current = 100;
        // Strength is the range of the damage roll, so 0 or -4 leaves nothing to roll over. Only
        // the hit roll is seeded.
        seed_giving({{100, 10}});
        player->Attack(orc);
        EXPECT_EQ(orc->hitpoints.current, 99);
    }
    // Empties the lines of the earlier punches, so the miss is the only text compared below.
    collector->Take();
    seed_giving({{100, 60}});
    player->Attack(orc);
    // Still 99 from the last punch, as a miss takes nothing.
    EXPECT_EQ(orc->hitpoints.current, 99);
    EXPECT_EQ(collector->Texts(), (std::vector<std::string> {"Conan misses orc."}));
}

TEST_F(BeastsTest, AWieldedSwordSlashesOrMisses)
{
    Creature* orc = Place("orc_basic", 6, 5);
    orc->hitpoints.current = 100;
    Object* sword = Make("sword_basic");
    // The sword goes into both sets: equipment alone marks it as wielded, inventory as carried.
    player->inventory.Add(sword->id);
    player->equipment.Add(sword->id);

    // 70 is over the warrior's sword skill of 50, so there is no damage roll to seed.
    seed_giving({{100, 70}});
    player->Attack(orc);
    EXPECT_EQ(orc->hitpoints.current, 100);
    EXPECT_EQ(collector->Texts(), (std::vector<std::string> {"Conan misses orc."}));

    // The highest of five damage rolls makes a slash of 7, taking the orc from 100 to 93.
    seed_giving({{100, 10}, {5, 4}});
    player->Attack(orc);
    EXPECT_EQ(orc->hitpoints.current, 93);
    std::vector<Line> lines = collector->Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Conan slashes orc for 7 dmg");
    EXPECT_EQ(lines[0].mode, int32(TextMode::bold));
    EXPECT_EQ(lines[0].color, (rgb_color {255, 0, 0, 255}));
    EXPECT_EQ(lines[1].text, "orc suffers 7 dmg.");
}

TEST_F(BeastsTest, OrcsSpareOrcsWithoutARoll)
{
    Creature* orc = Place("orc_basic", 2, 2);
    Creature* other = Place("orc_basic", 3, 2);
    srandom(5);
    // The first number after seeding with 5. If the attack drew even one number, the next call
    // would give a later one, so equality proves no roll was made.
    long expected = random();
    srandom(5);
    orc->Attack(other);
    EXPECT_EQ(random(), expected);
    // 6 is an orc's full hitpoints.
    EXPECT_EQ(other->hitpoints.current, 6);
    EXPECT_TRUE(collector->Texts().empty());

    // A player who took the monster's name is spared too.
    strcpy(player->name, "rat");
    Creature* rat = Place("rat_white", 5, 4);
    rat->Attack(player);
    EXPECT_EQ(player->hitpoints.current, 30);
}

TEST_F(BeastsTest, AnOrcNextToThePlayerStepsIntoAnAttack)
{
    Creature* orc = Place("orc_basic", 6, 5);
    // 10 is under the orc's sword skill of 40 and hits. The damage roll of 1 gives 4, taking the
    // player from 30 to 26.
    seed_giving({{100, 10}, {4, 1}});
    level.DoAI();
    EXPECT_EQ(player->hitpoints.current, 26);
    // The attack takes the place of the step, so the orc stays at x 6 and only turns to face the
    // player at x 5.
    EXPECT_EQ(orc->pos, Pos(6, 5, 1));
    EXPECT_TRUE(orc->HasPath()); // the step onto the player stays in the path
    EXPECT_EQ(orc->facing, int32(left));
    std::vector<Line> lines = collector->Take();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "orc hits Conan for 4 dmg.");
    EXPECT_EQ(lines[1].text, "Conan suffers 4 dmg.");

    seed_giving({{100, 90}});
    orc->AI();
    EXPECT_EQ(collector->Texts(), (std::vector<std::string> {"orc misses Conan."}));
}

TEST_F(BeastsTest, OrcsChaseOnlyWhatTheySeeWithinEightSquares)
{
    // Exactly 8.0 away is too far; 7 is near enough.
    level.TileAt(player->pos)->creature = 0;
    player->pos = Pos(1, 5, 1);
    level.TileAt(player->pos)->creature = 1;
    Creature* far = Place("orc_basic", 9, 5);
    // A wandering step draws one roll of three for x and one for y: 0 is -1, 1 is no move and 2 is
    // +1.
    seed_giving({{3, 1}, {3, 1}}); // its wandering step stays put
    far->AI();
    EXPECT_FALSE(far->HasPath());
    EXPECT_EQ(far->pos, Pos(9, 5, 1));

    Creature* near = Place("orc_basic", 8, 5);
    // From x 8 to x 1 is 7 squares, so this orc sees the player and takes the first step of its
    // path.
    near->AI();
    EXPECT_EQ(near->pos, Pos(7, 5, 1));
    EXPECT_TRUE(near->HasPath());

    // A wall in between hides the player even close by.
    Creature* hidden = Place("orc_basic", 1, 8);
    // The wall covers x 1 to 3 on row 7, between the orc on row 8 and the player on row 5, who are
    // just 3 apart.
    for (int x = 1; x <= 3; x++)
        level.TileAt(Pos(x, 7, 1))->flags = tile_rock | tile_lit;
    hidden->AI();
    // Only the path is checked: with no seed chosen, the wandering step may go anywhere.
    EXPECT_FALSE(hidden->HasPath());
}

TEST_F(BeastsTest, AnOrcThatLostSightWalksItsOldPathThenWanders)
{
    Creature* orc = Place("orc_basic", 1, 8);
    level.TileAt(player->pos)->creature = 0;
    player->pos = Pos(6, 8, 1);
    level.TileAt(player->pos)->creature = 1;
    orc->AI();
    EXPECT_EQ(orc->pos, Pos(2, 8, 1));
    ASSERT_TRUE(orc->HasPath());

    // The player leaves the level: the orc walks on to where it saw it last.
    level.TileAt(player->pos)->creature = 0;
    // Only the level changes. The path already made still leads to x 6 on row 8, whose tile was
    // cleared so the orc can step onto it.
    player->pos = Pos(6, 8, 2);
    for (int x = 3; x <= 6; x++) {
        orc->AI();
        EXPECT_EQ(orc->pos, Pos(x, 8, 1));
    }
    EXPECT_FALSE(orc->HasPath());
    // With the path used up the orc wanders by -1 in x and +1 in y, from (6, 8) to (5, 9).
    seed_giving({{3, 0}, {3, 2}});
    orc->AI();
    EXPECT_EQ(orc->pos, Pos(5, 9, 1));
}

TEST_F(BeastsTest, ACalmRatWandersAndAnAngryOneHunts)
{
    Creature* rat = Place("rat_white", 8, 8);
    // +1 in x and -1 in y takes the rat from (8, 8) to (9, 7), which is up and to the right.
    seed_giving({{3, 2}, {3, 0}});
    rat->AI();
    EXPECT_EQ(rat->pos, Pos(9, 7, 1));
    EXPECT_EQ(rat->facing, int32(up_right));

    // Hurt by the player from afar (no range limit), the rat runs at it.
    damage blow;
    blow.amount = 1;
    blow.source = player;
    rat->Damage(blow);
    collector->Take();
    rat->AI();
    // The first step of the hunt goes diagonally toward (5, 5). Two more bring the rat next to the
    // player, where the next turn is an attack.
    EXPECT_EQ(rat->pos, Pos(8, 6, 1));
    EXPECT_TRUE(rat->HasPath());
    rat->AI();
    rat->AI();
    EXPECT_EQ(rat->pos, Pos(6, 5, 1));
    // A hit with 1 + 1 = 2 damage, 30 down to 28.
    seed_giving({{100, 10}, {3, 1}});
    rat->AI();
    EXPECT_EQ(player->hitpoints.current, 28);
    EXPECT_EQ(collector->Texts()[0], "rat claws Conan for 2 dmg.");
}

TEST_F(BeastsTest, ASavedRatComesBackCalm)
{
    Creature* rat = Place("rat_white", 8, 8);
    damage blow;
    blow.amount = 1;
    blow.source = player;
    rat->Damage(blow);
    ScratchFile scratch("rat");
    ASSERT_EQ(rat->Save(&scratch.file), 0);
    // The two first fours are the counts of the empty inventory and equipment, the third is the
    // skill count, and 68 is the rat's one skill.
    EXPECT_EQ(scratch.Size(), 4 + 4 + 4 + 68 + 108 + 64);
    Creature* loaded = creatureInfos->FindCreature("rat_white")->Create();
    // Saving left the position at the end of the record, so Load would find nothing to read
    // without this.
    scratch.Rewind();
    ASSERT_EQ(loaded->Load(&scratch.file), 0);
    EXPECT_EQ(loaded->hitpoints.current, 3);
    collector->Take();
    loaded->Damage(blow);
    // Hitpoints came back from the record but the anger did not, so the next blow sets it off
    // again.
    EXPECT_EQ(collector->Texts()[0], "rat turns to attack Conan!");
    delete loaded;
}

} // namespace
