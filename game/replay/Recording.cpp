// SPDX-License-Identifier: MIT
#include "game/replay/Recording.h"

#include "game/DungeonKind.h"

#include "addons/AddonLoader.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/MainWindowSave.h"
#include "game/SaveWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace replay {

namespace {

// Writes the low byte first whatever the machine's own order, so 0x01020304 goes out as 04 03 02
// 01 and cursor::u32 puts it together again.
void put32(bytes& out, uint32 v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8(v >> (8 * i)));
}
// The low half goes first, which is the order cursor::u64 reads.
void put64(bytes& out, uint64 v)
{
    put32(out, uint32(v));
    put32(out, uint32(v >> 32));
}
// A length and then the bytes, with no terminator. cursor::str takes at most 4096 bytes unless
// told otherwise, so a header string has to stay within that.
void put_string(bytes& out, const std::string& s)
{
    put32(out, uint32(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Reads little-endian fields, and remembers a read past the end.
struct cursor {
    const uint8* at;
    size_t left;
    // Once set it stays set and every later take fails, so a caller can read several fields in a
    // row and test this once at the end.
    bool bad = false;

    // All or nothing: when n bytes are not left, nothing is copied or consumed, and `to` keeps
    // what the caller put there.
    bool take(void* to, size_t n)
    {
        if (bad || n > left) {
            bad = true;
            return false;
        }
        memcpy(to, at, n);
        at += n;
        left -= n;
        return true;
    }
    uint32 u32()
    {
        // Zeroed so that a failed read yields 0 and not whatever was on the stack.
        uint8 b[4] = {};
        take(b, 4);
        return uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
    }
    uint64 u64()
    {
        // Read in a statement of its own: C++ does not fix the order in which the two sides of |
        // are evaluated, and the low half must be taken first.
        uint64 low = u32();
        return low | uint64(u32()) << 32;
    }
    // The length is held against both the limit and the bytes left before a string is made, so a
    // damaged length never asks for a huge allocation. After an earlier failure u32 gives 0 and
    // the result is empty.
    std::string str(size_t limit = 4096)
    {
        uint32 n = u32();
        if (n > limit || n > left) {
            bad = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return s;
    }
};

// Section writes gather here; the sets and the levels print their counts on
// standard output, which a keyframe must not fill.
class QuietStdout {
public:
    QuietStdout()
    {
        // What was printed before this point is still in stdio's buffer; it must reach the real
        // output before descriptor 1 is switched.
        fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Switch only when the old output was kept as well, or the destructor could not bring it
        // back.
        if (saved >= 0 && null >= 0)
            dup2(null, 1);
        if (null >= 0)
            close(null);
    }
    ~QuietStdout()
    {
        // Sends what was printed meanwhile to /dev/null. Done after the dup2 it would land on the
        // real output.
        fflush(stdout);
        if (saved >= 0) {
            dup2(saved, 1);
            close(saved);
        }
    }

private:
    int saved = -1;
};

// The folder set by set_plugin_folder; empty means none was set and the usual folders count. A
// static inside the function is built at its first use.
std::string& plugin_folder_override()
{
    static std::string folder;
    return folder;
}

// Content-defined pieces of a set's bytes: a piece ends where the eight
// bytes before say so, so the same records cut the same way wherever they
// lie. Only the writer cuts; a reader takes the pieces as written.
constexpr uint32 kPieceMin = 64, kPieceMax = 1024;

// The end of the piece that starts at `at`: about one in 128 places ends
// one, never one amid zeros.
size_t piece_end(const uint8* data, size_t size, size_t at)
{
    // A piece is cut at 1024 bytes or at the section's end if no place before ends it. The search
    // starts 64 bytes in, so the eight bytes looked at always lie inside the piece, and a rest
    // shorter than 64 becomes one last piece.
    const size_t end = std::min(size, at + kPieceMax);
    for (size_t i = at + kPieceMin; i < end; i++) {
        uint64 w;
        memcpy(&w, data + i - 8, 8);
        // Zero times the constant below is zero and would pass the test, so a stretch of zeros
        // would be cut every 64 bytes. The skip passes only places whose eight bytes before are
        // all zero, so the cuts are the same as when every place is tried.
        if (w == 0) {
            // Zeros end nothing: over them eight at a time.
            while (i + 8 < end) {
                uint64 next;
                memcpy(&next, data + i, 8);
                if (next != 0)
                    break;
                i += 8;
            }
            continue;
        }
        // The top seven bits of the product must be zero, which one value in 128 meets.
        if (((w * 0x9e3779b97f4a7c15ull) >> 57) == 0)
            return i;
    }
    return end;
}

// A piece's hash finds its match; the match's bytes are compared, so it
// need not be strong. Four lanes at once.
uint64 piece_hash(const uint8* data, size_t n)
{
    // The length goes into the first lane at the start. A piece of 100 bytes takes three rounds of
    // 32 through the lanes, and its last 4 bytes go one by one into the tail.
    uint64 h[4] = {0x9e3779b97f4a7c15ull ^ n, 1, 2, 3};
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int lane = 0; lane < 4; lane++) {
            uint64 w;
            memcpy(&w, data + i + 8 * lane, 8);
            h[lane] = (h[lane] ^ w) * 0xff51afd7ed558ccdull;
            h[lane] ^= h[lane] >> 29;
        }
    }
    // Each lane gets a multiplier of its own, so the same values in other lanes give another
    // result.
    uint64 tail = h[0] ^ (h[1] * 3) ^ (h[2] * 5) ^ (h[3] * 7);
    for (; i < n; i++)
        tail = (tail ^ data[i]) * 0x100000001b3ull;
    return tail ^ (tail >> 31);
}

// The pieces of `data` by hash, open addressing.
void index_pieces(const bytes& data, piece_index* index, std::vector<uint64>* hashes = nullptr)
{
    // Pieces are about 190 bytes: a table at most half full.
    size_t slots = 64;
    // The count stays a power of two, so that `slots - 1` works as a mask. For 100000 bytes,
    // 100000 / 64 is 1562 and the table gets 2048 slots, for some 526 pieces.
    while (slots < data.size() / 64)
        slots *= 2;
    index->slots.assign(slots, piece_index::slot {0, 0, 0});
    // Only the address and size are kept, not a copy: match_pieces uses them to tell whether the
    // index belongs to the section it is given.
    index->data = data.data();
    index->size = data.size();
    size_t at = 0;
    // Files the piece from `at` to `end`. `at` is captured by reference, so it must still be the
    // piece's start when this is called and move on only afterwards.
    auto put = [&](uint64 h, size_t end) {
        size_t i = h & (slots - 1);
        while (index->slots[i].where != 0 && index->slots[i].key != h)
            i = (i + 1) & (slots - 1);
        piece_index::slot& slot = index->slots[i];
        // `where` holds the start plus one, so that 0 can mean an empty slot even though a piece
        // may start at 0. Of pieces with the same hash the first stays.
        if (slot.where == 0)
            slot = {h, uint32(at + 1), uint32(end - at)};
    };
    if (hashes != nullptr) {
        // The pieces cut already, as their ends and hashes.
        for (size_t j = 0; j + 1 < hashes->size(); j += 2) {
            // The list alternates end and hash, and the ends are offsets from the section's start,
            // not lengths.
            size_t end = size_t((*hashes)[j]);
            put((*hashes)[j + 1], end);
            at = end;
        }
        return;
    }
    while (at < data.size()) {
        size_t end = piece_end(data.data(), data.size(), at);
        put(piece_hash(data.data() + at, end - at), end);
        at = end;
    }
}

// Where each piece of `now` is predicted from in `old`: a piece found there
// whole, else the bytes after the piece before's. `cache` holds the pieces
// of the section the last call was given as `now`: when that is `old`, they
// are not cut again; it is left holding those of `now`.
std::vector<keyframe::piece> match_pieces(const bytes& old, const bytes& now, piece_index* cache)
{
    // Example: `old` is A (100 bytes) then B (200), `now` is a new X (80) before the same A and B.
    // X is not found and is predicted from 0, giving {80, 0}; A is found at 0 and gives {100, 0};
    // B is found at 100, just after A, and lengthens that to {300, 0}.
    std::vector<keyframe::piece> pieces;
    auto add = [&pieces](uint32 length, uint32 from) {
        // A piece that goes on in `old` where the last one stopped only lengthens it, so an
        // unchanged stretch costs a single entry however often it was cut.
        if (!pieces.empty() && pieces.back().from + pieces.back().length == from)
            pieces.back().length += length;
        else
            pieces.push_back({length, from});
    };
    // The cache is trusted by address and size alone; another section, or an index never filled,
    // is cut anew here.
    if (cache->data != old.data() || cache->size != old.size() || cache->slots.empty())
        index_pieces(old, cache);
    const piece_index& index = *cache;
    const size_t mask = index.slots.size() - 1;
    std::vector<uint64> cut;
    cut.reserve(2 * (now.size() / 128 + 1));
    // Where in `old` the piece before ended. A piece that is not found is predicted from there,
    // since a record with a few changed bytes usually still follows its neighbour.
    uint32 next = 0;
    for (size_t at = 0; at < now.size();) {
        size_t end = piece_end(now.data(), now.size(), at);
        const uint32 n = uint32(end - at);
        uint64 h = piece_hash(now.data() + at, n);
        // Kept so that index_pieces need not cut and hash `now` a second time.
        cut.push_back(end);
        cut.push_back(h);
        size_t i = h & mask;
        while (index.slots[i].where != 0 && index.slots[i].key != h)
            i = (i + 1) & mask;
        const piece_index::slot& slot = index.slots[i];
        // The slot may describe other bytes, so its length and its end within `old` are tested
        // before memcmp reads there.
        uint32 from = next;
        // The bytes are compared, so a stale cache costs only size.
        if (slot.where != 0 && slot.length == n && slot.where - 1 + size_t(n) <= old.size()
            && memcmp(old.data() + slot.where - 1, now.data() + at, n) == 0)
            from = slot.where - 1;
        add(n, from);
        next = from + n;
        at = end;
    }
    // Must come after the last lookup: `index` refers to this same cache, which is overwritten
    // here.
    index_pieces(now, cache, &cut);
    return pieces;
}

// The prediction the pieces make of a section of `size` bytes.
bool predict(const bytes& old, const std::vector<keyframe::piece>& pieces, size_t size, bytes* out)
{
    // Zeros stand wherever no piece reaches, or where a piece points past the end of `old`;
    // put_runs and the reader must start from the same zeros.
    out->assign(size, 0);
    size_t at = 0;
    for (const keyframe::piece& p : pieces) {
        // `at` never passes `size`, so the subtraction cannot wrap. False means that the pieces
        // claim more than the section holds.
        if (p.length > size - at)
            return false;
        if (p.from < old.size()) {
            size_t n = std::min<size_t>(p.length, old.size() - p.from);
            memcpy(out->data() + at, old.data() + p.from, n);
        }
        at += p.length;
    }
    return true;
}

// Format 1's prediction: the old bytes from the start, their last `suffix`
// at the end of the new size, zeros between.
void predict_in_place(const bytes& old, size_t size, size_t suffix, bytes* out)
{
    // Example: 10 old bytes, a new size of 16 and a suffix of 4. Old bytes 0 to 9 go to 0 to 9,
    // places 10 and 11 stay zero, and old bytes 6 to 9 go to 12 to 15.
    out->assign(size, 0);
    // Held to both sizes, so that neither copy can leave its buffer.
    suffix = std::min({suffix, size, old.size()});
    std::copy(old.begin(), old.begin() + long(std::min(old.size(), size - suffix)), out->begin());
    std::copy(old.end() - long(suffix), old.end(), out->end() - long(suffix));
}

// Seven bits a byte, lowest first, the top bit set while more follow: 300 is written as AC 02, and
// anything below 128 takes one byte.
void put_varint(bytes& out, uint32 v)
{
    while (v >= 0x80) {
        out.push_back(uint8(v | 0x80));
        v >>= 7;
    }
    out.push_back(uint8(v));
}

// Takes five bytes at most, enough for 32 bits; a fifth that still asks for more marks the cursor
// bad. Failure returns 0, which is also a proper value, so the caller has to look at `bad`.
uint32 get_varint(cursor& c)
{
    uint32 v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        uint8 b = 0;
        if (!c.take(&b, 1))
            return 0;
        v |= uint32(b & 0x7f) << shift;
        if ((b & 0x80) == 0)
            return v;
    }
    c.bad = true;
    return 0;
}

// The runs where `now` differs from `was`, of the same size: their count,
// then each as the equal bytes before it, its length and its bytes.
void put_runs(bytes& p, const bytes& was, const bytes& now)
{
    // The count is known only after the walk: its four bytes are reserved here and filled in at
    // the end. An offset is kept because `p` moves as it grows.
    size_t runsAt = p.size();
    put32(p, 0);
    uint32 runs = 0;
    const size_t size = now.size();
    size_t k = 0, last = 0;
    while (k < size) {
        if (was[k] == now[k]) {
            // Eight equal bytes at a time.
            while (k + 8 <= size && memcmp(&was[k], &now[k], 8) == 0)
                k += 8;
            while (k < size && was[k] == now[k])
                k++;
            continue;
        }
        // A run goes on over a few equal bytes: a run's framing costs two.
        size_t end = k + 1, same = 0;
        // Three equal bytes end a run, and they are taken off again below. With differences at 10,
        // 11 and 14, the two equal bytes at 12 and 13 are carried along: the run starts at 10 and
        // is 5 long, and `end` comes back from 18 to 15.
        while (end < size && same < 3) {
            same = was[end] == now[end] ? same + 1 : 0;
            end++;
        }
        end -= same;
        // The gap counts from the end of the run before, not from the section's start, which keeps
        // most of these numbers to one byte.
        put_varint(p, uint32(k - last));
        put_varint(p, uint32(end - k));
        p.insert(p.end(), now.begin() + long(k), now.begin() + long(end));
        runs++;
        k = last = end;
    }
    memcpy(&p[runsAt], &runs, 4);
}

// Reads back what put_runs wrote, turning the gaps into offsets from the section's start.
bool read_runs_v2(cursor& c, uint32 size, std::vector<keyframe::run>* out)
{
    uint32 runs = c.u32();
    // The shortest run takes three bytes: gap, length and one byte of data. A count beyond what
    // the rest could hold is refused before memory is reserved for it.
    if (c.bad || runs > c.left / 3)
        return false;
    out->reserve(runs);
    // 64 bits wide, so that adding up damaged gaps cannot wrap round and pass the size test.
    uint64 at = 0;
    for (uint32 j = 0; j < runs; j++) {
        at += get_varint(c);
        uint32 n = get_varint(c);
        // put_runs writes no empty run, so a length of 0 is damage too.
        if (c.bad || n == 0 || n > c.left || at + n > size)
            return false;
        keyframe::run run;
        run.offset = uint32(at);
        run.data.assign(c.at, c.at + n);
        c.at += n;
        c.left -= n;
        at += n;
        out->push_back(std::move(run));
    }
    return true;
}

// The runs of format 1: an offset from the section's start and a length, four bytes each, before
// the data. Hence the division by 8 where the count is tested.
bool read_runs(cursor& c, uint32 size, std::vector<keyframe::run>* out)
{
    uint32 runs = c.u32();
    if (c.bad || runs > c.left / 8)
        return false;
    out->reserve(runs);
    for (uint32 j = 0; j < runs; j++) {
        keyframe::run run;
        run.offset = c.u32();
        uint32 n = c.u32();
        // Added in 64 bits: an offset near the top of 32 bits plus a length would otherwise wrap
        // to a small number.
        if (c.bad || n > c.left || uint64(run.offset) + n > size)
            return false;
        run.data.assign(c.at, c.at + n);
        c.at += n;
        c.left -= n;
        out->push_back(std::move(run));
    }
    return true;
}
} // namespace

