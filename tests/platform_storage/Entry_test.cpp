// SPDX-License-Identifier: MIT
// Paths, entries, refs and folders.
#include "StorageFixture.h"

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Checks paths, entries, refs and folder listings by the text and status codes they give back.
// Path cases work on names that need not exist, so they run as plain tests, while those that touch
// the disk use the fixture and stay below Root(), with Path() naming places inside it. Each disk
// test first makes its files by ordinary means, then looks at them through the storage classes.
// The last test also changes environment variables of the whole process and puts them back at its
// end.
class EntryTest : public ScratchTest {};

TEST(PathTest, PathsAreKeptAbsoluteAndTidy)
{
    // A null leaf means the path stands alone. In "/usr/./lib/../share" the "." drops out and ".."
    // cancels "lib", leaving "/usr/share"; a ".." at the root stays at the root, whose leaf is the
    // empty string.
    struct Case {
        const char* path;
        const char* leaf;
        const char* expected;
        const char* expectedLeaf;
    } cases[] = {
        {"/usr/lib", nullptr, "/usr/lib", "lib"},
        {"/usr//lib/", nullptr, "/usr/lib", "lib"},
        {"/usr/./lib/../share", nullptr, "/usr/share", "share"},
        {"/", nullptr, "/", ""},
        {"/..", nullptr, "/", ""},
        {"/opt/game", "add-ons", "/opt/game/add-ons", "add-ons"},
        {"/opt/game", "gfx/orc", "/opt/game/gfx/orc", "orc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BPath path(c.path, c.leaf);
        ASSERT_EQ(path.InitCheck(), B_OK);
        EXPECT_STREQ(path.Path(), c.expected);
        EXPECT_STREQ(path.Leaf(), c.expectedLeaf);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    BPath relative("some/file");
    // With a std::string on one side the texts are compared; two char pointers would be compared
    // by address.
    EXPECT_EQ(relative.Path(), std::string(cwd) + "/some/file");

    EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
    // An absolute leaf is an error and does not replace the path before it.
    EXPECT_EQ(BPath("/a", "/b").InitCheck(), B_BAD_VALUE);
    BPath none;
    EXPECT_EQ(none.InitCheck(), B_NO_INIT);
    // Path() is null here, not "", so a caller has to check before making a string of it.
    EXPECT_EQ(none.Path(), nullptr);
}

TEST(PathTest, ParentAndAppend)
{
    BPath exe("/opt/game/Drekmor");
    BPath parent;
    ASSERT_EQ(exe.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/opt/game");
    ASSERT_EQ(parent.Append("add-ons"), B_OK);
    EXPECT_STREQ(parent.Path(), "/opt/game/add-ons");
    EXPECT_EQ(parent.Append("/abs"), B_BAD_VALUE);
    BPath root("/");
    // The root has no parent and says so with a status, whereas "/x" below has one: "/", with its
    // slash kept.
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
    BPath top("/x");
    ASSERT_EQ(top.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/");
}

TEST_F(EntryTest, EntriesNeedTheirFolderAndRoundTripThroughRefs)
{
    // The temporary stream closes at the end of the statement, so the byte is on disk before
    // BEntry looks.
    std::ofstream(Path("save")).put('x');
    BEntry entry(Path("save").c_str());
    ASSERT_EQ(entry.InitCheck(), B_OK);
    EXPECT_TRUE(entry.Exists());
    EXPECT_TRUE(entry.IsFile());

    entry_ref ref;
    ASSERT_EQ(entry.GetRef(&ref), B_OK);
    // The ref splits the path into folder and leaf; BPath and BFile below must each find the same
    // file from those two halves.
    EXPECT_EQ(std::string(ref.directory), Root());
    EXPECT_STREQ(ref.name, "save");
    BPath fromRef(&ref);
    EXPECT_EQ(std::string(fromRef.Path()), Path("save"));
    BFile opened(&ref, B_READ_ONLY);
    EXPECT_EQ(opened.InitCheck(), B_OK);

    // GetName is given no size, so the array must have the full B_FILE_NAME_LENGTH.
    char name[B_FILE_NAME_LENGTH];
    ASSERT_EQ(entry.GetName(name), B_OK);
    EXPECT_STREQ(name, "save");
    BEntry parent;
    ASSERT_EQ(entry.GetParent(&parent), B_OK);
    EXPECT_EQ(std::string(parent.Path()), Root());

    // An entry may be abstract, but not its folder.
    BEntry notYet(Path("later").c_str());
    EXPECT_EQ(notYet.InitCheck(), B_OK);
    EXPECT_FALSE(notYet.Exists());
    // Here "no/such" is itself missing, unlike the folder of "later", so the entry fails at
    // construction and GetRef answers the same status.
    BEntry orphan(Path("no/such/thing").c_str());
    EXPECT_EQ(orphan.InitCheck(), B_ENTRY_NOT_FOUND);
    entry_ref missing;
    EXPECT_EQ(orphan.GetRef(&missing), B_ENTRY_NOT_FOUND);
}

TEST_F(EntryTest, RenameRespectsClobberAndRemoveDeletes)
{
    std::ofstream(Path("a")).put('a');
    std::ofstream(Path("b")).put('b');
    BEntry a(Path("a").c_str());
    // The new name is relative to the entry's own folder, and without the clobber argument an
    // existing "b" stops the rename.
    EXPECT_EQ(a.Rename("b"), B_FILE_EXISTS);
    EXPECT_EQ(a.Rename("c"), B_OK);
    // The entry follows its file to the new name, which lets the next Rename and Remove go on with
    // the same object.
    EXPECT_EQ(std::string(a.Path()), Path("c"));
    EXPECT_EQ(a.Rename("b", true), B_OK);
    std::ifstream in(Path("b"));
    // Reading 'a' from "b" proves the file was replaced, since "b" held 'b' before.
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(a.Remove(), B_OK);
    EXPECT_FALSE(a.Exists());
    EXPECT_NE(a.Remove(), B_OK);
}

TEST_F(EntryTest, DirectoryListsSortedAndSkipsDanglingLinks)
{
    // Made out of order on purpose, so that a sorted listing cannot come from the order of
    // creation.
    for (const char* leaf : {"libstock_goods.so", "README", "libstock_beasts.so", "Zeta"})
        std::ofstream(Path(leaf)).put('x');
    ASSERT_EQ(symlink(Path("gone").c_str(), Path("dangling").c_str()), 0);
    ASSERT_EQ(symlink(Path("README").c_str(), Path("link").c_str()), 0);

    BDirectory dir(Root().c_str());
    ASSERT_EQ(dir.InitCheck(), B_OK);
    // Four files and two links: the count includes the dangling link, while the loop below returns
    // only five entries.
    EXPECT_EQ(dir.CountEntries(), 6);
    std::vector<std::string> seen;
    BEntry entry;
    // True asks for links to be followed. "link" sorts last, after "libstock_goods.so", and so
    // README turns up a second time at the end; "dangling" leads nowhere and is passed over
    // without ending the loop.
    while (dir.GetNextEntry(&entry, true) == B_OK) {
        ASSERT_EQ(entry.InitCheck(), B_OK);
        BPath path;
        ASSERT_EQ(entry.GetPath(&path), B_OK);
        seen.push_back(path.Leaf());
    }
    // Byte order; the link is followed to what it names.
    std::vector<std::string> expected
        = {"README", "Zeta", "libstock_beasts.so", "libstock_goods.so", "README"};
    EXPECT_EQ(seen, expected);
    // Running off the end clears the entry, so it no longer names the last file found.
    EXPECT_EQ(entry.InitCheck(), B_NO_INIT);

    ASSERT_EQ(dir.Rewind(), B_OK);
    entry_ref ref;
    ASSERT_EQ(dir.GetNextRef(&ref), B_OK);
    EXPECT_STREQ(ref.name, "README");

    EXPECT_TRUE(dir.Contains("Zeta", B_FILE_NODE));
    EXPECT_FALSE(dir.Contains("Zeta", B_DIRECTORY_NODE));
    // Contains judges the link itself and not its target, unlike the traversing loop above.
    EXPECT_TRUE(dir.Contains("link", B_SYMLINK_NODE));
    EXPECT_FALSE(dir.Contains("nothing"));
    // An absolute path is never inside the folder, even if that file exists.
    EXPECT_FALSE(dir.Contains("/etc/passwd"));

    EXPECT_EQ(BDirectory(Path("missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BDirectory(Path("Zeta").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
}

// Saving twice under one name leaves one file with the second contents.
TEST_F(EntryTest, CreateFileErasesUnlessAskedToFail)
{
    BDirectory dir(Root().c_str());
    BFile file;
    ASSERT_EQ(dir.CreateFile("game", &file, false), B_OK);
    EXPECT_EQ(file.Write("first game, longer", 18), 18);
    // Lets go of the first file before the same object is used to open it again.
    file.Unset();
    ASSERT_EQ(dir.CreateFile("game", &file, false), B_OK);
    EXPECT_EQ(file.Write("second", 6), 6);
    off_t size = 0;
    file.GetSize(&size);
    // Six bytes, not 18: the longer first contents were cut off, not just overwritten at the
    // front.
    EXPECT_EQ(size, 6);
    file.Unset();
    EXPECT_EQ(dir.CreateFile("game", &file, true), B_FILE_EXISTS);
    EXPECT_EQ(dir.CreateFile("", &file), B_BAD_VALUE);
    BDirectory sub;
    EXPECT_EQ(dir.CreateDirectory("sub", &sub), B_OK);
    EXPECT_EQ(sub.InitCheck(), B_OK);
    // The name is taken by a folder, which is told apart from B_FILE_EXISTS.
    EXPECT_EQ(dir.CreateFile("sub", &file), B_IS_A_DIRECTORY);
}

TEST_F(EntryTest, SettingsFolderFollowsXdgAndIsCreated)
{
    const char* savedHome = std::getenv("HOME");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedData = std::getenv("XDG_DATA_HOME");
    // A later setenv may invalidate what getenv returned, so the text is copied. The raw pointers
    // serve afterwards only to tell a variable that was unset from one that was empty.
    std::string home = savedHome ? savedHome : "";
    std::string config = savedConfig ? savedConfig : "";
    std::string data = savedData ? savedData : "";

    // Neither "cfg" nor "deep" exists yet, so both levels have to be made.
    setenv("XDG_CONFIG_HOME", Path("cfg/deep").c_str(), 1);
    BPath path;
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), Path("cfg/deep"));
    EXPECT_TRUE(BEntry(path.Path()).IsDirectory());

    // A relative value is ignored, as the XDG rules say.
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    // HOME points into the scratch folder, so the fallback makes its ".config" there and not in
    // the real home.
    setenv("HOME", Path("home").c_str(), 1);
    ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), Path("home/.config"));
    EXPECT_TRUE(BEntry(path.Path()).IsDirectory());

    // With the variable gone, the data folder falls back to ".local/share" under the HOME set
    // above.
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(find_directory(B_USER_DATA_DIRECTORY, &path), B_OK);
    EXPECT_EQ(std::string(path.Path()), Path("home/.local/share"));

    if (savedHome)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (savedData)
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

} // namespace
