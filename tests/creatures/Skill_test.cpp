// SPDX-License-Identifier: MIT
#include "World.h"

namespace {

// One throw of Test: the skill's value, the rolls out of 100 it is fed, whether it passes, and the
// value it is left with.
struct SkillCase {
    int value;
    long roll;
    long second; // -1: no second roll is drawn
    bool passes;
    int valueAfter;
};

TEST(SkillTest, TestRollsAndLearns)
{
    // A roll passes when it is above 0 and below the value, so at 50 the rolls 1 and 49 pass while
    // 0 and 50 fail. From 96 up a second roll is drawn, whether or not the first passed, and the
    // value grows by one if that roll is greater: 97 then 51 lifts 50 to 51. Since a roll is at
    // most 99, learning stops at 99.
    const SkillCase cases[] = {
        {50, 0, -1, false, 50},
        {50, 1, -1, true, 50},
        {50, 49, -1, true, 50},
        {50, 50, -1, false, 50},
        {50, 95, -1, false, 50},
        {50, 97, 51, false, 51},
        {50, 97, 30, false, 50},
        {50, 96, 50, false, 50}, // equal is not greater
        {98, 97, 99, true, 99},
        {99, 99, 99, false, 99},
        {0, 98, 1, false, 1},
        {0, 50, -1, false, 0},
        {100, 99, 99, true, 100},
        {100, 0, -1, false, 100},
    };
    for (const SkillCase& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "value " << c.value << " roll " << c.roll << " then " << c.second);
        // Only the rolls the case expects are prepared, one or two.
        if (c.second >= 0)
            seed_giving({{100, c.roll}, {100, c.second}});
        else
            seed_giving({{100, c.roll}});
        Skill skill("Claw", c.value);
        EXPECT_EQ(skill.Test(), c.passes);
        EXPECT_EQ(skill.value, c.valueAfter);
        // Exactly the rolls the case names were drawn.
        long next = random();
        if (c.second >= 0)
            seed_giving({{100, c.roll}, {100, c.second}});
        else
            seed_giving({{100, c.roll}});
        // The same seed is set again and the expected number of rolls thrown away. If Test drew
        // one more or one fewer, the number after them would not match.
        random();
        if (c.second >= 0)
            random();
        EXPECT_EQ(next, random());
    }
}

TEST(SkillTest, NamesCompareExactly)
{
    SkillSet set;
    EXPECT_EQ(set.Find("Claw"), nullptr);
    set.Add(new Skill("Hand to hand", 50));
    set.Add(new Skill("1H Sword", 40));
    EXPECT_EQ(set.Find("1H Sword"), set.SkillAt(1));
    // Upper and lower case count as different.
    EXPECT_EQ(set.Find("1h sword"), nullptr);
    EXPECT_EQ(set.Find(nullptr), nullptr);
    // Places outside the set give null, at either end.
    EXPECT_EQ(set.SkillAt(2), nullptr);
    EXPECT_EQ(set.SkillAt(-1), nullptr);

    Skill longName("A skill whose name runs on and on well past the sixty-three characters", 5);
    EXPECT_EQ(strlen(longName.name), 63u);
}

TEST(SkillTest, RecordReplacesTheSkillsHeld)
{
    ScratchFile scratch("skills");
    SkillSet saved;
    EXPECT_EQ(saved.Save(&scratch.file), 0);
    // With no skills the record is the count alone.
    EXPECT_EQ(scratch.Size(), 4);
    scratch.Rewind();
    // The second record must start in an empty file, or its size could not be read off the file.
    scratch.Cut(0);

    saved.Add(new Skill("Hand to hand", 61));
    saved.Add(new Skill("1H Sword", 52));
    ASSERT_EQ(saved.Save(&scratch.file), 0);
    // The count and two skills, each with a 64-byte name and a 4-byte value: 4 + 2 * 68.
    EXPECT_EQ(scratch.Size(), 140);

    SkillSet loaded;
    // As many skills as the record holds, under other names, so it is the names below that show
    // the old ones are gone.
    loaded.Add(new Skill("Claw", 50));
    loaded.Add(new Skill("Sword", 40));
    scratch.Rewind();
    ASSERT_EQ(loaded.Load(&scratch.file), 0);
    ASSERT_EQ(loaded.NumItems(), 2);
    EXPECT_STREQ(loaded.SkillAt(0)->name, "Hand to hand");
    EXPECT_EQ(loaded.SkillAt(0)->value, 61);
    EXPECT_STREQ(loaded.SkillAt(1)->name, "1H Sword");
    EXPECT_EQ(loaded.SkillAt(1)->value, 52);
}

TEST(SkillTest, DamagedCountsFailWithoutReadingOn)
{
    // 1 << 30 is chosen with care: times 68 bytes it is a multiple of 2^32, so in 32 bits the size
    // needed would come out as 0 and seem to fit. The count 3 is merely two skills too many.
    for (int32 count : {-1, INT32_MIN, 3, 1 << 30, INT32_MAX}) {
        SCOPED_TRACE(count);
        ScratchFile scratch("skills-count");
        scratch.file.Write(&count, 4);
        Skill skill("Claw", 50);
        skill.Save(&scratch.file); // one record follows, whatever the count says
        scratch.Rewind();
        SkillSet loaded;
        EXPECT_EQ(loaded.Load(&scratch.file), -1);
        // The one real skill may or may not have been taken before the failure; more than that
        // would have been made from bytes that are not there.
        EXPECT_LE(loaded.NumItems(), 1);
    }
}

TEST(SkillTest, CountBeyondTheBytesLeftIsRefusedBeforeReading)
{
    ScratchFile scratch("skills-short");
    SkillSet saved;
    saved.Add(new Skill("Hand to hand", 61));
    saved.Add(new Skill("1H Sword", 52));
    saved.Save(&scratch.file);
    // Keeps the count of 2, the first skill whole and 30 bytes of the second: 98 bytes are left
    // where 136 are needed.
    scratch.Cut(4 + 68 + 30);
    scratch.Rewind();
    SkillSet loaded;
    // The count claims more than is left, so nothing is read at all.
    EXPECT_EQ(loaded.Load(&scratch.file), -1);
    EXPECT_EQ(loaded.NumItems(), 0);
}

} // namespace
