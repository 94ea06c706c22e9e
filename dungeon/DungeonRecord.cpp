// The level's record in a saved game: a begin mark, the info block and the
// whole tile array, written as held in memory.
//
// The reader trusts nothing it reads: the size it is told is checked against
// the bytes the file still holds before anything is allocated, and every tile
// read is made safe to use (its picture terminated, its item count in range).
#include "dungeon/Dungeon.h"

#include "platform/storage/File.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32 kBeginMark = 'DUNG';
// Larger than any level the game makes by far, small enough that the tile
// array's byte count cannot overflow.
constexpr int32 kMaxSide = 4096;

} // namespace

int Dungeon::Save(BFile* file)
{
    if (!file)
        return -4002;
    uint32 mark = kBeginMark;
    if (file->Write(&mark, sizeof(mark)) != ssize_t(sizeof(mark)))
        return -4002;
    DungeonInfo stored = info;
    // A level without tiles is stored as an empty one so the records after it stay in step.
    if (!tiles) {
        stored.width = 0;
        stored.height = 0;
    }
    if (file->Write(&stored, sizeof(stored)) != ssize_t(sizeof(stored)))
        return -4002;
    size_t bytes = size_t(stored.width) * size_t(stored.height) * sizeof(Tile);
    if (bytes > 0 && file->Write(tiles, bytes) != ssize_t(bytes))
        return -4002;
    return 0;
}

int Dungeon::Load(BFile* file)
{
    printf("loading dungeon\n");
    // Levels are loaded fresh; tiles of an earlier size must not outlive the
    // info block this read overwrites.
    delete[] tiles;
    tiles = nullptr;
    if (!file)
        return -1;
    uint32 mark = 0;
    if (file->Read(&mark, sizeof(mark)) != ssize_t(sizeof(mark)))
        return -1;
    if (mark != kBeginMark) {
        printf("file corrupted, begin_mark not found\n");
        return -1;
    }
    if (file->Read(&info, sizeof(info)) != ssize_t(sizeof(info)))
        return -1;
    if (info.version != Version(1, 0)) {
        printf("invalid version\n");
        return -4001;
    }

    // The tile array has to match the size the record claims, and the file
    // has to hold it, before anything that size is allocated.
    if (info.width < 0 || info.height < 0 || info.width > kMaxSide || info.height > kMaxSide
        || (info.width == 0) != (info.height == 0)) {
        printf("invalid level size %ld x %ld\n", long(info.width), long(info.height));
        info.width = info.height = 0;
        return -4002;
    }
    size_t count = size_t(info.width) * size_t(info.height);
    size_t bytes = count * sizeof(Tile);
    off_t size = 0;
    off_t here = file->Position();
    if (file->GetSize(&size) == B_OK && here >= 0 && size >= here && off_t(bytes) > size - here) {
        printf(
            "level record cut short: %ld tiles, %ld bytes left\n", long(count), long(size - here));
        // Nobody may walk a grid of that size: there are no tiles behind it.
        info.width = info.height = 0;
        return -4002;
    }

    if (count == 0) {
        printf("load dungeon ok\n");
        return 0;
    }
    tiles = new Tile[count];
    ssize_t got = file->Read(tiles, bytes);
    size_t arrived = got > 0 ? size_t(got) : 0;
    // Only the bytes that arrived were overwritten; the rest keep a new tile's values.
    size_t touched = (arrived + sizeof(Tile) - 1) / sizeof(Tile);
    for (size_t i = 0; i < touched && i < count; i++) {
        Tile& tile = tiles[i];
        tile.picture[sizeof(tile.picture) - 1] = '\0';
        if (tile.num_items < 0)
            tile.num_items = 0;
        else if (tile.num_items > 9)
            tile.num_items = 9;
    }
    if (arrived != bytes)
        return -4002;
    printf("load dungeon ok\n");
    return 0;
}
