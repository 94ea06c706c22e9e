// SPDX-License-Identifier: MIT
// Decoding pictures: a good file gives its pixels; a missing, empty,
// truncated, foreign or oversized one gives null without a giant allocation.
#include "KitFixture.h"

#include "platform/interface/Bitmap.h"
#include "platform/translation/Prefetch.h"
#include "platform/translation/TranslationUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// mkdtemp overwrites the X's in place, so the pattern has to be a writable array rather than a
// string literal. The result points into that array and is copied into the returned string before
// the array goes away. If no folder can be made, the files land directly in /tmp.
std::string temp_dir()
{
    char pattern[] = "/tmp/drekmor-pictures-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

// The bytes go out by length and in binary mode, so NULs inside the made-up headers survive. The
// stream closes on return, so the decoder can open the file straight afterwards.
void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened gives an empty string, not an error, so callers check the size
// before relying on the contents.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 100000 becomes 00 01
// 86 A0. The string must already reach at + 4.
void put_be32(std::string& s, size_t at, uint32 v)
{
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

} // namespace

using PictureTest = KitTest;

TEST_F(PictureTest, GoodAndBadFiles)
{
    std::string dir = temp_dir();
    // A real PNG: a window's frame written by the headless display.
    BWindow* w = NewWindow(BRect(0, 0, 39, 29));
    BView* v = new BView(w->Bounds(), "v", B_FOLLOW_NONE, B_WILL_DRAW);
    // Three different channel values, so a swapped colour order shows up in the byte checks below.
    v->SetViewColor(10, 200, 30);
    w->AddChild(v);
    ShowAndWait(w);
    std::string good = dir + "/good";
    ASSERT_EQ(headless::save_png(w, good.c_str()), B_OK);
    // Nowhere to write, or a full disk: reported, not taken for success.
    EXPECT_EQ(headless::save_png(w, (dir + "/no/such/folder").c_str()), B_IO_ERROR);
    // This device opens normally but fails on writing, unlike the missing folder above, which
    // fails on opening.
    EXPECT_EQ(headless::save_png(w, "/dev/full"), B_IO_ERROR);

    std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(good.c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 39, 29));
    // Row 5, pixel 7, at four bytes a pixel. Stepping by BytesPerRow keeps this right even if rows
    // are padded.
    const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + 5 * bitmap->BytesPerRow() + 7 * 4;
    EXPECT_EQ(int(p[0]), 30); // blue, green, red
    EXPECT_EQ(int(p[1]), 200);
    EXPECT_EQ(int(p[2]), 10);
    EXPECT_EQ(int(p[3]), 255);

    std::string png = read_file(good);
    // The width and height patched below occupy bytes 16 to 23, so those must exist.
    ASSERT_GT(png.size(), 40u);
    std::string huge = png;
    put_be32(huge, 16, 100000); // IHDR width
    put_be32(huge, 20, 100000);
    std::string wide = png;
    // Only the width changes. At 30 rows the picture claims just 122,910 pixels, so this case is
    // about the length of one side, not the area.
    put_be32(wide, 16, 4097);
    std::string bmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4)
        + std::string("\xA0\x86\x01\0", 4) + std::string("\xA0\x86\x01\0", 4)
        + std::string(40, '\0');
    std::string gif
        = std::string("GIF89a") + std::string("\x60\xEA\x60\xEA", 4) + std::string(40, '\0');
    // The explicit length of 11 is needed because the header contains a NUL, where a plain literal
    // would end.
    std::string jpeg
        = std::string("\xFF\xD8\xFF\xC0\0\x11\x08\xFF\xFF\xFF\xFF", 11) + std::string(40, '\0');
    // TIFF, little-endian: one directory with ImageWidth and ImageLength of 100000.
    std::string tiff = std::string("II*\0\x08\0\0\0\x02\0", 10)
        + std::string("\x00\x01\x04\0\x01\0\0\0\xA0\x86\x01\0", 12)
        + std::string("\x01\x01\x04\0\x01\0\0\0\xA0\x86\x01\0", 12) + std::string(8, '\0');
    std::string svg
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"></svg>";

    // The create flag alone decides whether a file is written: "missing" and "empty" have the same
    // content and differ only there.
    struct Case {
        const char* name;
        std::string content; // empty name: no file at all
        bool create;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"truncated", png.substr(0, png.size() / 2), true},
        {"not a picture", "just some text, not a picture at all\n", true},
        {"PNG claiming 100000 x 100000", huge, true},
        {"PNG one pixel too wide", wide, true},
        {"BMP claiming 100000 x 100000", bmp, true},
        {"GIF claiming 60000 x 60000", gif, true},
        {"JPEG claiming 65535 x 65535", jpeg, true},
        {"TIFF claiming 100000 x 100000", tiff, true},
        {"SVG claiming 100000 x 100000", svg, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/bad" + std::to_string(i++);
        if (c.create)
            write_file(path, c.content);
        EXPECT_EQ(BTranslationUtils::GetBitmapFile(path.c_str()), nullptr);
    }
    EXPECT_EQ(BTranslationUtils::GetBitmapFile(dir.c_str()), nullptr); // a folder

    // PNG is the only format read: a small, sound SVG is refused too.
    std::string small = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"8\">"
                        "<rect width=\"10\" height=\"8\" fill=\"#ff0000\"/></svg>";
    EXPECT_EQ(BTranslationUtils::GetBitmapFromMemory(small.data(), small.size()), nullptr);
    EXPECT_EQ(BTranslationUtils::GetBitmap(nullptr), nullptr);
}