// One setting for the whole process, handed out by reference, so a caller can change it as well as
// read it.
spacing& keyframe_spacing()
{
    static spacing now;
    return now;
}

// FNV-1a, byte by byte. Passing an earlier result as `hash` goes on from it, so hashing A and then
// B gives the same as hashing both in one piece; state_hash and plugin_stamps rely on that.
uint64 hash64(const void* data, size_t size, uint64 hash)
{
    const uint8* p = static_cast<const uint8*>(data);
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

// The 32-bit form of hash64, chained the same way: a record's check runs over the kind and then
// the payload.
uint32 hash32(const void* data, size_t size, uint32 hash)
{
    const uint8* p = static_cast<const uint8*>(data);
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ p[i]) * 0x01000193u;
    return hash;
}

// glibc keeps the generator's position in the first word of its table when
// it switches tables: switching to a scratch table and back reads or writes
// the whole state without drawing.
rng_state capture_rng()
{
    static char scratch[128];
    rng_state state;
    char* running = initstate(1, scratch, sizeof scratch);
    // The copy must be taken between the two switches: only then does the table's first word hold
    // the current position.
    memcpy(state.words, running, sizeof state.words);
    setstate(running);
    return state;
}

// The reverse of capture_rng: the running table is overwritten while the generator stands on the
// scratch one, and setstate then takes the position from the first word just copied in.
void restore_rng(const rng_state& state)
{
    static char scratch[128];
    char* running = initstate(1, scratch, sizeof scratch);
    memcpy(running, state.words, sizeof state.words);
    setstate(running);
}

