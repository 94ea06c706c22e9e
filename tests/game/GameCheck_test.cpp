// SPDX-License-Identifier: MIT
// The load's consistency check: a saved game damaged in one place each is
// refused with its reason, and games the generator makes pass it, small
// levels too.
#include "GameFixture.h"

#include "game/GameCheck.h"
#include "game/MainWindowSave.h"
#include "platform/storage/File.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

constexpr size_t kLevelRecord = 24 + 128 * 128 * 72;

// Where a creature's parts lie in a save file, read from the file itself.
struct creature_at {
    size_t inventory; // the id set's count; its ids follow
    size_t equipment;
    size_t block; // id, picture, pos, the three stats, facing
};

int32 get32(const std::vector<uint8>& bytes, size_t at)
{
    int32 v = 0;
    memcpy(&v, &bytes[at], 4);
    return v;
}

// Walks the creature set record that follows the header.
std::vector<creature_at> creature_records(const std::vector<uint8>& bytes, size_t* objectsAt)
{
    std::vector<creature_at> found;
    size_t at = 296 + 4;
    while (bytes[at] != 0) {
        creature_at c;
        at += 64;
        c.inventory = at;
        at += 4 + 4 * size_t(get32(bytes, at));
        c.equipment = at;
        at += 4 + 4 * size_t(get32(bytes, at));
        at += 4 + 68 * size_t(get32(bytes, at));
        c.block = at;
        at += 108 + 64;
        found.push_back(c);
    }
    *objectsAt = at + 64;
    return found;
}

class GameCheckTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        char tmpl[] = "/tmp/drekmor-check-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override
    {
        GameTest::TearDown();
        fs::remove_all(folder);
    }

    std::vector<uint8> SaveBytes()
    {
        std::string path = folder + "/game";
        {
            BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
            window->Lock();
            testing::internal::CaptureStdout();
            EXPECT_TRUE(write_game(*window->game, &file));
            testing::internal::GetCapturedStdout();
            window->Unlock();
        }
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8>(std::istreambuf_iterator<char>(in), {});
    }

    // Empty when the bytes load; else why they were refused.
    std::string Refusal(const std::vector<uint8>& bytes)
    {
        std::string path = folder + "/damaged";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        BFile file(path.c_str(), B_READ_ONLY);
        std::string why;
        window->Lock();
        testing::internal::CaptureStdout();
        std::unique_ptr<Game> game = read_game(&file, window->game->graphics,
            window->game->creature_infos, window->game->object_infos, &why);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(game == nullptr, !why.empty());
        game.reset();
        window->Unlock();
        return why;
    }

    std::string folder;
};

