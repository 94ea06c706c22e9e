// SPDX-License-Identifier: MIT
// The picture cache: one decode per file, misses remembered until a reload,
// names kept in byte order, names from outside refused, and the variant
// suffixes.
#include "ui/Graphics.h"

#include "platform/interface/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An RGB PNG of w x h pixels, all of one colour, its image data in stored
// (uncompressed) deflate blocks, so no compressor is needed to write it.
std::vector<char> png_bytes(int32 w, int32 h, uint8 r = 200, uint8 g = 100, uint8 b = 50)
{
    // The CRC-32 that PNG uses, worked bit by bit: it starts with all ones and is inverted at the
    // end.
    auto crc = [](const std::string& bytes) {
        uint32 c = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            c ^= byte;
            // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in only for a set bit.
            for (int k = 0; k < 8; k++)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    // PNG stores its numbers highest byte first, so 32 becomes 00 00 00 20 whatever the machine's
    // own order.
    auto be32 = [](uint32 v) {
        return std::string {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The length counts the data alone, while the CRC covers the type and the data but not the
    // length. An empty chunk such as IEND still has all three fields.
    auto chunk = [&](const char* type, const std::string& data) {
        std::string body = std::string(type) + data;
        return be32(uint32(data.size())) + body + be32(crc(body));
    };
    std::string raw;
    for (int32 y = 0; y < h; y++) {
        // Each row starts with its filter byte, so a 32 pixel row takes 1 + 3 * 32 = 97 bytes and
        // a 32 by 32 picture 3104.
        raw += '\0'; // no filter
        for (int32 x = 0; x < w; x++)
            raw += std::string {char(r), char(g), char(b)};
    }
    std::string zlib = "\x78\x01";
    // A stored block has a 16-bit length, so longer data is split every 65535 bytes. The test for
    // at == 0 gives even empty data one block, because the stream needs a block marked as last.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        zlib += char(last ? 1 : 0);
        // The length comes low byte first, followed by its complement: 3104 is 0x0C20 and gives 20
        // 0C DF F3.
        zlib += std::string {char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
        zlib += raw.substr(at, n);
    }
    // The Adler-32 sum that ends a zlib stream, taken over the raw rows and not over the blocks.
    // It is stored highest byte first, unlike the block lengths.
    uint32 a = 1, c = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        c = (c + a) % 65521;
    }
    zlib += be32(c << 16 | a);
    // The explicit length of 5 is needed because the literal contains zero bytes, at which a plain
    // C string would end. The fields say 8 bits a channel and RGB.
    std::string ihdr = be32(uint32(w)) + be32(uint32(h)) + std::string("\x08\x02\0\0\0", 5);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr)
        + chunk("IDAT", zlib) + chunk("IEND", "");
    return std::vector<char>(png.begin(), png.end());
}

void write_file(const fs::path& path, const std::vector<char>& bytes)
{
    // Names such as "gfx/door_open" need their folder first. The stream is a temporary, so the
    // file is closed and complete before the caller asks for it.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Every test runs in a fresh folder of its own, as the program runs in its
// own folder, so the names stay relative ("gfx/...") as the game's are.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is global, not part of this object, so pictures left by an earlier test have
        // to be dropped before anything is counted.
        graphics.UnloadAll();
        // mkdtemp writes the chosen name into its argument, so this must be an array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/drekmor-gfx-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        graphics.UnloadAll();
        // The working folder is put back before the temporary one is deleted, so the process is
        // never left standing in a removed folder.
        fs::current_path(old);
        fs::remove_all(dir);
    }
    void picture(const std::string& name, int32 w = 4, int32 h = 4)
    {
        write_file(dir / name, png_bytes(w, h));
    }

    Graphics graphics;
    fs::path dir;
    fs::path old;
};

TEST_F(GraphicsTest, HitDecodesOnceAndAnswersTheSameBitmap)
{
    picture("gfx/dirt_floor", 32, 32);
    testing::internal::CaptureStdout();
    BBitmap* first = graphics.Bitmap("gfx/dirt_floor", gfx_normal);
    // The file is gone after the first load: later hits cannot be re-decodes.
    fs::remove(dir / "gfx/dirt_floor");
    bool same = true;
    for (int i = 0; i < 999; i++)
        same = same && FindBitmap("gfx/dirt_floor") == first;
    // The capture is ended before the first assertion, since a failing ASSERT would return and
    // leave the output captured.
    std::string out = testing::internal::GetCapturedStdout();

    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(same);
    EXPECT_EQ(out, "loaded bitmap: gfx/dirt_floor\n");
    // Bounds are inclusive: 32 pixels run from 0 to 31.
    EXPECT_EQ(first->Bounds(), BRect(0, 0, 31, 31));
    EXPECT_EQ(g_bitmaps.NumItems(), 1);
}

