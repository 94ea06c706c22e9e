// SPDX-License-Identifier: MIT
// Saving and loading through the panels' messages: the file's layout, a
// faithful round trip, damaged files refused with the game untouched, and a
// failed save that keeps the old file.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/ContinueFile.h"
#include "game/MainWindowSave.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/Node.h"
#include "platform/storage/NodeInfo.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/xattr.h>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

// The empty braces stand for the end iterator, so the vector is filled until the stream runs out.
// A path that can't be opened gives an empty vector instead of a failure, so a save that was never
// written shows up as a mismatch with the expected bytes.
std::vector<uint8> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<uint8>& bytes)
{
    // Truncation matters because the damaged-file tests reuse one name: without it, a short case
    // written after a long one would keep the tail of the old bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives a test its own temporary folder and drives saving and loading only through posted
// messages, as the panels do. Save and Load return once the application is idle, so the file on
// disk and the log can be read straight afterwards. LoadRefused and RecordSizes build on them for
// the damage tests: RecordSizes tells where the variable-length records end, the test patches
// bytes at computed offsets, and LoadRefused checks that the running game still saves to the same
// bytes.
class SaveFileTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/drekmor-save-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override
    {
        // The base class is torn down first, so the folder still exists while the fixture's window
        // is being dealt with.
        GameTest::TearDown();
        fs::remove_all(folder);
    }

    std::string Path(const char* name) { return folder + "/" + name; }

    // As the save panel answers.
    void Save(const char* name)
    {
        // The directory and the leaf name travel as separate fields, with the folder as an
        // entry_ref. A failed ASSERT in this helper leaves only the helper, not the test that
        // called it.
        entry_ref dir;
        ASSERT_EQ(get_ref_for_path(folder.c_str(), &dir), B_OK);
        BMessage message(MSG_SAVE_GAME);
        message.AddRef("directory", &dir);
        message.AddString("name", name);
        window->PostMessage(&message);
        // The message is handled in the window's own thread. Without this wait the test would read
        // the file or the log while the save is still under way.
        ASSERT_TRUE(headless::wait_idle());
    }

    // As the open panel answers.
    void Load(const std::string& path)
    {
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
        BMessage message(MSG_LOAD_GAME);
        message.AddRef("refs", &ref);
        window->PostMessage(&message);
        ASSERT_TRUE(headless::wait_idle());
    }

    // Passes turns with the keypad 5 key. The count is used to make the running game differ from
    // what was saved before.
    void Turns(int count)
    {
        for (int i = 0; i < count; i++)
            Key(RAW_KEY_KP_5);
    }

    // Goes down one level by the stairs.
    void Descend()
    {
        // Squares may find several stairs and the last one is taken; the check guards back(),
        // which is undefined on an empty vector.
        std::vector<Pos> down = Squares(tile_stairs_down);
        ASSERT_FALSE(down.empty());
        PutPlayer(down.back());
        Key(RAW_KEY_F2);
    }

    // Loads `bytes`, which have to be refused with the running game (saved as
    // `good`) left as it was; the line that says why.
    std::string LoadRefused(
        const std::vector<uint8>& bytes, const std::vector<uint8>& good, Dungeon* running)
    {
        write_bytes(Path("bad"), bytes);
        // Swallows what loading prints. Only one stdout capture can be active at a time in
        // GoogleTest, so it is ended before anything else that might start one.
        testing::internal::CaptureStdout();
        Load(Path("bad"));
        testing::internal::GetCapturedStdout();
        // Log gives the newest line first. The reason is logged after "Error reading file", so it
        // is at index 0 and the general line at index 1.
        std::vector<std::string> lines = Log(2);
        EXPECT_EQ(lines.size(), 2u);
        // ASSERT macros can't be used in a function that returns a value, so the failed
        // expectation is followed by a plain return that keeps the indexing below in range.
        if (lines.size() != 2)
            return "";
        EXPECT_EQ(lines[1], "Error reading file");
        // Comparing the address shows that the level in play was not swapped for another; the byte
        // comparison below shows that its contents did not change either.
        EXPECT_EQ(Level(), running);
        Save("again");
        EXPECT_TRUE(read_bytes(Path("again")) == good) << "the running game changed";
        return lines[0];
    }

    // Sizes of the creature and the object set records of the running game.
    void RecordSizes(off_t* creatures, off_t* objects)
    {
        std::string path = Path("sets");
        // B_ERASE_FILE empties a scratch file left by an earlier call, so positions count from 0.
        // After the creatures are written the position is their size; after the objects it is the
        // sum, from which the creatures' size is taken off.
        BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        // The game belongs to the window's thread, so the test holds the window's lock while it
        // calls into the sets directly.
        window->Lock();
        testing::internal::CaptureStdout();
        window->game->creatures.Save(&file);
        *creatures = file.Position();
        window->game->objects.Save(&file);
        *objects = file.Position() - *creatures;
        testing::internal::GetCapturedStdout();
        window->Unlock();
    }

    std::string folder;
};