// Section 0 holds the save header, the creatures and the objects; section i holds level i - 1. A
// level left out by `which` stays as an empty section, so the others keep their numbers. Section 0
// is taken whatever `which` says, and so is a level past the end of `which`.
bool capture_state(Game& game, sections* out, const std::vector<bool>* which)
{
    QuietStdout quiet;
    out->assign(size_t(game.level_count()) + 1, bytes());
    bool ok = true;
    for (size_t i = 0; i < out->size(); i++) {
        if (which != nullptr && i < which->size() && !(*which)[i] && i != 0)
            continue;
        bytes& to = (*out)[i];
        // The file writes into this section's bytes. A new one is made each time round, so that
        // what is still buffered for one section cannot end up in the next.
        BufferedFile file([&to](const void* data, size_t size) -> ssize_t {
            const uint8* p = static_cast<const uint8*>(data);
            to.insert(to.end(), p, p + size);
            return ssize_t(size);
        });
        if (i == 0) {
            save_header h = make_save_header(game.level_count(), game.current_level);
            ok = ok && file.Write(&h, sizeof h) == ssize_t(sizeof h);
            ok = ok && game.creatures.Save(&file) == B_OK;
            ok = ok && game.objects.Save(&file) == B_OK;
        } else {
            ok = ok && game.levels[i - 1].Save(&file) == record_ok;
        }
        // The flush stands first so that it runs even after a failure; `ok && file.Flush()` would
        // skip it.
        ok = file.Flush() && ok;
    }
    return ok;
}