// A miss was looked for again on every draw of every square showing it (50
// failure lines for one name in 30 keys): it is remembered until a reload.
TEST_F(GraphicsTest, MissIsRememberedUntilAReload)
{
    testing::internal::CaptureStdout();
    BBitmap* a = graphics.Bitmap("gfx/nothing", gfx_shadow);
    BBitmap* b = graphics.Bitmap("gfx/nothing", gfx_shadow);
    picture("gfx/nothing.shadow");
    BBitmap* c = FindBitmap("gfx/nothing.shadow");
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(out, "load bitmap fail: gfx/nothing.shadow\n");
    EXPECT_EQ(g_bitmaps.NumItems(), 0);

    // The reload of every picture looks again, and finds the file now there.
    graphics.UnloadAll();
    testing::internal::CaptureStdout();
    EXPECT_NE(graphics.Bitmap("gfx/nothing", gfx_shadow), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loaded bitmap: gfx/nothing.shadow\n");
}

// Names come from save files: one that is absolute or climbs out with ".."
// is refused before any file is opened, even when a picture is there.
TEST_F(GraphicsTest, NamesOutsideTheGamesFoldersAreRefused)
{
    fs::create_directories(dir / "run");
    fs::current_path(dir / "run");
    picture("outside");
    picture("run/gfx/floor");
    const std::string absolute = (dir / "outside").string();
    for (const std::string& name :
        {absolute, std::string("../outside"), std::string("gfx/../../outside"),
            std::string("add-ons/gfx/../../../outside"), std::string("..")}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(FindBitmap(name.c_str()), nullptr);
        EXPECT_EQ(FindBitmap(name.c_str()), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "picture name refused: " + name + "\n");
        EXPECT_FALSE(picture_name_allowed(name.c_str()));
    }
    EXPECT_EQ(g_bitmaps.NumItems(), 0);
    testing::internal::CaptureStdout();
    EXPECT_NE(FindBitmap("gfx/floor"), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(picture_name_allowed("gfx/floor"));
}

TEST_F(GraphicsTest, VariantsPickTheirSuffix)
{
    // No picture exists here, so the failure line shows exactly which name was tried. The last
    // three values lie outside the known variants and fall back to the plain name.
    struct Case {
        int variant;
        const char* file;
    } cases[] = {{gfx_up, "orc.up"}, {gfx_up_right, "orc.up_right"}, {gfx_right, "orc.right"},
        {gfx_down_right, "orc.down_right"}, {gfx_down, "orc.down"},
        {gfx_down_left, "orc.down_left"}, {gfx_left, "orc.left"}, {gfx_up_left, "orc.up_left"},
        {gfx_normal, "orc"}, {gfx_inventory, "orc.inventory"}, {gfx_shadow, "orc.shadow"},
        {11, "orc"}, {-1, "orc"}, {1000, "orc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        graphics.UnloadAll();
        testing::internal::CaptureStdout();
        graphics.Bitmap("orc", gfx(c.variant));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("load bitmap fail: ") + c.file + "\n");
    }
}

TEST_F(GraphicsTest, NamesAreCaseSensitiveAndVariantsAreSeparateEntries)
{
    picture("gfx/door_open");
    picture("gfx/door_open.shadow");
    picture("gfx/Door_open");
    testing::internal::CaptureStdout();
    BBitmap* plain = graphics.Bitmap("gfx/door_open", gfx_normal);
    BBitmap* shadow = graphics.Bitmap("gfx/door_open", gfx_shadow);
    BBitmap* upper = graphics.Bitmap("gfx/Door_open", gfx_normal);
    testing::internal::GetCapturedStdout();

    ASSERT_NE(plain, nullptr);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(plain, shadow);
    EXPECT_NE(plain, upper);
    EXPECT_EQ(g_bitmaps.NumItems(), 3);
    EXPECT_EQ(FindBitmap("gfx/door_open"), plain);
    EXPECT_EQ(FindBitmap("gfx/Door_open"), upper);
}

TEST_F(GraphicsTest, UnloadAllEmptiesKeepsCapacityAndReloads)
{
    const char* names[] = {"e", "b", "d", "a", "c", "f"};
    for (const char* n : names)
        picture(n);
    testing::internal::CaptureStdout();
    for (const char* n : names)
        ASSERT_NE(FindBitmap(n), nullptr);
    // Six names need more than the first 4 places. The cache keeps its capacity between tests, so
    // the exact figure depends on what ran before: only growth to at least 8 is checked, and that
    // unloading does not change it.
    int32 grown = g_bitmaps.Capacity();
    graphics.UnloadAll();
    EXPECT_EQ(g_bitmaps.NumItems(), 0);
    EXPECT_EQ(g_bitmaps.Capacity(), grown);
    EXPECT_GE(grown, 8);
    EXPECT_NE(FindBitmap("c"), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    // One line from the first round and one after unloading, which shows that the picture was
    // really decoded again.
    EXPECT_EQ(count_of(out, "loaded bitmap: c\n"), 2);
    EXPECT_EQ(g_bitmaps.NumItems(), 1);
}

// Files that are not usable pictures give null and the failure line; none of
// them may crash the decoder or make it allocate what the header claims.
TEST_F(GraphicsTest, BadFilesAreMisses)
{
    std::vector<char> truncated = png_bytes(32, 32);
    // The signature and IHDR take 33 bytes and the IDAT length and type 8 more, so 19 bytes of
    // picture data are left behind a valid header.
    truncated.resize(60);
    std::vector<char> huge = png_bytes(2, 2);
    for (int i = 0; i < 4; i++) { // IHDR width and height, big-endian
        // The width starts at byte 16, after the 8-byte signature and the chunk's length and type;
        // the height follows at 20. 100000 is written as 00 01 86 A0, which claims about 30 GB of
        // RGB for a file holding 2 by 2 pixels.
        huge[16 + i] = char((100000u >> (8 * (3 - i))) & 0xff);
        huge[20 + i] = char((100000u >> (8 * (3 - i))) & 0xff);
    }
    struct Case {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {{"empty", {}}, {"text", {'h', 'e', 'l', 'l', 'o', '\n'}}, {"truncated", truncated},
        {"huge", huge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / c.name, c.bytes);
        testing::internal::CaptureStdout();
        EXPECT_EQ(FindBitmap(c.name), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string("load bitmap fail: ") + c.name + "\n");
    }
    EXPECT_EQ(g_bitmaps.NumItems(), 0);
}

} // namespace
