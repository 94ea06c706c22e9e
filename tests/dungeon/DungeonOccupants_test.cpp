// SPDX-License-Identifier: MIT
#include "tests/creatures/World.h"

#include <algorithm>

namespace {

// Checks what a level does with its occupants: moving creatures, adding and deleting objects, and
// filling a level from the kinds on offer. A tile holds only ids, the creature and object sets
// hold what the ids stand for, and a creature also knows its own position, so the tests compare
// these after each step. The population tests then work from a usage figure to expected counts and
// posted lines. The last one replays the random draws from a seed and compares the result piece by
// piece.
class Bumper : public Creature {
public:
    Bumper() : Creature("bumper", nullptr) { hitpoints = {5, 5}; }
    void Attack(Creature* target) override { attacked.push_back(target); }
    std::vector<Creature*> attacked;
};

class OccupantsTest : public World {
protected:
    // The tile is written last because the id is known only after Add has given one. The
    // creature's pos and the tile must name the same square, or MoveCreature refuses to move it.
    Bumper* PlaceBumper(int x, int y)
    {
        Bumper* bumper = new Bumper();
        bumper->pos = Pos(x, y, 1);
        creatures->Add(bumper, true);
        level.TileAt(bumper->pos)->creature = bumper->id;
        return bumper;
    }
};

TEST_F(OccupantsTest, MoveOntoFloorAndBack)
{
    Bumper* bumper = PlaceBumper(4, 4);
    // A move changes three things together: both tiles, the creature's pos and its facing, here
    // one step right and one down.
    ASSERT_TRUE(level.MoveCreature(bumper->id, Pos(4, 4, 1), Pos(5, 5, 1)));
    EXPECT_EQ(level.TileAt(Pos(4, 4, 1))->creature, 0u);
    EXPECT_EQ(level.TileAt(Pos(5, 5, 1))->creature, bumper->id);
    EXPECT_EQ(bumper->pos, Pos(5, 5, 1));
    EXPECT_EQ(bumper->facing, int32(down_right));
    ASSERT_TRUE(level.MoveCreature(bumper->id, Pos(5, 5, 1), Pos(4, 4, 1)));
    EXPECT_EQ(bumper->pos, Pos(4, 4, 1));
    EXPECT_EQ(level.TileAt(Pos(4, 4, 1))->creature, bumper->id);
    EXPECT_EQ(level.TileAt(Pos(5, 5, 1))->creature, 0u);
}

TEST_F(OccupantsTest, RefusedMoves)
{
    Bumper* bumper = PlaceBumper(1, 4);
    Bumper* other = PlaceBumper(8, 8);
    // Differs from the next square only in tile_door_open, the bit that decides whether a door
    // lets a creature through.
    level.TileAt(Pos(1, 3, 1))->flags = tile_door | tile_room;
    level.TileAt(Pos(2, 4, 1))->flags = tile_door | tile_room | tile_door_open;
    struct Case {
        const char* what;
        uint32 id;
        Pos to;
        // Only rock and a closed door turn the creature towards its target; the other refusals
        // leave it facing down.
        int32 facing; // afterwards; the creature starts facing down
    } const cases[] = {
        {"rock", bumper->id, Pos(0, 4, 1), left},
        {"closed door", bumper->id, Pos(1, 3, 1), up},
        {"own square", bumper->id, Pos(1, 4, 1), down},
        {"another level", bumper->id, Pos(2, 4, 2), down},
        {"off the grid", bumper->id, Pos(-1, 4, 1), down},
        {"not on the from square", other->id, Pos(2, 5, 1), down},
        {"nobody", 4242, Pos(2, 5, 1), down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, since the first two turn the creature.
        bumper->facing = down;
        EXPECT_FALSE(level.MoveCreature(c.id, Pos(1, 4, 1), c.to));
        EXPECT_EQ(bumper->pos, Pos(1, 4, 1));
        EXPECT_EQ(level.TileAt(Pos(1, 4, 1))->creature, bumper->id);
        EXPECT_EQ(bumper->facing, c.facing);
    }
    // This creature was named in a move from a square it doesn't stand on, and it must be neither
    // turned nor moved.
    EXPECT_EQ(other->facing, int32(up));
    EXPECT_EQ(other->pos, Pos(8, 8, 1));
    EXPECT_TRUE(level.MoveCreature(bumper->id, Pos(1, 4, 1), Pos(2, 4, 1))); // open door
}

TEST_F(OccupantsTest, MovingOntoSomebodyAttacksOnce)
{
    Bumper* mover = PlaceBumper(4, 4);
    Bumper* occupant = PlaceBumper(5, 4);
    // False means that nobody moved, not that nothing happened: the mover has turned and its
    // Attack was called once.
    EXPECT_FALSE(level.MoveCreature(mover->id, mover->pos, occupant->pos));
    ASSERT_EQ(mover->attacked.size(), 1u);
    EXPECT_EQ(mover->attacked[0], occupant);
    EXPECT_EQ(level.TileAt(Pos(4, 4, 1))->creature, mover->id);
    EXPECT_EQ(level.TileAt(Pos(5, 4, 1))->creature, occupant->id);
    EXPECT_EQ(mover->facing, int32(right));

    // A stale id on the target square is nobody: no attack, no move.
    level.TileAt(Pos(4, 5, 1))->creature = 999;
    EXPECT_FALSE(level.MoveCreature(mover->id, mover->pos, Pos(4, 5, 1)));
    EXPECT_EQ(mover->attacked.size(), 1u);
}

TEST_F(OccupantsTest, ObjectsComeAndGo)
{
    Object* sword = objectInfos->FindObject("sword_basic")->Create();
    level.AddObject(sword, Pos(3, 3, 1));
    // Each test starts with new sets, so ids count from 1 in the order of adding.
    EXPECT_EQ(sword->id, 1u);
    EXPECT_EQ(level.TileAt(Pos(3, 3, 1))->ItemAt(0), 1u);
    EXPECT_EQ(level.FindObject(1), sword);

    // Off this level the object is destroyed at once (the sanitizers see to that).
    level.AddObject(objectInfos->FindObject("sword_basic")->Create(), Pos(3, 3, 2));
    // Column 30 is off the 12 x 12 grid. Neither this sword nor the one before it may stay in the
    // set, which still holds one object below.
    level.AddObject(objectInfos->FindObject("sword_basic")->Create(), Pos(30, 3, 1));
    level.AddObject(nullptr, Pos(3, 3, 1));
    level.AddObject(nullptr);
    EXPECT_EQ(objects->NumObjects(), 1);

    Tile* tile = level.TileAt(Pos(3, 3, 1));
    // Fills the eight free slots with ids 101 to 108. No object has them, and the tile accepts
    // them all the same.
    for (int i = 1; i < 9; i++)
        tile->AddItem(100 + i);
    Object* extra = objectInfos->FindObject("potion_health")->Create();
    level.AddObject(extra, Pos(3, 3, 1));
    // A full tile doesn't refuse the object: it gets its id and stays in the set, but no square
    // shows it.
    EXPECT_EQ(extra->id, 2u);
    EXPECT_EQ(level.FindObject(2), extra);
    EXPECT_EQ(tile->num_items, 9);
    EXPECT_EQ(tile->ItemAt(8), 108u);

    // An unknown kind gives null and adds nothing to the set.
    EXPECT_EQ(level.CreateObject("wand_of_nothing"), nullptr);
    EXPECT_EQ(objects->NumObjects(), 2);
    Object* mess = level.CreateObject("bloody_mess");
    ASSERT_NE(mess, nullptr);
    EXPECT_EQ(mess->id, 3u);
    EXPECT_STREQ(mess->kind, "bloody_mess");

    level.DeleteObject(uint32(2));
    EXPECT_EQ(level.FindObject(2), nullptr);
    // Deleting an id that is already gone, or a null object, changes nothing; the sword and the
    // mess remain.
    level.DeleteObject(uint32(2));
    level.DeleteObject(static_cast<Object*>(nullptr));
    EXPECT_EQ(objects->NumObjects(), 2);
}

// A level that was never Setup has no sets. Lookups then give null, a move is refused and DoAI has
// to return without doing anything.
TEST_F(OccupantsTest, FindersWithoutSets)
{
    Dungeon bare;
    EXPECT_EQ(bare.FindCreature(1), nullptr);
    EXPECT_EQ(bare.FindObject(1), nullptr);
    EXPECT_EQ(bare.CreateObject("sword_basic"), nullptr);
    EXPECT_FALSE(bare.MoveCreature(1, Pos(0, 0, 0), Pos(1, 0, 0)));
    bare.DoAI();
}

using PopulationTest = World;

// A level of the game's size with exactly 4096 carved squares.
void carve_quarter(Dungeon& level)
{
    carve_open_level(level, 128, 128, 1);
    int carved = 0;
    for (int i = 0; i < 128 * 128; i++) {
        // Columns and rows 10 to 73, so 64 x 64 = 4096 squares, a quarter of 16384.
        bool open = (i % 128) >= 10 && (i % 128) < 74 && (i / 128) >= 10 && (i / 128) < 74;
        // Assigns instead of adding bits, so the light set by carve_open_level goes as well.
        level.tiles[i].flags = open ? tile_room : tile_rock;
        carved += open;
    }
    ASSERT_EQ(carved, 4096);
}

TEST_F(PopulationTest, CountsComeFromUsage)
{
    carve_quarter(level);
    srandom(11);
    // Usage times 800 gives the creatures and times 400 the items: 0.25 asks for 200 and 100.
    level.Populate(0.25f);
    std::vector<std::string> texts = collector->Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "number of creatures: 200"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "number of items: 100"), texts.end());