// Read ahead: the picture is handed over once, by its path from the working
// folder, with the pixels of the file; one that could not be read gives what
// the file gives; a second read goes to the file again.
TEST_F(PictureTest, ReadAheadHandsEachPictureOverOnce)
{
    std::string dir = temp_dir();
    BWindow* w = NewWindow(BRect(0, 0, 19, 9));
    BView* v = new BView(w->Bounds(), "v", B_FOLLOW_NONE, B_WILL_DRAW);
    v->SetViewColor(40, 50, 60);
    w->AddChild(v);
    ShowAndWait(w);
    std::string good = dir + "/good";
    ASSERT_EQ(headless::save_png(w, good.c_str()), B_OK);
    write_file(dir + "/broken", "not a picture");

    std::atomic<bool> firstRan {false};
    kit::start_prefetch({good, dir + "/broken", dir + "/missing"}, [&] { firstRan = true; });
    char* here = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    std::unique_ptr<BBitmap> ahead(kit::take_prefetched("good"));
    ASSERT_TRUE(ahead);
    std::unique_ptr<BBitmap> again(BTranslationUtils::GetBitmapFile("good"));
    ASSERT_TRUE(again);
    EXPECT_EQ(ahead->Bounds(), again->Bounds());
    EXPECT_EQ(0, memcmp(ahead->Bits(), again->Bits(), size_t(again->BitsLength())));
    EXPECT_EQ(kit::take_prefetched("good"), nullptr);
    EXPECT_EQ(kit::take_prefetched("never_asked"), nullptr);
    EXPECT_EQ(BTranslationUtils::GetBitmapFile("broken"), nullptr);
    EXPECT_EQ(BTranslationUtils::GetBitmapFile((dir + "/missing").c_str()), nullptr);

    // Once taken or dropped, reads go to the files.
    kit::start_prefetch({good});
    kit::finish_prefetch();
    // `first` runs beside the decoding: done once the first prefetch is.
    EXPECT_TRUE(firstRan.load());
    EXPECT_EQ(kit::take_prefetched("good"), nullptr);
    ASSERT_EQ(chdir(here), 0);
    free(here);
}

TEST(BitmapTest, LayoutCopiesAndArchives)
{
    // Bounds are inclusive, so 0 to 31 is 32 pixels of four bytes, 128 a row, and 0 to 15 is 16
    // rows.
    BBitmap bitmap(BRect(0, 0, 31, 15), B_RGBA32);
    ASSERT_EQ(bitmap.InitCheck(), B_OK);
    EXPECT_EQ(bitmap.BytesPerRow(), 128);
    EXPECT_EQ(bitmap.BitsLength(), 128 * 16);
    // A marker in the second pixel, which both the archive and the copy must carry over.
    static_cast<uint8*>(bitmap.Bits())[5] = 42;

    BMessage archive;
    ASSERT_EQ(bitmap.Archive(&archive, true), B_OK);
    BBitmap restored(&archive);
    BBitmap copy(bitmap);
    for (BBitmap* b : {&restored, &copy}) {
        ASSERT_EQ(b->InitCheck(), B_OK);
        EXPECT_EQ(b->Bounds(), bitmap.Bounds());
        EXPECT_EQ(b->ColorSpace(), B_RGBA32);
        EXPECT_NE(b->Bits(), bitmap.Bits()); // deep: pixels of its own
        EXPECT_EQ(static_cast<uint8*>(b->Bits())[5], 42);
    }

    BMessage empty;
    EXPECT_NE(BBitmap(&empty).InitCheck(), B_OK);
    // With inclusive bounds, a right and bottom of -1 mean zero pixels each way.
    EXPECT_NE(BBitmap(BRect(0, 0, -1, -1), B_RGB32).InitCheck(), B_OK);
    EXPECT_NE(BBitmap(BRect(0, 0, 1e9f, 1e9f), B_RGB32).InitCheck(), B_OK);
    EXPECT_EQ(BBitmap(BRect(0, 0, 1e9f, 1e9f), B_RGB32).Bits(), nullptr);
}

// Files that once spun the reader for ever, crashed it, or made it take
// gigabytes: each is refused without a word on either output stream.
TEST(PictureRegressionTest, HangCrashAndGiantAllocationInputsAreRefusedQuietly)
{
    const std::string dir = DREKMOR_SOURCE_DIR "/fuzz/regressions/picture";
    const char* names[] = {"png_short_read_spin", "png_giant_header", "gif_bad_free",
        "gif_giant_frame", "ppm_comment_giant", "xcf_giant", "png_chunk_claims_2gb"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string bytes = read_file(dir + "/" + name);
        // Without this, a file that is absent or unreadable could pass for a refused picture.
        ASSERT_FALSE(bytes.empty());
        // Capture surrounds the decoding alone, and both streams are restored before the checks,
        // so a failure report is neither swallowed nor counted as decoder output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        BBitmap* bitmap = BTranslationUtils::GetBitmapFromMemory(bytes.data(), bytes.size());
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bitmap, nullptr);
        // Does nothing for the expected null. EXPECT_EQ carries on after a failure, so a bitmap
        // returned by mistake is still freed.
        delete bitmap;
        EXPECT_EQ(out + err, "");
    }
}