TEST_F(SaveFileTest, TheFileStartsWithItsHeaderAndCarriesItsType)
{
    NewGame(3);
    Descend();
    // current_level counts from 0, so one flight down from the start is index 1. The header stores
    // this same index, not a level number counted from 1.
    ASSERT_EQ(window->game->current_level, 1);
    Save("game");

    std::vector<uint8> bytes = read_bytes(Path("game"));
    // The header takes 296 bytes. A level record is 24 bytes plus 128 * 128 tiles of 72 bytes,
    // which is 1179672. Three levels therefore need at least 3539312 bytes, and the creature and
    // object sets add to that. Asserting it first keeps the fixed offsets below inside the vector.
    ASSERT_GE(bytes.size(), 296u + 3u * 1179672u);
    // Only 16 bytes are spelled out; the language fills the rest of the array with zeros, and the
    // comparison covers all 32, so the padding after the text is part of the format too.
    static const uint8 magic[32]
        = {0x01, 'D', 'r', 'e', 'k', 'm', 'o', 'r', '.', 'S', 'a', 'v', 'e', '.', '0', '2'};
    EXPECT_EQ(memcmp(bytes.data(), magic, 32), 0);
    int32 count = 0, current = 0;
    // Copied out with memcpy instead of through a cast pointer, which avoids alignment and
    // aliasing trouble. The count is at offset 32 and the current index at 36, both 4 bytes, which
    // leaves 40 to 295 as the zero-filled rest of the header.
    memcpy(&count, &bytes[32], 4);
    memcpy(&current, &bytes[36], 4);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(
        std::all_of(bytes.begin() + 40, bytes.begin() + 296, [](uint8 b) { return b == 0; }));
    // The last level record ends the file.
    static const uint8 dung[4] = {0x47, 0x4E, 0x55, 0x44};
    // Level records have a fixed size, so the start of the last one is found by counting back from
    // the end, without knowing how long the sets before it are.
    EXPECT_EQ(memcmp(&bytes[bytes.size() - 1179672], dung, 4), 0);

    BNode node(Path("game").c_str());
    BNodeInfo info(&node);
    char type[256] = {};
    // Stamped where the file system keeps attributes.
    if (setxattr(folder.c_str(), "user.probe", "x", 1, 0) == 0) {
        ASSERT_EQ(info.GetType(type), B_OK);
        EXPECT_STREQ(type, kSaveFileType);
    }
    EXPECT_EQ(Log(1).at(0), "Save complete");
    EXPECT_FALSE(fs::exists(Path(".game.part")));
}

// The progress lines in the log and the lines printed, each exactly.
TEST_F(SaveFileTest, SavingAndLoadingReportEachStep)
{
    NewGame(2);
    testing::internal::CaptureStdout();
    Save("lines");
    std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix. Other lines may follow it.
    EXPECT_EQ(printed.rfind("attempting save...\n", 0), 0u) << printed;
    // Newest line first, so the list reads backwards: the header was written first, then
    // creatures, objects and the levels in ascending order.
    const std::vector<std::string> saved
        = {"Save complete", "Saving dungeon level 2", "Saving dungeon level 1", "Saving objects..",
            "Saving creatures..", "Initiating save, writing header"};
    EXPECT_EQ(Log(6), saved);

    testing::internal::CaptureStdout();
    Load(Path("lines"));
    printed = testing::internal::GetCapturedStdout();
    // The level count is printed as 2 but the current level as index 0, since the player has not
    // left the first level.
    EXPECT_NE(printed.find("numlev 2 currlev: 0\n"), std::string::npos) << printed;
    const std::vector<std::string> loaded = {"Load complete", "Loading dungeon level 2",
        "Loading dungeon level 1", "Loading objects..", "Loading creatures..", "Initiating load"};
    EXPECT_EQ(Log(6), loaded);

    // Files that cannot be used: one line each, nothing else changes.
    Dungeon* running = Level();
    // Never opened, so it stands for a file that could not be created or read. It is handed
    // straight to Save and Load, past the message handling, which is why the window has to be
    // locked by hand here.
    BFile unusable;
    window->Lock();
    testing::internal::CaptureStdout();
    window->Save(&unusable);
    printed = testing::internal::GetCapturedStdout();
    window->Unlock();
    // The log is read only once the window has gone idle, as after a posted message.
    headless::wait_idle();
    EXPECT_EQ(printed, "attempting save...\n");
    EXPECT_EQ(Log(1).at(0), "Save fail, couldn't create file");
    window->Lock();
    window->Load(&unusable);
    window->Unlock();
    headless::wait_idle();
    EXPECT_EQ(Log(1).at(0), "Load fail, couldn't open file");
    EXPECT_EQ(Level(), running);
}

