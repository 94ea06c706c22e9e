// SPDX-License-Identifier: MIT
// Loading plug-ins: the shipped ones from the build tree and small bad ones.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "platform/kernel/image.h"
#include "tests/platform_storage/EndsWithin.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Drives the two plug-in registries through folders of real shared libraries: the shipped ones,
// small ones built for these cases, and damaged copies. A typical case fills an AddonFolder, runs
// LoadAddons under a stdout capture, and compares the printed lines with the kinds, builders and
// images the set then holds. The text is evidence in its own right, because some test plug-ins
// announce there that they were loaded or unloaded. The image count tells which libraries a set
// still keeps open, and UnloadAddons must bring it back to zero.
const std::string kBuild = DREKMOR_BUILD_DIR;

// A folder of its own for one case, holding copies of the named test plug-ins.
class AddonFolder {
public:
    // Takes plug-in names without prefix and ending: "bare_builder" copies libbare_builder.so from
    // the build tree. copy_file throws when the library is not there, so a missing build shows up
    // here and not in a later check.
    AddonFolder(const char* name, std::initializer_list<const char*> plugins)
    {
        // Tests run as parallel processes: each gets folders of its own.
        path = kBuild + "/test-addon-folders/" + std::to_string(getpid()) + "-" + name;
        // A run that was killed leaves its folder behind, and copy_file would throw on a file that
        // already exists.
        fs::remove_all(path);
        fs::create_directories(path);
        for (const char* plugin : plugins) {
            std::string file = std::string("lib") + plugin + ".so";
            fs::copy_file(kBuild + "/test-addons/" + file, path + "/" + file);
        }
    }
    // Locals are destroyed in reverse order, so a set declared after the folder is gone before the
    // files are.
    ~AddonFolder() { fs::remove_all(path); }
    void Write(const char* name, const std::string& content)
    {
        // The temporary stream closes at the end of the statement, and the string is written by
        // its length, so content with zero bytes arrives whole.
        std::ofstream(path + "/" + name) << content;
    }

    std::string path;
};

// Returns what was printed during the load, including lines from the libraries' own constructors.
// Stdout captures do not nest, so the caller must not hold one already.
std::string LoadCreatures(CreatureInfoSet& set, const std::string& folder)
{
    testing::internal::CaptureStdout();
    set.LoadAddons(folder.c_str());
    return testing::internal::GetCapturedStdout();
}

std::string LoadObjects(ObjectInfoSet& set, const std::string& folder)
{
    testing::internal::CaptureStdout();
    set.LoadAddons(folder.c_str());
    return testing::internal::GetCapturedStdout();
}

TEST(AddonsTest, ShippedPlugInsRegisterTheirKindsInOrder)
{
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    // The whole text is compared, which fixes the order of registration: sword_basic is printed
    // third and is therefore ObjectAt(2) below.
    EXPECT_EQ(LoadObjects(objects, kBuild + "/add-ons"),
        "Loading objects\n"
        "  Addon version: 0x0101\n"
        "  Adding object type 'potion_health'\n"
        "  Adding object type 'bloody_mess'\n"
        "  Adding object type 'sword_basic'\n"
        "Loading objects done\n");
    EXPECT_EQ(LoadCreatures(creatures, kBuild + "/add-ons"),
        "Loading creatures\n"
        "  Addon version: 0x0101\n"
        "  Adding creature type 'Warrior'\n"
        "  Adding creature type 'orc_basic'\n"
        "  Adding creature type 'rat_white'\n"
        "Loading creatures done\n");

    ASSERT_EQ(creatures.NumCreatures(), 3);
    EXPECT_STREQ(creatures.CreatureAt(0)->name, "Warrior");
    EXPECT_STREQ(creatures.CreatureAt(2)->name, "rat_white");
    // With three kinds held, -1 and 3 are the first indexes outside the range on either side, and
    // both answer null.
    EXPECT_EQ(creatures.CreatureAt(-1), nullptr);
    EXPECT_EQ(creatures.CreatureAt(3), nullptr);
    EXPECT_EQ(creatures.FindCreature("rat_white"), creatures.CreatureAt(2));
    // Names are matched with their case, and a null name finds nothing.
    EXPECT_EQ(creatures.FindCreature("Rat_White"), nullptr);
    EXPECT_EQ(creatures.FindCreature(nullptr), nullptr);
    // One builder and one image stand behind all three kinds.
    ASSERT_EQ(creatures.builders.NumItems(), 1);
    EXPECT_STREQ(creatures.builders[0]->name, "BasicBuilder");
    EXPECT_EQ(creatures.builders[0]->AddonVersion(), 0x101u);
    // This builder's Create gives null even for a kind that it lists, unlike the object builder
    // below, which makes a real sword.
    EXPECT_EQ(creatures.builders[0]->Create("rat_white"), nullptr);
    EXPECT_EQ(creatures.images.NumItems(), 1);

    ASSERT_EQ(objects.NumObjects(), 3);
    EXPECT_EQ(objects.ObjectAt(3), nullptr);
    EXPECT_EQ(objects.FindObject("sword_basic"), objects.ObjectAt(2));
    ASSERT_EQ(objects.builders.NumItems(), 1);
    EXPECT_STREQ(objects.builders[0]->name, "BasicObjectBuilder");
    Object* sword = objects.builders[0]->Create("sword_basic");
    ASSERT_NE(sword, nullptr);
    EXPECT_STREQ(sword->description, "a sword");
    // The sword was made by plug-in code, so it is deleted before UnloadAddons lets the library
    // go.
    delete sword;
    EXPECT_EQ(objects.builders[0]->Create("sword"), nullptr);

    // Unloading clears builders, images and kinds together, so a pointer got from CreatureAt or
    // FindCreature must not be used after it.
    creatures.UnloadAddons();
    objects.UnloadAddons();
    EXPECT_EQ(creatures.builders.NumItems(), 0);
    EXPECT_EQ(creatures.images.NumItems(), 0);
    EXPECT_EQ(creatures.NumCreatures(), 0);
    EXPECT_EQ(objects.images.NumItems(), 0);
}