    EXPECT_EQ(creatures->NumCreatures(), 200);
    // A carried potion is in the object set but on no tile, so the set may hold more than 100
    // while exactly 100 lie on the floor.
    EXPECT_EQ(objects->NumObjects() >= 100, true); // orcs may carry potions
    int standing = 0;
    int lying = 0;
    for (int i = 0; i < 128 * 128; i++) {
        const Tile& tile = level.tiles[i];
        if (tile.creature) {
            standing++;
            EXPECT_EQ(tile.flags & tile_rock, 0);
            Creature* creature = creatures->Find(tile.creature);
            ASSERT_NE(creature, nullptr);
            EXPECT_EQ(creature->pos, Pos(i % 128, i / 128, 1));
            // The Warrior kind is in the shipped set but must never be picked; the same goes for
            // bloody_mess among the items.
            EXPECT_STRNE(creature->kind, "Warrior");
        }
        for (int k = 0; k < tile.num_items; k++) {
            lying++;
            EXPECT_STRNE(objects->Find(tile.items[k])->kind, "bloody_mess");
        }
    }
    EXPECT_EQ(standing, 200);
    EXPECT_EQ(lying, 100);

    // The counts are taken in double precision: 0.0325f is a hair below
    // 0.0325, so it asks for 25 creatures and 12 items, where a product in
    // float would round up to 26 and 13.
    creatures->Clear();
    objects->Clear();
    // Carving again makes new tiles, which drops the ids of the creatures and objects just
    // cleared.
    carve_quarter(level);
    level.Populate(0.0325f);
    texts = collector->Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "number of creatures: 25"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "number of items: 12"), texts.end());
    EXPECT_EQ(creatures->NumCreatures(), 25);
}

