// The picture cache: one decode per file, misses never remembered, names kept
// in byte order, and the variant suffixes.
#include "ui/Graphics.h"

#include "platform/interface/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 24-bit BMP of w x h pixels, all of one colour. BMP is trivial to write and
// every decoder recognises it by its "BM" magic.
std::vector<char> bmp_bytes(int32 w, int32 h, uint8 r = 200, uint8 g = 100, uint8 b = 50)
{
    int32 row = (w * 3 + 3) & ~3;
    uint32 pixels = uint32(row * h);
    std::vector<char> out(54 + pixels, 0);
    auto put32 = [&](size_t at, uint32 v) {
        for (int i = 0; i < 4; i++)
            out[at + i] = char((v >> (8 * i)) & 0xff);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + pixels);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32(w));
    put32(22, uint32(h));
    out[26] = 1;
    out[28] = 24;
    put32(34, pixels);
    for (int32 y = 0; y < h; y++)
        for (int32 x = 0; x < w; x++) {
            size_t p = 54 + size_t(y * row + x * 3);
            out[p] = char(b);
            out[p + 1] = char(g);
            out[p + 2] = char(r);
        }
    return out;
}

void write_file(const fs::path& path, const std::vector<char>& bytes)
{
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
        graphics.UnloadAll();
        char tmpl[] = "/tmp/drekmor-gfx-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override
    {
        graphics.UnloadAll();
        fs::current_path(old);
        fs::remove_all(dir);
    }
    void picture(const std::string& name, int32 w = 4, int32 h = 4)
    {
        write_file(dir / name, bmp_bytes(w, h));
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
    std::string out = testing::internal::GetCapturedStdout();

    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(same);
    EXPECT_EQ(out, "loaded bitmap: gfx/dirt_floor\n");
    EXPECT_EQ(first->Bounds(), BRect(0, 0, 31, 31));
    EXPECT_EQ(g_bitmaps.NumItems(), 1);
}

TEST_F(GraphicsTest, MissIsNotRememberedAndPrintedEachTime)
{
    testing::internal::CaptureStdout();
    BBitmap* a = graphics.Bitmap("gfx/nothing", gfx_shadow);
    BBitmap* b = graphics.Bitmap("gfx/nothing", gfx_shadow);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(out, "load bitmap fail: gfx/nothing.shadow\nload bitmap fail: gfx/nothing.shadow\n");
    EXPECT_EQ(g_bitmaps.NumItems(), 0);

    // The file appears later: the next request finds it.
    picture("gfx/nothing.shadow");
    testing::internal::CaptureStdout();
    EXPECT_NE(graphics.Bitmap("gfx/nothing", gfx_shadow), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loaded bitmap: gfx/nothing.shadow\n");
}

TEST_F(GraphicsTest, VariantsPickTheirSuffix)
{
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
    int32 grown = g_bitmaps.Capacity();
    graphics.UnloadAll();
    EXPECT_EQ(g_bitmaps.NumItems(), 0);
    EXPECT_EQ(g_bitmaps.Capacity(), grown);
    EXPECT_GE(grown, 8);
    EXPECT_NE(FindBitmap("c"), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "loaded bitmap: c\n"), 2);
    EXPECT_EQ(g_bitmaps.NumItems(), 1);
}

// Files that are not usable pictures give null and the failure line; none of
// them may crash the decoder or make it allocate what the header claims.
TEST_F(GraphicsTest, BadFilesAreMisses)
{
    std::vector<char> truncated = bmp_bytes(32, 32);
    truncated.resize(60);
    std::vector<char> huge = bmp_bytes(2, 2);
    for (int i = 0; i < 4; i++) {
        huge[18 + i] = char((100000u >> (8 * i)) & 0xff);
        huge[22 + i] = char((100000u >> (8 * i)) & 0xff);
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
