// SPDX-License-Identifier: MIT
// Registration of a file type in the user's shared-MIME database.
#include "EndsWithin.h"
#include "StorageFixture.h"

#include "platform/storage/MimeType.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs BMimeType against a shared-MIME tree inside the scratch folder, from describing a type
// through installing it to asking whether it is known. The environment steers it all: SetUp points
// XDG_DATA_HOME at share and empties PATH, and TearDown puts both back. Cases that also change
// XDG_DATA_DIRS restore it themselves, because the environment belongs to the whole process and
// would leak into later tests. Checks are made on the files written and on the answers given.
class MimeTypeTest : public ScratchTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since Path() below builds on the root it sets.
        ScratchTest::SetUp();
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* path = std::getenv("PATH");
        // Copied into strings because a later setenv may invalidate what getenv returned.
        fSavedData = data ? data : "";
        // Tells an unset variable from an empty one; both leave fSavedData empty.
        fHadData = data != nullptr;
        fSavedPath = path ? path : "";
        setenv("XDG_DATA_HOME", Path("share").c_str(), 1);
        // Keep the database tool out of the scratch folder while it is removed.
        setenv("PATH", "", 1);
    }
    void TearDown() override
    {
        if (fHadData)
            setenv("XDG_DATA_HOME", fSavedData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("PATH", fSavedPath.c_str(), 1);
        ScratchTest::TearDown();
    }
    static std::string Read(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string, so the comparison or search that
        // follows is what fails.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string fSavedData, fSavedPath;
    bool fHadData = false;
};

TEST_F(MimeTypeTest, InstallWritesThePackageOnceWithDescriptionsAndMagic)
{
    BMimeType type("application/x-vnd.q_varlo.Drekmor.save");
    ASSERT_EQ(type.InitCheck(), B_OK);
    EXPECT_EQ(type.SetShortDescription("Drekmor save file"), B_OK);
    EXPECT_EQ(type.SetLongDescription("A saved Drekmor game session"), B_OK);
    // The literal is split because D is a hex digit: \x01D in one piece would be the single byte
    // 0x1D.
    const char magic[] = "\x01"
                         "Drekmor.Save.02";
    // 16 is the 0x01 byte plus the 15 characters of the text; the closing null is left out.
    EXPECT_EQ(type.AddMagic(magic, 16), B_OK);
    EXPECT_FALSE(type.IsInstalled());
    ASSERT_EQ(type.Install(), B_OK);
    EXPECT_TRUE(type.IsInstalled());

    std::string path = Path("share/mime/packages/application-x-vnd.q_varlo.Drekmor.save.xml");
    EXPECT_EQ(type.PackagePath(), path);
    std::string xml = Read(path);
    EXPECT_NE(
        xml.find("<mime-type type=\"application/x-vnd.q_varlo.Drekmor.save\">"), std::string::npos);
    EXPECT_NE(xml.find("<comment>Drekmor save file</comment>"), std::string::npos);
    EXPECT_NE(xml.find("A saved Drekmor game session"), std::string::npos);
    // The leading 0x01 byte is escaped; the text follows as it is.
    EXPECT_NE(xml.find("value=\"\\001Drekmor.Save.02\""), std::string::npos) << xml;

    // Already there: left alone, whoever wrote it.
    std::ofstream(path) << "the user's own";
    BMimeType again("application/x-vnd.q_varlo.Drekmor.save");
    again.SetShortDescription("something else");
    EXPECT_EQ(again.Install(), B_OK);
    EXPECT_EQ(Read(path), "the user's own");
}

TEST_F(MimeTypeTest, MalformedTypesAndTextAreRefusedOrEscaped)
{
    // In turn: empty, no slash, two slashes, an empty half on either side, a space, and angle
    // brackets.
    for (const char* bad : {"", "plain", "a/b/c", "/x", "x/", "text/has space", "text/<x>"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(BMimeType(bad).InitCheck(), B_BAD_VALUE);
    }
    BMimeType bad("text/has space");
    EXPECT_EQ(bad.Install(), B_BAD_VALUE);
    EXPECT_EQ(bad.SetShortDescription("x"), B_BAD_VALUE);

    BMimeType type("application/x-test");
    type.SetShortDescription("Fish & <chips>");
    type.SetLongDescription("a -- b");
    std::string xml = type.PackageXml();
    EXPECT_NE(xml.find("Fish &amp; &lt;chips&gt;"), std::string::npos);
    // XML allows no double hyphen inside a comment, so the description must not come out
    // unchanged.
    EXPECT_EQ(xml.find("a -- b"), std::string::npos);
}

// A type an installed package provides is not registered again.
TEST_F(MimeTypeTest, IsKnownLooksInEveryDataFolder)
{
    const char* saved = std::getenv("XDG_DATA_DIRS");
    std::string savedDirs = saved ? saved : "";
    const char* kType = "application/x-vnd.q_varlo.Drekmor.save";
    const char* kLeaf = "application-x-vnd.q_varlo.Drekmor.save.xml";
    // A null folder creates nothing, and a file ending in a slash gets kLeaf appended, so
    // packages/ stands for our package file. The similar types differ by a trailing 2 and by a
    // leading space, so only a whole line that matches exactly counts.
    struct Case {
        const char* what;
        const char* folder; // under the scratch folder
        const char* file; // under that folder's mime/
        const char* content;
        bool known;
    } cases[] = {
        {"nothing anywhere", nullptr, nullptr, nullptr, false},
        {"our package in a system folder", "sys2", "packages/", "<mime-info/>", true},
        {"listed in a system database", "sys1", "types",
            "text/plain\napplication/x-vnd.q_varlo.Drekmor.save\n", true},
        {"listed without a final newline", "sys1", "types",
            "application/x-vnd.q_varlo.Drekmor.save", true},
        {"only similar types listed", "sys1", "types",
            "application/x-vnd.q_varlo.Drekmor.save2\n application/x-vnd.q_varlo.Drekmor.save\n",
            false},
        {"our package in the user's folder", "share", "packages/", "<mime-info/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* folder : {"share", "sys1", "sys2"})
            std::filesystem::remove_all(Path(folder));
        // The relative entry sits in the middle, so finding the package in sys2 shows that the
        // search goes on past it.
        setenv("XDG_DATA_DIRS", (Path("sys1") + ":relative:" + Path("sys2")).c_str(), 1);
        if (c.folder) {
            std::string dir = Path(c.folder) + "/mime/";
            std::filesystem::create_directories(dir + "packages");
            std::string name = dir + c.file;
            if (name.back() == '/')
                name += kLeaf;
            std::ofstream(name) << c.content;
        }
        BMimeType type(kType);
        EXPECT_EQ(type.IsKnown(), c.known);
    }
    if (saved)
        setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
}

// The user's database is the user's folder: a FIFO at its list of types
// once held the start for ever.
TEST_F(MimeTypeTest, AFifoForTheListOfTypesIsPassedOver)
{
    std::filesystem::create_directories(Path("share/mime"));
    ASSERT_EQ(mkfifo(Path("share/mime/types").c_str(), 0600), 0);
    const char* saved = std::getenv("XDG_DATA_DIRS");
    std::string savedDirs = saved ? saved : "";
    // A folder that does not exist, so no system database can answer in place of the FIFO.
    setenv("XDG_DATA_DIRS", Path("none").c_str(), 1);
    EXPECT_TRUE(ends_within(5, [] { return !BMimeType("application/x-test").IsKnown(); }));
    if (saved)
        setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
}

// No home for the database: a status, nothing else.
TEST_F(MimeTypeTest, InstallIsNeverFatal)
{
    // A plain file cannot hold subfolders, so making the database below it fails whatever the
    // user's rights are.
    std::ofstream(Path("blocker")) << "a file where the folder should be";
    setenv("XDG_DATA_HOME", Path("blocker").c_str(), 1);
    BMimeType type("application/x-test");
    EXPECT_NE(type.Install(), B_OK);
    EXPECT_FALSE(type.IsInstalled());
}

} // namespace