TEST_F(PopulationTest, WithoutKindsPopulationStopsAndSaysSo)
{
    carve_quarter(level);
    CreatureInfoSet noCreatures;
    ObjectInfoSet noObjects;
    // Swaps in empty kind sets but keeps the creature and object sets, so the result can still be
    // counted.
    level.Setup(nullptr, &noCreatures, &noObjects, creatures, objects);
    level.Populate(0.25f);
    std::vector<std::string> texts = collector->Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "no creature kinds to place on level 1");
    // The number asked for, not the number placed: it is posted even though the line before says
    // there was nothing to choose from.
    EXPECT_EQ(texts[1], "number of creatures: 200");
    EXPECT_EQ(texts[2], "no item kinds to place on level 1");
    EXPECT_EQ(texts[3], "number of items: 100");
    EXPECT_EQ(creatures->NumCreatures(), 0);
}

class Refuser : public CreatureInfo {
public:
    Refuser() { name = "refuser"; }
    // Turns down each level, so population has to give up by itself instead of drawing kinds
    // forever.
    bool ShouldPlace(int) override { return false; }
};

TEST_F(PopulationTest, KindsThatNeverAcceptStopToo)
{
    carve_quarter(level);
    Refuser refuser;
    CreatureInfoSet refusing;
    refusing.infos += &refuser;
    level.Setup(nullptr, &refusing, objectInfos, creatures, objects);
    level.Populate(0.0078125f); // 1/128: 6.25 creatures asked for
    EXPECT_EQ(collector->Texts()[0], "no creature kind accepts level 1 (0 of 6 placed)");
    // The refuser lives on this test's stack, so it is taken out of the set without being deleted.
    refusing.infos.Clear(false);
}