TEST_F(SaveFileTest, SaveLoadSaveGivesTheSameBytes)
{
    NewGame(3);
    Descend();
    Turns(3);
    Save("first");
    // Position and creature count are copied out now, because the load further down replaces the
    // objects they come from.
    Pos saved = Player()->pos;
    int32 creatures = window->game->creatures.NumCreatures();

    // Play on, then go back to the saved moment.
    Turns(4);
    Key(RAW_KEY_KP_6);
    Load(Path("first"));
    EXPECT_EQ(Log(1).at(0), "Load complete");
    EXPECT_EQ(window->game->current_level, 1);
    // The level in play has to be the element inside the game's own array, not a separate copy.
    EXPECT_EQ(Level(), &window->game->levels[1]);
    EXPECT_EQ(Player()->pos, saved);
    // The player's creature number is 1. The position is stored both in the creature and on the
    // tile, and the two have to agree after loading.
    EXPECT_EQ(Level()->TileAt(saved)->creature, 1u);
    EXPECT_EQ(window->game->creatures.NumCreatures(), creatures);
    // A level reaches creatures and objects through pointers. They can't come from the file, so
    // loading has to set them to the sets of the game now running.
    EXPECT_EQ(Level()->creatures, &window->game->creatures);
    EXPECT_EQ(Level()->objects, &window->game->objects);

    // Saving again to the same name replaces the file with the same bytes.
    std::vector<uint8> first = read_bytes(Path("first"));
    Save("first");
    EXPECT_TRUE(read_bytes(Path("first")) == first);

    // The loaded game plays on.
    Turns(2);
    EXPECT_NE(Player(), nullptr);
}

TEST_F(SaveFileTest, TheLoadedPlayersItemsFillTheSlots)
{
    NewGame(1);
    window->Lock();
    Creature* player = Player();
    Object* sword = Level()->CreateObject("sword_basic");
    Object* potion = Level()->CreateObject("potion_health");
    player->inventory.Add(sword->id);
    // A worn item is listed in the equipment as well as in the inventory. The slots tell them
    // apart: the sword shows only as worn, so the potion, though added second, is expected in
    // inventory slot 0.
    player->equipment.Add(sword->id);
    player->inventory.Add(potion->id);
    // Loading replaces the objects, so the numbers are kept and the pointers are not used again.
    uint32 swordId = sword->id, potionId = potion->id;
    window->Unlock();
    Save("kit");

    // Something else in the slots of the running game.
    InventoryView* page = window->player_view->inventory_page;
    window->Lock();
    object_pack stale;
    // A number that belongs to no item of this game, put in slot 4, which the loaded player leaves
    // empty. Loading must clear the slot, not just fill the ones it needs.
    stale.id = 9999;
    page->inventory[4]->SetObject(stale);
    window->Unlock();

    Load(Path("kit"));
    ASSERT_EQ(Log(1).at(0), "Load complete");
    window->Lock();
    IconView* weapon = nullptr;
    // Finds the slot by its mask, so the test doesn't depend on the order of the equipment slots.
    for (IconView* slot : page->equipment)
        if (slot->mask == 0x40)
            weapon = slot;
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->pack.id, swordId);
    // The number alone would not prove that the slot can be drawn; the picture has to be looked up
    // again after loading.
    EXPECT_NE(weapon->pack.bitmap, nullptr);
    EXPECT_EQ(page->inventory[0]->pack.id, potionId);
    EXPECT_EQ(page->inventory[4]->pack.id, 0u);
    window->Unlock();
}

