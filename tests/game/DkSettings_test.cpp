// SPDX-License-Identifier: MIT
// The settings store over file attributes in a private settings folder.
#include "game/DkSettings.h"

#include "platform/storage/Node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DkSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/dksettings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        const char* old = getenv("XDG_CONFIG_HOME");
        had_old = old != nullptr;
        if (had_old)
            old_value = old;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        // Attributes need a file system that keeps them; /tmp may not.
        std::string probe = folder + "/probe";
        FILE* f = fopen(probe.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
        xattrs = setxattr(probe.c_str(), "user.probe", "x", 1, 0) == 0;
    }
    void TearDown() override
    {
        if (had_old)
            setenv("XDG_CONFIG_HOME", old_value.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(folder);
    }

    std::string Output(const std::function<bool()>& call, bool* answer)
    {
        testing::internal::CaptureStdout();
        *answer = call();
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    std::string folder;
    std::string old_value;
    bool had_old = false;
    bool xattrs = false;
};

TEST_F(DkSettingsTest, ConstructingCreatesAnEmptyFile)
{
    DkSettings settings("Drekmor.settings");
    fs::path file = fs::path(folder) / "Drekmor.settings";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(DkSettingsTest, ValuesComeBackAsWritten)
{
    if (!xattrs)
        GTEST_SKIP() << "no extended attributes on " << folder;
    DkSettings settings("Drekmor.settings");

    BRect frame(50, 50, 849, 649);
    ASSERT_TRUE(settings.SetBRect("mainwindow_rect", &frame));
    BRect back;
    ASSERT_TRUE(settings.GetBRect("mainwindow_rect", &back));
    EXPECT_EQ(back, frame);

    ASSERT_TRUE(settings.SetInt("count", -7));
    int i = 0;
    ASSERT_TRUE(settings.GetInt("count", &i));
    EXPECT_EQ(i, -7);

    ASSERT_TRUE(settings.SetUInt32("flags", 0xDEADBEEF));
    uint32 u = 0;
    ASSERT_TRUE(settings.GetUInt32("flags", &u));
    EXPECT_EQ(u, 0xDEADBEEFu);

    ASSERT_TRUE(settings.SetString("name", "Hrothgar"));
    char buffer[512];
    ASSERT_TRUE(settings.GetString("name", buffer));
    EXPECT_STREQ(buffer, "Hrothgar");

    // The rectangle is four floats under type 0, readable by anyone.
    BNode node((folder + "/Drekmor.settings").c_str());
    float raw[4] = {};
    EXPECT_EQ(node.ReadAttr("mainwindow_rect", 0, 0, raw, sizeof(raw)), 16);
    EXPECT_EQ(raw[0], 50.0f);
    EXPECT_EQ(raw[3], 649.0f);
}

TEST_F(DkSettingsTest, MissingKeysPrintTheirLineAndAnswerFalse)
{
    if (!xattrs)
        GTEST_SKIP() << "no extended attributes on " << folder;
    DkSettings settings("Drekmor.settings");
    struct Case {
        const char* line;
        std::function<bool()> call;
    };
    BRect r;
    int i = 0;
    uint32 u = 0;
    char buffer[512];
    const Case cases[] = {
        {"DkSettings: GetBRect('nothing') fail\n",
            [&] { return settings.GetBRect("nothing", &r); }},
        {"DkSettings: GetInt(nothing) fail\n", [&] { return settings.GetInt("nothing", &i); }},
        {"DkSettings: GetUInt32('nothing') fail\n",
            [&] { return settings.GetUInt32("nothing", &u); }},
        {"DkSettings: GetString(nothing) fail\n",
            [&] { return settings.GetString("nothing", buffer); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool answer = true;
        EXPECT_EQ(Output(c.call, &answer), c.line);
        EXPECT_FALSE(answer);
    }
}

// An attribute name longer than the file system allows: the node opens, the
// transfer fails, and each writer prints its own line.
TEST_F(DkSettingsTest, FailedWritesPrintTheirLineAndAnswerFalse)
{
    DkSettings settings("Drekmor.settings");
    const std::string key(300, 'k');
    const char* k = key.c_str();
    BRect frame(1, 2, 3, 4);
    struct Case {
        std::string line;
        std::function<bool()> call;
    };
    const Case cases[] = {
        {"DkSettings: SetString(" + key + ",Hrothgar) fail\n",
            [&] { return settings.SetString(k, "Hrothgar"); }},
        {"DkSettings: SetInt(" + key + ",-7) fail\n", [&] { return settings.SetInt(k, -7); }},
        {"DkSettings: SetUInt32(" + key + ") fail\n", [&] { return settings.SetUInt32(k, 9); }},
        {"DkSettings: SetBRect(" + key + ") fail\n", [&] { return settings.SetBRect(k, &frame); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 24));
        bool answer = true;
        EXPECT_EQ(Output(c.call, &answer), c.line);
        EXPECT_FALSE(answer);
    }
}

TEST_F(DkSettingsTest, PathsThatDoNotFitAreRefused)
{
    // 600 characters: longer than the name field and the path buffer.
    std::string longName(600, 'x');
    DkSettings settings(longName.c_str());
    BRect frame(1, 2, 3, 4);
    bool answer = true;
    EXPECT_EQ(Output([&] { return settings.SetBRect("mainwindow_rect", &frame); }, &answer),
        "DkSettings: Node create fail\n");
    EXPECT_FALSE(answer);

    // A name that fits its field but not the whole path.
    std::string nearly(500, 'y');
    DkSettings deep(nearly.c_str());
    int i = 0;
    EXPECT_EQ(
        Output([&] { return deep.GetInt("k", &i); }, &answer), "DkSettings: Node create fail\n");
    EXPECT_FALSE(answer);
}

TEST_F(DkSettingsTest, AnUnreachableFolderFailsEveryCall)
{
    setenv("XDG_CONFIG_HOME", "/proc/no-such-folder", 1);
    DkSettings settings("Drekmor.settings");
    bool answer = true;
    EXPECT_EQ(
        Output([&] { return settings.SetInt("k", 1); }, &answer), "DkSettings: Node create fail\n");
    EXPECT_FALSE(answer);
}

// The project's own text settings, in the drekmor folder of the settings folder.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DkSettingsTest, TextSettingsComeBackAsWrittenAndKeepTheFilesOtherLines)
{
    DkTextSettings settings;
    const std::string path = folder + "/drekmor/settings";
    EXPECT_EQ(settings.Path(), path);
    EXPECT_TRUE(settings.Values().empty()) << "no file yet";

    // The folder is made; a value keeps to its one line.
    ASSERT_TRUE(settings.Set({{"new_game_name", "Bram\nnew_game_levels=19"}, {"level", "3"}}));
    EXPECT_EQ(settings.Values(),
        (std::map<std::string, std::string> {
            {"new_game_name", "Bramnew_game_levels=19"}, {"level", "3"}}));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Lines written by hand stay where they are; a key given twice keeps one place.
    std::ofstream(path) << "# mine\nlevel=1\nnot a setting\ncolour=blue\nlevel=2\n";
    ASSERT_TRUE(settings.Set({{"level", "5"}, {"new_game_class", "Warrior"}}));
    EXPECT_EQ(
        read_file(path), "# mine\nlevel=5\nnot a setting\ncolour=blue\nnew_game_class=Warrior\n");
    EXPECT_EQ(settings.Values().at("colour"), "blue");

    // Keys are plain words: anything else could not be read back as written.
    EXPECT_FALSE(settings.Set({{"a=b", "c"}}));
    EXPECT_FALSE(settings.Set({{"", "c"}}));
    EXPECT_EQ(settings.Values().count("a"), 0u);
}

// A settings file that is no plain file of a sensible size is neither read
// (a FIFO would hang the start) nor replaced (it is the user's).
TEST_F(DkSettingsTest, TextSettingsLeaveWhatIsNoSettingsFileAsItIs)
{
    const std::string path = folder + "/drekmor/settings";
    const std::string elsewhere = folder + "/elsewhere";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link",
            [&] {
                std::ofstream(elsewhere) << "level=9\n";
                ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
            }},
        {"a folder", [&] { fs::create_directory(path); }},
        {"a huge file",
            [&] { std::ofstream(path) << "level=9\n"
                                      << std::string(1 << 20, '#') << "\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder + "/drekmor");
        fs::remove(elsewhere);
        fs::create_directories(folder + "/drekmor");
        c.make();
        struct stat before;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        DkTextSettings settings;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(settings.Values().empty());
        EXPECT_FALSE(settings.Set({{"level", "1"}}));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Drekmor: settings " + path + " ignored"), std::string::npos) << said;
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        if (fs::exists(elsewhere))
            EXPECT_EQ(read_file(elsewhere), "level=9\n");
    }
}

TEST_F(DkSettingsTest, TextSettingsWithoutAWritableFolderAnswerFalse)
{
    setenv("XDG_CONFIG_HOME", "/proc/no-such-folder", 1);
    DkTextSettings settings;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(settings.Values().empty());
    EXPECT_FALSE(settings.Set({{"level", "1"}}));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

} // namespace
