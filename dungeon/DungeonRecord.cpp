// SPDX-License-Identifier: MIT
// The level's record in a saved game: a begin mark, the info block and the
// whole tile array, written as held in memory.
//
// There is one reading, in two strengths. Both trust nothing they read: the
// size a record claims is checked against the bytes the file still holds
// before anything is allocated. Load takes any record it can hold and makes
// every tile safe to use (its picture terminated, its item count in range).
// LoadStrict is the saved game's reading: it holds the record to what the game
// itself writes (the level it has to be, a grid to walk, tiles as they were,
// creatures that exist) and refuses it otherwise, so a damaged file is never
// quietly mended into a different game.
#include "core/DebugLine.h"
#include "core/RecordStatus.h"
#include "dungeon/Dungeon.h"
#include "platform/storage/File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

constexpr uint32 kBeginMark = 'DUNG';
// Larger than any level the game makes by far, small enough that the tile
// array's byte count cannot overflow.
constexpr int32 kMaxSide = 4096;

// What a strict reading needs to know of the game the record belongs to.
struct strict_rules {
    int32 number;
    std::span<const uint32> creature_ids;
    // Where the squares that name a creature or hold items go, when asked.
    std::vector<int32>* occupied;
    // Whether any tile is explored, when asked.
    bool* seen;
    // The tile array read ahead, when it was.
    Dungeon::TilesAhead* ahead;
};

// Tiles are read and checked this many at a time, so the check finds them
// still in the cache the read put them in.
constexpr size_t kBlockTiles = 512;

// Whether one of the 24 picture bytes is zero, a word at a time: this runs on
// every tile of a loaded game.
inline bool picture_terminated(const char (&picture)[24])
{
    uint64 words[3];
    memcpy(words, picture, sizeof(words));
    constexpr uint64 low = 0x0101010101010101ull, high = 0x8080808080808080ull;
    uint64 zero = 0;
    for (uint64 w : words)
        zero |= (w - low) & ~w & high;
    return zero != 0;
}

// A tile as the game writes it: a terminated picture, 0 to 9 items, nobody or
// a creature that exists (among `creatureIds`; any, without them).
bool tile_sound(const Tile& tile, const std::span<const uint32>* creatureIds)
{
    if (!picture_terminated(tile.picture))
        return false;
    if (tile.num_items < 0 || tile.num_items > 9)
        return false;
    return tile.creature == 0 || creatureIds == nullptr
        || std::binary_search(creatureIds->begin(), creatureIds->end(), tile.creature);
}

// Checks `n` tiles, the first of them tile `first`, as a strict reading
// does; false at the first damaged one, which `damaged` gets.
bool check_tiles(const Tile* tiles, size_t first, size_t n,
    const std::span<const uint32>* creatureIds, std::vector<int32>* occupied, uint32* flags,
    int64* damaged)
{
    for (size_t i = 0; i < n; i++) {
        const Tile& tile = tiles[i];
        if (!tile_sound(tile, creatureIds)) {
            *damaged = int64(first + i);
            return false;
        }
        if (occupied != nullptr && (tile.creature != 0 || tile.num_items > 0))
            occupied->push_back(int32(first + i));
        *flags |= uint32(tile.flags);
    }
    return true;
}

void mend_tile(Tile& tile)
{
    tile.picture[sizeof(tile.picture) - 1] = '\0';
    if (tile.num_items < 0)
        tile.num_items = 0;
    else if (tile.num_items > 9)
        tile.num_items = 9;
}

// A refused record leaves a grid nobody can walk.
int refuse(Dungeon& level)
{
    Dungeon::FreeTiles(level.tiles);
    level.tiles = nullptr;
    level.info.width = level.info.height = 0;
    return record_bad_data;
}

