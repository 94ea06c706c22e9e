// SPDX-License-Identifier: MIT
// The interface stamp: read from the file before anything of it runs.
#include "addons/AddonStamp.h"
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "platform/kernel/image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the creature and object loaders over scratch folders holding one prebuilt library, then
// reads symbols straight out of library files without loading them. A loading case copies a
// stamped plug-in in, hands the folder to both registries, and compares the captured text and the
// number of kinds with what its stamp allows. The peeking cases call peek_add_on_symbol directly,
// first on whole files and then on damaged copies, where the status is what counts and not the
// value.
const std::string kPlugins = DREKMOR_BUILD_DIR "/test-addons/";

std::string scratch(const char* name)
{
    // The process id keeps test processes that run side by side out of each other's folders; the
    // name separates the cases within one process.
    std::string path = std::string(DREKMOR_BUILD_DIR) + "/test-addon-folders/stamp-"
        + std::to_string(getpid()) + "-" + name;
    // Process ids come round again, so leftovers under the same name are cleared first. remove_all
    // accepts a path that does not exist.
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// Both registries, objects first as at start-up; what they printed.
std::string load_both(const std::string& folder, int* kinds)
{
    ObjectInfoSet objects;
    CreatureInfoSet creatures;
    // One capture spans both loads, so the order of the two blocks of lines is tested as well.
    testing::internal::CaptureStdout();
    objects.LoadAddons(folder.c_str());
    creatures.LoadAddons(folder.c_str());
    *kinds = creatures.NumCreatures() + objects.NumObjects();
    // The kinds are counted before this call because unloading empties the set. The capture is
    // still open, so text printed while unloading would be in the answer.
    creatures.UnloadAddons();
    return testing::internal::GetCapturedStdout();
}

TEST(AddonStamp, AForeignStampIsSkippedWithOneLineBeforeItsCodeRuns)
{
    std::string folder = scratch("future");
    fs::copy_file(kPlugins + "libstamp_future.so", folder + "/libstamp_future.so");
    int kinds = -1;
    std::string out = load_both(folder, &kinds);
    // The whole text is compared, so the line printed by the library's static constructor would
    // fail the case. The skip is reported in the objects block alone; the creature pass over the
    // same file adds no second line.
    EXPECT_EQ(out,
        "Loading objects\n  Skipping add-on " + folder
            + "/libstamp_future.so: built for interface version "
            + std::to_string(DREKMOR_ADDON_ABI + 1) + ", this game has "
            + std::to_string(DREKMOR_ADDON_ABI)
            + "\n"
              "Loading objects done\nLoading creatures\nLoading creatures done\n");
    EXPECT_EQ(kinds, 0);
    fs::remove_all(folder);
}

TEST(AddonStamp, AMatchingStampLoadsAsAnyPlugIn)
{
    std::string folder = scratch("match");
    fs::copy_file(kPlugins + "libstamp_match.so", folder + "/libstamp_match.so");
    int kinds = -1;
    std::string out = load_both(folder, &kinds);
    EXPECT_NE(out.find("stamped code ran\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Adding creature type 'stamped_kind'\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Skipping"), std::string::npos) << out;
    // The plug-in's object entry point returns null, so the one kind counted comes from its
    // creature builder.
    EXPECT_EQ(kinds, 1);
    fs::remove_all(folder);
}

TEST(AddonStamp, PeekingReadsTheValueAndTellsTheSymbolsApart)
{
    const std::string path = kPlugins + "libstamp_future.so";
    uint32 stamp = 0;
    EXPECT_EQ(peek_add_on_symbol(path.c_str(), DREKMOR_ADDON_STAMP_SYMBOL, B_SYMBOL_TYPE_DATA,
                  &stamp, sizeof(stamp)),
        B_OK);
    EXPECT_EQ(stamp, DREKMOR_ADDON_ABI + 1);
    EXPECT_EQ(
        peek_add_on_symbol(path.c_str(), "CreateBuilder", B_SYMBOL_TYPE_TEXT, nullptr, 0), B_OK);
    // The wrong type, a value bigger than the symbol, an undefined symbol.
    EXPECT_EQ(peek_add_on_symbol(path.c_str(), "CreateBuilder", B_SYMBOL_TYPE_DATA, nullptr, 0),
        B_ENTRY_NOT_FOUND);
    // Eight bytes asked of a four-byte symbol: the answer is not found, not a half-filled value.
    uint64_t wide = 0;
    EXPECT_EQ(peek_add_on_symbol(path.c_str(), DREKMOR_ADDON_STAMP_SYMBOL, B_SYMBOL_TYPE_DATA,
                  &wide, sizeof(wide)),
        B_ENTRY_NOT_FOUND);
    // printf is defined in the C library and not in this file; asking for any type does not widen
    // the search beyond the file's own definitions.
    EXPECT_EQ(peek_add_on_symbol(path.c_str(), "printf", B_SYMBOL_TYPE_ANY, nullptr, 0),
        B_ENTRY_NOT_FOUND);
    // A plug-in without a stamp has none to read.
    EXPECT_EQ(peek_add_on_symbol((kPlugins + "libwrong_version.so").c_str(),
                  DREKMOR_ADDON_STAMP_SYMBOL, B_SYMBOL_TYPE_DATA, &stamp, sizeof(stamp)),
        B_ENTRY_NOT_FOUND);
}

// Copies cut short and copies with bytes overwritten: every answer is a
// status, never a read outside the file.
TEST(AddonStamp, DamagedFilesAnswerAStatus)
{
    std::ifstream in(kPlugins + "libstamp_future.so", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that could not be opened gives an empty vector, and bytes.size() - 1 would then wrap
    // round to a huge cut.
    ASSERT_GT(bytes.size(), 4096u);
    std::string folder = scratch("damaged");
    const std::string path = folder + "/copy.so";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the file is peeked at.
    auto write = [&](const std::vector<char>& content) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(content.data(), std::streamsize(content.size()));
    };
    for (size_t cut : {size_t(0), size_t(16), size_t(64), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        write(std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        uint32 stamp = 0;
        status_t status = peek_add_on_symbol(
            path.c_str(), DREKMOR_ADDON_STAMP_SYMBOL, B_SYMBOL_TYPE_DATA, &stamp, sizeof(stamp));
        EXPECT_TRUE(status == B_ERROR || status == B_ENTRY_NOT_FOUND || status == B_OK);
        // With less than the 64-byte ELF header only an error fits. From 64 on, the status depends
        // on what the cut took away.
        if (cut < 64) {
            EXPECT_EQ(status, B_ERROR);
        }
    }
    // Every byte of the tables after the header set to 0xff in turn, in steps.
    for (size_t at = 64; at < bytes.size(); at += 97) {
        std::vector<char> broken = bytes;
        for (size_t i = at; i < at + 8 && i < broken.size(); i++)
            broken[i] = char(0xff);
        write(broken);
        uint32 stamp = 0;
        status_t status = peek_add_on_symbol(
            path.c_str(), DREKMOR_ADDON_STAMP_SYMBOL, B_SYMBOL_TYPE_DATA, &stamp, sizeof(stamp));
        EXPECT_TRUE(status == B_ERROR || status == B_ENTRY_NOT_FOUND || status == B_OK);
    }
    fs::remove_all(folder);
}

} // namespace
