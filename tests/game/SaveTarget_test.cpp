// SPDX-License-Identifier: MIT
// Where a save goes: every kind of target with the file's contents and the
// old file afterwards, part files that cannot be turned against us, the
// order of the file layer's calls, and the continue file kept on quitting.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/ContinueFile.h"
#include "game/MainWindowSave.h"
#include "game/SaveWriter.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

// A missing or unreadable file comes back as an empty string, so the comparisons below fail with a
// message instead of stopping the test. Binary mode keeps each byte as it stands.
std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held and writes through a symlink. The unnamed stream is closed at
// the end of the statement, so the text is in the file on return.
void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class SaveTargetTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        char tmpl[] = "/tmp/drekmor-targets-XXXXXX";
        // mkdtemp puts the real name into the array it is given, so tmpl must be a writable array
        // and holds the folder's path only after this call.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override
    {
        GameTest::TearDown();
        // Cases leave read-only files and folders behind, and nothing can be deleted from a folder
        // without write permission. Links are skipped because fs::permissions follows them: it
        // would change the target, or throw on a dangling link.
        for (auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    // As the save panel answers; the last log line, what went to standard
    // error and the alert that came up ("" for none).
    std::string Save(const fs::path& dir, const std::string& name, std::string* error = nullptr,
        std::string* alert = nullptr)
    {
        entry_ref ref;
        EXPECT_EQ(get_ref_for_path(dir.c_str(), &ref), B_OK);
        BMessage message(MSG_SAVE_GAME);
        message.AddRef("directory", &ref);
        message.AddString("name", name.c_str());
        // Capturing has to start before the message is posted, as the window may write its error
        // as soon as it has it.
        testing::internal::CaptureStderr();
        window->PostMessage(&message);
        std::string shown;
        // The save is over only when the window is idle again. An alert on the way is answered
        // here and its text kept in shown, which stays empty when none came up.
        EXPECT_TRUE(wait_idle_answering(&shown));
        std::string err = testing::internal::GetCapturedStderr();
        if (error != nullptr)
            *error = err;
        if (alert != nullptr)
            *alert = shown;
        return Log(1).at(0);
    }

    // Names in the folder that start with a dot, our part files among them.
    std::vector<std::string> Hidden(const fs::path& dir)
    {
        std::vector<std::string> names;
        // The iterator leaves out "." and "..", so what is found here are real entries of the
        // folder.
        for (auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string()[0] == '.')
                names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
};

TEST_F(SaveTargetTest, EachTargetGetsTheGameOrKeepsItsOldContents)
{
    NewGame(1);
    ASSERT_EQ(Save(folder, "reference"), "Save complete");
    // No turn is played between the saves of this test, so each later successful save must give
    // exactly these bytes.
    const std::string game = read_text(folder / "reference");
    const std::string old = "the old file";

    // One row for each kind of target. A null written means that the save must fail, and then line
    // and error say how.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make; // builds the target in its own folder
        const char* name; // saved under this name
        const char* written; // the file that must hold the game afterwards, or null
        const char* line;
        const char* error; // the reason on standard error, or null
    } cases[] = {
        {"new name", [](const fs::path&) {}, "game1", "game1", "Save complete", nullptr},
        {"existing name", [&](const fs::path& d) { write_text(d / "game1", old); }, "game1",
            "game1", "Save complete", nullptr},
        {"symlink",
            [&](const fs::path& d) {
                fs::create_directory(d / "real");
                write_text(d / "real" / "file", old);
                // The link text is relative and is resolved from the link's own folder, so this
                // points at real/file inside the case's folder wherever the test runs.
                fs::create_symlink("real/file", d / "game1");
            },
            "game1", "real/file", "Save complete", nullptr},
        {"dangling symlink",
            [&](const fs::path& d) {
                fs::create_directory(d / "real");
                // The folder real exists but the file does not: the save has to create it at the
                // far end of the link.
                fs::create_symlink("real/missing", d / "game1");
            },
            "game1", "real/missing", "Save complete", nullptr},
        {"folder", [](const fs::path& d) { fs::create_directory(d / "game1"); }, "game1", nullptr,
            "Save fail, couldn't create file", "save: game1: is a folder\n"},
        {"read-only file",
            [&](const fs::path& d) {
                write_text(d / "game1", old);
                // A rename needs write permission on the folder only, so replacing the file would
                // succeed here. The refusal must come from looking at the file's own permissions.
                fs::permissions(d / "game1", fs::perms::owner_read);
            },
            "game1", nullptr, "Save fail, couldn't create file",
            "save: game1: permission denied\n"},
        {"read-only folder",
            [&](const fs::path& d) {
                write_text(d / "game1", old);
                // Read and search permission stay, so the old file can still be found and
                // compared, but no part file can be created beside it.
                fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
            },
            "game1", nullptr, "Save fail, couldn't create file",
            "save: game1: permission denied\n"},
        {"planted part-file links",
            [&](const fs::path& d) {
                write_text(d / "victim", old);
                // Only the second name has the full form of a part file, with its eight hex
                // digits. Writing through either link would overwrite victim.
                fs::create_symlink("victim", d / ".game1.part");
                fs::create_symlink("victim", d / ".game1.00000000.part");
            },
            "game1", "game1", "Save complete", nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a numbered folder of its own, so nothing left by one can change the next.
        fs::path dir = folder / std::to_string(index++);
        fs::create_directory(dir);
        c.make(dir);
        // Taken before the save, and links are followed: true for a plain file or a link to one,
        // false for a folder, a dangling link or a new name.
        bool hadOld = fs::exists(dir / c.name) && fs::is_regular_file(dir / c.name);
        std::string error;
        std::string alert;
        EXPECT_EQ(Save(dir, c.name, &error, &alert), c.line);
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
            // The player sees it too, with the path and the same reason.
            std::string reason = std::string(c.error).substr(strlen("save: game1: "));
            // Drops the newline that ends the log line: "save: game1: is a folder\n" gives "is a
            // folder". Cutting off the fixed prefix works because each row saves under game1.
            reason.pop_back();
            EXPECT_EQ(alert,
                "Save failed|The game was not saved.\n\nCould not write " + (dir / c.name).string()
                    + ": " + reason + ".");
        } else {
            EXPECT_EQ(alert, "");
        }
        // Three outcomes: the game is in the named file, or the old contents are still there, or,
        // for the folder, no plain file has taken its place.
        if (c.written != nullptr) {
            EXPECT_EQ(read_text(dir / c.written), game);
        } else if (hadOld) {
            EXPECT_EQ(read_text(dir / c.name), old);
        } else {
            EXPECT_FALSE(fs::is_regular_file(dir / c.name));
        }
        // A link stays a link; a planted link and its victim are left alone.
        if (strstr(c.what, "symlink") != nullptr) {
            EXPECT_TRUE(fs::is_symlink(dir / c.name));
        }
        if (fs::exists(dir / "victim")) {
            EXPECT_EQ(read_text(dir / "victim"), old);
        }
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        // A planted link may carry a part file's name and is meant to stay. A real part file left
        // behind fails the case.
        for (const std::string& hidden : Hidden(dir))
            EXPECT_FALSE(is_part_file_name(hidden) && !fs::is_symlink(dir / hidden)) << hidden;
    }
}

// A full disk: the write fails part-way, the old file stays, nothing is left.
TEST_F(SaveTargetTest, AFullDiskKeepsTheOldFile)
{
    fs::path disk = folder / "disk";
    fs::create_directory(disk);
    // Mounting needs privileges that an ordinary user lacks, so the test is skipped there. With
    // them, the disk holds 1 MB, too little for the save.
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here: " << strerror(errno);
    NewGame(1);
    write_text(disk / "game1", "old");
    std::string error;
    std::string alert;
    EXPECT_EQ(Save(disk, "game1", &error, &alert), "Save fail, couldn't write file");
    EXPECT_EQ(error, "save: game1: no space left on device\n");
    EXPECT_EQ(alert,
        "Save failed|The game was not saved.\n\nCould not write " + (disk / "game1").string()
            + ": no space left on device.");
    EXPECT_EQ(read_text(disk / "game1"), "old");
    EXPECT_TRUE(Hidden(disk).empty());
    // A mount point cannot be removed, so the disk must go before TearDown deletes the folder.
    umount(disk.c_str());
}

// Part files left by a crash go when the next save into the folder starts:
// old ones that hold a save's start. A fresh one (another game saving now),
// look-alikes that are not plain files, and a user's file that only has a
// part file's name stay.
TEST_F(SaveTargetTest, StalePartFilesAreRemoved)
{
    // Built with an explicit length, so the whole array is taken even if it holds zero bytes.
    // Sixteen zero bytes follow it.
    const std::string magic = std::string(kSaveMagic, sizeof(kSaveMagic)) + std::string(16, '\0');
    struct Case {
        const char* name;
        std::string content;
        bool old;
        bool removed;
    } cases[] = {
        {".game1.0badcafe.part", magic + std::string(5000, 'x'), true, true},
        {".game1.0badcafe.part", magic.substr(0, 10), true, true}, // cut inside the magic
        {".game1.00000000.part", "", true, true},
        {".game1.12345678.part", magic + "busy", false, false},
        {".notes.deadbeef.part", "my notes", true, false},
        {".notes.deadbeef.part", std::string(400, 'n'), true, false},
        {".notes.deadbeef.part", magic.substr(0, 10) + "more notes", true, false},
        {".notes.part", "mine", true, false},
    };
    NewGame(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.content.substr(0, 12));
        write_text(folder / c.name, c.content);
        // Two minutes back is old enough to count as left over. A row without this was written a
        // moment ago and counts as a save still running.
        if (c.old)
            fs::last_write_time(
                folder / c.name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        EXPECT_EQ(Save(folder, "game2"), "Save complete");
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed);
        // Removing a file that is already gone is no error, so this serves both outcomes. It also
        // frees the name, which several rows share.
        fs::remove(folder / c.name);
    }
    write_text(folder / "target", magic);
    fs::create_symlink("target", folder / ".link.abcdef01.part");
    // This sets the time of the target, not of the link. Anything that followed the link would see
    // an old file starting like a save, so only being a link keeps it.
    fs::last_write_time(
        folder / "target", fs::file_time_type::clock::now() - std::chrono::minutes(2));
    EXPECT_EQ(Save(folder, "game2"), "Save complete");
    EXPECT_TRUE(fs::is_symlink(folder / ".link.abcdef01.part"));
}

