// SPDX-License-Identifier: MIT
// The record of a game as the player reads it: the scores list and the
// morgue file's seed.
#include "game/Morgue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The names `print_scores` lists for these scores lines, in its order.
std::vector<std::string> ranked(const std::vector<std::string>& lines)
{
    char folder[] = "/tmp/drekmor-morgue-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return {"no scratch folder"};
    const std::string path = std::string(folder) + "/scores.tsv";
    {
        std::ofstream out(path);
        for (const std::string& line : lines)
            out << line << "\n";
    }
    char buffer[4096] = "";
    FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    print_scores(out, path);
    fclose(out);
    std::remove(path.c_str());
    rmdir(folder);

    std::vector<std::string> names;
    std::istringstream listing(buffer);
    std::string line;
    std::getline(listing, line); // the heading
    while (std::getline(listing, line)) {
        std::istringstream words(line);
        std::string rank, level, turns, name;
        words >> rank >> level >> turns >> name;
        names.push_back(name);
    }
    return names;
}

// date, name, class, deepest, turns, levels, end
std::string score(const char* name, int deepest, int turns)
{
    return std::string("2026-12-31 10:00:00\t") + name + "\tWarrior\t" + std::to_string(deepest)
        + "\t" + std::to_string(turns) + "\t5\tleft the dungeon";
}

// Catches "fewest turns" putting a game left at once (F2 on the first
// up-stairs, or a loaded game left before a step) above the games played.
TEST(Scores, AGameEndedBeforeItsFirstTurnRanksBelowEveryPlayedOne)
{
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    } cases[] = {
        {"same level", {score("played", 1, 40), score("left", 1, 0)}, {"played", "left"}},
        {"unplayed written first", {score("left", 1, 0), score("played", 1, 40)},
            {"played", "left"}},
        // A loaded game starts its record on the level it was saved on.
        {"unplayed deeper", {score("left", 4, 0), score("played", 1, 900)}, {"played", "left"}},
        {"unplayed among themselves by level",
            {score("left1", 1, 0), score("left3", 3, 0), score("played", 2, 7)},
            {"played", "left3", "left1"}},
        {"played keep their order",
            {score("slow", 2, 90), score("left", 2, 0), score("deep", 3, 500),
                score("fast", 2, 10)},
            {"deep", "fast", "slow", "left"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ranked(c.lines), c.expected);
    }
}

// A loaded game's file does not hold the seed it was made with: its record
// says so rather than giving the seed this run happened to start with.
TEST(MorgueText, TheSeedIsGivenOnlyForAGameMadeInThisRun)
{
    const struct {
        bool seed_known;
        const char* line;
    } cases[] = {{true, "\nSeed: 4242\n"}, {false, "\nSeed: unknown (a loaded game)\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed_known);
        game_record record;
        record.name = "Bram";
        record.seed = 4242;
        record.seed_known = c.seed_known;
        const std::string text = morgue_text(record, false, {}, {});
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
}

} // namespace

namespace {

// Catches a record that loses part of itself between sittings: every count
// the morgue file shows comes back from its file, and a hand-edited one
// with a bad count is no record.
TEST(RecordFile, TheRecordComesBackWholeAndADamagedOneIsRefused)
{
    game_record r;
    r.name = "Bram the\tBold";
    r.kind = "Warrior";
    r.seed = 4000000000u;
    r.levels = 7;
    r.deepest = 5;
    r.turns = 1234;
    r.kills = {{"orc", 3}, {"white rat", 11}};
    r.killer = "orc";
    const record_stamp stamp {24543847, 0x1234567890abcdefull};
    game_record back;
    record_stamp read;
    ASSERT_TRUE(parse_record_file(record_file_text(r, stamp), &back, &read));
    EXPECT_EQ(read, stamp);
    EXPECT_EQ(back.name, "Bram the Bold");
    EXPECT_EQ(back.kind, r.kind);
    EXPECT_TRUE(back.seed_known);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.levels, 7);
    EXPECT_EQ(back.deepest, 5);
    EXPECT_EQ(back.turns, 1234);
    EXPECT_EQ(back.kills, r.kills);
    EXPECT_EQ(back.killer, "orc");

    r.seed_known = false;
    ASSERT_TRUE(parse_record_file(record_file_text(r, stamp), &back, &read));
    EXPECT_FALSE(back.seed_known);

    const std::string good = record_file_text(r, stamp);
    for (const std::string& bad :
        {std::string(), std::string("turns=3\n"), good.substr(good.find('\n') + 1),
            good + "turns=-4\n", good + "kill=x orc\n", good + "no equals sign\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_record_file(bad, &back, &read));
    }
}

// Catches a hash that depends on how the bytes were cut: the writer hands a
// save over record by record, the reader all at once.
TEST(RecordFile, TheSaveHashIsTheSameHoweverTheBytesAreCut)
{
    std::vector<uint8> bytes(1000);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = uint8(i * 131 + 7);
    record_hasher whole;
    whole.Add(bytes.data(), bytes.size());
    for (size_t piece : {1, 3, 7, 8, 9, 296, 999}) {
        SCOPED_TRACE(piece);
        record_hasher cut;
        for (size_t at = 0; at < bytes.size(); at += piece)
            cut.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(cut.Value(), whole.Value());
    }
    record_hasher other;
    bytes[500] ^= 1;
    other.Add(bytes.data(), bytes.size());
    EXPECT_NE(other.Value(), whole.Value());
}

} // namespace