TEST_F(PopulationTest, ASmallLevelFillsUpInsteadOfLoopingForever)
{
    carve_open_level(level, 6, 6, 1); // 16 squares open
    level.Populate(1.0f); // asks for 800 creatures
    // A square takes one creature, so the 4 x 4 open squares are the limit.
    EXPECT_EQ(creatures->NumCreatures(), 16);
    std::vector<std::string> texts = collector->Texts();
    EXPECT_EQ(texts[0], "no room for more creatures on level 1 (16 of 800 placed)");
}

} // namespace

namespace {

// With the shipped kinds a generated level is populated in full, with no stop line.
TEST_F(PopulationTest, AGeneratedLevelGetsItsCounts)
{
    Dungeon generated;
    generated.Setup(nullptr, creatureInfos, objectInfos, creatures, objects);
    srandom(7);
    generated.Generate(nullptr, 1, 128, 128);
    // Generate made its own level the current one, and that level ends with this test.
    current_dungeon = &level;
    int used = 0;
    int standing = 0;
    for (int i = 0; i < 128 * 128; i++) {
        used += (generated.tiles[i].flags & tile_rock) == 0;
        standing += generated.tiles[i].creature != 0;
    }
    // Repeats the steps of the count in the same types: the share is rounded to float first, then
    // multiplied in double and cut to a whole number. Other types could be off by one.
    const int count = int(double(float(used) / float(128 * 128)) * 800.0);
    EXPECT_EQ(creatures->NumCreatures(), count);
    EXPECT_EQ(standing, count);
    std::vector<std::string> texts = collector->Texts();
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), "number of creatures: " + std::to_string(count)),
        texts.end());
    // Searches at position 0 only, so it matches lines that begin with "no ", as the stop lines
    // do; "number of creatures" passes.
    for (const std::string& text : texts)
        EXPECT_EQ(text.rfind("no ", 0), std::string::npos) << text;
}

} // namespace