// The real calls, each recorded by its name.
class RecordingLayer : public SaveFileLayer {
public:
    int CreateNew(const char* path, mode_t mode) override
    {
        calls.push_back("create");
        return system_file_layer().CreateNew(path, mode);
    }
    ssize_t Write(int fd, const void* buffer, size_t size) override
    {
        // Writes in a row count as one entry, so the expected lists don't depend on the buffer
        // size. back() needs a non-empty list, which holds because the file is created before
        // anything is written.
        if (calls.back() != "write")
            calls.push_back("write");
        // The layer reports failure as a negative errno value. Nothing reaches the disk in this
        // case.
        return failWrites ? -ENOSPC : system_file_layer().Write(fd, buffer, size);
    }
    int SyncFile(int fd) override { return Record("flush file", system_file_layer().SyncFile(fd)); }
    int Close(int fd) override { return Record("close", system_file_layer().Close(fd)); }
    int Rename(const char* from, const char* to) override
    {
        return Record("rename", system_file_layer().Rename(from, to));
    }
    int SyncFolder(const char* f) override
    {
        return Record("flush folder", system_file_layer().SyncFolder(f));
    }
    int Remove(const char* path) override
    {
        return Record("remove", system_file_layer().Remove(path));
    }

    std::vector<std::string> calls;
    bool failWrites = false;

private:
    // The real call is an argument, so it has already run when its name is added. Its result is
    // passed on unchanged, errors included.
    int Record(const char* name, int result)
    {
        calls.push_back(name);
        return result;
    }
};