// One kind of damage a case, each accepted by the check before and costing a
// game later: ids that wrap, an item worn twice, creatures in rock, health
// out of its bounds.
TEST_F(GameCheckTest, DamagedSavesAreRefusedWithTheirReason)
{
    NewGame(2);
    // The player carries two items from the floor and wears both.
    window->Lock();
    Game& game = *window->game;
    Creature* player = game.creatures.Find(1);
    std::vector<uint32> taken;
    for (int32 i = 0; i < 128 * 128 && taken.size() < 2; i++) {
        Tile& tile = game.levels[0].tiles[i];
        if (tile.num_items > 0 && tile.creature == 0) {
            taken.push_back(tile.ItemAt(0));
            tile.RemoveItem(taken.back());
        }
    }
    ASSERT_EQ(taken.size(), 2u);
    for (uint32 id : taken) {
        player->inventory.Add(id);
        player->equipment.Add(id);
    }
    // A rock square of the first level with nobody on it, and a monster there.
    Pos rock(0, 0, 1);
    ASSERT_NE(game.levels[0].TileAt(rock)->flags & tile_rock, 0);
    Creature* monster = nullptr;
    for (int32 i = 1; i < game.creatures.NumCreatures() && monster == nullptr; i++)
        if (game.creatures.CreatureAt(i)->pos.level == 1)
            monster = game.creatures.CreatureAt(i);
    ASSERT_NE(monster, nullptr);
    const Pos monsterAt = monster->pos;
    const int32 monsterIndex = [&] {
        for (int32 i = 0; i < game.creatures.NumCreatures(); i++)
            if (game.creatures.CreatureAt(i) == monster)
                return i;
        return -1;
    }();
    const int32 playerMax = player->hitpoints.max;
    window->Unlock();

    std::vector<uint8> good = SaveBytes();
    ASSERT_EQ(Refusal(good), "");
    size_t objectsAt = 0;
    std::vector<creature_at> records = creature_records(good, &objectsAt);
    ASSERT_EQ(get32(good, records[0].block), 1);
    ASSERT_EQ(get32(good, records[size_t(monsterIndex)].block), int32(monster->id));
    const creature_at& hero = records[0];
    const creature_at& beast = records[size_t(monsterIndex)];
    const size_t levelsAt = good.size() - 2 * kLevelRecord;
    auto tile = [&](Pos p) { return levelsAt + 24 + size_t(p.x + p.y * 128) * 72; };
    // Block offsets: pos at 68, hit points' most at 96 and now at 100.
    auto patched = [&](std::initializer_list<std::pair<size_t, uint32>> changes) {
        std::vector<uint8> bytes = good;
        for (auto [at, value] : changes)
            memcpy(&bytes[at], &value, 4);
        return bytes;
    };

    const struct {
        const char* what;
        std::vector<uint8> bytes;
        std::string why;
    } cases[] = {
        {"the object set's next id near 2^32", patched({{objectsAt, 0xfffffff0u}}),
            "items are numbered too near the end"},
        {"the creature set's next id near 2^32", patched({{296, 0xfffffff0u}}),
            "creatures are numbered too near the end"},
        {"a worn item worn twice", patched({{hero.equipment + 8, taken[0]}}),
            "wears item " + std::to_string(taken[0]) + " twice"},
        {"a carried item carried twice", patched({{hero.inventory + 8, taken[0]}}),
            "carries item " + std::to_string(taken[0]) + " twice"},
        {"a monster in rock",
            patched({{beast.block + 68, uint32(rock.x)}, {beast.block + 72, uint32(rock.y)},
                {tile(monsterAt) + 28, 0}, {tile(rock) + 28, monster->id}}),
            "stands in rock"},
        {"a monster with no health", patched({{beast.block + 100, 0}}), "hit points"},
        {"a monster with less than none", patched({{beast.block + 100, uint32(-7)}}), "hit points"},
        {"the player above its most", patched({{hero.block + 100, uint32(playerMax + 1)}}),
            "hit points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why = Refusal(c.bytes);
        EXPECT_NE(why.find(c.why), std::string::npos) << "refused with: \"" << why << "\"";
    }
    // Still sound: a next id far above every id, with room to grow.
    EXPECT_EQ(Refusal(patched({{objectsAt, 100000u}, {296, 100000u}})), "");
}

// A game made at a small size holds together: every creature on a square of
// its own, the player on the first level's up-stairs and, one level down, on
// the second's, both stairs on every level, and the game's own save loads again.
TEST_F(GameCheckTest, SmallLevelsAreGeneratedSoundly)
{
    for (int size : {16, 24}) {
        for (uint32 seed = 1; seed <= 12; seed++) {
            SCOPED_TRACE("size " + std::to_string(size) + ", seed " + std::to_string(seed));
            srandom(seed);
            Creature* player = shared->creatures.FindCreature("Warrior")->Create();
            ASSERT_TRUE(window->Lock());
            window->Show();
            window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
            window->game
                = std::make_unique<Game>(&shared->graphics, &shared->creatures, &shared->objects);
            current_dungeon = nullptr;
            window->Generate(player, 2, size);
            Game& game = *window->game;
            std::string fault = play_fault(game);
            EXPECT_EQ(fault, "");
            Tile* under = game.levels[0].TileAt(player->pos);
            ASSERT_NE(under, nullptr) << "the player is off the grid";
            EXPECT_NE(under->flags & tile_stairs_up, 0);
            for (Dungeon& level : game.levels) {
                int up = 0, down = 0;
                for (int32 i = 0; i < size * size; i++) {
                    up += (level.tiles[i].flags & tile_stairs_up) != 0;
                    down += (level.tiles[i].flags & tile_stairs_down) != 0;
                }
                EXPECT_EQ(up, 1) << "level " << level.Level();
                EXPECT_EQ(down, 1) << "level " << level.Level();
            }
            // Down the stairs: whoever stands on the second level's up-stairs
            // makes room for the player.
            window->SetCurrentDungeon(1);
            EXPECT_EQ(play_fault(game), "") << "one level down";
            under = game.levels[1].TileAt(player->pos);
            ASSERT_NE(under, nullptr) << "the player is off the second level's grid";
            EXPECT_NE(under->flags & tile_stairs_up, 0);
            window->Unlock();
            if (fault.empty()) {
                EXPECT_EQ(Refusal(SaveBytes()), "");
            }
        }
    }
    headless::wait_idle();
}

// The save-file fuzz targets start from these: a seed the loader refuses
// would have them explore nothing but the refusal.
TEST_F(GameCheckTest, TheFuzzSeedsAreGamesTheLoaderAccepts)
{
    NewGame(1);
    int seeds = 0;
    for (const fs::directory_entry& seed :
        fs::directory_iterator(DREKMOR_SOURCE_DIR "/fuzz/corpus/save_file")) {
        SCOPED_TRACE(seed.path().string());
        std::ifstream in(seed.path(), std::ios::binary);
        EXPECT_EQ(Refusal(std::vector<uint8>(std::istreambuf_iterator<char>(in), {})), "");
        seeds++;
    }
    EXPECT_GT(seeds, 0);
}

} // namespace
