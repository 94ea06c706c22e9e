// SPDX-License-Identifier: MIT
// The shipped item kinds, loaded from the build tree's plug-in.
#include "World.h"

namespace {

class GoodsTest : public World {
protected:
    void SetUp() override
    {
        // The world must be up before a creature can be placed in it.
        World::SetUp();
        drinker = Place("Warrior", 5, 5, 1);
        // A fixed name makes the collected lines predictable; the name field is the creature's own
        // buffer, so it can be overwritten.
        strcpy(drinker->name, "Conan");
    }
    Creature* drinker = nullptr;
};

TEST_F(GoodsTest, Kinds)
{
    // A null skill means that the object must have none, which is checked as a null pointer, not
    // as an empty text.
    struct Case {
        const char* kind;
        const char* description;
        const char* picture;
        uint32 slots;
        const char* skill;
    } const cases[] = {
        {"potion_health", "a health potion", "add-ons/gfx/blue_potion/blue_potion", 0, nullptr},
        {"bloody_mess", "a bloody mess", "add-ons/gfx/bloody_mess/bloody_mess", 0, nullptr},
        {"sword_basic", "a sword", "add-ons/gfx/sword/sword", 0x40, "1H Sword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Object* object = Make(c.kind);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->kind, c.kind);
        EXPECT_STREQ(object->description, c.description);
        EXPECT_STREQ(object->picture, c.picture);
        EXPECT_EQ(object->slots, c.slots);
        if (c.skill)
            EXPECT_STREQ(object->skill, c.skill);
        else
            EXPECT_EQ(object->skill, nullptr);
    }
    EXPECT_FALSE(objectInfos->FindObject("bloody_mess")->ShouldPlace(1));
    EXPECT_TRUE(objectInfos->FindObject("potion_health")->ShouldPlace(1));
    // seed_giving takes pairs of a range and the wanted result, so {5, 0} makes the next roll out
    // of five come out as 0. The sword is placed on a 0 and left out on a 1, while the mess and
    // the potion are checked without a prepared roll.
    seed_giving({{5, 0}});
    EXPECT_TRUE(objectInfos->FindObject("sword_basic")->ShouldPlace(1));
    seed_giving({{5, 1}});
    EXPECT_FALSE(objectInfos->FindObject("sword_basic")->ShouldPlace(1));
}

TEST_F(GoodsTest, PotionHealsUpToTheMaximumAndSaysWhatItRolled)
{
    // A drink heals 5 plus a roll of 0 to 9. With 10 points and a roll of 2 that is 10 + 7 = 17;
    // 28 + 9 would be 37 and stops at the maximum of 30; -3 + 5 gives 2. In the last case
    // INT32_MAX - 3 + 5 passes the top of the range by 2 and would wrap to a negative number.
    struct Case {
        int before, max;
        long roll;
        int after;
    } const cases[] = {{10, 30, 2, 17}, {28, 30, 4, 30}, {-3, 30, 0, 2},
        // A damaged save's hit points at the top of the range: the cap holds, no wrap.
        {INT32_MAX - 3, INT32_MAX, 0, INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Object* potion = Make("potion_health");
        // The pair takes the maximum first, the reverse of the order in the table.
        drinker->hitpoints = {c.max, c.before};
        seed_giving({{10, c.roll}});
        potion->Use(drinker, nullptr);
        EXPECT_EQ(drinker->hitpoints.current, c.after);
        EXPECT_EQ(drinker->hitpoints.max, c.max);
        EXPECT_STREQ(potion->picture, "add-ons/gfx/empty_potion/empty_potion");
        std::vector<Line> lines = collector->Take();
        ASSERT_EQ(lines.size(), 1u);
        char expected[80];
        // The line tells what was rolled, not what was gained: at 28 of 30 it says 9 although only
        // 2 points fit.
        snprintf(expected, sizeof(expected), "*clunk* *clunk* - Conan gains %d hitpoints",
            int(5 + c.roll));
        EXPECT_EQ(lines[0].text, expected);
        EXPECT_EQ(lines[0].mode, int32(TextMode::bold));
        EXPECT_EQ(lines[0].color, (rgb_color {128, 128, 255, 255}));

        // Empty now: nothing more to drink, and no roll for it.
        srandom(9);
        long next = random();
        srandom(9);
        potion->Use(drinker, drinker);
        EXPECT_EQ(drinker->hitpoints.current, c.after);
        EXPECT_TRUE(collector->Texts().empty());
        EXPECT_EQ(random(), next);
    }
}

TEST_F(GoodsTest, PotionRecords)
{
    Object* potion = Make("potion_health");
    ScratchFile scratch("potion");
    ASSERT_EQ(potion->Save(&scratch.file), 0);
    // One byte for the potion's state comes before the 68 that an object stores anyway: 4 for the
    // id and 64 for the picture.
    EXPECT_EQ(scratch.Size(), 69);
    // Starts as neither 0 nor 1, so a read that brings nothing cannot pass for a full potion.
    uint8 first = 0xff;
    scratch.file.ReadAt(0, &first, 1);
    EXPECT_EQ(first, 0);

    potion->Use(drinker, nullptr);
    scratch.Cut(0);
    scratch.Rewind();
    ASSERT_EQ(potion->Save(&scratch.file), 0);
    scratch.file.ReadAt(0, &first, 1);
    EXPECT_EQ(first, 1);

    // Created straight from its kind and not added to the object set, so the test itself deletes
    // it at the end. It starts out full; only the loaded byte can make it empty.
    Object* loaded = objectInfos->FindObject("potion_health")->Create();
    scratch.Rewind();
    ASSERT_EQ(loaded->Load(&scratch.file), 0);
    EXPECT_EQ(loaded->id, potion->id);
    EXPECT_STREQ(loaded->picture, "add-ons/gfx/empty_potion/empty_potion");
    // Clears away the line from the first drink, which would otherwise hide whether the loaded
    // potion says anything.
    collector->Take();
    int before = drinker->hitpoints.current;
    loaded->Use(drinker, nullptr);
    EXPECT_EQ(drinker->hitpoints.current, before);
    EXPECT_TRUE(collector->Texts().empty());

    // The cuts leave the picture one byte short, then the state and the id without a picture, then
    // the state alone, then nothing.
    for (off_t cut : {68, 5, 1, 0}) { // shrinking only
        SCOPED_TRACE(cut);
        scratch.Cut(cut);
        scratch.Rewind();
        EXPECT_EQ(loaded->Load(&scratch.file), -1);
    }
    delete loaded;
}

TEST_F(GoodsTest, SwordBlowsAddStrength)
{
    Creature* target = Place("orc_basic", 6, 5);
    Object* sword = Make("sword_basic");
    // Damage is the current strength plus a roll of 0 to 4, so the blows take 3 to 7 points and
    // leave 97 down to 93.
    drinker->strength = {3, 3};
    for (long roll = 0; roll < 5; roll++) {
        SCOPED_TRACE(roll);
        // Refilled before each blow, so the orc survives and each result stands alone.
        target->hitpoints.current = 100;
        seed_giving({{5, roll}});
        sword->Use(target, drinker);
        EXPECT_EQ(target->hitpoints.current, 100 - (3 + roll));
    }
    // A damaged save's strength at the top of the range: the blow is as hard as
    // it can be, not wrapped round into a heal.
    drinker->strength.current = INT32_MAX;
    target->hitpoints.current = 100;
    // The next blow deletes the orc, so only its id can be used to look for it afterwards.
    uint32 targetId = target->id;
    // The highest roll is chosen to push the sum past the range: INT32_MAX + 4 would wrap to a
    // large negative blow.
    seed_giving({{5, 4}});
    sword->Use(target, drinker);
    EXPECT_EQ(creatures->Find(targetId), nullptr);
    drinker->strength = {3, 3};
    collector->Take();

    // Clicked in a slot, the sword has no user: a line and no blow.
    sword->Use(drinker, nullptr);
    // The drinker is the target here, so untouched hit points show that a missing user stops the
    // sword before any damage is done.
    EXPECT_EQ(drinker->hitpoints.current, drinker->hitpoints.max);
    std::vector<Line> lines = collector->Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Invalid source argument to Sword::Use()");
    EXPECT_EQ(lines[0].mode, int32(TextMode::plain));
    EXPECT_EQ(lines[0].color, std_txt);
}

TEST_F(GoodsTest, TheSwordsLineIsShownEvenOutOfSight)
{
    Creature* target = Place("orc_basic", 8, 8);
    Object* sword = Make("sword_basic");
    level.ClearTileFlags(tile_lit);
    // Enough hit points to survive, so no line about a death can join the one expected.
    target->hitpoints.current = 100;
    seed_giving({{5, 2}});
    sword->Use(target, drinker);
    // The slash is placed nowhere, so it is always shown; the victim's own line is not.
    std::vector<std::string> texts = collector->Texts();
    ASSERT_EQ(texts.size(), 1u);
    // Only the start of the line is compared, since the number after it depends on the strength
    // the Warrior was given.
    EXPECT_EQ(texts[0].rfind("Conan slashes orc for ", 0), 0u);
}

} // namespace
