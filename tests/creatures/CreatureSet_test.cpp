#include "World.h"

namespace {

int g_destroyed = 0;

class Counted : public Creature {
public:
    Counted() : Creature("counted", nullptr) {}
    ~Counted() override { g_destroyed++; }
};

TEST(CreatureSetTest, IdsStartAtTwoAndThePlayerKeepsOne)
{
    CreatureSet set;
    Counted* player = new Counted();
    player->id = 1;
    set.Add(player, false);
    EXPECT_EQ(set.next_id, 2u);
    Counted* a = new Counted();
    Counted* b = new Counted();
    set.Add(a, true);
    set.Add(b, true);
    EXPECT_EQ(a->id, 2u);
    EXPECT_EQ(b->id, 3u);
    EXPECT_EQ(set.Find(1), player);
    EXPECT_EQ(set.Find(99), nullptr);
    EXPECT_EQ(set.CreatureAt(0), player);

    Counted stranger;
    set.Remove(&stranger);
    EXPECT_EQ(set.NumCreatures(), 3);
    set.Remove(a);
    delete a;
    EXPECT_EQ(set.NumCreatures(), 2);

    g_destroyed = 0;
    set.Clear();
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(set.NumCreatures(), 0);
    Counted* c = new Counted();
    set.Add(c, true);
    EXPECT_EQ(c->id, 2u);
}

TEST(CreatureSetTest, DestructorSaysHowManyAndDestroysThem)
{
    g_destroyed = 0;
    testing::internal::CaptureStdout();
    {
        CreatureSet set;
        set.Add(new Counted(), true);
        set.Add(new Counted(), true);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "~CreatureSet() - 2 creatues\n");
    EXPECT_EQ(g_destroyed, 2);
}

using CreatureSetRecordTest = World;

TEST_F(CreatureSetRecordTest, PlayerOnlyRecordAndRoundTrip)
{
    Creature* player = Place("Warrior", 3, 3, 1);
    strcpy(player->name, "Conan");
    ScratchFile scratch("creatures-player");
    testing::internal::CaptureStdout();
    ASSERT_EQ(creatures->Save(&scratch.file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "saved 1 creatures\n");
    EXPECT_EQ(scratch.Size(), 4 + 64 + (4 + 4 + (4 + 2 * 68) + 108 + 64) + 64);

    Place("orc_basic", 5, 5);
    Creature* rat = Place("rat_white", 6, 6);
    rat->skills.SkillAt(0)->value = 77;
    creatures->next_id = 57;
    scratch.Cut(0);
    scratch.Rewind();
    testing::internal::CaptureStdout();
    ASSERT_EQ(creatures->Save(&scratch.file), 0);
    testing::internal::GetCapturedStdout();

    CreatureSet loaded;
    scratch.Rewind();
    testing::internal::CaptureStdout();
    ASSERT_EQ(loaded.Load(&scratch.file, creatureInfos), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loaded 3 creatures\n");
    ASSERT_EQ(loaded.NumCreatures(), 3);
    EXPECT_EQ(loaded.CreatureAt(0)->id, 1u);
    EXPECT_STREQ(loaded.CreatureAt(0)->name, "Conan");
    EXPECT_STREQ(loaded.CreatureAt(0)->kind, "Warrior");
    EXPECT_STREQ(loaded.CreatureAt(1)->kind, "orc_basic");
    EXPECT_EQ(loaded.CreatureAt(2)->skills.SkillAt(0)->value, 77);
    EXPECT_EQ(loaded.CreatureAt(2)->pos, Pos(6, 6, 1));
    Counted* next = new Counted();
    loaded.Add(next, true);
    EXPECT_EQ(next->id, 57u);
}

TEST_F(CreatureSetRecordTest, UnknownKindFailsQuietlyAndKeepsWhatCameBefore)
{
    Place("orc_basic", 5, 5);
    Creature* rat = Place("rat_white", 6, 6);
    Place("orc_basic", 7, 7);
    rat->kind = "rat_black";
    ScratchFile scratch("creatures-unknown");
    testing::internal::CaptureStdout();
    ASSERT_EQ(creatures->Save(&scratch.file), 0);
    testing::internal::GetCapturedStdout();

    CreatureSet loaded;
    scratch.Rewind();
    testing::internal::CaptureStdout();
    EXPECT_EQ(loaded.Load(&scratch.file, creatureInfos), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(loaded.NumCreatures(), 1);
}

TEST_F(CreatureSetRecordTest, EveryShortRecordFails)
{
    Place("Warrior", 3, 3, 1)->inventory.Add(4);
    Place("rat_white", 6, 6);
    ScratchFile scratch("creatures-cut");
    testing::internal::CaptureStdout();
    ASSERT_EQ(creatures->Save(&scratch.file), 0);
    testing::internal::GetCapturedStdout();
    off_t full = scratch.Size();
    for (off_t cut = full - 1; cut >= 0; cut -= 3) { // shrinking only
        SCOPED_TRACE(cut);
        scratch.Cut(cut);
        scratch.Rewind();
        testing::internal::CaptureStdout();
        {
            CreatureSet loaded;
            EXPECT_EQ(loaded.Load(&scratch.file, creatureInfos), -1);
        }
        testing::internal::GetCapturedStdout();
    }
}

// An id set whose count is negative or beyond the file fails without a huge allocation.
TEST_F(CreatureSetRecordTest, BogusIdSetCountsFail)
{
    for (int32 count : {-5, 1 << 29, INT32_MAX}) {
        SCOPED_TRACE(count);
        ScratchFile scratch("creatures-idset");
        uint32 next = 3;
        scratch.file.Write(&next, 4);
        char kind[64] = "rat_white";
        scratch.file.Write(kind, 64);
        scratch.file.Write(&count, 4);
        uint32 filler[8] = {};
        scratch.file.Write(filler, sizeof(filler));
        scratch.Rewind();
        testing::internal::CaptureStdout();
        {
            CreatureSet loaded;
            EXPECT_EQ(loaded.Load(&scratch.file, creatureInfos), -1);
            EXPECT_EQ(loaded.NumCreatures(), 0);
        }
        testing::internal::GetCapturedStdout();
    }
}

} // namespace