// The plain loader looks beside the executable, which is the build tree here.
TEST(AddonsTest, TheFolderIsFoundFromTheExecutable)
{
    CreatureInfoSet creatures;
    testing::internal::CaptureStdout();
    creatures.LoadAddons();
    // The text is thrown away; the capture just keeps it out of the test log.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(creatures.FindCreature("orc_basic"), nullptr);
}

TEST(AddonsTest, MissingEmptyAndJunkFoldersGiveEmptyRegistries)
{
    AddonFolder empty("empty", {});
    AddonFolder junk("junk", {"no_entry"});
    junk.Write("notes.txt", "not a library at all\n");
    junk.Write("zero", "");
    // A folder inside the folder must be passed over like the junk files.
    fs::create_directories(junk.path + "/gfx");
    for (const std::string& folder :
        {kBuild + "/no-such-folder", empty.path, junk.path, std::string()}) {
        SCOPED_TRACE(folder);
        CreatureInfoSet creatures;
        ObjectInfoSet objects;
        std::string printed = LoadCreatures(creatures, folder);
        // The library without an entry point comes and goes at once.
        if (folder == junk.path)
            EXPECT_EQ(printed,
                "Loading creatures\nno_entry loaded\nno_entry unloaded\nLoading creatures done\n");
        else
            EXPECT_EQ(printed, "Loading creatures\nLoading creatures done\n");
        // Just the closing line is asked for, so text that the junk library prints of its own may
        // stand before it.
        EXPECT_EQ(
            LoadObjects(objects, folder).find("Loading objects done\n") != std::string::npos, true);
        EXPECT_EQ(creatures.NumCreatures(), 0);
        // This holds for the junk folder too: a library that was opened but has no entry point is
        // not kept.
        EXPECT_EQ(creatures.images.NumItems(), 0);
        EXPECT_EQ(objects.NumObjects(), 0);
        EXPECT_EQ(objects.images.NumItems(), 0);
    }
}

TEST(AddonsTest, ADanglingLinkDoesNotHideThePlugInsAfterIt)
{
    AddonFolder folder("dangling", {"bare_builder"});
    // One link sorts before libbare_builder.so and one after it, so a broken link is met first
    // whichever way the folder is read.
    for (const char* name : {"0-gone", "zz-gone"})
        fs::create_symlink(folder.path + "/nothing-here", folder.path + "/" + name);
    CreatureInfoSet creatures;
    LoadCreatures(creatures, folder.path);
    EXPECT_EQ(creatures.builders.NumItems(), 1);
}

// A FIFO in the folder, or a link to one, once held the start for ever; it
// is passed over like any file that is not a library.
TEST(AddonsTest, AFifoInTheFolderDoesNotStopTheLoading)
{
    AddonFolder folder("fifo", {"bare_builder"});
    // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here.
    ASSERT_EQ(mkfifo((folder.path + "/0-fifo").c_str(), 0600), 0);
    // The links have to be judged by what they point to; a look at the link alone would not show
    // the FIFO.
    fs::create_symlink(folder.path + "/0-fifo", folder.path + "/1-link");
    fs::create_symlink(folder.path + "/0-fifo", folder.path + "/zz-link");
    // The loading runs under a time limit, since a blocked open would otherwise hang the test
    // program. The lambda's answer shows that the real plug-in was still loaded.
    EXPECT_TRUE(ends_within(10, [&] {
        CreatureInfoSet creatures;
        ObjectInfoSet objects;
        LoadObjects(objects, folder.path);
        LoadCreatures(creatures, folder.path);
        return creatures.builders.NumItems() == 1;
    }));
}

