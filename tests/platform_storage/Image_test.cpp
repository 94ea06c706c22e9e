// SPDX-License-Identifier: MIT
// Add-on images: loading real and fake libraries, looking up their own symbols.
#include "EndsWithin.h"
#include "StorageFixture.h"

#include "platform/kernel/AppPath.h"
#include "platform/kernel/image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks that add-ons load by path, offer their own symbols and unload by id, and that the running
// program can find its own file. Refused files come first, then a real library built for the tests
// goes through load, lookup and unload. Ids are followed across two loads of one file to show that
// each has a life of its own.
class ImageTest : public ScratchTest {};

// The library must have been built into this folder before the tests run.
const std::string kAddon = std::string(DREKMOR_BUILD_DIR) + "/test-addons/libkit_test_addon.so";

TEST_F(ImageTest, FilesThatAreNotLibrariesAreRefused)
{
    std::ofstream(Path("README")) << "not a library";
    std::ofstream(Path("empty"));
    // The literal is split because "E" is a hex digit and would otherwise be read as part of the
    // \x escape. The file starts like an ELF library but has nothing valid after that.
    std::ofstream(Path("fake.so")) << "\x7f"
                                      "ELF garbage";
    for (const char* leaf : {"README", "empty", "fake.so"}) {
        SCOPED_TRACE(leaf);
        EXPECT_LT(load_add_on(Path(leaf).c_str()), 0);
        EXPECT_STRNE(last_add_on_error(), "");
    }
    EXPECT_EQ(load_add_on(Path("missing.so").c_str()), B_ENTRY_NOT_FOUND);
    EXPECT_LT(load_add_on(Root().c_str()), 0);
    EXPECT_EQ(load_add_on(nullptr), B_BAD_VALUE);
}

// A FIFO where a library was expected (or a link to one) is refused at once:
// reading the stamp once waited for a writer for ever.
TEST_F(ImageTest, AFifoIsRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo(Path("fifo.so").c_str(), 0600), 0);
    std::filesystem::create_symlink(Path("fifo.so"), Path("link.so"));
    for (const char* leaf : {"fifo.so", "link.so"}) {
        SCOPED_TRACE(leaf);
        std::string path = Path(leaf);
        EXPECT_TRUE(ends_within(5, [&] {
            uint32_t stamp = 0;
            return peek_add_on_symbol(
                       path.c_str(), "drekmor_addon_abi", B_SYMBOL_TYPE_DATA, &stamp, sizeof(stamp))
                == B_ERROR
                && load_add_on(path.c_str()) < 0;
        }));
    }
}

TEST_F(ImageTest, RealModuleLoadsAndOffersOnlyItsOwnSymbols)
{
    image_id image = load_add_on(kAddon.c_str());
    ASSERT_GT(image, 0) << last_add_on_error();
    EXPECT_STREQ(image_path(image), kAddon.c_str());

    void* answer = nullptr;
    ASSERT_EQ(get_image_symbol(image, "kit_test_answer", B_SYMBOL_TYPE_TEXT, &answer), B_OK);
    // The lookup yields a plain pointer, so the caller must know the function's real signature to
    // cast it.
    EXPECT_EQ(reinterpret_cast<int (*)()>(answer)(), 42);

    void* value = nullptr;
    EXPECT_EQ(get_image_symbol(image, "kit_test_value", B_SYMBOL_TYPE_DATA, &value), B_OK);
    EXPECT_EQ(*static_cast<int*>(value), 41);
    EXPECT_EQ(get_image_symbol(image, "kit_test_value", B_SYMBOL_TYPE_ANY, &value), B_OK);

    // Wrong kind, missing, or only reachable through a dependency (the kit).
    void* none = &image;
    EXPECT_EQ(
        get_image_symbol(image, "kit_test_value", B_SYMBOL_TYPE_TEXT, &none), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(
        get_image_symbol(image, "CreateBuilder", B_SYMBOL_TYPE_TEXT, &none), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(get_image_symbol(image, "load_add_on", B_SYMBOL_TYPE_TEXT, &none), B_ENTRY_NOT_FOUND);
    // The pointer was set to &image beforehand, which shows that failed lookups leave it
    // untouched.
    EXPECT_EQ(none, &image);

    // A second load is a second image with its own id.
    image_id second = load_add_on(kAddon.c_str());
    ASSERT_GT(second, 0);
    EXPECT_NE(second, image);
    // Unloading the first image must not disturb the second, whose symbols are looked up again
    // below.
    EXPECT_EQ(unload_add_on(image), B_OK);
    EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
    EXPECT_EQ(
        get_image_symbol(image, "kit_test_answer", B_SYMBOL_TYPE_TEXT, &none), B_BAD_IMAGE_ID);
    EXPECT_EQ(get_image_symbol(second, "kit_test_answer", B_SYMBOL_TYPE_TEXT, &answer), B_OK);
    EXPECT_EQ(unload_add_on(second), B_OK);

    // A bare name is the file in the current folder, not a library search.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((std::string(DREKMOR_BUILD_DIR) + "/test-addons").c_str()), 0);
    image_id bare = load_add_on("libkit_test_addon.so");
    // The system's library search would find this name, so the refusal proves that only the
    // current folder was tried.
    EXPECT_EQ(load_add_on("libc.so.6"), B_ENTRY_NOT_FOUND);
    // The working folder is shared by the whole process, so it is restored before the result of
    // the load is asserted.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_GT(bare, 0);
    EXPECT_EQ(unload_add_on(bare), B_OK);
}

TEST(AppPathTest, TheExecutableAndItsFolderComeFromProc)
{
    char path[4096];
    ASSERT_EQ(get_app_path(path, sizeof path), B_OK);
    EXPECT_NE(std::strstr(path, "test_platform_storage"), nullptr);
    char folder[4096];
    ASSERT_EQ(get_app_directory(folder, sizeof folder), B_OK);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(std::string(path).rfind(folder, 0), 0u);
    char tiny[4];
    // A path that does not fit is an error, not a shortened path.
    EXPECT_EQ(get_app_path(tiny, sizeof tiny), B_BUFFER_OVERFLOW);
}

} // namespace
