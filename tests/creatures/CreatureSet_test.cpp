// SPDX-License-Identifier: MIT
#include "World.h"

#include <functional>

namespace {

// Checks the set that owns the game's creatures: how ids are given, who destroys what, how the set
// is saved and loaded, and that looking up an id agrees with the list. The plain tests use Counted
// creatures, whose destructor adds to this counter. The record tests run in the World fixture with
// real kinds, saving to a scratch file and loading into a fresh set. The index tests at the end
// change the sets step by step and compare every look-up with a plain walk. Being global, the
// counter has to be set to 0 before each use.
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
    // false keeps the id the creature already has, and next_id stays at 2. true gives it the next
    // free id.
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
    // A creature that was never added is ignored, and the count stays at 3.
    set.Remove(&stranger);
    EXPECT_EQ(set.NumCreatures(), 3);
    // Remove only takes the creature out of the set. Destroying it is then up to the caller.
    set.Remove(a);
    delete a;
    EXPECT_EQ(set.NumCreatures(), 2);

    // Deleting a has already raised the counter; from here only the player and b can count.
    g_destroyed = 0;
    set.Clear();
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(set.NumCreatures(), 0);
    Counted* c = new Counted();
    set.Add(c, true);
    // Clear also starts the ids over, so the first new creature is 2 again.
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
    // The text is compared to the letter, so any change to what the destructor prints fails here.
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
    // The next id takes 4 bytes and the kind 64. In the brackets are two empty id sets, a skill
    // count with two skills of 68 bytes each, and then 108 and 64. A last 64 bytes close the
    // record.
    EXPECT_EQ(scratch.Size(), 4 + 64 + (4 + 4 + (4 + 2 * 68) + 108 + 64) + 64);

    Place("orc_basic", 5, 5);
    Creature* rat = Place("rat_white", 6, 6);
    // Different from the 50 that Create gives, so the value can only have come from the record.
    rat->skills.SkillAt(0)->value = 77;
    // Far beyond the ids in use, to show that the counter is saved itself and not worked out from
    // the creatures.
    creatures->next_id = 57;
    // Drops the first record, so that nothing of it can remain behind the new one.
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
    // The new creature takes 57, the counter as it was saved.
    loaded.Add(next, true);
    EXPECT_EQ(next->id, 57u);
}

TEST_F(CreatureSetRecordTest, UnknownKindFailsQuietlyAndKeepsWhatCameBefore)
{
    Place("orc_basic", 5, 5);
    Creature* rat = Place("rat_white", 6, 6);
    Place("orc_basic", 7, 7);
    // Save writes whatever kind the creature names, so this puts a kind into the record that
    // creatureInfos does not know.
    rat->kind = "rat_black";
    ScratchFile scratch("creatures-unknown");
    testing::internal::CaptureStdout();
    ASSERT_EQ(creatures->Save(&scratch.file), 0);
    testing::internal::GetCapturedStdout();

    CreatureSet loaded;
    scratch.Rewind();
    testing::internal::CaptureStdout();
    EXPECT_EQ(loaded.Load(&scratch.file, creatureInfos), -1);
    // The line about loaded creatures is printed on success only.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The first orc was read before the bad entry and stays. The one after the rat is never
    // reached.
    EXPECT_EQ(loaded.NumCreatures(), 1);
}

TEST_F(CreatureSetRecordTest, EveryShortRecordFails)
{
    // One id in the inventory gives the record an id set with contents, so some cuts can fall
    // inside it.
    Place("Warrior", 3, 3, 1)->inventory.Add(4);
    Place("rat_white", 6, 6);
    ScratchFile scratch("creatures-cut");
    testing::internal::CaptureStdout();
    ASSERT_EQ(creatures->Save(&scratch.file), 0);
    testing::internal::GetCapturedStdout();
    off_t full = scratch.Size();
    // Starting at full - 1 makes a single missing byte count as a failure. Steps of 3 land at
    // varying places within the 4-byte fields.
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
    // 1 << 29 ids of 4 bytes are 2^31 bytes, one more than a signed 32-bit size can hold, and
    // INT32_MAX has no room left for any spare added to it.
    for (int32 count : {-5, 1 << 29, INT32_MAX}) {
        SCOPED_TRACE(count);
        ScratchFile scratch("creatures-idset");
        // Builds the start of a record by hand: the next id, a 64-byte kind, then the count of the
        // creature's first id set. The filler gives 32 bytes to read, far fewer than the larger
        // counts claim.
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
            // The creature that failed halfway must not be left in the set.
            EXPECT_EQ(loaded.NumCreatures(), 0);
        }
        testing::internal::GetCapturedStdout();
    }
}

} // namespace

namespace {

// What the sets' look-ups have to answer: the first entry in list order.
Creature* walk_creatures(const CreatureSet& set, uint32 id)
{
    // Going from the front gives the earliest holder when two entries share an id, which is the
    // answer the index has to match.
    for (int32 i = 0; i < set.NumCreatures(); i++)
        if (set.CreatureAt(i)->id == id)
            return set.CreatureAt(i);
    return nullptr;
}

Object* walk_objects(const ObjectSet& set, uint32 id)
{
    for (int32 i = 0; i < set.NumObjects(); i++)
        if (set.ObjectAt(i)->id == id)
            return set.ObjectAt(i);
    return nullptr;
}

} // namespace

using IdIndexTest = World;