// The ground panel reads the loaded game's square before any turn, so its
// items can be dragged at once; the running game's ground does not linger.
TEST_F(SaveFileTest, TheGroundPanelShowsTheSquaresItemsRightAfterALoad)
{
    NewGame(1);
    window->Lock();
    Tile* under = Level()->TileAt(Player()->pos);
    // Item number 0 means an empty place. Taking away the first item until the first place reads 0
    // leaves the square bare, so the potion is certain to be in ground slot 0.
    while (under->ItemAt(0) != 0)
        under->RemoveItem(under->ItemAt(0));
    const uint32 potionId = Level()->CreateObject("potion_health")->id;
    under->AddItem(potionId);
    window->Unlock();
    Save("ground");

    // The running game's square holds something else.
    window->Lock();
    under->RemoveItem(potionId);
    under->AddItem(Level()->CreateObject("sword_basic")->id);
    // Makes the panel show the sword before the load, so a panel that was never refreshed would
    // fail the checks below.
    window->ground_view->Update();
    window->Unlock();
    headless::wait_idle();

    Load(Path("ground"));
    ASSERT_EQ(Log(1).at(0), "Load complete");
    window->Lock();
    EXPECT_EQ(window->ground_view->slots[0]->pack.id, potionId);
    EXPECT_NE(window->ground_view->slots[0]->pack.bitmap, nullptr);
    // With one item on the loaded square, a filled second slot would mean that the old ground was
    // kept next to the new.
    EXPECT_EQ(window->ground_view->slots[1]->pack.id, 0u);
    window->Unlock();
}

TEST_F(SaveFileTest, DamagedFilesAreRefusedAndTheGameStaysAsItWas)
{
    NewGame(2);
    Turns(2);
    Save("good");
    std::vector<uint8> good = read_bytes(Path("good"));
    off_t creatures = 0, objects = 0;
    RecordSizes(&creatures, &objects);
    const size_t setsEnd = 296 + size_t(creatures + objects);
    ASSERT_EQ(good.size(), setsEnd + 2 * 1179672u);

    auto cut = [&](size_t length) {
        return std::vector<uint8>(good.begin(), good.begin() + std::min(length, good.size()));
    };
    auto patched = [&](size_t at, const void* data, size_t length) {
        std::vector<uint8> bytes = good;
        memcpy(&bytes[at], data, length);
        return bytes;
    };
    int32 zero = 0, twenty = 20, two = 2, minus = -1, huge = 0x7fffffff;
    char unknown[64] = "no_such_kind";
    // The first creature's kind name follows the set's next id.
    const size_t firstCreatureKind = 296 + 4;
    const size_t firstObjectKind = 296 + size_t(creatures) + 4;
    const size_t firstLevel = setsEnd;
    uint8 badNum[1] = {100};
    uint8 noZero[24];
    memset(noZero, 'x', sizeof(noZero));
    const size_t firstTile = firstLevel + 24;

    const struct {
        const char* what;
        std::vector<uint8> bytes;
        // The line after "Error reading file".
        const char* why;
    } cases[] = {
        {"empty", {}, "not a saved game"},
        {"100 bytes", cut(100), "the file is cut short"},
        {"foreign magic", patched(1, "Dragmor", 7), "not a saved game"},
        {"level count 0", patched(32, &zero, 4), "it says it has 0 levels; a game has 1 to 19"},
        {"level count 20", patched(32, &twenty, 4), "it says it has 20 levels; a game has 1 to 19"},
        {"level count negative", patched(32, &minus, 4),
            "it says it has -1 levels; a game has 1 to 19"},
        {"index out of range", patched(36, &two, 4), "its header is damaged"},
        {"index negative", patched(36, &minus, 4), "its header is damaged"},
        {"cut in the creatures", cut(296 + size_t(creatures) / 2), "the creatures are cut short"},
        {"cut in the objects", cut(296 + size_t(creatures) + size_t(objects) / 2),
            "the items are cut short"},
        {"cut in the first level", cut(firstLevel + 1000), "level 1 of 2 is cut short"},
        {"cut in the last level", cut(good.size() - 1), "level 2 of 2 is cut short"},
        // A kind no plug-in offers is named.
        {"unknown creature kind", patched(firstCreatureKind, unknown, sizeof(unknown)),
            "made with no_such_kind, which is not installed"},
        {"unknown object kind", patched(firstObjectKind, unknown, sizeof(unknown)),
            "made with no_such_kind, which is not installed"},
        {"level mark", patched(firstLevel, "GNUX", 4), "level 1 of 2 is damaged"},
        {"level width", patched(firstLevel + 12, &huge, 4), "level 1 of 2 is damaged"},
        {"tile item count", patched(firstTile + 68, badNum, 1), "level 1 of 2 is damaged"},
        {"tile picture without end", patched(firstTile, noZero, sizeof(noZero)),
            "level 1 of 2 is damaged"},
        {"tile names a missing creature", patched(firstTile + 28, &huge, 4),
            "level 1 of 2 is damaged"},
        // The levels' tiles are read ahead, the last level's last tile too.
        {"last tile names a missing creature", patched(good.size() - 72 + 28, &huge, 4),
            "level 2 of 2 is damaged"},
        {"last tile picture without end", patched(good.size() - 72, noZero, sizeof(noZero)),
            "level 2 of 2 is damaged"},
        {"last level's mark", patched(firstLevel + 1179672, "GNUX", 4), "level 2 of 2 is damaged"},
    };

    Dungeon* running = Level();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadRefused(c.bytes, good, running), c.why);
    }
    // A file far larger than any game (sparse, so it costs no disk) is refused
    // before it is read, not taken into memory.
    write_bytes(Path("huge"), good);
    fs::resize_file(Path("huge"), uintmax_t(1) << 40);
    Load(Path("huge"));
    EXPECT_EQ(Log(2),
        (std::vector<std::string> {"the file could not be read whole", "Error reading file"}));
    EXPECT_EQ(Level(), running);
    fs::remove(Path("huge"));
    // Still playable.
    Turns(1);
    EXPECT_NE(Player(), nullptr);
}

