// SPDX-License-Identifier: MIT
// The settings store over file attributes in a private settings folder.
#include "game/DkSettings.h"

#include "platform/storage/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder as XDG_CONFIG_HOME, so a DkSettings built in the test body keeps
// its file there and not among the user's own settings.
class DkSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it can't be a string literal.
        char tmpl[] = "/tmp/dksettings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        // The value is copied before setenv runs, since the pointer from getenv may not stay valid
        // after the variable changes.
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
        // Tests that read values back skip themselves when this is false; those that expect
        // failure run either way.
        xattrs = setxattr(probe.c_str(), "user.probe", "x", 1, 0) == 0;
    }
    void TearDown() override
    {
        // A variable that was unset has to be unset again: setting it to an empty string would
        // leave a different environment for later tests.
        if (had_old)
            setenv("XDG_CONFIG_HOME", old_value.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(folder);
    }

    // Runs one call and returns what it printed, with its result in answer, so a test can check
    // both from a single call.
    std::string Output(const std::function<bool()>& call, bool* answer)
    {
        testing::internal::CaptureStdout();
        *answer = call();
        // Pushes out lines still held in the C buffer before the captured text is read.
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    std::string folder;
    std::string old_value;
    // Tells a variable that was unset from one that was set but empty.
    bool had_old = false;
    bool xattrs = false;
};

TEST_F(DkSettingsTest, ConstructingCreatesAnEmptyFile)
{
    DkSettings settings("Drekmor.settings");
    fs::path file = fs::path(folder) / "Drekmor.settings";
    ASSERT_TRUE(fs::exists(file));
    // Values are kept as attributes of the file, not in its contents.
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

    // The top bit is set, so a value squeezed through a signed range on the way would not compare
    // equal.
    ASSERT_TRUE(settings.SetUInt32("flags", 0xDEADBEEF));
    uint32 u = 0;
    ASSERT_TRUE(settings.GetUInt32("flags", &u));
    EXPECT_EQ(u, 0xDEADBEEFu);

    ASSERT_TRUE(settings.SetString("name", "Hrothgar"));
    // GetString is given no length, so the caller has to bring a buffer large enough for the
    // value.
    char buffer[512];
    ASSERT_TRUE(settings.GetString("name", buffer));
    EXPECT_STREQ(buffer, "Hrothgar");

    // The rectangle is four floats under type 0, readable by anyone.
    BNode node((folder + "/Drekmor.settings").c_str());
    float raw[4] = {};
    // 16 is four floats of 4 bytes each; the first is the left edge and the last the bottom.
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
    // The texts are compared exactly, and the getters differ: GetBRect and GetUInt32 put the key
    // in quotes, GetInt and GetString don't.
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
        // Starts as true so that the false expected below must come from the call.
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
    // Linux allows 255 bytes for an attribute name, so 300 fails whether or not the file system
    // keeps attributes. That is why this test needs no skip.
    const std::string key(300, 'k');
    const char* k = key.c_str();
    BRect frame(1, 2, 3, 4);
    struct Case {
        std::string line;
        std::function<bool()> call;
    };
    // SetString and SetInt print the value after the key, the other two only the key.
    const Case cases[] = {
        {"DkSettings: SetString(" + key + ",Hrothgar) fail\n",
            [&] { return settings.SetString(k, "Hrothgar"); }},
        {"DkSettings: SetInt(" + key + ",-7) fail\n", [&] { return settings.SetInt(k, -7); }},
        {"DkSettings: SetUInt32(" + key + ") fail\n", [&] { return settings.SetUInt32(k, 9); }},
        {"DkSettings: SetBRect(" + key + ") fail\n", [&] { return settings.SetBRect(k, &frame); }},
    };
    for (const Case& c : cases) {
        // The first 24 characters are enough to name the setter without repeating the long key.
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
    // Constructing with such a name reports nothing to the caller; the refusal shows at the first
    // call, which prints the node line instead of the setter's own.
    DkSettings settings(longName.c_str());
    BRect frame(1, 2, 3, 4);
    bool answer = true;
    EXPECT_EQ(Output([&] { return settings.SetBRect("mainwindow_rect", &frame); }, &answer),
        "DkSettings: Node create fail\n");
    EXPECT_FALSE(answer);

    // A name that fits its field but not the whole path.
    std::string nearly(500, 'y');
    // The folder takes 22 characters, so with the slash the path comes to 523.
    DkSettings deep(nearly.c_str());
    int i = 0;
    EXPECT_EQ(
        Output([&] { return deep.GetInt("k", &i); }, &answer), "DkSettings: Node create fail\n");
    EXPECT_FALSE(answer);
}

TEST_F(DkSettingsTest, AnUnreachableFolderFailsEveryCall)
{
    // Has to be set before the object is built. /proc takes no new folders, so the settings folder
    // can't be created. TearDown still removes the temporary folder, whose path is held in the
    // fixture.
    setenv("XDG_CONFIG_HOME", "/proc/no-such-folder", 1);
    DkSettings settings("Drekmor.settings");
    bool answer = true;
    EXPECT_EQ(
        Output([&] { return settings.SetInt("k", 1); }, &answer), "DkSettings: Node create fail\n");
    EXPECT_FALSE(answer);
}

// The project's own settings: drekmor/drekmor.conf in the settings folder, a
// text file of "key = value" lines the user may read and edit.
using Values = std::map<std::string, std::string>;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TextSettingsTest : public DkSettingsTest {
protected:
    void SetUp() override
    {
        DkSettingsTest::SetUp();
        conf = folder + "/drekmor/drekmor.conf";
    }
    void Write(const std::string& text)
    {
        fs::create_directories(folder + "/drekmor");
        std::ofstream(conf, std::ios::binary | std::ios::trunc) << text;
    }
    // What Values() answers, with what it said on standard error.
    Values Read(std::string* said)
    {
        testing::internal::CaptureStderr();
        Values values = DkTextSettings().Values();
        *said = testing::internal::GetCapturedStderr();
        return values;
    }

    std::string conf;
};

TEST_F(TextSettingsTest, EveryKindOfLineIsReadAsAPersonWouldReadIt)
{
    const struct {
        const char* what;
        std::string file;
        Values values;
        std::vector<int> damaged; // line numbers reported and skipped
    } cases[] = {
        {"spaces around the sign", "new_game_name = Bram\n  new_game_levels\t=  7  \n",
            {{"new_game_name", "Bram"}, {"new_game_levels", "7"}}, {}},
        {"no spaces at all", "new_game_name=Bram\n", {{"new_game_name", "Bram"}}, {}},
        {"comments and blank lines", "# Drekmor\n\n   # indented\n\t\nk = v\n#k = w\n",
            {{"k", "v"}}, {}},
        {"spaces, '=' and '#' inside a value", "new_game_name = Sir Bram = the # Bold\n",
            {{"new_game_name", "Sir Bram = the # Bold"}}, {}},
        {"an empty value", "new_game_name =\nother = \n", {{"new_game_name", ""}, {"other", ""}},
            {}},
        {"a quoted value keeps its spaces and escapes",
            "a = \"  two \"\nb = \"say \\\"hi\\\"\\\\\\n\\tend\\x01\"\nc = \"\"\n",
            {{"a", "  two "}, {"b", "say \"hi\"\\\n\tend\x01"}, {"c", ""}}, {}},
        {"a quote inside a value is its own", "a = 6\" tall\n", {{"a", "6\" tall"}}, {}},
        {"Windows line ends and no last line end", "a = 1\r\nb = 2", {{"a", "1"}, {"b", "2"}}, {}},
        {"unknown keys are settings too", "colour.scheme = dark\nx-y = 1\n",
            {{"colour.scheme", "dark"}, {"x-y", "1"}}, {}},
        {"the last of a key given twice", "a = 1\na = 2\n", {{"a", "2"}}, {}},
        {"damaged lines are skipped, the rest read",
            "a = 1\njust words\n= no key\ntwo words = x\nq = \"open\nr = \"\\q\"\n"
            "s = \"x\" \"y\"\nb = 2\n",
            {{"a", "1"}, {"b", "2"}}, {2, 3, 4, 5, 6, 7}},
        {"a zero byte damages its line", std::string("a = 1\0\nb = 2\n", 13), {{"b", "2"}}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.file);
        std::string said;
        EXPECT_EQ(Read(&said), c.values);
        for (int line : c.damaged)
            EXPECT_NE(said.find(conf + " line " + std::to_string(line) + ":"), std::string::npos)
                << said;
        // One line said for each damaged line, nothing when there is none,
        // and nothing again for the same file.
        EXPECT_EQ(size_t(std::count(said.begin(), said.end(), '\n')), c.damaged.size()) << said;
        EXPECT_EQ(Read(&said), c.values);
        EXPECT_EQ(said, "");
        // Writing one value back keeps every other line as the user wrote it.
        ASSERT_TRUE(DkTextSettings().Set({{"zz_new", "1"}}));
        Values more = c.values;
        more["zz_new"] = "1";
        EXPECT_EQ(Read(&said), more);
        std::string kept = read_file(conf);
        EXPECT_EQ(kept.rfind(c.file, 0), 0u) << kept;
    }
}

// A value comes back exactly as it was stored, whatever it holds.
TEST_F(TextSettingsTest, ValuesComeBackExactlyAsSet)
{
    const std::string values[] = {"Bram", "Sir Bram the Bold", "a = b = c", "# not a comment",
        "  leading and trailing  ", "\"quoted\"", "back\\slash", "two\nlines", "tab\tand\rcr", "",
        "Bjørn", "/home/player/my saves/=odd"};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        fs::remove_all(folder + "/drekmor");
        ASSERT_TRUE(DkTextSettings().Set({{"new_game_name", value}, {"after", "x"}}));
        std::string said;
        EXPECT_EQ(Read(&said), (Values {{"new_game_name", value}, {"after", "x"}}));
        EXPECT_EQ(said, "");
        // One setting a line, readable by a person.
        std::string text = read_file(conf);
        EXPECT_NE(text.find("\nafter = x\n"), std::string::npos) << text;
    }
}

TEST_F(TextSettingsTest, WritingReplacesOnlyTheKeysGiven)
{
    Write("# mine\nnew_game_levels = 1\nnot a setting\ncolour=blue\nnew_game_levels=2\n");
    ASSERT_TRUE(DkTextSettings().Set({{"new_game_levels", "5"}, {"new_game_class", "Warrior"}}));
    EXPECT_EQ(read_file(conf),
        "# mine\nnew_game_levels = 5\nnot a setting\ncolour=blue\nnew_game_class = Warrior\n");
    // An unchanged value leaves the file as it is, to the byte and the inode.
    struct stat before;
    ASSERT_EQ(stat(conf.c_str(), &before), 0);
    ASSERT_TRUE(DkTextSettings().Set({{"colour", "blue"}}));
    struct stat after;
    ASSERT_EQ(stat(conf.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // A new file says what it is, and is the user's alone.
    fs::remove_all(folder + "/drekmor");
    ASSERT_TRUE(DkTextSettings().Set({{"new_game_name", "Bram"}}));
    const std::string text = read_file(conf);
    EXPECT_EQ(text.rfind("# ", 0), 0u) << text;
    EXPECT_NE(text.find("\nnew_game_name = Bram\n"), std::string::npos) << text;
    ASSERT_EQ(stat(conf.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);

    // Keys are plain words: anything else could not be read back as written.
    for (const char* key : {"a=b", "", "two words", "#x"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(DkTextSettings().Set({{key, "c"}}));
    }
    EXPECT_EQ(read_file(conf), text);
}

// The dialog and the main window write from threads of their own, and two
// copies of the program may run at once: no writer loses another's keys.
TEST_F(TextSettingsTest, WritersNeverLoseEachOthersKeys)
{
    constexpr int kWriters = 4;
    constexpr int kRounds = 20;
    auto write = [](const std::string& who) {
        bool all = true;
        for (int round = 0; round < kRounds; round++)
            all = DkTextSettings().Set({{who + "_" + std::to_string(round), "1"}}) && all;
        return all;
    };
    std::vector<pid_t> children;
    for (int i = 0; i < kWriters; i++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(write("process" + std::to_string(i)) ? 0 : 1);
        children.push_back(child);
    }
    std::vector<std::thread> threads;
    std::atomic<int> failed {0};
    for (int i = 0; i < kWriters; i++)
        threads.emplace_back([&, i] {
            if (!write("thread" + std::to_string(i)))
                failed++;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(failed, 0);
    std::string said;
    const Values values = Read(&said);
    EXPECT_EQ(values.size(), size_t(2 * kWriters * kRounds));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/drekmor"), {}), 1);
}

// The file is replaced whole: a write that fails (here: past the size the
// process may write) leaves the old one and no part file beside it.
TEST_F(TextSettingsTest, AFailedWriteLeavesTheOldFile)
{
    Write("new_game_name = Bram\n");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const bool written = DkTextSettings().Set({{"new_game_class", std::string(200, 'W')}});
    const std::string said = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(said.find("cannot write the settings"), std::string::npos) << said;
    EXPECT_EQ(read_file(conf), "new_game_name = Bram\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/drekmor"), {}), 1);
}

// A settings file that is no plain file of a sensible size is neither read
// (a FIFO would hang the start) nor replaced (it is the user's).
TEST_F(TextSettingsTest, WhatIsNoSettingsFileIsLeftAsItIs)
{
    const std::string elsewhere = folder + "/elsewhere";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(conf.c_str(), 0600), 0); }},
        {"a link",
            [&] {
                std::ofstream(elsewhere) << "level = 9\n";
                ASSERT_EQ(symlink(elsewhere.c_str(), conf.c_str()), 0);
            }},
        {"a folder", [&] { fs::create_directory(conf); }},
        {"a huge file",
            [&] { std::ofstream(conf) << "level = 9\n"
                                      << std::string(1 << 20, '#') << "\n"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder + "/drekmor");
        fs::remove(elsewhere);
        fs::create_directories(folder + "/drekmor");
        c.make();
        struct stat before;
        ASSERT_EQ(lstat(conf.c_str(), &before), 0);
        std::string said;
        EXPECT_TRUE(Read(&said).empty());
        EXPECT_NE(said.find("Drekmor: settings " + conf + " ignored"), std::string::npos) << said;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DkTextSettings().Set({{"level", "1"}}));
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Drekmor: settings " + conf + " ignored"), std::string::npos) << said;
        struct stat after;
        ASSERT_EQ(lstat(conf.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(read_file(elsewhere), "level = 9\n");
        }
    }
}

TEST_F(TextSettingsTest, WithoutAWritableFolderNothingIsKept)
{
    setenv("XDG_CONFIG_HOME", "/proc/no-such-folder", 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(DkTextSettings().Values().empty());
    EXPECT_FALSE(DkTextSettings().Set({{"level", "1"}}));
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

// Settings of earlier versions (the panels' folder as an attribute of the
// attribute file, the dialog's choices in drekmor/settings) are carried into
// the text file once, when it does not exist yet; the window's frame stays.
TEST_F(TextSettingsTest, EarlierSettingsAreCarriedOverOnce)
{
    const std::string old = folder + "/drekmor/settings";
    fs::create_directories(folder + "/drekmor");
    std::ofstream(old) << "new_game_name=Bram the Bold\n# mine\nnew_game_levels=3\n";
    DkSettings attributes("Drekmor.settings");
    BRect frame(50, 50, 849, 649);
    if (xattrs) {
        ASSERT_TRUE(attributes.SetString("panel_folder", "/home/player/my saves"));
        ASSERT_TRUE(attributes.SetBRect("mainwindow_rect", &frame));
    }
    Values expected {{"new_game_name", "Bram the Bold"}, {"new_game_levels", "3"}};
    if (xattrs)
        expected["panel_folder"] = "/home/player/my saves";

    std::string said;
    EXPECT_EQ(Read(&said), expected);
    EXPECT_EQ(said, "");
    const std::string text = read_file(conf);
    EXPECT_NE(text.find("\nnew_game_name = Bram the Bold\n# mine\nnew_game_levels = 3\n"),
        std::string::npos)
        << text;
    // Moved, not copied: the old places hold them no more.
    EXPECT_FALSE(fs::exists(old));
    if (xattrs) {
        char stored[512];
        testing::internal::CaptureStdout();
        EXPECT_FALSE(attributes.GetString("panel_folder", stored));
        testing::internal::GetCapturedStdout();
        BRect back;
        ASSERT_TRUE(attributes.GetBRect("mainwindow_rect", &back));
        EXPECT_EQ(back, frame);
    }

    // Once the text file is there, it alone holds the project's settings.
    std::ofstream(old) << "new_game_name=Ann\n";
    if (xattrs) {
        ASSERT_TRUE(attributes.SetString("panel_folder", "/elsewhere"));
    }
    EXPECT_EQ(Read(&said), expected);
    EXPECT_EQ(read_file(conf), text);
}

} // namespace