int read_record(Dungeon& level, BFile* file, const strict_rules* strict)
{
    printf("loading dungeon\n");
    // Levels are loaded fresh; tiles of an earlier size must not outlive the
    // info block this read overwrites.
    Dungeon::FreeTiles(level.tiles);
    level.tiles = nullptr;
    // What the record holds lit is not known to sight.
    level.lit_tiles = nullptr;
    if (!file)
        return record_bad_head;
    uint32 mark = 0;
    if (file->Read(&mark, sizeof(mark)) != ssize_t(sizeof(mark)))
        return record_bad_head;
    if (mark != kBeginMark) {
        printf("file corrupted, begin_mark not found\n");
        return record_bad_head;
    }
    Dungeon::DungeonInfo& info = level.info;
    if (file->Read(&info, sizeof(info)) != ssize_t(sizeof(info)))
        return record_bad_head;
    if (info.version != Version(1, 0)) {
        printf("invalid version\n");
        return record_wrong_version;
    }

    // The tile array has to match the size the record claims, and the file
    // has to hold it, before anything that size is allocated.
    if (info.width < 0 || info.height < 0 || info.width > kMaxSide || info.height > kMaxSide
        || (info.width == 0) != (info.height == 0)) {
        debug_line("invalid level size %ld x %ld\n", long(info.width), long(info.height));
        return refuse(level);
    }
    size_t count = size_t(info.width) * size_t(info.height);
    size_t bytes = count * sizeof(Tile);
    off_t size = 0;
    off_t here = file->Position();
    if (file->GetSize(&size) == B_OK && here >= 0 && size >= here && off_t(bytes) > size - here) {
        debug_line(
            "level record cut short: %ld tiles, %ld bytes left\n", long(count), long(size - here));
        return refuse(level);
    }
    if (strict != nullptr && (count == 0 || info.level != strict->number)) {
        debug_line("level %ld of %ld x %ld where level %ld belongs\n", long(info.level),
            long(info.width), long(info.height), long(strict->number));
        return refuse(level);
    }

    if (count == 0) {
        printf("load dungeon ok\n");
        return record_ok;
    }
    if (strict != nullptr && strict->ahead != nullptr && strict->ahead->tiles != nullptr
        && strict->ahead->count == count) {
        // Read ahead: the same tiles and findings, the file passed over as
        // far as the reading would have gone.
        Dungeon::TilesAhead& ahead = *strict->ahead;
        level.tiles = ahead.tiles;
        ahead.tiles = nullptr;
        const size_t upTo = ahead.damaged < 0
            ? count
            : std::min(count, (size_t(ahead.damaged) / kBlockTiles + 1) * kBlockTiles);
        file->Seek(off_t(upTo * sizeof(Tile)), SEEK_CUR);
        if (ahead.damaged >= 0) {
            debug_line("damaged tile %ld\n", long(ahead.damaged));
            return refuse(level);
        }
        if (strict->occupied != nullptr)
            *strict->occupied = std::move(ahead.occupied);
        if (strict->seen != nullptr)
            *strict->seen = ahead.seen;
    } else if (strict != nullptr) {
        // Every byte is read before the level is used, so the tiles need no
        // construction first; the record is refused at the first damaged one.
        level.tiles = Dungeon::AllocateTiles(count, false);
        if (strict->occupied != nullptr)
            strict->occupied->clear();
        uint32 flags = 0;
        for (size_t first = 0; first < count; first += kBlockTiles) {
            const size_t n = std::min(kBlockTiles, count - first);
            Tile* block = level.tiles + first;
            if (file->Read(block, n * sizeof(Tile)) != ssize_t(n * sizeof(Tile)))
                return refuse(level);
            int64 damaged = -1;
            if (!check_tiles(
                    block, first, n, &strict->creature_ids, strict->occupied, &flags, &damaged)) {
                debug_line("damaged tile %ld\n", long(damaged));
                return refuse(level);
            }
        }
        if (strict->seen != nullptr)
            *strict->seen = (flags & tile_seen) != 0;
    } else {
        level.tiles = Dungeon::AllocateTiles(count, true);
        ssize_t got = file->Read(level.tiles, bytes);
        size_t arrived = got > 0 ? size_t(got) : 0;
        // Only the bytes that arrived were overwritten; the rest keep a new tile's values.
        size_t touched = (arrived + sizeof(Tile) - 1) / sizeof(Tile);
        for (size_t i = 0; i < touched && i < count; i++)
            mend_tile(level.tiles[i]);
        if (arrived != bytes)
            return record_bad_data;
    }
    printf("load dungeon ok\n");
    return record_ok;
}

} // namespace

