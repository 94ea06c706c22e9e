// SPDX-License-Identifier: MIT
// BNode attributes and BNodeInfo types over user extended attributes.
#include "StorageFixture.h"

#include "platform/storage/File.h"
#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Checks that attributes written through BNode, BFile and BNodeInfo can be read back and have the
// expected form on disk, by comparing the classes' answers with raw getxattr calls on the same
// file. SetUp makes a one-byte file in the scratch folder that ScratchTest prepares, then probes
// whether user attributes work there. Where they do not, the tests are skipped instead of failed.
class NodeTest : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        fFile = Path("Drekmor.settings");
        std::ofstream(fFile).put('x');
        if (setxattr(fFile.c_str(), "user.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "this file system refuses user attributes: " << std::strerror(errno);
        // The probe is taken off again so that a test starts with a file that does not carry it.
        removexattr(fFile.c_str(), "user.probe");
    }
    std::string fFile;
};

TEST_F(NodeTest, AttributesRoundTripWithTheirTypeCodeStoredFirst)
{
    BNode node(fFile.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK);
    const float rect[4] = {50, 50, 849, 649};
    EXPECT_EQ(node.WriteAttr("mainwindow_rect", 0, 0, rect, sizeof rect), 16);

    float back[4] = {};
    EXPECT_EQ(node.ReadAttr("mainwindow_rect", 0, 0, back, sizeof back), 16);
    EXPECT_EQ(std::memcmp(rect, back, sizeof rect), 0);

    // On disk: the type code, then the value.
    uint8 raw[64];
    // 20 bytes are 4 for the type code and 16 for the four floats; ReadAttr and WriteAttr count
    // only the value.
    ssize_t n = getxattr(fFile.c_str(), "user.mainwindow_rect", raw, sizeof raw);
    ASSERT_EQ(n, 20);
    // Starts at 1 so that the 0 expected below can only come from the bytes on disk.
    uint32 type = 1;
    std::memcpy(&type, raw, 4);
    EXPECT_EQ(type, 0u);

    // A string asked for with a large buffer answers the bytes there are.
    EXPECT_EQ(node.WriteAttr("name", 'CSTR', 0, "abc", 4), 4);
    char text[512];
    EXPECT_EQ(node.ReadAttr("name", 'CSTR', 0, text, sizeof text), 4);
    EXPECT_STREQ(text, "abc");
    attr_info info {};
    ASSERT_EQ(node.GetAttrInfo("name", &info), B_OK);
    EXPECT_EQ(info.type, static_cast<uint32>('CSTR'));
    EXPECT_EQ(info.size, 4);

    // Offset 0 replaces the whole value; past 0 the rest is kept.
    EXPECT_EQ(node.WriteAttr("name", 'CSTR', 0, "z", 2), 2);
    EXPECT_EQ(node.ReadAttr("name", 'CSTR', 0, text, sizeof text), 2);
    // The value is now 'z' and a NUL. Writing "yy" at offset 1 keeps the 'z', replaces the NUL and
    // makes the value three bytes long with no terminator, hence memcmp below.
    EXPECT_EQ(node.WriteAttr("name", 'CSTR', 1, "yy", 2), 2);
    EXPECT_EQ(node.ReadAttr("name", 'CSTR', 0, text, sizeof text), 3);
    EXPECT_EQ(std::memcmp(text, "zyy", 3), 0);
    EXPECT_EQ(node.ReadAttr("name", 'CSTR', 2, text, sizeof text), 1);
}

TEST_F(NodeTest, MissingAttributesAndNodesAnswerNegatively)
{
    BNode node(fFile.c_str());
    int32 value = 5;
    EXPECT_EQ(node.ReadAttr("never_written", 0, 0, &value, 4), B_ENTRY_NOT_FOUND);
    // A failed read leaves the caller's buffer as it was.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(node.RemoveAttr("never_written"), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(node.WriteAttr("k", 0, 0, &value, 4), 4);
    EXPECT_EQ(node.RemoveAttr("k"), B_OK);
    EXPECT_EQ(node.ReadAttr("k", 0, 0, &value, 4), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(node.ReadAttr(nullptr, 0, 0, &value, 4), B_BAD_VALUE);

    BNode missing(Path("nope").c_str());
    EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(missing.WriteAttr("k", 0, 0, &value, 4), B_NO_INIT);

    // An attribute written by someone else, without our type code, is damaged.
    setxattr(fFile.c_str(), "user.foreign", "ab", 2, 0);
    EXPECT_EQ(node.ReadAttr("foreign", 0, 0, &value, 4), B_BAD_DATA);
}

TEST_F(NodeTest, AnOpenFileReachesItsAttributesThroughItsDescriptor)
{
    // Opened for writing only, yet reading the attribute must work too: the open mode limits the
    // file's data, not its attributes.
    BFile file(fFile.c_str(), B_WRITE_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    int32 value = 1234;
    EXPECT_EQ(file.WriteAttr("n", 0, 0, &value, 4), 4);
    int32 back = 0;
    EXPECT_EQ(file.ReadAttr("n", 0, 0, &back, 4), 4);
    EXPECT_EQ(back, 1234);
}

TEST_F(NodeTest, NodeInfoStoresTheBareTypeTheFreedesktopWay)
{
    BFile file(fFile.c_str(), B_READ_WRITE);
    BNodeInfo info(&file);
    ASSERT_EQ(info.InitCheck(), B_OK);
    const char* type = "application/x-vnd.q_varlo.Drekmor.save";
    ASSERT_EQ(info.SetType(type), B_OK);

    // The type is stored without a terminator, so the zeroed buffer and the byte held back in the
    // size supply one for the string comparison.
    char raw[256] = {};
    ssize_t n = getxattr(fFile.c_str(), "user.mime_type", raw, sizeof raw - 1);
    ASSERT_EQ(n, static_cast<ssize_t>(std::strlen(type)));
    EXPECT_STREQ(raw, type);

    char back[B_MIME_TYPE_LENGTH];
    EXPECT_EQ(info.GetType(back), B_OK);
    EXPECT_STREQ(back, type);

    EXPECT_EQ(info.SetType("not a type"), B_BAD_VALUE);
    // A null type removes the attribute, which is why the next GetType finds no entry.
    EXPECT_EQ(info.SetType(nullptr), B_OK);
    EXPECT_EQ(info.GetType(back), B_ENTRY_NOT_FOUND);

    BNodeInfo empty(nullptr);
    EXPECT_EQ(empty.SetType(type), B_NO_INIT);
}

} // namespace