namespace {

// Catches a change in the order of population's draws: the kind, its own
// ShouldPlace roll, then row before column until a square fits, then whatever
// the kind's constructor rolls (the orc's potion). Replayed from the seed on a
// small level with a column of doors, which creatures may take and items not.
TEST_F(PopulationTest, DrawsComeInTheirOrder)
{
    // Makes row 6 all doors, which leaves 90 of the 100 open squares for items.
    for (int x = 1; x < 11; x++)
        level.TileAt(Pos(x, 6, 1))->flags |= tile_door;
    const float usage = 0.05f; // 40 creatures, 20 items on 100 open squares
    struct Placed {
        std::string kind;
        int x, y;
        bool potion;
    };
    for (unsigned seed : {3u, 1234u}) {
        SCOPED_TRACE(seed);
        creatures->Clear();
        objects->Clear();
        // The level is used again for the second seed, so ids from the first must go or their
        // squares would count as taken.
        for (int i = 0; i < 144; i++) {
            level.tiles[i].creature = 0;
            level.tiles[i].num_items = 0;
        }

        srandom(seed);
        std::vector<bool> taken(144, false);
        std::vector<Placed> beasts;
        while (beasts.size() < 40) {
            std::string kind = creatureInfos->CreatureAt(int(random() % 3))->name;
            // The order of the tests matters: Warrior is dropped without a roll, while orc_basic
            // takes one and is accepted on one value in three. A rejected kind goes back to
            // drawing a kind, with no square drawn.
            if (kind == "Warrior" || (kind == "orc_basic" && random() % 3 != 0))
                continue;
            int x, y;
            do {
                y = int(random() % 12);
                x = int(random() % 12);
            } while ((level.tiles[x + y * 12].flags & tile_rock) || taken[x + y * 12]);
            taken[x + y * 12] = true;
            // Only an orc makes this roll, and only once its square is found. Rolling for other
            // kinds would shift all later draws.
            bool potion = kind == "orc_basic" && random() % 5 == 0;
            beasts.push_back({kind, x, y, potion});
        }
        std::vector<Placed> items;
        while (items.size() < 20) {
            std::string kind = objectInfos->ObjectAt(int(random() % 3))->name;
            // As with creatures, only one kind rolls: the sword is accepted on one value in five.
            if (kind == "bloody_mess" || (kind == "sword_basic" && random() % 5 != 0))
                continue;
            int x, y;
            // Nothing is marked as taken here, because items may share a square with each other or
            // with a creature.
            do {
                y = int(random() % 12);
                x = int(random() % 12);
            } while (level.tiles[x + y * 12].flags & (tile_rock | tile_door));
            items.push_back({kind, x, y, false});
        }

        // The same seed again, so Populate has to repeat the draws just replayed.
        srandom(seed);
        level.Populate(usage);
        collector->Take();
        // Stops here if the count is wrong, as the loop below reads 40 entries by index.
        ASSERT_EQ(creatures->NumCreatures(), 40);
        int potions = 0;
        for (int i = 0; i < 40; i++) {
            SCOPED_TRACE(i);
            Creature* beast = creatures->CreatureAt(i);
            EXPECT_STREQ(beast->kind, beasts[i].kind.c_str());
            EXPECT_EQ(beast->pos, Pos(beasts[i].x, beasts[i].y, 1));
            // The first inventory slot holds the id of the potion, or 0 if the roll gave none.
            EXPECT_EQ(beast->inventory.ID(0) != 0, beasts[i].potion);
            potions += beasts[i].potion;
        }
        // The potions were made while the creatures were placed; the items follow.
        ASSERT_EQ(objects->NumObjects(), potions + 20);
        for (int i = 0; i < 20; i++) {
            SCOPED_TRACE(i);
            // The set keeps objects in the order they were made: with 3 potions, the items are at
            // 3 to 22.
            Object* object = objects->ObjectAt(potions + i);
            EXPECT_STREQ(object->kind, items[i].kind.c_str());
            const Tile* tile = level.TileAt(Pos(items[i].x, items[i].y, 1));
            bool there = false;
            // Several items may lie on the square, so the id is looked for in all its slots.
            for (int k = 0; k < tile->num_items; k++)
                there = there || tile->ItemAt(k) == object->id;
            EXPECT_TRUE(there);
        }
    }
}

} // namespace