TEST(SaveWriter, TheFileIsFlushedBeforeTheRenameAndTheFolderAfterIt)
{
    char tmpl[] = "/tmp/drekmor-layer-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string big(3 << 20, 'z'); // more than one buffer's worth
    // Returns false at the first short or failed write, which is how the writer learns that the
    // save must be given up.
    auto write = [&](BufferedFile& file) {
        return file.Write("head", 4) == 4
            && file.Write(big.data(), big.size()) == ssize_t(big.size());
    };

    RecordingLayer good;
    save_outcome saved = save_atomically(dir, "game", write, good);
    EXPECT_EQ(saved.result, save_result::saved);
    // Flushing the file first means the name never points at contents that a crash could lose.
    // Flushing the folder afterwards makes the rename itself last.
    EXPECT_EQ(good.calls,
        (std::vector<std::string> {
            "create", "write", "flush file", "close", "rename", "flush folder"}));
    EXPECT_EQ(read_text(dir + "/game"), "head" + big);

    RecordingLayer full;
    full.failWrites = true;
    save_outcome failed = save_atomically(dir, "game", write, full);
    EXPECT_EQ(failed.result, save_result::not_written);
    EXPECT_EQ(failed.reason, "no space left on device");
    // After the failure there is no flush and no rename: the part file is closed and removed, and
    // the first save stays in place.
    EXPECT_EQ(full.calls, (std::vector<std::string> {"create", "write", "close", "remove"}));
    EXPECT_EQ(read_text(dir + "/game"), "head" + big);
    // Hidden names are counted too, so exactly one entry means that no part file is left beside
    // the game.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(SaveWriter, PartFileNamesAreUniqueHiddenAndFitAnyName)
{
    EXPECT_EQ(part_file_name("game", 0xabc), ".game.00000abc.part");
    EXPECT_TRUE(is_part_file_name(part_file_name("game", 7)));
    EXPECT_NE(part_file_name("game", 1), part_file_name("game", 2));
    // File systems commonly allow 255 bytes for a name. Uncut, this one would need 1 + 255 + 1 + 8
    // + 5 = 270, so the long name has to be shortened.
    EXPECT_LE(part_file_name(std::string(255, 'n'), 1).size(), 255u);
    // Each name breaks the form in its own way: no number, no leading dot, an x among the hex
    // digits, and nothing but a dot and a letter.
    for (const char* other : {".game.part", "game.00000abc.part", ".game.0000ABCx.part", ".x"})
        EXPECT_FALSE(is_part_file_name(other)) << other;
}

class ContinueTest : public SaveTargetTest {
protected:
    void Quit()
    {
        // Quit must be called with the window locked, and it deletes the window. There is
        // therefore no Unlock, and the pointer is cleared at once.
        ASSERT_TRUE(window->Lock());
        window->Quit();
        window = nullptr;
        headless::wait_idle();
    }
};

// Quitting keeps the game exactly: its continue file is the same bytes as a
// save of it, and loading that file gives the same game again.
TEST_F(ContinueTest, QuittingKeepsTheGameAndAFinishedGameKeepsNothing)
{
    std::string path = continue_file_path();
    ASSERT_FALSE(path.empty());
    // An earlier test may have left a continue file. If there is none, the failed unlink does not
    // matter.
    unlink(path.c_str());
    EXPECT_FALSE(continue_file_usable());

    NewGame(2);
    for (int i = 0; i < 3; i++)
        Key(RAW_KEY_KP_5);
    // Nothing is played between this save and quitting, so the two files must match byte for byte.
    ASSERT_EQ(Save(folder, "before"), "Save complete");
    Quit();
    EXPECT_TRUE(continue_file_usable());
    EXPECT_EQ(read_text(path), read_text(folder / "before"));

    window = new MainWindow(BRect(50, 50, 849, 649));
    window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
    BMessage load(MSG_LOAD_GAME);
    load.AddRef("refs", &ref);
    window->PostMessage(&load);
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_EQ(Log(1).at(0), "Load complete");
    ASSERT_EQ(Save(folder, "after"), "Save complete");
    // Equal bytes after loading and saving again show that nothing in the file is lost or changed
    // on the way.
    EXPECT_EQ(read_text(folder / "after"), read_text(folder / "before"));

    // The player dies: the file goes, and quitting does not bring it back.
    ASSERT_TRUE(window->Lock());
    // The creature is added under the window's lock, since the window's own thread works on the
    // same game. Its position, -1,-1, is off the map but on the player's level.
    Killer* killer = new Killer;
    window->game->creatures.Add(killer, true);
    killer->pos = Pos(-1, -1, Level()->Level());
    window->Unlock();
    KeyToAlert(RAW_KEY_KP_5);
    EXPECT_EQ(alert_text(), "YOU DIED|Bad news, you just died!");
    EXPECT_FALSE(fs::exists(path));
    // The same call wrote the file for a living player above. Now the game is over, and it must
    // write none.
    Quit();
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
