// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/IdSet.h"
#include "platform/storage/File.h"

namespace {

// Checks a growing set of ids in memory and then as a record on disk. Ids reads a set back by
// index until ID answers 0, so an id of 0 would cut the result short. The record tests share a
// fixture that gives each test its own scratch path; they either save a set and load it again, or
// write raw bytes and load those. Save and Load answer 0 on success and -4002 on failure.
std::vector<uint32> Ids(const IdSet& set)
{
    std::vector<uint32> ids;
    for (int i = 0; set.ID(i) != 0; i++)
        ids.push_back(set.ID(i));
    return ids;
}

TEST(IdSet, AddKeepsOrderAndGrows)
{
    IdSet set;
    EXPECT_EQ(set.Capacity(), 4);
    for (uint32 id : {5u, 6u, 7u, 8u, 9u})
        set.Add(id);
    // 6 is already held, so the set must stay at five ids in their first order. The capacity
    // doubled from 4 to 8 when the fifth id came in.
    set.Add(6);
    EXPECT_EQ(Ids(set), (std::vector<uint32> {5, 6, 7, 8, 9}));
    EXPECT_EQ(set.Capacity(), 8);
    EXPECT_EQ(set.ID(-1), 0u);
    EXPECT_EQ(set.ID(5), 0u);
}

TEST(IdSet, Remove)
{
    // Removing from the front, the middle and the end must close the gap without reordering. 9 was
    // never added, so removing it changes nothing.
    const struct {
        uint32 removed;
        std::vector<uint32> left;
    } cases[] = {{5, {6, 7, 8}}, {7, {5, 6, 8}}, {8, {5, 6, 7}}, {9, {5, 6, 7, 8}}};
    for (const auto& c : cases) {
        IdSet set;
        for (uint32 id : {5u, 6u, 7u, 8u})
            set.Add(id);
        set.Remove(c.removed);
        EXPECT_EQ(Ids(set), c.left) << c.removed;
        EXPECT_EQ(set.Capacity(), 4);
    }
}

class IdSetRecord : public testing::Test {
protected:
    void SetUp() override
    {
        path = testing::TempDir() + "idset_record_"
            + testing::UnitTest::GetInstance()->current_test_info()->name();
        remove(path.c_str());
    }
    void TearDown() override { remove(path.c_str()); }

    void WriteBytes(const std::vector<uint8>& bytes)
    {
        BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
        ASSERT_EQ(file.InitCheck(), B_OK);
        ASSERT_EQ(file.Write(bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    off_t FileSize()
    {
        BFile file(path.c_str(), B_READ_ONLY);
        // Stays -1 if the file cannot be opened, which no expected size equals.
        off_t size = -1;
        file.GetSize(&size);
        return size;
    }

    std::string path;
};

TEST_F(IdSetRecord, RoundTrips)
{
    // A record is a 4-byte count and 4 bytes per id, so three ids take 4 + 3 * 4 = 16 bytes. A
    // loaded set has room for its count plus four more: 3 gives 7 and 9 gives 13.
    const struct {
        std::vector<uint32> ids;
        off_t bytes;
        int32 capacity;
    } cases[] = {{{}, 4, 4}, {{3, 1, 2}, 16, 7}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 40, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids.size());
        IdSet set;
        for (uint32 id : c.ids)
            set.Add(id);
        {
            // The inner block closes the file before its size is taken and it is opened again for
            // reading.
            BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
            EXPECT_EQ(set.Save(&file), 0);
        }
        EXPECT_EQ(FileSize(), c.bytes);
        IdSet loaded;
        // An id held before the load must be gone after it: Load replaces and does not append.
        loaded.Add(77);
        BFile file(path.c_str(), B_READ_ONLY);
        EXPECT_EQ(loaded.Load(&file), 0);
        EXPECT_EQ(Ids(loaded), c.ids);
        EXPECT_EQ(loaded.Capacity(), c.capacity);
    }
}

TEST_F(IdSetRecord, LittleEndianLayout)
{
    IdSet set;
    set.Add(0x01020304);
    {
        BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
        ASSERT_EQ(set.Save(&file), 0);
    }
    BFile file(path.c_str(), B_READ_ONLY);
    uint8 bytes[8] = {};
    ASSERT_EQ(file.Read(bytes, 8), 8);
    // The count 1 comes first, then the id 0x01020304 with its lowest byte, 4, in front.
    const uint8 expected[8] = {1, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(0, memcmp(bytes, expected, 8));
}

// Damaged records: a short count, short ids, a negative count, a count the
// rest of the file cannot hold (rejected before anything is allocated).
TEST_F(IdSetRecord, DamagedRecords)
{
    const struct {
        const char* what;
        std::vector<uint8> bytes;
    } cases[] = {
        {"empty", {}},
        {"short count", {1, 0}},
        {"short ids", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"negative count", {0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}},
        {"huge count", {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(c.bytes);
        IdSet set;
        BFile file(path.c_str(), B_READ_ONLY);
        EXPECT_EQ(set.Load(&file), -4002);
        // A count of 3 would give room for 3 + 4 = 7, so the bound allows for the short ids case
        // but not for room sized by the huge count.
        EXPECT_LE(set.Capacity(), 7);
    }
}

TEST_F(IdSetRecord, WriteFailures)
{
    IdSet set;
    set.Add(1);
    // Opening creates the file but gives no right to write, so the failure comes from the write
    // inside Save.
    BFile readOnly(path.c_str(), B_READ_ONLY | B_CREATE_FILE);
    EXPECT_EQ(set.Save(&readOnly), -4002);
    EXPECT_EQ(set.Save(nullptr), -4002);
    EXPECT_EQ(set.Load(nullptr), -4002);
}

} // namespace