// Records each sound on its own that make a broken game together are refused
// as a whole, with the reason, and the running game stays.
TEST_F(SaveFileTest, InconsistentGamesAreRefusedAndTheGameStaysAsItWas)
{
    NewGame(2);
    // The player carries and wears one item taken from the floor, so the
    // player's record holds one carried and one worn id.
    window->Lock();
    // A reference into the running game, used while the window is locked. Its level array counts
    // from 0, while the level in a Pos counts from 1, so levels[0] goes with Pos(x, y, 1).
    Game& game = *window->game;
    Creature* player = game.creatures.Find(1);
    Creature* monster = game.creatures.CreatureAt(1);
    Pos lying;
    uint32 taken = 0, other = 0;
    // Looks for two items on different squares. The first is taken off its tile for the player to
    // wear; the second stays where it lies, and its square is remembered. Both loops end as soon
    // as the second one is found.
    for (int32 y = 0; y < 128 && other == 0; y++) {
        for (int32 x = 0; x < 128 && other == 0; x++) {
            Tile* tile = game.levels[0].TileAt(Pos(x, y, 1));
            if (tile->num_items == 0)
                continue;
            if (taken == 0) {
                taken = tile->ItemAt(0);
                tile->RemoveItem(taken);
            } else {
                other = tile->ItemAt(0);
                lying = Pos(x, y, 1);
            }
        }
    }
    player->inventory.Add(taken);
    player->equipment.Add(taken);
    // The offsets below hold only if the player's record is first and carries exactly one item, so
    // both are asserted before they are used.
    ASSERT_EQ(player, game.creatures.CreatureAt(0));
    ASSERT_EQ(player->inventory.Count(), 1);
    ASSERT_NE(other, 0u);
    ASSERT_NE(monster, nullptr);
    // Each creature record is the kind field, the two id sets, the skills,
    // the 108-byte block and the name; the player's comes first.
    const size_t playerBlock = 296 + 4 + 64 + 8 + 8 + 4 + 68 * size_t(player->skills.NumItems());
    // Steps over the player's block and name, then over the monster's kind, sets and skills. A
    // monster with no items and no skills has its block 248 bytes after the player's.
    const size_t monsterBlock = playerBlock + 108 + 64 + 64 + 4
        + 4 * size_t(monster->inventory.Count()) + 4 + 4 * size_t(monster->equipment.Count()) + 4
        + 68 * size_t(monster->skills.NumItems());
    const Pos monsterAt = monster->pos;
    const uint32 monsterId = monster->id, secondId = game.creatures.CreatureAt(2)->id;
    window->Unlock();

    Save("good");
    std::vector<uint8> good = read_bytes(Path("good"));
    off_t creatures = 0, objects = 0;
    RecordSizes(&creatures, &objects);
    const size_t setsEnd = 296 + size_t(creatures + objects);
    // Tiles are stored row by row. Pos(2, 1, 1) is tile 2 + 1 * 128 = 130, so its record starts 24
    // + 130 * 72 = 9384 bytes after the sets.
    auto tile = [&](Pos p) {
        return setsEnd + size_t(p.level - 1) * 1179672u + 24 + size_t(p.x + p.y * 128) * 72;
    };
    // Takes several changes at once, because some faults need them. To give two creatures one
    // number, the monster's tile is changed along with its record; otherwise the tile and the
    // creature would disagree and that could be the reason given.
    auto patched = [&](std::initializer_list<std::pair<size_t, uint32>> changes) {
        std::vector<uint8> bytes = good;
        for (auto [at, value] : changes)
            memcpy(&bytes[at], &value, 4);
        return bytes;
    };

    const struct {
        const char* what;
        std::vector<uint8> bytes;
        // Only part of the line, since the full reason also names the creature, item or level
        // concerned.
        const char* why;
    } cases[] = {
        {"a creature far off the square that names it", patched({{monsterBlock + 68, 0x7fffffff}}),
            "stands outside level"},
        {"a creature missing from its square", patched({{tile(monsterAt) + 28, 0}}),
            "is missing from its square"},
        {"two creatures with one number",
            patched({{monsterBlock, secondId}, {tile(monsterAt) + 28, secondId}}),
            "two creatures have the number"},
        {"a creature numbered past the next id", patched({{296, monsterId}}),
            "has a number the game"},
        {"an object set whose next id is 1", patched({{296 + size_t(creatures), 1}}),
            "has a number the game"},
        {"an item on a tile and carried", patched({{296 + 4 + 64 + 4, other}}), "is in two places"},
        {"a worn item not carried", patched({{296 + 4 + 64 + 12, other}}), "without carrying it"},
        {"an unknown item on a tile", patched({{tile(lying) + 32, 99999}}),
            "which the game does not have"},
        {"a player with 0 hit points", patched({{playerBlock + 4 + 64 + 32, 0}}),
            "the player has no health left"},
    };

    Dungeon* running = Level();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why = LoadRefused(c.bytes, good, running);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // The undamaged file still loads.
    Load(Path("good"));
    EXPECT_EQ(Log(1).at(0), "Load complete");
}