TEST(AddonsTest, AWrongVersionIsTurnedAwayAndUnloadedOnce)
{
    AddonFolder folder("version", {"wrong_version"});
    CreatureInfoSet creatures;
    // The version comes from calling the builder, so the library's code has already run when it is
    // turned away; "wrong_version loaded" stands before the version line for that reason.
    EXPECT_EQ(LoadCreatures(creatures, folder.path),
        "Loading creatures\n"
        "wrong_version loaded\n"
        "  Addon version: 0x0102\n"
        "  Invalid version number, unloading addon!\n"
        "wrong_version unloaded\n"
        "Loading creatures done\n");
    EXPECT_EQ(creatures.NumCreatures(), 0);
    EXPECT_EQ(creatures.builders.NumItems(), 0);
    EXPECT_EQ(creatures.images.NumItems(), 0);
    testing::internal::CaptureStdout();
    creatures.UnloadAddons();
    // Silence here shows that the set kept nothing of the library to unload a second time.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(AddonsTest, EntryPointsWithoutBuildersKeepTheirImageUntilUnloaded)
{
    AddonFolder folder("null", {"null_builders"});
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    // A null builder is passed over without even a version line, yet its library stays open, as
    // the image counts below show.
    EXPECT_EQ(LoadCreatures(creatures, folder.path), "Loading creatures\nLoading creatures done\n");
    EXPECT_EQ(LoadObjects(objects, folder.path), "Loading objects\nLoading objects done\n");
    ASSERT_EQ(creatures.images.NumItems(), 1);
    ASSERT_EQ(objects.images.NumItems(), 1);
    // The list holds pointer-sized items, so the id is cast back by way of intptr_t. It is copied
    // out now because unloading empties the list.
    image_id image = image_id(intptr_t(creatures.images[0]));
    EXPECT_NE(image_path(image), nullptr);
    creatures.UnloadAddons();
    // The creature set's id is dead although the object set still holds an image of the same file:
    // the two sets own their images separately.
    EXPECT_EQ(image_path(image), nullptr);
    EXPECT_EQ(creatures.images.NumItems(), 0);
}

TEST(AddonsTest, TheProgramsOwnEntryPointsMakeNothing)
{
    // A direct call reaches the defaults built into the program, not those of a plug-in, and they
    // must give null.
    EXPECT_EQ(CreateBuilder(), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateObjectBuilder(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "default CreateObjectBuilder\n");
}

TEST(AddonsTest, DuplicateNamesAreBothRegisteredAndTheFirstIsFound)
{
    AddonFolder folder("twins", {"duplicate_a", "duplicate_b"});
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    LoadCreatures(creatures, folder.path);
    LoadObjects(objects, folder.path);
    ASSERT_EQ(creatures.NumCreatures(), 2);
    // The two builds differ in these flags alone, so unequal values prove that the entries come
    // from two libraries.
    EXPECT_NE(creatures.CreatureAt(0)->flags, creatures.CreatureAt(1)->flags);
    // A lookup takes the first entry in registration order; the second twin can still be reached
    // by index.
    EXPECT_EQ(creatures.FindCreature("twin_kind"), creatures.CreatureAt(0));
    ASSERT_EQ(objects.NumObjects(), 2);
    EXPECT_EQ(objects.FindObject("twin_item"), objects.ObjectAt(0));
    EXPECT_EQ(creatures.builders.NumItems(), 2);
    EXPECT_EQ(creatures.images.NumItems(), 2);
}

TEST(AddonsTest, ABuilderThatListsNothingOnlyReportsItsVersion)
{
    AddonFolder folder("bare", {"bare_builder"});
    CreatureInfoSet creatures;
    EXPECT_EQ(LoadCreatures(creatures, folder.path),
        "Loading creatures\n  Addon version: 0x0101\nLoading creatures done\n");
    EXPECT_EQ(creatures.NumCreatures(), 0);
    ASSERT_EQ(creatures.builders.NumItems(), 1);
    // The builder leaves `infos` as the base class set it, and that default has to count as an
    // empty list.
    EXPECT_EQ(creatures.builders[0]->NumCreatures(), 0);
    EXPECT_EQ(creatures.builders[0]->Create("anything"), nullptr);
}

TEST(AddonsTest, BaseDescriptorsAndBuilders)
{
    struct Creatureless : CreatureInfo {};
    struct Objectless : ObjectInfo {};
    Creatureless creatureInfo;
    Objectless objectInfo;
    EXPECT_EQ(creatureInfo.name, nullptr);
    EXPECT_EQ(creatureInfo.flags, 0u);
    EXPECT_EQ(creatureInfo.Create(), nullptr);
    // The defaults differ: the base creature kind refuses to be placed, while the base item kind
    // below agrees.
    EXPECT_FALSE(creatureInfo.ShouldPlace(1));
    EXPECT_EQ(objectInfo.Create(), nullptr);
    EXPECT_TRUE(objectInfo.ShouldPlace(1));

    ObjectBuilder builder("plain");
    // A builder given no table points at the shared empty one and not at null, so a count can read
    // it and get 0.
    EXPECT_EQ(builder.infos, fake_object_info);
    EXPECT_EQ(builder.NumObjects(), 0);
    EXPECT_EQ(builder.AddonVersion(), 0x101u);
}

// A copy cut short used to end the process with SIGBUS inside dlopen; a file
// of another machine or kind must not reach the loader either.
TEST(AddonsTest, DamagedAndForeignLibrariesAreSkippedLikeNonLibraries)
{
    std::ifstream in(kBuild + "/add-ons/libstock_goods.so", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cuts fall inside what the loader maps, wherever the build type puts
    // the end of it: debug information (or its absence) only follows it.
    ASSERT_GT(whole.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    // Copied and not cast, because the string's bytes need not be aligned for an ELF structure.
    memcpy(&header, whole.data(), sizeof(header));
    // Becomes the end of the last file byte that a PT_LOAD segment covers. A segment at offset
    // 0x2000 with 0x300 bytes in the file gives 0x2300.
    size_t mapped = 0;
    for (size_t i = 0; i < header.e_phnum; i++) {
        Elf64_Phdr segment;
        // The end of entry i must lie inside the file, or the copy below would read past the
        // string.
        ASSERT_LE(header.e_phoff + (i + 1) * sizeof(segment), whole.size());
        memcpy(&segment, whole.data() + header.e_phoff + i * sizeof(segment), sizeof(segment));
        if (segment.p_type == PT_LOAD)
            mapped = std::max<size_t>(mapped, segment.p_offset + segment.p_filesz);
    }
    // With at least 4097 bytes mapped, the 10 percent cut keeps 409 or more, so it ends beyond the
    // 64-byte header and differs from the header-alone case.
    ASSERT_GT(mapped, 4096u);
    std::string foreign = whole;
    // The low byte is enough in a little-endian file: EM_X86_64 is 62 and EM_AARCH64 is 183. The
    // cast to uint8 matters because 183 in a signed char reads as -73. Swapping the two makes the
    // file foreign on either machine.
    foreign[18] = char(uint8(foreign[18]) == EM_AARCH64 ? EM_X86_64 : EM_AARCH64); // e_machine
    std::string executable = whole;
    // A shared object has type ET_DYN, 3; ET_EXEC is 2, so one byte turns it into a plain
    // executable.
    executable[16] = char(ET_EXEC); // e_type
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"half of what is mapped", whole.substr(0, mapped / 2)},
        {"10 percent of it", whole.substr(0, mapped / 10)},
        {"all but its last byte", whole.substr(0, mapped - 1)},
        {"the header alone", whole.substr(0, 64)},
        {"another machine", foreign},
        {"not a shared object", executable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddonFolder folder("damaged", {});
        folder.Write("libstock_goods.so", c.content);
        ObjectInfoSet objects;
        EXPECT_EQ(LoadObjects(objects, folder.path), "Loading objects\nLoading objects done\n");
        EXPECT_EQ(objects.NumObjects(), 0);
        EXPECT_EQ(objects.images.NumItems(), 0);
        // Asked directly as well, so the refusal is shown to hold in load_add_on and not just in
        // the folder scan. A negative answer is an error and not an image id.
        EXPECT_LT(load_add_on((folder.path + "/libstock_goods.so").c_str()), 0);
    }
}

// A plug-in that dies while it loads is named, and the program fails.
TEST(AddonsTest, APlugInThatCrashesWhileLoadingIsNamed)
{
    for (const char* plugin : {"crash_segv", "crash_abort"}) {
        SCOPED_TRACE(plugin);
        AddonFolder folder(plugin, {plugin});
        // The leading newline sets the message off from the loader's own lines, [^\n]* takes up
        // the folder, and $ demands that nothing is printed after it.
        const std::string line
            = std::string("\nadd-on [^\n]*/lib") + plugin + "\\.so crashed while loading\n$";
        // The block runs in a child process, so its death spares the test program. The child must
        // end by an ordinary exit with EXIT_FAILURE; being killed by the signal itself would not
        // match.
        EXPECT_EXIT(
            {
                // The line goes to standard output; the death test reads the error stream.
                dup2(STDERR_FILENO, STDOUT_FILENO);
                CreatureInfoSet creatures;
                creatures.LoadAddons(folder.path.c_str());
            },
            testing::ExitedWithCode(EXIT_FAILURE), line);
    }
}

} // namespace