// The id index against a walk of the lists, after every change a game makes.
TEST_F(IdIndexTest, EveryIdIsFoundAndEveryRemovedOneIsNot)
{
    // Ids removed so far. They are checked again after every later step, so one that comes back
    // through a load is noticed too.
    std::vector<uint32> goneCreatures, goneObjects;
    Dungeon deeper;
    // The second level shares both sets with the first, so changing levels must not affect what an
    // id finds.
    deeper.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
    carve_open_level(deeper, 12, 12, 2);

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps run in this order and each builds on what the earlier ones left, so moving one
    // changes the ids the others meet.
    std::vector<Step> steps = {
        {"add",
            [&] {
                Place("Warrior", 2, 2, 1);
                for (int i = 0; i < 6; i++) {
                    Place(i % 2 ? "rat_white" : "orc_basic", 3 + i, 3);
                    Make(i % 2 ? "sword_basic" : "potion_health");
                }
            }},
        {"remove",
            [&] {
                // The warrior is 1 and the monsters count from 2, so the orc placed first is 2 and
                // the rat after it is 3.
                Creature* rat = creatures->Find(3);
                goneCreatures.push_back(rat->id);
                // The tile still names the rat by id, so it is cleared before the rat goes.
                level.TileAt(rat->pos)->creature = 0;
                creatures->Remove(rat);
                delete rat;
                Object* sword = objects->Find(2);
                goneObjects.push_back(sword->id);
                level.DeleteObject(sword);
            }},
        {"remove the last added",
            [&] {
                // Removing the end of the list is its own case, as no later entry has to move
                // down.
                Object* last = objects->ObjectAt(objects->NumObjects() - 1);
                goneObjects.push_back(last->id);
                level.DeleteObject(last);
            }},
        {"level change",
            [&] {
                Creature* player = creatures->Find(1);
                level.TileAt(player->pos)->creature = 0;
                player->pos = Pos(5, 5, 2);
                deeper.TileAt(player->pos)->creature = 1;
                current_dungeon = &deeper;
                EXPECT_EQ(deeper.FindCreature(1), player);
                Place("rat_white", 7, 7);
                deeper.CreateObject("sword_basic");
            }},
        {"load",
            [&] {
                ScratchFile scratch("index-load");
                testing::internal::CaptureStdout();
                // Both sets go into one file back to back and must be loaded in the same order. A
                // failed assertion leaves only this step's function, and the checks after it still
                // run.
                ASSERT_EQ(creatures->Save(&scratch.file), 0);
                ASSERT_EQ(objects->Save(&scratch.file), 0);
                scratch.Rewind();
                // Loads into the sets already in use. Their old contents must go first, or the
                // same ids would be there twice and the look-ups below would find the wrong entry.
                ASSERT_EQ(creatures->Load(&scratch.file, creatureInfos), 0);
                ASSERT_EQ(objects->Load(&scratch.file, objectInfos), 0);
                testing::internal::GetCapturedStdout();
            }},
        {"add after load",
            [&] {
                Place("orc_basic", 8, 8);
                Make("potion_health");
            }},
        {"clear",
            [&] {
                // The ids are noted before Clear, since the creatures can no longer be asked for
                // them afterwards. Clear starts the creature ids at 2 again, so a step added after
                // this one could hand out ids that the list still counts as gone.
                for (int32 i = 0; i < creatures->NumCreatures(); i++)
                    goneCreatures.push_back(creatures->CreatureAt(i)->id);
                for (int32 i = 0; i < objects->NumObjects(); i++)
                    goneObjects.push_back(objects->ObjectAt(i)->id);
                testing::internal::CaptureStdout();
                creatures->Clear();
                objects->Clear();
                testing::internal::GetCapturedStdout();
            }},
    };

    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        // Finding each entry by its own id also shows that no two entries share one.
        for (int32 i = 0; i < creatures->NumCreatures(); i++)
            EXPECT_EQ(creatures->Find(creatures->CreatureAt(i)->id), creatures->CreatureAt(i));
        for (int32 i = 0; i < objects->NumObjects(); i++)
            EXPECT_EQ(objects->Find(objects->ObjectAt(i)->id), objects->ObjectAt(i));
        for (uint32 id : goneCreatures)
            EXPECT_EQ(creatures->Find(id), nullptr) << id;
        for (uint32 id : goneObjects)
            EXPECT_EQ(objects->Find(id), nullptr) << id;
        // Tries 0 and a few ids that have not been given out as well, where both the index and the
        // walk must answer null.
        for (uint32 id = 0; id < creatures->next_id + 3; id++)
            EXPECT_EQ(creatures->Find(id), walk_creatures(*creatures, id)) << id;
        for (uint32 id = 0; id < objects->next_id + 3; id++)
            EXPECT_EQ(objects->Find(id), walk_objects(*objects, id)) << id;
    }
    // The second level ends with this test, so the global must not be left pointing at it.
    current_dungeon = &level;
}

// A damaged game may hold one id twice: the look-up answers as the walk did,
// and the second holder is found once the first is gone.
TEST(CreatureSetTest, AnIdHeldTwiceIsFoundInListOrder)
{
    CreatureSet set;
    Counted* first = new Counted();
    Counted* second = new Counted();
    first->id = second->id = 7;
    set.Add(first, false);
    // false keeps the 7, which is how two creatures come to share an id.
    set.Add(second, false);
    EXPECT_EQ(set.Find(7), first);
    set.Remove(first);
    delete first;
    // Taking out the first holder must not drop the id altogether: the look-up has to move on to
    // the next one in the list.
    EXPECT_EQ(set.Find(7), second);
    set.Remove(second);
    delete second;
    EXPECT_EQ(set.Find(7), nullptr);
}