// Any damage to the creature and object records is refused or loads a
// playable game; nothing crashes, and a refusal leaves the game untouched.
TEST_F(SaveFileTest, DamagedSetRecordsNeverHurt)
{
    NewGame(1);
    Save("good");
    std::vector<uint8> good = read_bytes(Path("good"));
    off_t creatures = 0, objects = 0;
    RecordSizes(&creatures, &objects);
    // Damage is kept between the end of the header and the first level record, the part whose
    // length and contents vary from game to game.
    const size_t from = 296, to = 296 + size_t(creatures + objects);

    // A fixed seed makes the damage the same in each run for the same game, so the round number in
    // a failure message is enough to find it again.
    uint32 state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, so they are dropped before
        // the remainders are taken.
        return state >> 8;
    };
    int refused = 0, loaded = 0;
    for (int round = 0; round < 150; round++) {
        std::vector<uint8> bytes = good;
        int flips = 1 + int(next() % 4);
        // The value xored in is between 1 and 255 and never 0, so a flip really changes its byte.
        for (int i = 0; i < flips; i++)
            bytes[from + next() % (to - from)] ^= uint8(1 + next() % 255);
        write_bytes(Path("bad"), bytes);
        testing::internal::CaptureStdout();
        Load(Path("bad"));
        testing::internal::GetCapturedStdout();
        std::string last = Log(1).at(0);
        // Some damage still makes a valid game, such as a changed statistic, so both outcomes are
        // allowed. A game that loads must survive a turn; then the good file is loaded again,
        // because later rounds compare with it.
        if (last == "Load complete") {
            loaded++;
            Turns(1);
            Load(Path("good"));
            ASSERT_EQ(Log(1).at(0), "Load complete");
        } else {
            ASSERT_EQ(Log(2).at(1), "Error reading file") << "round " << round;
            refused++;
            Save("again");
            ASSERT_TRUE(read_bytes(Path("again")) == good) << "round " << round;
        }
    }
    // Guards against a run in which nothing was refused, which would leave half of the loop
    // untested. The number loaded is only recorded, as no particular value is expected.
    EXPECT_GT(refused, 0);
    RecordProperty("loaded", loaded);
}