// Two lists, creatures and then objects, each behind its count. A creature's entry is its id, a
// byte for whether it has a path, the number of steps, three numbers a step, and its own bytes
// behind their length; an object's is its id and its own bytes behind their length.
bool capture_live(Game& game, bytes* out)
{
    out->clear();
    put32(*out, 0);
    uint32 entries = 0;
    bytes own;
    for (int32 i = 0; i < game.creatures.NumCreatures(); i++) {
        Creature* c = game.creatures.CreatureAt(i);
        own.clear();
        c->SaveLiveState(&own);
        // A creature with neither a path nor bytes of its own gets no entry, and restore_live then
        // leaves it as it finds it.
        if (c->path == nullptr && own.empty())
            continue;
        put32(*out, c->id);
        const uint32 steps = c->path != nullptr ? uint32(c->path->NumItems()) : 0;
        // A path with no steps is not the same as no path, and a step count of 0 could not tell
        // the two apart.
        out->push_back(c->path != nullptr ? 1 : 0);
        put32(*out, steps);
        for (uint32 n = 0; n < steps; n++) {
            const Pos* at = (*c->path)[long(n)];
            put32(*out, uint32(at->x));
            put32(*out, uint32(at->y));
            put32(*out, uint32(at->level));
        }
        put32(*out, uint32(own.size()));
        out->insert(out->end(), own.begin(), own.end());
        entries++;
    }
    memcpy(out->data(), &entries, 4);
    // An offset and not a pointer, since the entries that follow can move the buffer.
    const size_t objectsAt = out->size();
    put32(*out, 0);
    entries = 0;
    for (int32 i = 0; i < game.objects.NumObjects(); i++) {
        Object* o = game.objects.ObjectAt(i);
        own.clear();
        o->SaveLiveState(&own);
        if (own.empty())
            continue;
        put32(*out, o->id);
        put32(*out, uint32(own.size()));
        out->insert(out->end(), own.begin(), own.end());
        entries++;
    }
    memcpy(out->data() + objectsAt, &entries, 4);
    return true;
}

// Puts the state of capture_live back into a game that already has the same creatures and items,
// found by id. A failure returns at once with `why` set, and the entries before it stay applied.
bool restore_live(Game& game, const bytes& live, std::string* why)
{
    cursor c {live.data(), live.size()};
    auto fail = [why](const char* what) {
        *why = std::string("the live state of a keyframe ") + what;
        return false;
    };
    uint32 entries = c.u32();
    // The smallest creature entry is 13 bytes: id 4, path byte 1, steps 4 and length 4.
    if (c.bad || entries > c.left / 13)
        return fail("is damaged");
    for (uint32 i = 0; i < entries; i++) {
        const uint32 id = c.u32();
        uint8 walking = 2;
        c.take(&walking, 1);
        const uint32 steps = c.u32();
        // A step takes 12 bytes, which bounds the count before anything is allocated; steps
        // without a path contradict each other and are refused.
        if (c.bad || walking > 1 || steps > c.left / 12 || (walking == 0 && steps != 0))
            return fail("is damaged");
        Creature* creature = game.creatures.Find(id);
        if (creature == nullptr)
            return fail("names a creature the game has not");
        if (creature->path != nullptr) {
            // Makes the list free its positions along with itself.
            creature->path->owns_items = true;
            delete creature->path;
            // Cleared at once, so that no early return below leaves the creature pointing at the
            // deleted list.
            creature->path = nullptr;
        }
        if (walking == 1) {
            auto* path = new List<Pos>;
            path->owns_items = true;
            for (uint32 n = 0; n < steps; n++) {
                // Declarators in one statement are evaluated left to right. As arguments of Pos
                // the three reads could come in any order.
                int32 x = int32(c.u32()), y = int32(c.u32()), level = int32(c.u32());
                *path += new Pos(x, y, level);
            }
            creature->path = path;
        }
        const uint32 size = c.u32();
        if (c.bad || size > c.left)
            return fail("is damaged");
        if (!creature->LoadLiveState(c.at, size))
            return fail("does not fit a creature's kind");
        c.at += size;
        c.left -= size;
    }
    entries = c.u32();
    // An item's entry takes at least 8 bytes, its id and its length.
    if (c.bad || entries > c.left / 8)
        return fail("is damaged");
    for (uint32 i = 0; i < entries; i++) {
        const uint32 id = c.u32(), size = c.u32();
        if (c.bad || size > c.left)
            return fail("is damaged");
        Object* object = game.objects.Find(id);
        if (object == nullptr)
            return fail("names an item the game has not");
        if (!object->LoadLiveState(c.at, size))
            return fail("does not fit an item's kind");
        c.at += size;
        c.left -= size;
    }
    if (c.left != 0)
        return fail("is damaged");
    return true;
}

