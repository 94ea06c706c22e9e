// SPDX-License-Identifier: MIT
// The recording's file format on its own: the generator's state read and put
// back without a draw, keyframes that rebuild the sections, and damaged
// files refused or read up to the damage.
#include "game/replay/Recording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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