TEST_F(SaveFileTest, AFailedSaveKeepsTheOldFile)
{
    NewGame(2);
    Save("game");
    std::vector<uint8> old = read_bytes(Path("game"));
    Turns(3);

    // Files may grow to 1 MB only: the write of the new game fails part-way.
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit small = before;
    small.rlim_cur = 1 << 20;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    entry_ref dir;
    ASSERT_EQ(get_ref_for_path(folder.c_str(), &dir), B_OK);
    BMessage message(MSG_SAVE_GAME);
    message.AddRef("directory", &dir);
    message.AddString("name", "game");
    window->PostMessage(&message);
    std::string alert;
    EXPECT_TRUE(wait_idle_answering(&alert));
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(Log(1).at(0), "Save fail, couldn't write file");
    EXPECT_EQ(alert,
        "Save failed|The game was not saved.\n\nCould not write " + Path("game")
            + ": file too large.");
    EXPECT_TRUE(read_bytes(Path("game")) == old);
    EXPECT_FALSE(fs::exists(Path(".game.part")));
    Load(Path("game"));
    EXPECT_EQ(Log(1).at(0), "Load complete");
}

// --seed replays a game: the same seed and the same keys give the same bytes.
TEST_F(SaveFileTest, TheSameSeedGivesTheSameGame)
{
    NewGame(2, 77);
    Turns(3);
    Save("a");
    ASSERT_TRUE(window->Lock());
    // Quit has to be called with the window locked and also destroys it. Starting the second game
    // in a new window keeps state of the first one from helping the two to match.
    window->Quit();
    window = new MainWindow(BRect(50, 50, 849, 649));
    NewGame(2, 77);
    Turns(3);
    Save("b");
    std::vector<uint8> a = read_bytes(Path("a"));
    std::vector<uint8> b = read_bytes(Path("b"));
    // Equal sizes keep the index into b in range in the loop below, which is bounded only by a.
    ASSERT_EQ(a.size(), b.size());
    // Finds the first difference instead of comparing the vectors whole, so a failure names an
    // offset that can be matched to a record; byte 300, for instance, is the first creature's
    // kind.
    size_t first = 0;
    while (first < a.size() && a[first] == b[first])
        first++;
    EXPECT_EQ(first, a.size()) << "the games part at byte " << first;
}

TEST_F(SaveFileTest, PanelAnswersWithoutTheirFieldsDoNothing)
{
    NewGame(1);
    // Taken before either message is sent. Equal lines afterwards mean that not even an error was
    // logged.
    std::vector<std::string> before = Log(3);
    BMessage noName(MSG_SAVE_GAME);
    window->PostMessage(&noName);
    BMessage noRefs(MSG_LOAD_GAME);
    window->PostMessage(&noRefs);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(Log(3), before);
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace

// A save without its record starts one, as deep as the player has seen: the
// current level, or the deepest level with an explored square.
TEST_F(SaveFileTest, ASaveWithoutItsRecordIsAsDeepAsItsExploredLevels)
{
    NewGame(4);
    Descend();
    window->Lock();
    for (int32 i = 2; i < 4; i++) {
        Dungeon& level = window->game->levels[size_t(i)];
        for (int32 t = 0; t < level.Width() * level.Height(); t++)
            level.tiles[t].flags &= ~tile_seen;
    }
    window->Unlock();
    // Each case explores one square more of the game before it is saved.
    struct Case {
        int32 explored; // index of a deeper level to explore a square of; -1 for none
        int32 deepest;
    };
    for (const Case& c : {Case {-1, 2}, Case {2, 3}, Case {3, 4}}) {
        if (c.explored >= 0) {
            window->Lock();
            window->game->levels[size_t(c.explored)].tiles[4000].flags |= tile_seen;
            window->Unlock();
        }
        Save("deep");
        fs::remove(Path("deep") + kRecordSuffix);
        Load(Path("deep"));
        ASSERT_EQ(Log(1).at(0), "Load complete") << "explored " << c.explored;
        EXPECT_EQ(window->game->current_level, 1);
        EXPECT_EQ(window->game->record.deepest, c.deepest) << "explored " << c.explored;
    }
}