int Dungeon::Save(BFile* file)
{
    if (!file)
        return record_bad_data;
    uint32 mark = kBeginMark;
    if (file->Write(&mark, sizeof(mark)) != ssize_t(sizeof(mark)))
        return record_bad_data;
    DungeonInfo stored = info;
    // A level without tiles is stored as an empty one so the records after it stay in step.
    if (!tiles) {
        stored.width = 0;
        stored.height = 0;
    }
    if (file->Write(&stored, sizeof(stored)) != ssize_t(sizeof(stored)))
        return record_bad_data;
    size_t bytes = size_t(stored.width) * size_t(stored.height) * sizeof(Tile);
    if (bytes > 0 && file->Write(tiles, bytes) != ssize_t(bytes))
        return record_bad_data;
    return record_ok;
}

int Dungeon::Load(BFile* file)
{
    return read_record(*this, file, nullptr);
}

int Dungeon::LoadStrict(BFile* file, int32 number, std::span<const uint32> creatureIds,
    std::vector<int32>* occupied, bool* seen, TilesAhead* ahead)
{
    if (seen != nullptr)
        *seen = false;
    strict_rules rules {number, creatureIds, occupied, seen, ahead};
    return read_record(*this, file, &rules);
}

void Dungeon::CheckTilesAhead(std::span<const uint32> creatureIds, TilesAhead* ahead)
{
    if (ahead->tiles == nullptr)
        return;
    // The squares that name anyone, in grid order, all before a damaged
    // tile: the first unknown one is the first damaged tile.
    for (int32 at : ahead->occupied) {
        const uint32 id = ahead->tiles[at].creature;
        if (id != 0 && !std::binary_search(creatureIds.begin(), creatureIds.end(), id)) {
            ahead->damaged = at;
            return;
        }
    }
}

Dungeon::TilesAhead::~TilesAhead()
{
    FreeTiles(tiles);
}

size_t Dungeon::StrictRecordLength(const void* record, size_t left, int32 number)
{
    // The mark and the info block's five numbers.
    int32 head[6];
    static_assert(sizeof(head) == kRecordHead);
    if (record == nullptr || left < sizeof(head))
        return 0;
    memcpy(head, record, sizeof(head));
    const auto [width, height, level] = std::tuple(head[3], head[4], head[5]);
    // The version as numbers: comparing Versions prints.
    if (uint32(head[0]) != kBeginMark || head[1] != 1 || head[2] != 0)
        return 0;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || level != number)
        return 0;
    const size_t bytes = size_t(width) * size_t(height) * sizeof(Tile);
    return bytes <= left - sizeof(head) ? sizeof(head) + bytes : 0;
}

void Dungeon::ReadTilesAhead(const void* record, TilesAhead* out)
{
    int32 head[6];
    memcpy(head, record, sizeof(head));
    const size_t count = size_t(head[3]) * size_t(head[4]);
    if (out->tiles == nullptr || out->count != count) {
        FreeTiles(out->tiles);
        out->tiles = AllocateTiles(count, false);
        out->count = count;
    }
    out->damaged = -1;
    out->occupied.clear();
    const uint8* from = static_cast<const uint8*>(record) + sizeof(head);
    uint32 flags = 0;
    for (size_t first = 0; first < count; first += kBlockTiles) {
        const size_t n = std::min(kBlockTiles, count - first);
        memcpy(out->tiles + first, from + first * sizeof(Tile), n * sizeof(Tile));
        if (!check_tiles(
                out->tiles + first, first, n, nullptr, &out->occupied, &flags, &out->damaged))
            return;
    }
    out->seen = (flags & tile_seen) != 0;
}
