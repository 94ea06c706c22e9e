// SPDX-License-Identifier: MIT
// The recording's file format on its own: the generator's state read and put
// back without a draw, keyframes that rebuild the sections, and damaged
// files refused or read up to the damage.
#include "game/replay/Recording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <zlib.h>

using namespace replay;

namespace {

header sample_header()
{
    header h;
    h.program = "Drekmor 1.0.0";
    h.plugins = {{"libstock_beasts.so", 1, 0x1111}, {"libstock_goods.so", 2, 0x2222}};
    h.seed = 42;
    h.seed_known = true;
    h.levels = 2;
    h.player_class = "Warrior";
    h.name = "Ann";
    return h;
}

// A header, a whole keyframe, three steps, a changed keyframe and an end.
bytes sample(sections* first, sections* second)
{
    *first = {bytes(300, 1), bytes(5000, 0), bytes(5000, 7)};
    *second = *first;
    (*second)[0].resize(320, 9);
    (*second)[1][17] = 3;
    (*second)[1][4000] = 4;
    Writer w;
    w.Header(sample_header());
    rng_state rng {};
    std::vector<bool> all(3, true);
    w.Keyframe(0, 1, rng, {}, *first, all);
    for (uint8 d = 0; d < 3; d++)
        w.Event(kind_step, d, &d, 1);
    rng.words[5] = 1;
    w.Keyframe(3, 1, rng, *first, *second, {true, true, false});
    w.End(3, end_quit, state_hash(*second));
    return w.Buffer();
}

} // namespace

TEST(Recording, ReadingTheGeneratorsStateDrawsNothingAndPutsItBack)
{
    srandom(7);
    long plain[5];
    for (long& v : plain)
        v = random();
    srandom(7);
    rng_state at_start = capture_rng();
    long seen[5];
    for (long& v : seen) {
        capture_rng();
        v = random();
    }
    EXPECT_EQ(0, memcmp(plain, seen, sizeof plain));
    restore_rng(at_start);
    for (long v : plain)
        EXPECT_EQ(v, random());
}

TEST(Recording, KeyframesRebuildEverySection)
{
    sections first, second;
    bytes file = sample(&first, &second);
    reading r = read_recording(file.data(), file.size());
    ASSERT_EQ(r.refused, "");
    EXPECT_EQ(r.damage, "");
    EXPECT_EQ(r.head.name, "Ann");
    EXPECT_EQ(r.head.plugins.size(), 2u);
    ASSERT_EQ(r.records.size(), 6u);
    sections state;
    for (const record& rec : r.records) {
        if (rec.kind != kind_keyframe)
            continue;
        keyframe k;
        ASSERT_TRUE(parse_keyframe(rec, &k));
        ASSERT_TRUE(apply_keyframe(k, &state));
    }
    EXPECT_EQ(state, second);
    EXPECT_EQ(r.records[2].turn, 1);
}

// Damage at every byte: the reader never crashes, and what it gives back is
// only records that were whole.
TEST(Recording, DamageIsFoundWhereverItIs)
{
    sections first, second;
    const bytes file = sample(&first, &second);
    const size_t whole = read_recording(file.data(), file.size()).records.size();
    for (size_t cut = 0; cut < file.size(); cut++) {
        reading r = read_recording(file.data(), cut);
        // Cut between two records, it reads as a recording with no end yet.
        const bool noEnd = r.records.empty() || r.records.back().kind != kind_end;
        EXPECT_TRUE(!r.refused.empty() || r.damage == "it is cut short" || noEnd) << cut;
        EXPECT_LT(r.records.size(), whole) << cut;
    }
    for (size_t at = 0; at < file.size(); at += 7) {
        bytes flipped = file;
        flipped[at] ^= 0x10;
        reading r = read_recording(flipped.data(), flipped.size());
        EXPECT_TRUE(!r.refused.empty() || !r.damage.empty()) << at;
        for (const record& rec : r.records) {
            keyframe k;
            sections state;
            if (rec.kind == kind_keyframe && parse_keyframe(rec, &k))
                apply_keyframe(k, &state);
        }
    }
}

