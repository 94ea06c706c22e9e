// SPDX-License-Identifier: MIT
#include "tests/creatures/World.h"

#include "core/RecordStatus.h"
#include "tests/dungeon/TextMap.h"

#include <algorithm>
#include <functional>

namespace {

// Saves levels to a scratch file, alters the bytes where a test calls for it, and checks what
// reading them back yields. A record is a 24-byte header of six 32-bit values (mark, major and
// minor version, width, height, level number) followed by 72 bytes per tile, and the tests compute
// their patch offsets from that. Load mends certain damaged tiles, whereas LoadStrict refuses the
// whole record. The file keeps one position for reading and writing, so a rewind is needed between
// saving and loading.
class LevelRecordTest : public World {
protected:
    // A 128 x 128 level with something on every kind of field.
    void Fill()
    {
        // The index of a tile decides its contents, so neighbouring tiles differ and a shifted or
        // swapped tile shows up. Tile 27, for example, is seen and has the 7 items 270 to 276.
        carve_open_level(level, 128, 128, 3);
        for (int i = 0; i < 128 * 128; i++) {
            Tile& tile = level.tiles[i];
            tile.flags |= (i % 3 == 0) ? int32(tile_seen) : 0;
            // Tile 0 also gets 0, so the first tile with a creature is 97.
            tile.creature = (i % 97 == 0) ? uint32(i) : 0;
            for (int k = 0; k < i % 10; k++)
                tile.AddItem(uint32(i * 10 + k));
            snprintf(tile.picture, sizeof(tile.picture), "gfx/p%d", i % 1000);
        }
    }
    std::string Load(Dungeon& into, int expected)
    {
        // Saving leaves the position at the end of the file, where a load would find nothing.
        scratch.Rewind();
        testing::internal::CaptureStdout();
        // An EXPECT carries on after a failure, so the capture started above is ended in either
        // case.
        EXPECT_EQ(into.Load(&scratch.file), expected);
        return testing::internal::GetCapturedStdout();
    }
    void WriteHeader(uint32 mark, int32 major, int32 minor, int32 width, int32 height)
    {
        // Emptying the file first ensures that no tiles of an earlier record follow the new
        // header.
        scratch.Cut(0);
        scratch.Rewind();
        int32 header[6] = {int32(mark), major, minor, width, height, 3};
        scratch.file.Write(header, sizeof(header));
    }