// Adds the live state as the last section, after the levels: a game of 19 levels gives 1 + 19 + 1
// = 21 sections. `which` does not hold it back here.
bool capture_keyframe(Game& game, sections* out, const std::vector<bool>* which)
{
    if (!capture_state(game, out, which))
        return false;
    out->emplace_back();
    return capture_live(game, &out->back());
}

// Runs through the sections as if they were one stream, so the order counts and an empty section
// adds nothing. To compare two states, both must have been captured with the same sections.
uint64 state_hash(const sections& state)
{
    uint64 h = 0xcbf29ce484222325ull;
    for (const bytes& s : state)
        h = hash64(s.data(), s.size(), h);
    return h;
}

std::string plugin_folder()
{
    if (!plugin_folder_override().empty())
        return plugin_folder_override();
    char path[4096];
    // readlink writes no terminator, hence the byte held back here and the zero put in below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "add-ons";
    path[n] = '\0';
    std::string exe(path);
    return exe.substr(0, exe.rfind('/')) + "/add-ons";
}

// An override replaces the whole list of folders and is not added to it.
std::vector<std::string> plugin_folders()
{
    if (!plugin_folder_override().empty())
        return {plugin_folder_override()};
    return addon_folders();
}

std::vector<plugin_stamp> loaded_plugin_stamps()
{
    std::vector<plugin_stamp> all;
    for (const std::string& folder : plugin_folders())
        for (plugin_stamp& s : plugin_stamps(folder))
            all.push_back(std::move(s));
    return all;
}

// The prefix keeps these apart from add-ons of the same file name in the usual folders, and
// lists_extended finds them by it.
std::vector<plugin_stamp> extended_plugin_stamps()
{
    std::vector<plugin_stamp> found = plugin_stamps(extended_addon_folder());
    for (plugin_stamp& s : found)
        s.file = "extended/" + s.file;
    return found;
}

bool lists_extended(const header& h)
{
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    return std::any_of(h.plugins.begin(), h.plugins.end(),
        [](const plugin_stamp& s) { return s.file.rfind("extended/", 0) == 0; });
}

// An empty string takes the override away again.
void set_plugin_folder(const std::string& folder)
{
    plugin_folder_override() = folder;
}

// Name, modification time and a hash of the contents for each regular .so file directly in the
// folder. A folder that cannot be opened gives an empty list, as one without add-ons does.
std::vector<plugin_stamp> plugin_stamps(const std::string& folder)
{
    std::vector<plugin_stamp> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0)
            continue;
        std::string path = folder + "/" + name;
        // O_NONBLOCK keeps the open from waiting if the name turns out to be a pipe; what it is
        // gets tested on the open descriptor afterwards.
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st;
        if (fd < 0)
            continue;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            continue;
        }
        plugin_stamp stamp;
        stamp.file = name;
        stamp.stamp = int64(st.st_mtime);
        uint64 h = 0xcbf29ce484222325ull;
        uint8 buffer[1 << 16];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0)
            h = hash64(buffer, size_t(got), h);
        close(fd);
        stamp.hash = h;
        found.push_back(stamp);
    }
    closedir(dir);
    // readdir promises no order; sorting gives the same list for the same files.
    std::sort(found.begin(), found.end(),
        [](const plugin_stamp& a, const plugin_stamp& b) { return a.file < b.file; });
    return found;
}