TEST(Recording, RecordingsThisProgramCannotPlayAreRefusedWithTheReason)
{
    const std::vector<plugin_stamp> here
        = {{"libstock_beasts.so", 5, 0x1111}, {"libstock_goods.so", 6, 0x2222}};
    struct Case {
        const char* what;
        void (*change)(header*);
        const char* reason;
    } cases[] = {
        {"the same plug-ins", [](header*) {}, ""},
        {"another build", [](header* h) { h->plugins[1].hash = 9; },
            "made with stock_goods of another build"},
        {"a plug-in not here",
            [](header* h) {
                h->plugins.push_back({"libcave.so", 1, 3});
            },
            "made with cave, which is not here"},
        {"one fewer", [](header* h) { h->plugins.pop_back(); }, "made without stock_goods"},
        {"a newer format", [](header* h) { h->format = kFormatVersion + 1; },
            "made by a newer version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        header h = sample_header();
        c.change(&h);
        EXPECT_EQ(refusal(h, here), c.reason);
        // The reader says the same of a newer format before anything else.
        Writer w;
        w.Header(h);
        reading r = read_recording(w.Buffer().data(), w.Buffer().size());
        EXPECT_EQ(r.refused, h.format > kFormatVersion ? c.reason : "");
    }
}

TEST(Recording, ALyingHeaderIsRefused)
{
    header h = sample_header();
    h.levels = 99;
    Writer w;
    w.Header(h);
    reading r = read_recording(w.Buffer().data(), w.Buffer().size());
    EXPECT_EQ(r.refused, "its header is damaged");
    const char junk[] = "DKREPLAY but not one";
    r = read_recording(reinterpret_cast<const uint8*>(junk), sizeof junk);
    EXPECT_EQ(r.refused, "not a Drekmor recording");
}

namespace {

// A set of `count` records of 96 bytes, each its id and bytes of its own.
bytes record_set(uint32 count, uint32 first_id = 1)
{
    bytes set;
    for (uint32 id = first_id; id < first_id + count; id++) {
        uint32 x = id * 2654435761u;
        for (int i = 0; i < 96; i++) {
            x = x * 1103515245u + 12345u;
            set.push_back(i < 4 ? uint8(id >> (8 * i)) : uint8(x >> 24));
        }
    }
    return set;
}

// The record of one keyframe of `now` against `before`, read back.
record keyframe_record(
    const sections& before, const sections& now, const std::vector<bool>* whole = nullptr)
{
    Writer w;
    w.Header(sample_header());
    w.Keyframe(1, 1, rng_state {}, before, now, std::vector<bool>(now.size(), true), whole);
    reading r = read_recording(w.Buffer().data(), w.Buffer().size());
    EXPECT_EQ(r.records.size(), 1u);
    return r.records.empty() ? record {} : r.records[0];
}

} // namespace

// A set's records move when one before them goes: the changes are told by
// content, so what a keyframe costs is what changed, not what moved.
TEST(Recording, AKeyframeCostsWhatChangedNotWhatMoved)
{
    struct Case {
        const char* what;
        void (*change)(bytes* set, bytes* level);
    } cases[] = {
        {"a record gone early, a byte of every tenth changed",
            [](bytes* set, bytes*) {
                set->erase(set->begin() + 3 * 96, set->begin() + 4 * 96);
                for (size_t at = 50; at < set->size(); at += 960)
                    (*set)[at] ^= 0x5a;
            }},
        {"records added early",
            [](bytes* set, bytes*) {
                bytes born = record_set(3, 900);
                set->insert(set->begin() + 96, born.begin(), born.end());
            }},
        {"records gone at both ends and a level's flags",
            [](bytes* set, bytes* level) {
                set->erase(set->end() - 96, set->end());
                set->erase(set->begin(), set->begin() + 96);
                for (size_t at = 7; at < level->size(); at += 997)
                    (*level)[at] |= 0x80;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sections before = {record_set(400), bytes(40000, 0)};
        for (size_t at = 0; at < before[1].size(); at += 3)
            before[1][at] = uint8(at);
        sections now = before;
        c.change(&now[0], &now[1]);
        const record whole = keyframe_record({}, before);
        const record changes = keyframe_record(before, now);
        // The changes are a small part of holding the section whole.
        EXPECT_LT(changes.payload.size(), whole.payload.size() / 10);
        sections state;
        keyframe k;
        for (const record* rec : {&whole, &changes}) {
            ASSERT_TRUE(parse_keyframe(*rec, &k));
            ASSERT_TRUE(apply_keyframe(k, &state));
        }
        EXPECT_EQ(state, now);
    }
}

// A seek rebuilds a keyframe from each section's last whole copy and its
// changes since: it lands where playing every keyframe from the first does,
// and reads nothing before those copies.
TEST(Recording, AnyKeyframeIsRebuiltFromTheLastWholeCopies)
{
    const int32 every = 3;
    Writer w;
    w.Header(sample_header());
    sections state = {record_set(50), bytes(3000, 1), bytes(3000, 2)};
    sections last;
    std::vector<int32> chain(3, 0);
    std::vector<sections> expected;
    for (int32 n = 0; n < 20; n++) {
        sections now = state;
        // The set changes every keyframe, level 1 every other, level 2 now
        // and then; a record dies now and then.
        now[0][size_t(n) * 7 % now[0].size()] ^= uint8(n + 1);
        if (n % 5 == 4)
            now[0].erase(now[0].begin(), now[0].begin() + 96);
        if (n % 2 == 0)
            now[1][size_t(n) * 13] = uint8(n);
        if (n % 7 == 3)
            now[2][size_t(n)] = uint8(n);
        std::vector<bool> whole(3), which(3, true);
        for (size_t i = 0; i < 3; i++)
            whole[i] = chain[i] >= every;
        rng_state rng {};
        rng.words[0] = uint8(n);
        std::vector<bool> held = w.Keyframe(n * 10, 1, rng, last, now, which, &whole);
        for (size_t i = 0; i < 3; i++)
            if (held[i])
                chain[i] = whole[i] || last.empty() ? 0 : chain[i] + 1;
        last = state = now;
        expected.push_back(now);
        w.Event(kind_step, n * 10, "\1", 1);
    }
    reading r = read_recording(w.Buffer().data(), w.Buffer().size());
    std::vector<size_t> keyframes;
    for (size_t i = 0; i < r.records.size(); i++)
        if (r.records[i].kind == kind_keyframe)
            keyframes.push_back(i);
    ASSERT_EQ(keyframes.size(), expected.size());
    // Each section is held whole again after `every` changes.
    uint32 count = 0;
    std::vector<std::pair<uint32, bool>> held;
    ASSERT_TRUE(keyframe_table(r.records[keyframes[every + 1]], &count, &held));
    EXPECT_EQ(count, 3u);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held[0], std::make_pair(0u, true));
    for (size_t n = 0; n < keyframes.size(); n++) {
        SCOPED_TRACE(n);
        sections rebuilt;
        keyframe k;
        ASSERT_TRUE(rebuild_state(r.records, keyframes[n], kFormatVersion, &rebuilt, &k));
        EXPECT_EQ(rebuilt, expected[n]);
        EXPECT_EQ(k.turn, int32(n) * 10);
        EXPECT_EQ(k.rng.words[0], uint8(n));
    }
    // The set's bytes in the first keyframe spoilt (the record's checksum
    // made right): keyframes after the set's next whole copy are still
    // reached, those before it are not, as playing from the first is not.
    record& first = r.records[keyframes[0]];
    const size_t setBytes = 4 + 128 + 4 + 4 + 17;
    first.payload[setBytes + 10] ^= 0xff;
    for (size_t n = 1; n < keyframes.size(); n++) {
        SCOPED_TRACE(n);
        sections rebuilt;
        EXPECT_EQ(rebuild_state(r.records, keyframes[n], kFormatVersion, &rebuilt),
            n >= size_t(every) + 1);
    }
}

// Recordings of the first format still play: their keyframes hold every
// section as runs against its old bytes in place, the last `suffix` of them
// kept at the end, one deflated body.
TEST(Recording, KeyframesOfTheFirstFormatStillRebuild)
{
    auto put = [](bytes& b, uint32 v) {
        for (int i = 0; i < 4; i++)
            b.push_back(uint8(v >> (8 * i)));
    };
    struct section {
        uint32 index, size, suffix;
        std::vector<std::pair<uint32, bytes>> runs;
    };
    auto keyframe_v1 = [&](int32 turn, const std::vector<section>& changed) {
        bytes raw;
        put(raw, 1);
        raw.insert(raw.end(), 128, 7);
        put(raw, 2);
        put(raw, uint32(changed.size()));
        for (const section& s : changed) {
            put(raw, s.index);
            put(raw, s.size);
            put(raw, s.suffix);
            put(raw, uint32(s.runs.size()));
            for (const auto& [offset, data] : s.runs) {
                put(raw, offset);
                put(raw, uint32(data.size()));
                raw.insert(raw.end(), data.begin(), data.end());
            }
        }
        uLongf packed = compressBound(uLong(raw.size()));
        bytes z(packed);
        EXPECT_EQ(compress2(z.data(), &packed, raw.data(), uLong(raw.size()), 1), Z_OK);
        z.resize(packed);
        record r;
        r.kind = kind_keyframe;
        r.turn = turn;
        put(r.payload, uint32(raw.size()));
        r.payload.insert(r.payload.end(), z.begin(), z.end());
        return r;
    };
    const bytes set = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<record> records = {
        keyframe_v1(0, {{0, 8, 0, {{0, set}}}, {1, 4, 0, {{0, {9, 9, 9, 9}}}}}),
        // The set's third byte gone, its last five kept at the end; a byte
        // of level 1 changed.
        keyframe_v1(500, {{0, 7, 5, {}}, {1, 4, 0, {{2, {1}}}}}),
    };
    sections state;
    keyframe k;
    ASSERT_TRUE(rebuild_state(records, 1, 1, &state, &k));
    EXPECT_EQ(state, (sections {{1, 2, 4, 5, 6, 7, 8}, {9, 9, 1, 9}}));
    EXPECT_EQ(k.turn, 500);
    EXPECT_EQ(k.rng.words[0], 7);
    // Read as the second format, it is damage, not a wrong state.
    EXPECT_FALSE(parse_keyframe(records[1], &k, 2));
}