    // The ids of the creatures that exist, as a saved game's reading takes them.
    std::vector<uint32> CreatureIds()
    {
        std::vector<uint32> ids;
        for (int32 i = 0; i < creatures->NumCreatures(); i++)
            ids.push_back(creatures->CreatureAt(i)->id);
        // LoadStrict is given the ids in ascending order, whatever order the creatures are stored
        // in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    ScratchFile scratch {"level"};
};

TEST_F(LevelRecordTest, RoundTripOfAFullLevel)
{
    Fill();
    ASSERT_EQ(level.Save(&scratch.file), 0);
    // 24 header bytes plus 128 * 128 tiles of 72 bytes: 24 + 1179648.
    EXPECT_EQ(scratch.Size(), 1179672);
    uint8 mark[4];
    scratch.file.ReadAt(0, mark, 4);
    // These are the letters G, N, U, D: the constant 'DUNG' has D in its highest byte, and
    // little-endian storage puts the lowest byte first.
    EXPECT_EQ(std::vector<uint8>(mark, mark + 4), (std::vector<uint8> {0x47, 0x4E, 0x55, 0x44}));

    Dungeon loaded;
    loaded.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
    EXPECT_EQ(Load(loaded, 0), "loading dungeon\ncomparing 1.0 to 1.0\nload dungeon ok\n");
    EXPECT_EQ(loaded.Width(), 128);
    EXPECT_EQ(loaded.Height(), 128);
    EXPECT_EQ(loaded.Level(), 3);
    for (int i = 0; i < 128 * 128; i++) {
        const Tile& a = level.tiles[i];
        const Tile& b = loaded.tiles[i];
        ASSERT_STREQ(a.picture, b.picture) << i;
        ASSERT_EQ(a.flags, b.flags) << i;
        ASSERT_EQ(a.creature, b.creature) << i;
        ASSERT_EQ(a.num_items, b.num_items) << i;
        for (int k = 0; k < a.num_items; k++)
            ASSERT_EQ(a.items[k], b.items[k]) << i;
    }
}

// A level read over one whose sight was known: what the record holds lit is
// cleared by the next turn like anything else.
TEST_F(LevelRecordTest, ClearLitAfterALoadClearsWhatTheRecordHeldLit)
{
    // Small, so the second reading is likely to get the first one's memory back.
    carve_open_level(level, 16, 16, 3);
    // Every fifth of the 256 tiles is saved lit, which makes 52 spread over the level.
    for (int i = 0; i < 16 * 16; i += 5)
        level.tiles[i].flags |= tile_lit;
    ASSERT_EQ(level.Save(&scratch.file), 0);

    Dungeon loaded;
    loaded.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
    Load(loaded, 0);
    loaded.ClearLit();
    // This gives the level a set of lit squares of its own. If the next load kept any memory of
    // that set, ClearLit could visit those squares alone and miss the ones lit by the record.
    loaded.DoLOS(Pos(8, 8, 3), 2.7f, tile_lit | tile_seen, none);
    Load(loaded, 0);
    loaded.ClearLit();
    EXPECT_EQ(CountMarks(loaded, tile_lit), 0);
}

TEST_F(LevelRecordTest, WrongMarkAndEmptyStream)
{
    Dungeon loaded;
    EXPECT_EQ(Load(loaded, -1), "loading dungeon\n");
    // The mark with its bytes reversed must not be accepted as a record in another byte order.
    WriteHeader('GNUD', 1, 0, 2, 2);
    EXPECT_EQ(Load(loaded, -1), "loading dungeon\nfile corrupted, begin_mark not found\n");
    EXPECT_EQ(loaded.tiles, nullptr);
    scratch.Cut(10);
    WriteHeader('DUNG', 1, 0, 2, 2);
    // Ten bytes hold the whole mark but not the whole header, so the result is that of an empty
    // file, without the message about the mark.
    scratch.Cut(10);
    EXPECT_EQ(Load(loaded, -1), "loading dungeon\n");
    EXPECT_EQ(loaded.TileAt(Pos(0, 0, 3)), nullptr);
}

TEST_F(LevelRecordTest, OtherVersionsAreRefused)
{
    // A higher minor version is refused just like a higher major one. The file has no tiles, so
    // getting -4001 rather than -4002 shows that the version is judged first.
    for (auto [major, minor] : {std::pair {1, 1}, std::pair {2, 0}}) {
        WriteHeader('DUNG', major, minor, 2, 2);
        Dungeon loaded;
        char expected[96];
        snprintf(expected, sizeof(expected),
            "loading dungeon\ncomparing %d.%d to 1.0\ninvalid version\n", major, minor);
        EXPECT_EQ(Load(loaded, -4001), expected);
        EXPECT_EQ(loaded.tiles, nullptr);
    }
}

TEST_F(LevelRecordTest, TileArrayCutShort)
{
    Fill();
    ASSERT_EQ(level.Save(&scratch.file), 0);
    // The cuts leave no tile at all, 100 whole tiles and 13 bytes of the next, and everything but
    // the last byte.
    for (off_t size : {off_t(24), off_t(24 + 72 * 100 + 13), off_t(1179672 - 1)}) {
        SCOPED_TRACE(size);
        scratch.Cut(size);
        Dungeon loaded;
        std::string printed = Load(loaded, -4002);
        EXPECT_EQ(printed.find("load dungeon ok"), std::string::npos);
    }
}

// Sizes a record cannot hold are refused before anything that big is allocated.
TEST_F(LevelRecordTest, BogusSizesFailWithoutAllocating)
{
    struct Case {
        // The sizes cover negative and zero sides, products that overflow 32 bits, about 1.2 GB of
        // tiles for 4096 x 4096, and 128 x 129, which is one row of 9216 bytes more than the file
        // holds.
        int32 width, height;
    } const cases[] = {{-1, 128}, {128, -5}, {0, 7}, {INT32_MAX, INT32_MAX}, {100000, 100000},
        {4096, 4096}, {128, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        WriteHeader('DUNG', 1, 0, c.width, c.height);
        std::vector<uint8> tiles(128 * 128 * 72, 0);
        scratch.file.Write(tiles.data(), tiles.size());
        Dungeon loaded;
        Load(loaded, -4002);
        EXPECT_EQ(loaded.tiles, nullptr);
        // Callers that walk Width() x Height() squares find nothing to walk.
        EXPECT_EQ(int64(loaded.Width()) * loaded.Height(), 0);
    }
}

// A level read over one that had tiles keeps no tiles of the old size.
TEST_F(LevelRecordTest, AFailedLoadOverALevelLeavesNoOldTiles)
{
    carve_open_level(level, 4, 4, 3);
    // The refused header names a larger grid than the old 4 x 4 one. Keeping the old tiles with
    // the new size would let the lookup of (100,100) below run past them.
    WriteHeader('DUNG', 2, 0, 128, 128);
    Load(level, -4001);
    EXPECT_EQ(level.tiles, nullptr);
    EXPECT_EQ(level.TileAt(Pos(100, 100, 3)), nullptr);
}

TEST_F(LevelRecordTest, DamagedTilesAreMadeSafe)
{
    carve_open_level(level, 4, 4, 3);
    ASSERT_EQ(level.Save(&scratch.file), 0);
    Tile bad;
    // All 24 bytes are filled, leaving no terminator; the load has to end the string in the last
    // byte, hence the length of 23.
    memset(bad.picture, 'x', sizeof(bad.picture));
    // Item counts are brought into the range 0 to 9: 120 becomes 9 and, in the second tile, -3
    // becomes 0.
    bad.num_items = 120;
    scratch.file.WriteAt(24, &bad, sizeof(bad));
    bad.num_items = -3;
    scratch.file.WriteAt(24 + 72, &bad, sizeof(bad));
    Dungeon loaded;
    Load(loaded, 0);
    EXPECT_EQ(strlen(loaded.tiles[0].picture), 23u);
    EXPECT_EQ(loaded.tiles[0].num_items, 9);
    EXPECT_EQ(loaded.tiles[1].num_items, 0);
}

TEST_F(LevelRecordTest, ALevelWithoutTilesKeepsTheStreamInStep)
{
    Dungeon empty;
    ASSERT_EQ(empty.Save(&scratch.file), 0);
    carve_open_level(level, 4, 4, 3);
    ASSERT_EQ(level.Save(&scratch.file), 0);
    // There is one rewind for both loads, and the Load helper is avoided because it rewinds each
    // time. The second load succeeds only if the first stopped exactly at the end of its record.
    scratch.Rewind();
    Dungeon first;
    Dungeon second;
    testing::internal::CaptureStdout();
    EXPECT_EQ(first.Load(&scratch.file), 0);
    EXPECT_EQ(second.Load(&scratch.file), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(first.tiles, nullptr);
    EXPECT_EQ(second.Width(), 4);
}

// The saved game's reading takes a record as the game writes it, whole, and
// leaves the stream at the record's end.
TEST_F(LevelRecordTest, StrictReadingTakesWhatTheGameWrites)
{
    // Unequal sides would reveal width and height being exchanged.
    carve_open_level(level, 6, 5, 3);
    Creature* orc = Place("orc_basic", 2, 3);
    level.TileAt(Pos(4, 1, 3))->AddItem(7);
    level.TileAt(Pos(4, 1, 3))->flags |= tile_seen;
    ASSERT_EQ(level.Save(&scratch.file), record_ok);
    // A known value right after the record shows, when read back below, that the strict load
    // consumed neither too little nor too much.
    uint32 tail = 0xfeedface;
    scratch.file.Write(&tail, sizeof(tail));

    Dungeon loaded;
    loaded.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
    scratch.Rewind();
    testing::internal::CaptureStdout();
    EXPECT_EQ(loaded.LoadStrict(&scratch.file, 3, CreatureIds()), record_ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
        "loading dungeon\ncomparing 1.0 to 1.0\nload dungeon ok\n");
    ASSERT_EQ(loaded.Width(), 6);
    ASSERT_EQ(loaded.Height(), 5);
    EXPECT_EQ(loaded.Level(), 3);
    // Comparing raw memory covers every byte of the tiles, including item slots that are not in
    // use.
    EXPECT_EQ(memcmp(loaded.tiles, level.tiles, 6 * 5 * sizeof(Tile)), 0);
    EXPECT_EQ(loaded.TileAt(orc->pos)->creature, orc->id);
    uint32 next = 0;
    EXPECT_EQ(scratch.file.Read(&next, sizeof(next)), ssize_t(sizeof(next)));
    EXPECT_EQ(next, tail);
}

// Whatever the game never writes is refused whole, not mended: no tiles, a
// grid nobody walks, and no "load dungeon ok".
TEST_F(LevelRecordTest, StrictReadingRefusesWhatTheGameNeverWrites)
{
    carve_open_level(level, 4, 4, 3);
    Creature* orc = Place("orc_basic", 1, 1);
    // Square (1,1) on a map 4 wide is tile 5, so its record starts at 24 + 360 = 384.
    const off_t orcTile = 24 + 72 * 5;
    const off_t fullSize = 24 + 72 * 16;
    // The file is rewritten from the intact level for each case, so damage from one case cannot
    // carry over to the next.
    auto saved = [&] {
        scratch.Cut(0);
        scratch.Rewind();
        ASSERT_EQ(level.Save(&scratch.file), record_ok);
    };
    auto patch = [&](off_t at, const void* bytes, size_t size) {
        saved();
        scratch.file.WriteAt(at, bytes, size);
    };
    char noEnd[24];
    memset(noEnd, 'x', sizeof(noEnd));
    const int8 ten = 10, negative = -1;
    // An id that no creature in the list handed to LoadStrict is meant to have.
    const uint32 stranger = orc->id + 1000;
    const int32 huge = 0x7fffffff;

    // Each case breaks one thing and names the level number to ask for. Within a tile, the picture
    // starts at 0, the creature at 28 and the item count at 68; the width is at byte 12 of the
    // header. Only the first case leaves the record intact and asks for the wrong level.
    const struct {
        const char* what;
        std::function<void()> write;
        int32 number;
    } cases[] = {
        {"another level's number", saved, 2},
        {"a picture without its end", [&] { patch(orcTile, noEnd, sizeof(noEnd)); }, 3},
        {"ten items", [&] { patch(orcTile + 68, &ten, 1); }, 3},
        {"a negative item count", [&] { patch(orcTile + 68, &negative, 1); }, 3},
        {"a creature that does not exist", [&] { patch(orcTile + 28, &stranger, 4); }, 3},
        {"a width beyond the file", [&] { patch(12, &huge, 4); }, 3},
        {"the tile array cut short",
            [&] {
                saved();
                scratch.Cut(fullSize - 1);
            },
            3},
        {"a level without tiles",
            [&] {
                Dungeon empty;
                // The level number is made to match, so the missing tiles are the reason for the
                // refusal. The plain Load accepts such a record.
                empty.info.level = 3;
                scratch.Cut(0);
                scratch.Rewind();
                ASSERT_EQ(empty.Save(&scratch.file), record_ok);
            },
            3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // A new level for each case makes sure the missing tiles result from this refusal and not
        // from an earlier one.
        Dungeon loaded;
        loaded.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
        scratch.Rewind();
        testing::internal::CaptureStdout();
        EXPECT_EQ(loaded.LoadStrict(&scratch.file, c.number, CreatureIds()), record_bad_data);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("load dungeon ok"), std::string::npos) << printed;
        EXPECT_EQ(loaded.tiles, nullptr);
        EXPECT_EQ(int64(loaded.Width()) * loaded.Height(), 0);
    }
    // The record as it was still loads.
    saved();
    Dungeon loaded;
    loaded.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
    scratch.Rewind();
    testing::internal::CaptureStdout();
    EXPECT_EQ(loaded.LoadStrict(&scratch.file, 3, CreatureIds()), record_ok);
    testing::internal::GetCapturedStdout();
}

} // namespace
