// Registration of a file type in the user's shared-MIME database.
#include "StorageFixture.h"

#include "platform/storage/MimeType.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class MimeTypeTest : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* path = std::getenv("PATH");
        fSavedData = data ? data : "";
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
    const char magic[] = "\x01"
                         "Drekmor.Save.02";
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
    EXPECT_EQ(xml.find("a -- b"), std::string::npos);
}

// No home for the database: a status, nothing else.
TEST_F(MimeTypeTest, InstallIsNeverFatal)
{
    std::ofstream(Path("blocker")) << "a file where the folder should be";
    setenv("XDG_DATA_HOME", Path("blocker").c_str(), 1);
    BMimeType type("application/x-test");
    EXPECT_NE(type.Install(), B_OK);
    EXPECT_FALSE(type.IsInstalled());
}

} // namespace
