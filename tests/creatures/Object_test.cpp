// SPDX-License-Identifier: MIT
#include "World.h"

namespace {

// The smallest object that can be put in a set: it needs no plug-in, so the set can be tested
// without a world.
class Pebble : public Object {
public:
    Pebble() : Object("a pebble") { kind = "pebble"; }
};

TEST(ObjectSetTest, IdsAreHandedOutOnceAndStartOverOnlyAfterClear)
{
    ObjectSet set;
    // Adding null is ignored and uses up no id.
    set.Add(nullptr);
    EXPECT_EQ(set.NumObjects(), 0);
    // Counting starts at 1 because 0 stands for no object, which is also why Find(0) gives null
    // below.
    EXPECT_EQ(set.next_id, 1u);

    Pebble* first = new Pebble();
    Pebble* second = new Pebble();
    set.Add(first);
    set.Add(second);
    EXPECT_EQ(first->id, 1u);
    EXPECT_EQ(second->id, 2u);

    // Remove hands the object back without deleting it, so the caller must do that.
    EXPECT_TRUE(set.Remove(first));
    delete first;
    Pebble* third = new Pebble();
    set.Add(third);
    // The freed id 1 is not given out again. A tile or an inventory may still hold it, and would
    // otherwise point at a different object.
    EXPECT_EQ(third->id, 3u);
    EXPECT_EQ(set.Find(2), second);
    EXPECT_EQ(set.Find(1), nullptr);
    EXPECT_EQ(set.Find(0), nullptr);

    // Never added to the set, so Remove must refuse it and leave the other two alone.
    Pebble stranger;
    EXPECT_FALSE(set.Remove(&stranger));
    EXPECT_FALSE(set.Remove(nullptr));
    EXPECT_EQ(set.NumObjects(), 2);

    set.Clear();
    EXPECT_EQ(set.NumObjects(), 0);
    Pebble* again = new Pebble();
    set.Add(again);
    EXPECT_EQ(again->id, 1u);
}

TEST(ObjectSetTest, EmptySetRecordIsNextIdAndEndMarker)
{
    ScratchFile scratch("empty-objects");
    ObjectSet set;
    // Save and Load report on standard output, so it is captured. The captured text must be
    // fetched before the next capture, since only one can be open at a time.
    testing::internal::CaptureStdout();
    EXPECT_EQ(set.Save(&scratch.file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "0 objects saved\n");
    // 4 bytes of next_id and a kind field of 64 zero bytes, which ends the record.
    EXPECT_EQ(scratch.Size(), 68);
}

using ObjectRecordTest = World;

// Writes an object set record by hand: next_id, then (kind, id, picture) entries.
void write_record(BFile& file, uint32 nextId, std::vector<std::pair<const char*, uint32>> entries)
{
    file.Write(&nextId, 4);
    for (auto [kind, id] : entries) {
        char field[64] = {};
        // Copies at most 63 characters into a zeroed field, so the kind is terminated whatever its
        // length.
        strncpy(field, kind, 63);
        file.Write(field, 64);
        // Id and picture are the whole of a plain object's part. A kind that stores more, such as
        // the potion with its leading state byte, cannot be written with this helper.
        file.Write(&id, 4);
        char picture[64] = {};
        snprintf(picture, sizeof(picture), "pictures/%u", unsigned(id));
        file.Write(picture, 64);
    }
    // An empty kind takes the place of the next entry and tells Load to stop.
    char end[64] = {};
    file.Write(end, 64);
}

TEST_F(ObjectRecordTest, LoadKeepsStoredIdsAndNextId)
{
    ScratchFile scratch("objects-3-7");
    write_record(scratch.file, 10, {{"sword_basic", 3}, {"bloody_mess", 7}});
    scratch.Rewind();
    testing::internal::CaptureStdout();
    ASSERT_EQ(objects->Load(&scratch.file, objectInfos), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 objects loaded\n");
    ASSERT_EQ(objects->NumObjects(), 2);
    EXPECT_EQ(objects->ObjectAt(0)->id, 3u);
    EXPECT_STREQ(objects->ObjectAt(0)->kind, "sword_basic");
    EXPECT_STREQ(objects->ObjectAt(0)->picture, "pictures/3");
    // The record holds no description, so this text can only come from the kind's plug-in.
    EXPECT_STREQ(objects->ObjectAt(0)->description, "a sword");
    EXPECT_EQ(objects->ObjectAt(1)->id, 7u);
    Pebble* next = new Pebble();
    objects->Add(next);
    // The stored next_id decides, not the highest id found: the new object gets 10, not 8.
    EXPECT_EQ(next->id, 10u);
}

TEST_F(ObjectRecordTest, UnknownKindStopsTheLoadAndKeepsWhatCameBefore)
{
    ScratchFile scratch("objects-unknown");
    write_record(scratch.file, 5, {{"sword_basic", 1}, {"wand_of_nothing", 2}, {"sword_basic", 3}});
    scratch.Rewind();
    testing::internal::CaptureStdout();
    // The kind decides how long an entry is, 68 bytes for a sword but 69 for a potion, so nothing
    // behind an unknown kind can be found. The third entry is valid but must not be loaded.
    EXPECT_EQ(objects->Load(&scratch.file, objectInfos), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "matching object add-on not loaded for [wand_of_nothing]\n");
    ASSERT_EQ(objects->NumObjects(), 1);
    EXPECT_EQ(objects->ObjectAt(0)->id, 1u);
}

TEST_F(ObjectRecordTest, RoundTripKeepsKindsIdsAndPictures)
{
    Object* sword = Make("sword_basic");
    Object* potion = Make("potion_health");
    // Differs from the picture the kind gives a new sword, so finding it again shows that it came
    // from the record.
    strcpy(sword->picture, "add-ons/gfx/sword/sword.bent");
    potion->Use(nullptr, nullptr); // no target: stays full

    ScratchFile scratch("objects-round");
    testing::internal::CaptureStdout();
    ASSERT_EQ(objects->Save(&scratch.file), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 objects saved\n");
    // next_id, then for each object a 64-byte kind and its own part, 68 for the sword and 69 for
    // the potion, then the end marker: 4 + 132 + 133 + 64 = 333.
    EXPECT_EQ(scratch.Size(), 4 + (64 + 68) + (64 + 69) + 64);

    ObjectSet loaded;
    scratch.Rewind();
    testing::internal::CaptureStdout();
    ASSERT_EQ(loaded.Load(&scratch.file, objectInfos), 0);
    // Load's report is not checked here, but it has to be fetched to close the capture.
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(loaded.NumObjects(), 2);
    EXPECT_EQ(loaded.next_id, objects->next_id);
    EXPECT_EQ(loaded.ObjectAt(0)->id, sword->id);
    EXPECT_STREQ(loaded.ObjectAt(0)->picture, "add-ons/gfx/sword/sword.bent");
    EXPECT_EQ(loaded.ObjectAt(0)->slots, 0x40u);
    EXPECT_STREQ(loaded.ObjectAt(1)->kind, "potion_health");
}

// Every cut of a valid record fails with -1 and never crashes or hangs.
TEST_F(ObjectRecordTest, EveryShortRecordFails)
{
    // A sword and a potion give entries of both lengths, so the cuts also fall inside the potion's
    // extra byte.
    Make("sword_basic");
    Make("potion_health");
    ScratchFile scratch("objects-cut");
    testing::internal::CaptureStdout();
    ASSERT_EQ(objects->Save(&scratch.file), 0);
    testing::internal::GetCapturedStdout();
    off_t full = scratch.Size();
    for (off_t cut = full - 1; cut >= 0; cut--) { // shrinking only
        SCOPED_TRACE(cut);
        scratch.Cut(cut);
        scratch.Rewind();
        ObjectSet loaded;
        testing::internal::CaptureStdout();
        EXPECT_EQ(loaded.Load(&scratch.file, objectInfos), -1);
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(ObjectRecordTest, ObjectsWithoutKindAreLeftOutInsteadOfEndingTheRecordEarly)
{
    Make("sword_basic");
    Pebble* nameless = new Pebble();
    // Written out, a missing kind would be 64 zero bytes, the same as the end marker, and the
    // sword after it would be lost on loading.
    nameless->kind = nullptr;
    objects->Add(nameless);
    Make("sword_basic");

    ScratchFile scratch("objects-nameless");
    testing::internal::CaptureStdout();
    ASSERT_EQ(objects->Save(&scratch.file), 0);
    testing::internal::GetCapturedStdout();
    ObjectSet loaded;
    scratch.Rewind();
    testing::internal::CaptureStdout();
    ASSERT_EQ(loaded.Load(&scratch.file, objectInfos), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "2 objects loaded\n");
    // The ids given were 1, 2 and 3. Leaving out the second does not renumber the third.
    EXPECT_EQ(loaded.ObjectAt(1)->id, 3u);
}

} // namespace