// The frame around each record: kind 1 byte, length 4, the payload, check 4. A payload of 10 bytes
// thus takes 19. The check covers the kind and the payload, and read_recording computes it in the
// same order.
void Writer::Record(record_kind kind, const bytes& payload)
{
    out.push_back(kind);
    put32(out, uint32(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    uint32 check = hash32(&kind, 1);
    check = hash32(payload.data(), payload.size(), check);
    put32(out, check);
}

// The fields must stay in the order read_recording takes them, and it refuses bytes left over.
// Magic and format come first, so that another kind of file or a newer format can be turned away
// before the rest is interpreted.
void Writer::Header(const header& h)
{
    bytes p(kMagic, kMagic + sizeof kMagic);
    put32(p, h.format);
    put_string(p, h.program);
    put32(p, uint32(h.plugins.size()));
    for (const plugin_stamp& s : h.plugins) {
        put_string(p, s.file);
        put64(p, uint64(s.stamp));
        put64(p, s.hash);
    }
    put32(p, h.seed);
    p.push_back(h.seed_known ? 1 : 0);
    put32(p, uint32(h.levels));
    put_string(p, h.player_class);
    put_string(p, h.name);
    Record(kind_header, p);
}

// Writes the sections that differ from `before` and returns which ones it wrote. Each is held
// whole, or as pieces of its old bytes plus the runs where that prediction is wrong.
std::vector<bool> Writer::Keyframe(int32 turn, int32 level, const rng_state& rng,
    const sections& before, const sections& now, const std::vector<bool>& which,
    const std::vector<bool>* whole)
{
    bytes p;
    put32(p, uint32(turn));
    put32(p, uint32(level));
    p.insert(p.end(), rng.words, rng.words + sizeof rng.words);
    put32(p, uint32(now.size()));
    size_t countAt = p.size();
    put32(p, 0);
    uint32 changed = 0;
    std::vector<bool> held(now.size(), false);
    bytes& raw = scratch_raw;
    bytes& was = scratch_was;
    for (size_t i = 0; i < now.size(); i++) {
        // Unlike in capture_state, a section past the end of `which` is left out. `which`
        // therefore has to reach as far as the live state for that to be written.
        if (i != 0 && (i >= which.size() || !which[i]))
            continue;
        static const bytes none;
        const bytes& old = i < before.size() ? before[i] : none;
        const bytes& is = now[i];
        // With no old bytes a section is written even if it is empty now, so a first keyframe
        // holds everything `which` allows.
        if (old == is && !old.empty())
            continue;
        // Without old bytes there is nothing to predict from. `whole` asks for the same with old
        // bytes present, and such a section lets rebuild_state stop looking further back.
        const bool entire = old.empty() || (whole != nullptr && i < whole->size() && (*whole)[i]);
        raw.clear();
        if (!entire) {
            // A level's tiles stay where they are; a set's records move
            // when one before them comes or goes.
            std::vector<keyframe::piece> pieces;
            if (i != 0 && old.size() == is.size())
                pieces.push_back({uint32(is.size()), 0});
            else {
                if (indexes.size() < now.size())
                    indexes.resize(now.size());
                // Each section has a cache of its own. This call leaves the pieces of `is` in it,
                // which serve the next keyframe if the same buffer is then passed as the old
                // bytes.
                pieces = match_pieces(old, is, &indexes[i]);
            }
            put32(raw, uint32(pieces.size()));
            for (const keyframe::piece& piece : pieces) {
                put32(raw, piece.length);
                put32(raw, piece.from);
            }
            // The runs are taken against exactly what the reader's predict will build from the
            // same pieces, so applying them gives back `is` byte for byte.
            predict(old, pieces, is.size(), &was);
            put_runs(raw, was, is);
        }
        const bytes& body = entire ? is : raw;
        // Levels are mostly rock and their changes flags: deflate takes a
        // whole level to a few tens of kilobytes.
        uLongf packed = compressBound(uLong(body.size()));
        // The entry as next_entry reads it: index, whole or not, the section's size, the size
        // before packing, the packed length and the packed bytes.
        put32(p, uint32(i));
        p.push_back(entire ? 1 : 0);
        put32(p, uint32(is.size()));
        put32(p, uint32(body.size()));
        const size_t lengthAt = p.size();
        put32(p, 0);
        const size_t at = p.size();
        // Room for the worst case that compressBound names; the surplus is cut off once the real
        // length is known. Offsets are used because `p` can move here.
        p.resize(at + packed);
        // A game's first keyframe is written once: it is worth a closer look.
        const int effort = before.empty() ? 6 : 1;
        if (compress2(p.data() + at, &packed, body.data(), uLong(body.size()), effort) != Z_OK)
            packed = 0;
        p.resize(at + packed);
        const uint32 length = uint32(packed);
        memcpy(&p[lengthAt], &length, 4);
        held[i] = true;
        changed++;
    }
    memcpy(&p[countAt], &changed, 4);
    Record(kind_keyframe, p);
    return held;
}
// The turn comes first in every record but the header, and read_recording takes it off the
// payload, so whoever reads the event gets only the bytes passed here.
void Writer::Event(record_kind kind, int32 turn, const void* payload, size_t size)
{
    bytes p;
    put32(p, uint32(turn));
    const uint8* from = static_cast<const uint8*>(payload);
    p.insert(p.end(), from, from + size);
    Record(kind, p);
}

void Writer::End(int32 turn, end_reason why, uint64 hash)
{
    bytes p;
    put32(p, uint32(turn));
    p.push_back(why);
    put64(p, hash);
    Record(kind_end, p);
}

namespace {

// Format 1: one deflated body, every section as runs against its old bytes
// in place.
bool parse_keyframe_v1(const record& r, keyframe* k)
{
    cursor z {r.payload.data(), r.payload.size()};
    uint32 rawSize = z.u32();
    // Tested before the buffer is allocated. Inflating must later give exactly this many bytes.
    if (z.bad || rawSize > kMaxRecord || rawSize < 8 + sizeof k->rng.words)
        return false;
    bytes raw(rawSize);
    uLongf got = rawSize;
    if (uncompress(raw.data(), &got, z.at, uLong(z.left)) != Z_OK || got != rawSize)
        return false;
    cursor c {raw.data(), raw.size()};
    k->turn = r.turn;
    k->level = int32(c.u32());
    c.take(k->rng.words, sizeof k->rng.words);
    k->count = c.u32();
    uint32 changed = c.u32();
    if (c.bad || k->count == 0 || k->count > kMaxSections || changed > k->count)
        return false;
    k->changed.clear();
    for (uint32 i = 0; i < changed && !c.bad; i++) {
        keyframe::section s;
        // Tells apply_keyframe to predict these by start and suffix, since format 1 has no pieces.
        s.in_place = true;
        s.index = c.u32();
        s.size = c.u32();
        s.suffix = c.u32();
        if (c.bad || s.index >= k->count || s.size > kMaxRecord || s.suffix > s.size
            || !read_runs(c, s.size, &s.runs))
            return false;
        k->changed.push_back(std::move(s));
    }
    return !c.bad && c.left == 0;
}

// The fixed start of a format 2 keyframe, up to its sections.
bool keyframe_head(cursor& c, keyframe* k, uint32* changed)
{
    k->level = int32(c.u32());
    // `live` has to be set before this function is called: the test at the end uses it for the
    // least count of sections.
    c.take(k->rng.words, sizeof k->rng.words);
    k->count = c.u32();
    *changed = c.u32();
    // From format 3 on the live state follows the header and the sets.
    return !c.bad && k->count >= (k->live ? 2u : 1u) && k->count <= kMaxSections
        && *changed <= k->count;
}

// One section as it lies in the record, still packed. `size` is the section's own length, `raw`
// that of the inflated body and `packed` that of the stored bytes. `data` points into the record's
// payload and is good only as long as that is.
struct section_entry {
    uint32 index, size, raw, packed;
    bool whole;
    const uint8* data;
};

// Reads an entry's fixed fields and steps over its packed bytes without inflating them, which is
// what keeps keyframe_table cheap.
bool next_entry(cursor& c, uint32 count, section_entry* e)
{
    e->index = c.u32();
    // Starts at neither of the two proper values, so a failed read does not pass for one.
    uint8 whole = 2;
    c.take(&whole, 1);
    e->whole = whole == 1;
    e->size = c.u32();
    e->raw = c.u32();
    e->packed = c.u32();
    if (c.bad || e->index >= count || whole > 1 || e->size > kMaxRecord || e->raw > kMaxRecord
        || e->packed > c.left)
        return false;
    e->data = c.at;
    c.at += e->packed;
    c.left -= e->packed;
    return true;
}

} // namespace

// Lists which sections a keyframe holds, and whether whole, without inflating any. rebuild_state
// uses it to choose what it has to parse.
bool keyframe_table(const record& r, uint32* count, std::vector<std::pair<uint32, bool>>* held)
{
    cursor c {r.payload.data(), r.payload.size()};
    keyframe k;
    uint32 changed = 0;
    if (!keyframe_head(c, &k, &changed))
        return false;
    *count = k.count;
    held->clear();
    uint32 last = 0;
    for (uint32 i = 0; i < changed; i++) {
        section_entry e;
        // In order, each once: a section is applied once a keyframe.
        if (!next_entry(c, k.count, &e) || (i > 0 && e.index <= last))
            return false;
        last = e.index;
        held->push_back({e.index, e.whole});
    }
    return c.left == 0;
}

// Sections not in `only` are stepped over: their entries are still checked, their bodies are not
// inflated. A format 2 or later keyframe must be used up exactly, or it is refused.
bool parse_keyframe(const record& r, keyframe* k, uint32 format, const std::vector<bool>* only)
{
    if (format < 2) {
        k->live = false;
        return parse_keyframe_v1(r, k);
    }
    cursor c {r.payload.data(), r.payload.size()};
    k->turn = r.turn;
    k->live = format >= 3;
    uint32 changed = 0;
    if (!keyframe_head(c, k, &changed))
        return false;
    k->changed.clear();
    bytes raw;
    uint32 last = 0;
    for (uint32 i = 0; i < changed; i++) {
        section_entry e;
        if (!next_entry(c, k->count, &e) || (i > 0 && e.index <= last))
            return false;
        last = e.index;
        if (only != nullptr && (e.index >= only->size() || !(*only)[e.index]))
            continue;
        raw.resize(e.raw);
        uLongf got = e.raw;
        if (uncompress(raw.data(), &got, e.data, uLong(e.packed)) != Z_OK || got != e.raw)
            return false;
        keyframe::section section;
        section.index = e.index;
        section.size = e.size;
        section.whole = e.whole;
        if (e.whole) {
            // Held whole: the section's bytes themselves.
            if (e.raw != e.size)
                return false;
            section.runs.push_back({0, std::move(raw)});
            // The buffer was moved into the section; a fresh one makes its state known again for
            // the next round.
            raw = bytes();
            k->changed.push_back(std::move(section));
            continue;
        }
        cursor s {raw.data(), raw.size()};
        uint32 pieces = s.u32();
        if (s.bad || pieces > s.left / 8)
            return false;
        // A 64-bit sum, so that damaged lengths cannot wrap round to the expected size.
        uint64 covered = 0;
        for (uint32 j = 0; j < pieces; j++) {
            keyframe::piece piece;
            piece.length = s.u32();
            piece.from = s.u32();
            covered += piece.length;
            section.pieces.push_back(piece);
        }
        // The pieces must cover the section exactly and the runs must end the body; anything else
        // is damage. apply_keyframe can then copy the runs without testing their offsets.
        if (s.bad || covered != e.size || !read_runs_v2(s, e.size, &section.runs) || s.left != 0)
            return false;
        k->changed.push_back(std::move(section));
    }
    return c.left == 0;
}

// Brings `state` from the keyframe before to this one; sections not listed keep their bytes. On
// false, the sections before the failing one have already changed.
bool apply_keyframe(const keyframe& k, sections* state)
{
    if (state->size() != k.count)
        state->resize(k.count);
    // The new bytes are built apart from the old, because a piece may come from anywhere in them
    // and writing in place would destroy what a later piece still needs. The swap then passes the
    // old buffer on for reuse.
    bytes was;
    for (const keyframe::section& s : k.changed) {
        bytes& b = (*state)[s.index];
        if (s.in_place)
            predict_in_place(b, s.size, s.suffix, &was);
        else if (s.whole && s.runs.size() == 1 && s.runs[0].data.size() == s.size) {
            b = s.runs[0].data;
            continue;
        } else if (s.whole)
            was.assign(s.size, 0);
        else if (!predict(b, s.pieces, s.size, &was))
            return false;
        for (const keyframe::run& run : s.runs)
            std::copy(run.data.begin(), run.data.end(), was.begin() + long(run.offset));
        b.swap(was);
    }
    return true;
}

// Rebuilds the state as of the keyframe at `at`. From format 2 on it first walks back and notes,
// for each section, the keyframes from its last whole copy onward, and then goes forward applying
// just those.
bool rebuild_state(
    const std::vector<record>& records, size_t at, uint32 format, sections* state, keyframe* last)
{
    keyframe k;
    state->clear();
    if (at >= records.size() || records[at].kind != kind_keyframe)
        return false;
    // Format 1 holds every section as changes from the first keyframe on.
    size_t from = 0;
    std::vector<bool> wanted;
    std::vector<std::vector<size_t>> uses; // the keyframes each section needs, newest first
    if (format >= 2) {
        uint32 count = 0;
        std::vector<std::pair<uint32, bool>> held;
        if (!keyframe_table(records[at], &count, &held))
            return false;
        std::vector<bool> found(count, false);
        uses.assign(count, {});
        // How many sections still lack a whole copy; the walk back ends when it reaches 0.
        size_t open = count;
        from = at;
        for (size_t i = at + 1; i-- > 0 && open > 0;) {
            if (records[i].kind != kind_keyframe)
                continue;
            uint32 n = 0;
            if (!keyframe_table(records[i], &n, &held))
                return false;
            from = i;
            for (const auto& [index, whole] : held) {
                if (index >= count || found[index])
                    continue;
                // Example with three sections: keyframe 0 holds all whole, 1 has changes to
                // section 2, 2 has section 2 whole, and 3, the one wanted, has changes to section
                // 1. Section 0 then needs {0}, section 1 {3, 0} and section 2 {2}, and keyframe 1
                // is never inflated.
                uses[index].push_back(i);
                if (whole) {
                    found[index] = true;
                    open--;
                }
            }
        }
    }
    for (size_t i = from; i <= at; i++) {
        if (records[i].kind != kind_keyframe)
            continue;
        const std::vector<bool>* only = nullptr;
        if (format >= 2) {
            wanted.assign(uses.size(), false);
            bool any = false;
            for (size_t s = 0; s < uses.size(); s++) {
                std::vector<size_t>& u = uses[s];
                // Newest first means the oldest still to do is at the back. The forward walk meets
                // the records in rising order, so looking at the back alone is enough.
                if (!u.empty() && u.back() == i) {
                    wanted[s] = true;
                    any = true;
                    u.pop_back();
                }
            }
            // The wanted keyframe is parsed even if no section is needed from it: the level, the
            // random state and the section count come from there.
            if (!any && i != at)
                continue;
            only = &wanted;
        }
        if (!parse_keyframe(records[i], &k, format, only) || !apply_keyframe(k, state))
            return false;
    }
    if (last != nullptr)
        *last = std::move(k);
    return true;
}
// Reads records up to the first one that is cut short or fails its check, and keeps those before
// it. Trouble with the header fills `refused`, while later trouble fills `damage` and the offset
// where the bad record starts, so a recording cut off by a crash remains usable.
reading read_recording(const uint8* data, size_t size)
{
    reading result;
    cursor file {data, size};
    bool first = true;
    while (file.left > 0) {
        const size_t offset = size - file.left;
        uint8 kind = 0;
        file.take(&kind, 1);
        uint32 length = file.u32();
        // The order matters: `left - length` is computed only once `length` is known to fit. The 4
        // is the check after the payload.
        if (file.bad || length > kMaxRecord || length > file.left || file.left - length < 4) {
            result.damage = "it is cut short";
            result.damage_offset = offset;
            break;
        }
        const uint8* payload = file.at;
        file.at += length;
        file.left -= length;
        uint32 check = file.u32();
        uint32 expected = hash32(payload, length, hash32(&kind, 1));
        if (check != expected) {
            result.damage = "it is damaged";
            result.damage_offset = offset;
            break;
        }
        if (first) {
            first = false;
            cursor c {payload, length};
            char magic[8] = {};
            c.take(magic, 8);
            if (kind != kind_header || c.bad || memcmp(magic, kMagic, 8) != 0) {
                result.refused = "not a Drekmor recording";
                return result;
            }
            header& h = result.head;
            h.format = c.u32();
            // Tested before the fields that follow, as a newer format may lay them out
            // differently.
            if (!c.bad && h.format > kFormatVersion) {
                result.refused = "made by a newer version";
                return result;
            }
            h.program = c.str();
            uint32 count = c.u32();
            if (count > 64)
                c.bad = true;
            for (uint32 i = 0; i < count && !c.bad; i++) {
                plugin_stamp s;
                s.file = c.str();
                s.stamp = int64(c.u64());
                s.hash = c.u64();
                h.plugins.push_back(s);
            }
            h.seed = c.u32();
            uint8 known = 0;
            c.take(&known, 1);
            h.seed_known = known != 0;
            h.levels = int32(c.u32());
            h.player_class = c.str();
            h.name = c.str();
            // The header must be used up exactly, and a game has from 1 to 19 levels.
            if (c.bad || c.left != 0 || h.levels < 1 || h.levels > 19) {
                result.refused = "its header is damaged";
                return result;
            }
            continue;
        }
        record r;
        r.kind = record_kind(kind);
        cursor c {payload, length};
        r.turn = int32(c.u32());
        if (c.bad || r.turn < 0) {
            result.damage = "it is damaged";
            result.damage_offset = offset;
            break;
        }
        // The payload is kept without its turn, so the parsers start right after it.
        r.payload.assign(c.at, c.at + c.left);
        result.records.push_back(std::move(r));
    }
    // Still true when no record could be read at all, not even a header.
    if (first && result.refused.empty())
        result.refused = result.damage.empty() ? "the file is empty" : "not a Drekmor recording";
    return result;
}

// Takes regular files of at most kMaxFile bytes, and tests both before it allocates. If reading
// stops early it still returns true with the bytes it got; judging them is left to read_recording.
bool read_file(const std::string& path, bytes* out, std::string* why)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *why = "not a regular file";
        return false;
    }
    if (size_t(st.st_size) > kMaxFile) {
        close(fd);
        *why = "too large for a recording";
        return false;
    }
    out->resize(size_t(st.st_size));
    size_t got = 0;
    while (got < out->size()) {
        ssize_t n = read(fd, out->data() + got, out->size() - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    out->resize(got);
    return true;
}

// An empty string means the recording can be played; otherwise it is the first reason found why
// not. Add-ons must match both ways, by file name and contents hash. The modification time is not
// compared, so a copied file with the same bytes passes.
std::string refusal(const header& h, const std::vector<plugin_stamp>& loaded)
{
    if (h.format > kFormatVersion)
        return "made by a newer version";
    // The name as shown to the player: libfoo.so becomes foo.
    auto plain = [](const std::string& file) {
        std::string name = file;
        if (name.rfind("lib", 0) == 0)
            name = name.substr(3);
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            name.resize(name.size() - 3);
        return name;
    };
    for (const plugin_stamp& made : h.plugins) {
        auto it = std::find_if(loaded.begin(), loaded.end(),
            [&](const plugin_stamp& s) { return s.file == made.file; });
        if (it == loaded.end())
            return "made with " + plain(made.file) + ", which is not here";
        if (it->hash != made.hash)
            return "made with " + plain(made.file) + " of another build";
    }
    // An add-on that is here now but was not there at the recording is refused as well, not only a
    // missing one.
    for (const plugin_stamp& s : loaded) {
        bool known = std::any_of(h.plugins.begin(), h.plugins.end(),
            [&](const plugin_stamp& made) { return made.file == s.file; });
        if (!known)
            return "made without " + plain(s.file);
    }
    return {};
}

} // namespace replay
