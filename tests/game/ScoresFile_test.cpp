// SPDX-License-Identifier: MIT
// The scores file is the user's: what stands there may be a FIFO, a device or
// a huge file, and its fields may hold anything a terminal would act on.
#include "game/Morgue.h"

#include "tests/platform_storage/EndsWithin.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ScoresFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(DREKMOR_BUILD_DIR) / "test-scratch"
            / (std::string("Scores.") + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        scores = (folder / "scores.tsv").string();
    }
    void TearDown() override { fs::remove_all(folder); }

    // What print_scores prints, and its status.
    static std::string Print(const std::string& file, int* status)
    {
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        *status = print_scores(out, file);
        fclose(out);
        std::string printed(text, size);
        free(text);
        return printed;
    }

    fs::path folder;
    std::string scores;
};

// Reading /dev/zero without a bound would take all memory: a cap keeps a
// failing case from taking the machine with it.
void cap_memory()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    struct rlimit limit = {size_t(1) << 30, size_t(1) << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

// A FIFO at the scores file held the game's end (and the window with it)
// until someone read the FIFO, and --scores until someone wrote to it; a link
// to /dev/zero was read without end.
TEST_F(ScoresFileTest, NothingButARegularFileIsReadOrWritten)
{
    ASSERT_EQ(mkfifo(scores.c_str(), 0600), 0);
    game_record record;
    record.name = "Bram";
    record.kind = "Warrior";
    EXPECT_TRUE(ends_within(5, [&] {
        testing::internal::CaptureStderr();
        std::string morgue = write_game_end(record, true, {}, {}, folder.string(), 0);
        std::string said = testing::internal::GetCapturedStderr();
        return !morgue.empty() && fs::exists(morgue)
            && said.find("cannot add to the scores") != std::string::npos;
    }));
    EXPECT_TRUE(fs::is_fifo(scores));

    fs::create_symlink("/dev/zero", folder / "zero.tsv");
    fs::create_symlink(scores, folder / "fifo-link.tsv");
    for (const std::string& file :
        {scores, (folder / "zero.tsv").string(), (folder / "fifo-link.tsv").string()}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ends_within(5, [&] {
            cap_memory();
            testing::internal::CaptureStderr();
            int status = 0;
            std::string printed = Print(file, &status);
            std::string said = testing::internal::GetCapturedStderr();
            return status == 1 && printed.empty()
                && said.find("not a regular file") != std::string::npos;
        }));
    }
}

// A file past the bound is read as far as the bound, to the last whole line.
TEST_F(ScoresFileTest, AHugeFileIsReadOnlyToABound)
{
    {
        std::ofstream out(scores);
        out << "2026-01-01 10:00:00\tBest\tWarrior\t9\t100\t19\tleft the dungeon\n";
        const std::string filler
            = "2026-01-01 10:00:00\tFiller\tWarrior\t1\t5\t1\tkilled by an orc\n";
        for (size_t written = 0; written < (size_t(9) << 20); written += filler.size())
            out << filler;
        // Past the bound: never read, so never ranked.
        out << "2026-01-01 10:00:00\tLate\tWarrior\t19\t1\t19\tleft the dungeon\n";
    }
    testing::internal::CaptureStderr();
    int status = 0;
    std::string printed = Print(scores, &status);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0);
    EXPECT_NE(said.find("larger than 8 MB"), std::string::npos) << said;
    EXPECT_EQ(printed.find("Late"), std::string::npos);
    EXPECT_NE(printed.find("  1.      9     100  Best"), std::string::npos) << printed;
}

// Control characters in a field never reach the terminal; text in other
// scripts does.
TEST_F(ScoresFileTest, ControlCharactersInFieldsAreReplaced)
{
    std::ofstream(scores)
        << "2026-01-01\x1b[2J\t\x1b]0;owned\x07"
           "Bob\tWar\xc2\x9b"
           "rior\t3\t10\t5\tkilled by \x7f\x9b"
           "31m an orc\r\n"
        << "2026-01-02\t\xc3\x85sa \xe2\x9c\x93\tWarrior\t2\t10\t5\tleft the dungeon\n";
    int status = 0;
    std::string printed = Print(scores, &status);
    EXPECT_EQ(status, 0);
    for (char c : printed)
        EXPECT_TRUE(c == '\n' || uint8_t(c) >= 0x20) << int(uint8_t(c));
    EXPECT_EQ(printed.find('\x7f'), std::string::npos);
    EXPECT_EQ(printed.find("\x9b"), std::string::npos);
    EXPECT_NE(printed.find("?]0;owned?Bob"), std::string::npos) << printed;
    EXPECT_NE(printed.find("War?rior"), std::string::npos) << printed;
    EXPECT_NE(printed.find("killed by ??31m an orc? (2026-01-01?[2J)"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\xc3\x85sa \xe2\x9c\x93"), std::string::npos) << printed;
}

} // namespace
