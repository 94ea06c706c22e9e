// SPDX-License-Identifier: MIT
#include "World.h"

#include <functional>

namespace {

// A creature of the test's own: it records its turns and the attacks it makes.
class Dummy : public Creature {
public:
    // Several dummies may share one `turns`, which then lists their ids in the order they acted.
    // With null nothing is recorded.
    explicit Dummy(const char* name, std::vector<uint32>* turns = nullptr)
        : Creature(name, "dummy"), turns(turns)
    {
        // A pair is {max, current}. The damage cases count from these five points: a blow of 4
        // leaves 1, a blow of 5 kills.
        hitpoints = {5, 5};
        strength = {3, 3};
        intelligence = {3, 3};
    }
    // One turn: the id is noted first, then `then` runs, then `victim` is struck. Anything the
    // callback adds or the blow removes therefore happens while the turn loop is still going
    // through the list.
    void AI() override
    {
        if (turns)
            turns->push_back(id);
        if (then) {
            // Moved out and cleared before the call, so the callback runs once and may set a new
            // `then` that survives it.
            auto once = std::move(then);
            then = nullptr;
            once();
        }
        if (victim) {
            damage blow;
            // Far above the five hit points of a fresh Dummy, so one blow kills.
            blow.amount = 100;
            blow.source = this;
            Creature* dying = victim;
            // Cleared before the blow, because Damage can delete the creature and the pointer
            // would dangle into the next turn.
            victim = nullptr;
            dying->Damage(blow);
        }
    }
    // Notes the target and hurts nobody, so a test can see whom a blocked walker ran into.
    void Attack(Creature* target) override { attacked.push_back(target); }

    std::vector<uint32>* turns;
    Creature* victim = nullptr;
    std::vector<Creature*> attacked;
    // Run once, at the start of the next turn's end.
    std::function<void()> then;
};

// Creatures placed through the helper belong to the fixture's `creatures` list. Remove takes one
// off that list without freeing it, so a test that removes a creature deletes it too.
class CreatureTest : public World {
protected:
    // Sets both halves of a placement, the creature's `pos` and the tile's creature id. `pos`
    // comes before Add so that the set sees the right level, and the tile comes last because the
    // id is 0 until the creature was added.
    Dummy* PlaceDummy(const char* name, int x, int y, std::vector<uint32>* turns = nullptr)
    {
        Dummy* dummy = new Dummy(name, turns);
        dummy->pos = Pos(x, y, level.Level());
        creatures->Add(dummy, true);
        level.TileAt(dummy->pos)->creature = dummy->id;
        return dummy;
    }
    damage Blow(int amount, Creature* source)
    {
        damage blow;
        blow.amount = amount;
        blow.source = source;
        return blow;
    }
};

TEST_F(CreatureTest, ConstructorDefaults)
{
    Dummy named("Bob");
    EXPECT_STREQ(named.name, "Bob");
    EXPECT_STREQ(named.kind, "dummy");
    EXPECT_EQ(named.id, 0u);
    // The position of a creature that was not placed yet.
    EXPECT_EQ(named.pos, Pos(-1, -1, 0));
    EXPECT_EQ(named.facing, int32(up));
    EXPECT_FALSE(named.HasPath());
    EXPECT_STREQ(named.picture, "");

    Creature plain(
        "a name well beyond sixty-three characters, which the field cannot hold", nullptr);
    EXPECT_EQ(strlen(plain.name), 63u);
    // With a null kind, `kind` points at the creature's own name; this compares the pointers and
    // not the texts.
    EXPECT_EQ(plain.kind, plain.name);
}

TEST_F(CreatureTest, DamageThatLeavesHitPointsOnlyHurts)
{
    Dummy* victim = PlaceDummy("Bob", 5, 5);
    victim->Damage(Blow(4, victim));
    EXPECT_EQ(victim->hitpoints.current, 1);
    std::vector<Line> lines = collector->Take();
    // Exactly two lines, the hurt and the splash: a line about death would make three.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Bob suffers 4 dmg.");
    EXPECT_EQ(lines[0].mode, int32(TextMode::bold));
    EXPECT_EQ(lines[0].color, (rgb_color {255, 64, 64, 255}));
    EXPECT_EQ(lines[1].text, "animation gfx/blood_splash");
    EXPECT_EQ(creatures->Find(victim->id), victim);
}

// A damaged save can leave hit points near the bottom of the range: a blow
// must not wrap them round into a healthy creature.
TEST_F(CreatureTest, HitPointsAtTheEndsOfTheRangeDoNotWrap)
{
    struct Case {
        int32 before;
        int32 amount;
        bool dies;
    } const cases[]
        = {{INT32_MIN + 2, 5, true}, {INT32_MAX, INT32_MIN, false}, {1, INT32_MAX, true}};
    // INT32_MIN + 2 - 5 lies below the range and has to kill. INT32_MAX - INT32_MIN lies above it
    // and is held at INT32_MAX. 1 - INT32_MAX is -2147483646, which still fits, and kills in the
    // ordinary way.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " - " << c.amount);
        Dummy* victim = PlaceDummy("Bob", 5, 5);
        uint32 id = victim->id;
        victim->hitpoints.current = c.before;
        victim->Damage(Blow(c.amount, victim));
        // Looked up by the saved id, since a deadly blow deletes the creature and `victim` may
        // dangle.
        Creature* alive = creatures->Find(id);
        EXPECT_EQ(alive == nullptr, c.dies);
        if (alive) {
            EXPECT_EQ(alive->hitpoints.current, INT32_MAX);
            creatures->Remove(alive);
            delete alive;
        }
        // The next round places its creature on the same square, so the tile must not go on naming
        // this one.
        level.TileAt(Pos(5, 5, 1))->creature = 0;
        collector->Take();
    }
}

TEST_F(CreatureTest, DeathLeavesRemainsThenCarriedItemsThenSaysSo)
{
    Dummy* victim = PlaceDummy("Bob", 5, 5);
    Object* sword = Make("sword_basic");
    Object* potion = Make("potion_health");
    victim->inventory.Add(sword->id);
    victim->inventory.Add(potion->id);
    // The sword is both carried and worn, yet it may fall just once: the tile holds three items
    // below, not four.
    victim->equipment.Add(sword->id);
    uint32 id = victim->id;

    victim->Damage(Blow(5, victim));

    EXPECT_EQ(creatures->Find(id), nullptr);
    Tile* tile = level.TileAt(Pos(5, 5, 1));
    EXPECT_EQ(tile->creature, 0u);
    ASSERT_EQ(tile->num_items, 3);
    // The remains are laid down before the pack is emptied, and the carried items follow in pack
    // order.
    EXPECT_STREQ(level.FindObject(tile->ItemAt(0))->kind, "bloody_mess");
    EXPECT_EQ(tile->ItemAt(1), sword->id);
    EXPECT_EQ(tile->ItemAt(2), potion->id);
    EXPECT_EQ(collector->Texts(),
        (std::vector<std::string> {
            "Bob suffers 5 dmg.", "animation gfx/blood_splash", "Bob died."}));
}

TEST_F(CreatureTest, OnANearlyFullTileTheRemainsTakeTheLastPlaceAndTheRestVanishes)
{
    Dummy* victim = PlaceDummy("Bob", 5, 5);
    Tile* tile = level.TileAt(victim->pos);
    // A tile has nine places. Eight are taken here, which leaves one for the remains and none for
    // the sword and the potion.
    for (int i = 0; i < 8; i++)
        ASSERT_TRUE(tile->AddItem(Make("bloody_mess")->id));
    Object* sword = Make("sword_basic");
    Object* potion = Make("potion_health");
    victim->inventory.Add(sword->id);
    victim->inventory.Add(potion->id);
    // The ids are kept as numbers because both objects are destroyed by the blow, and reading them
    // afterwards would touch freed memory.
    uint32 swordId = sword->id;
    uint32 potionId = potion->id;
    int32 before = objects->NumObjects();

    victim->Damage(Blow(9, victim));

    EXPECT_EQ(tile->num_items, 9);
    EXPECT_EQ(level.FindObject(swordId), nullptr);
    EXPECT_EQ(level.FindObject(potionId), nullptr);
    // One object is added, the remains, and two are destroyed, so no item stays in the list
    // without a place.
    EXPECT_EQ(objects->NumObjects(), before + 1 - 2);
    EXPECT_EQ(collector->Texts(),
        (std::vector<std::string> {"Bob suffers 9 dmg.", "animation gfx/blood_splash",
            "A 'a sword' mysteriously vanishes!", "A 'a health potion' mysteriously vanishes!",
            "Bob died."}));
}

TEST_F(CreatureTest, OnAFullTileEvenTheRemainsAreDiscarded)
{
    Dummy* victim = PlaceDummy("Bob", 5, 5);
    Tile* tile = level.TileAt(victim->pos);
    for (int i = 0; i < 9; i++)
        tile->AddItem(Make("potion_health")->id);
    int32 before = objects->NumObjects();
    victim->Damage(Blow(5, victim));
    // All nine places were taken, and an unchanged count shows that no remains are left in the
    // list without a tile.
    EXPECT_EQ(objects->NumObjects(), before);
    EXPECT_EQ(collector->Texts().back(), "Bob died.");
}

TEST_F(CreatureTest, TurnToFaceTable)
{
    // The signs of dx and dy decide, not their size: {3, -1} is up_right just as {1, -1} would be.
    // y grows downwards, so -1 is up. The last row is the creature's own square, which leaves the
    // facing alone.
    struct Case {
        int dx, dy;
        int32 facing;
    } const cases[] = {
        {0, -1, up},
        {3, -1, up_right},
        {2, 0, right},
        {1, 4, down_right},
        {0, 2, down},
        {-1, 1, down_left},
        {-2, 0, left},
        {-5, -5, up_left},
        {0, 0, down_right},
    };
    Dummy dummy("Bob");
    dummy.pos = Pos(5, 5, 1);
    dummy.facing = down_right;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // Another level's square turns the creature just the same.
        dummy.TurnToFace(Pos(5 + c.dx, 5 + c.dy, 7));
        EXPECT_EQ(dummy.facing, c.facing);
        // Put back for every round, so that the last row can tell an unchanged facing from a newly
        // chosen one.
        dummy.facing = down_right;
    }
}

TEST_F(CreatureTest, PathsAreFollowedStepByStepAndKeptWhenBlocked)
{
    Dummy* walker = PlaceDummy("Bob", 2, 2);
    ASSERT_TRUE(walker->FindPath(Pos(5, 2, 1)));
    // From x = 2 to x = 5 there are three steps: the goal counts and the starting square does not.
    ASSERT_EQ(walker->path->NumItems(), 3);

    Dummy* blocker = PlaceDummy("Wall", 3, 2);
    // The next square is taken, so the step turns into an attack and the path keeps its three
    // steps for a later try.
    walker->FollowPath();
    EXPECT_EQ(walker->pos, Pos(2, 2, 1));
    EXPECT_EQ(walker->path->NumItems(), 3);
    ASSERT_EQ(walker->attacked.size(), 1u);
    EXPECT_EQ(walker->attacked[0], blocker);

    // The tile is cleared along with the creature, or it would go on naming one that no longer
    // exists.
    level.TileAt(blocker->pos)->creature = 0;
    creatures->Remove(blocker);
    delete blocker;
    for (int step = 3; step <= 5; step++) {
        walker->FollowPath();
        EXPECT_EQ(walker->pos, Pos(step, 2, 1));
    }
    EXPECT_FALSE(walker->HasPath());
    // With the path used up, another call leaves the walker where it stands.
    walker->FollowPath();
    EXPECT_EQ(walker->pos, Pos(5, 2, 1));
}

TEST_F(CreatureTest, NoPathDropsTheOldOne)
{
    Dummy* walker = PlaceDummy("Bob", 2, 2);
    ASSERT_TRUE(walker->FindPath(Pos(5, 5, 1)));
    EXPECT_FALSE(walker->FindPath(Pos(0, 0, 1))); // rock
    // The failed search has also dropped the good path to (5, 5), so the creature does not walk on
    // towards an old goal.
    EXPECT_FALSE(walker->HasPath());
    EXPECT_FALSE(walker->FindPath(Pos(5, 5, 2))); // another level
}

TEST_F(CreatureTest, FindEquipedLooksAtWornItemsBySlot)
{
    Dummy* dummy = PlaceDummy("Bob", 2, 2);
    EXPECT_EQ(dummy->FindEquiped(0x40), nullptr);
    Object* potion = Make("potion_health");
    Object* sword = Make("sword_basic");
    dummy->inventory.Add(potion->id);
    dummy->inventory.Add(sword->id);
    // An id that no object has must be stepped over, without ending the search for the items after
    // it.
    dummy->equipment.Add(4242); // gone
    dummy->equipment.Add(potion->id);
    // The sword is carried but not worn yet, and the potion is worn but does not fit this slot.
    EXPECT_EQ(dummy->FindEquiped(0x40), nullptr);
    dummy->equipment.Add(sword->id);
    EXPECT_EQ(dummy->FindEquiped(0x40), sword);
    // One shared bit is enough: 0x41 contains the sword's 0x40, while 0x01 below has nothing in
    // common with it.
    EXPECT_EQ(dummy->FindEquiped(0x41), sword);
    EXPECT_EQ(dummy->FindEquiped(0x01), nullptr);
}

TEST_F(CreatureTest, DropObjectPutsItOnTheFloorAndOutOfBothSets)
{
    Dummy* dummy = PlaceDummy("Bob", 2, 2);
    Object* sword = Make("sword_basic");
    dummy->inventory.Add(sword->id);
    dummy->equipment.Add(sword->id);
    ASSERT_TRUE(dummy->DropObject(sword->id));
    // The dropped item leaves a 0 in its place in both sets.
    EXPECT_EQ(dummy->inventory.ID(0), 0u);
    EXPECT_EQ(dummy->equipment.ID(0), 0u);
    EXPECT_EQ(level.TileAt(dummy->pos)->ItemAt(0), sword->id);

    Tile* tile = level.TileAt(dummy->pos);
    // The sword and these eight ids fill the tile's nine places.
    for (int i = 1; i < 9; i++)
        tile->AddItem(1000 + i);
    dummy->inventory.Add(77);
    EXPECT_FALSE(dummy->DropObject(77));
    // A refused drop changes nothing: the item stays in the pack and is not lost between pack and
    // floor.
    EXPECT_EQ(dummy->inventory.ID(0), 77u);
}

TEST_F(CreatureTest, TestSkillWithoutTheSkillRollsNothing)
{
    Dummy dummy("Bob");
    // A skill of another name at 100 must not stand in for the missing one.
    dummy.skills.Add(new Skill("Claw", 100));
    // The first number after seed 3 is noted and the seed set again. If the same number still
    // comes first after both TestSkill calls, neither of them drew one; a stray draw would shift
    // everything a seed decides later.
    srandom(3);
    long expected = random();
    srandom(3);
    EXPECT_FALSE(dummy.TestSkill("Sword"));
    EXPECT_FALSE(dummy.TestSkill(nullptr));
    EXPECT_EQ(random(), expected);
}

TEST_F(CreatureTest, RecordOfABareCreatureIs320BytesAndRoundTrips)
{
    Dummy saved("Bob");
    saved.id = 17;
    strcpy(saved.picture, "add-ons/gfx/orc/orc");
    saved.pos = Pos(3, 4, 5);
    saved.intelligence = {4, 3};
    saved.strength = {7, -2};
    saved.hitpoints = {6, 1};
    saved.facing = left;
    saved.skills.Add(new Skill("Sword", 41));
    saved.skills.Add(new Skill("Claw", 12));

    ScratchFile scratch("creature");
    ASSERT_EQ(saved.Save(&scratch.file), 0);
    // Three counts of 4 bytes, two skills of 68 and a fixed block of 172 make 12 + 136 + 172 =
    // 320.
    EXPECT_EQ(scratch.Size(), 320);

    saved.inventory.Add(8);
    saved.inventory.Add(9);
    saved.equipment.Add(9);
    // Emptied and rewound, so that the second size measures the new record alone.
    scratch.Cut(0);
    scratch.Rewind();
    ASSERT_EQ(saved.Save(&scratch.file), 0);
    // Two ids in the pack and one worn, at 4 bytes apiece, add 12.
    EXPECT_EQ(scratch.Size(), 320 + 12);

    Dummy loaded("Someone");
    // Loading has to replace this skill and not add to it: two skills are expected below, not
    // three.
    loaded.skills.Add(new Skill("Hand to hand", 50));
    scratch.Rewind();
    ASSERT_EQ(loaded.Load(&scratch.file), 0);
    EXPECT_EQ(loaded.id, 17u);
    EXPECT_STREQ(loaded.picture, "add-ons/gfx/orc/orc");
    EXPECT_EQ(loaded.pos, Pos(3, 4, 5));
    EXPECT_EQ(loaded.intelligence.max, 4);
    EXPECT_EQ(loaded.intelligence.current, 3);
    // The stats are signed, and a value below zero comes back as it was.
    EXPECT_EQ(loaded.strength.current, -2);
    EXPECT_EQ(loaded.hitpoints.max, 6);
    EXPECT_EQ(loaded.facing, int32(left));
    EXPECT_STREQ(loaded.name, "Bob");
    EXPECT_EQ(loaded.inventory.ID(0), 8u);
    EXPECT_EQ(loaded.inventory.ID(1), 9u);
    EXPECT_EQ(loaded.equipment.ID(0), 9u);
    ASSERT_EQ(loaded.skills.NumItems(), 2);
    EXPECT_STREQ(loaded.skills.SkillAt(0)->name, "Sword");
    EXPECT_EQ(loaded.skills.SkillAt(0)->value, 41);
    EXPECT_FALSE(loaded.HasPath());
}

TEST_F(CreatureTest, DamagedCreatureRecords)
{
    Dummy saved("Bob");
    saved.skills.Add(new Skill("Sword", 41));
    saved.inventory.Add(3);
    ScratchFile scratch("creature-damaged");
    ASSERT_EQ(saved.Save(&scratch.file), 0);
    off_t full = scratch.Size();

    // Every cut fails.
    for (off_t cut = full - 1; cut >= 0; cut--) { // shrinking only
        SCOPED_TRACE(cut);
        scratch.Cut(cut);
        scratch.Rewind();
        Dummy loaded("x");
        EXPECT_EQ(loaded.Load(&scratch.file), -1);
    }

    // Unterminated texts and a facing beyond the eight turns are made safe.
    std::vector<uint8> bytes(full, 0);
    // The loop above has cut the file down to nothing, so the record is written again before it is
    // altered.
    scratch.Cut(0);
    scratch.Rewind();
    saved.Save(&scratch.file);
    scratch.file.ReadAt(0, bytes.data(), full);
    // Where the fixed block starts: the pack's count and its one id, the worn items' count, the
    // skills' count and one skill of 68 bytes, 84 in all. A change to the record's layout has to
    // be followed here and in the offsets below.
    const off_t block = 4 + 4 * 1 + 4 + 4 + 68;
    // The picture's 64 bytes are filled to the last one, so the text has no terminator of its own.
    memset(&bytes[block + 4], 'p', 64);
    int32 facing = 1234;
    // The facing follows the picture (64), the position (12) and three pairs of stats (24), which
    // puts it at block + 104. The name starts right after it, at block + 108.
    memcpy(&bytes[block + 4 + 64 + 12 + 24], &facing, 4);
    memset(&bytes[block + 108], 'n', 64);
    scratch.file.WriteAt(0, bytes.data(), full);
    scratch.Rewind();
    Dummy loaded("x");
    ASSERT_EQ(loaded.Load(&scratch.file), 0);
    // Of the 64 bytes written 63 remain, the last one having given way to a terminator.
    EXPECT_EQ(strlen(loaded.picture), 63u);
    EXPECT_EQ(strlen(loaded.name), 63u);
    EXPECT_EQ(loaded.facing, int32(up));
}

TEST_F(CreatureTest, MonstersTurnGoesInListOrderOnOneLevelOnly)
{
    std::vector<uint32> turns;
    Dummy* a = PlaceDummy("a", 2, 2, &turns);
    Dummy* b = PlaceDummy("b", 4, 2, &turns);
    Dummy* elsewhere = new Dummy("c", &turns);
    // The same square as `a`, but on level 2, and added between b and d. Going by the list alone
    // would give it the third turn.
    elsewhere->pos = Pos(2, 2, 2);
    creatures->Add(elsewhere, true);
    Dummy* d = PlaceDummy("d", 6, 2, &turns);

    level.DoAI();
    EXPECT_EQ(turns, (std::vector<uint32> {a->id, b->id, d->id}));
    turns.clear();
    creatures->DoAI(2);
    EXPECT_EQ(turns, (std::vector<uint32> {elsewhere->id}));
}

TEST_F(CreatureTest, KillingAnEarlierCreatureCostsTheNextOneItsTurn)
{
    std::vector<uint32> turns;
    Dummy* first = PlaceDummy("first", 2, 2, &turns);
    Dummy* killer = PlaceDummy("killer", 4, 2, &turns);
    Dummy* skipped = PlaceDummy("skipped", 6, 2, &turns);
    Dummy* last = PlaceDummy("last", 8, 2, &turns);
    Dummy* later = PlaceDummy("later", 8, 4, &turns);
    // Kept because `first` is deleted during the turn.
    uint32 firstId = first->id;
    killer->victim = first;
    last->victim = later;

    level.DoAI();
    // The killer acts at index 1. Removing `first` moves it to 0, `skipped` to 1 and `last` to 2,
    // and the loop goes on at 2. `last` then kills a creature behind itself, which shifts nobody;
    // `later` is simply gone before its turn.
    EXPECT_EQ(turns, (std::vector<uint32> {firstId, killer->id, last->id}));
    EXPECT_EQ(creatures->Find(firstId), nullptr);
    (void)skipped;
}

// The turn finds a level's creatures through the set's index by level: in
// list order, with a kill on another level still costing the next creature
// its turn, a creature placed only after it was added, and creatures the
// game has put on another level.
TEST_F(CreatureTest, MonstersTurnByLevelKeepsTheListsOrderAndSkips)
{
    const int other = level.Level() + 1;
    std::vector<uint32> turns;
    Dummy* a = PlaceDummy("a", 2, 2, &turns);
    Dummy* away = new Dummy("away", &turns);
    away->pos = Pos(3, 3, other);
    creatures->Add(away, true);
    Dummy* killer = PlaceDummy("killer", 4, 2, &turns);
    Dummy* skipped = PlaceDummy("skipped", 6, 2, &turns);
    Dummy* late = new Dummy("late", &turns);
    // Added while its position is still the unplaced one and given a level afterwards, with no
    // call to LevelChanged. The turn must find it all the same.
    creatures->Add(late, true);
    late->pos = Pos(8, 2, level.Level());
    level.TileAt(late->pos)->creature = late->id;
    Dummy* arrived = new Dummy("arrived", &turns);
    arrived->pos = Pos(5, 5, other);
    creatures->Add(arrived, true);
    arrived->pos = Pos(8, 4, level.Level());
    level.TileAt(arrived->pos)->creature = arrived->id;
    // This one was already on a level when it was added, so the set is told of the move, after
    // `pos` has its new value.
    creatures->LevelChanged(arrived);
    Dummy* left = PlaceDummy("left", 2, 4, &turns);
    level.TileAt(left->pos)->creature = 0;
    left->pos = Pos(2, 4, other);
    creatures->LevelChanged(left);
    // The victim is on the other level but stands before the killer in the shared list, and that
    // is what counts for the skip.
    killer->victim = away;

    level.DoAI();
    // `away` was at index 1 and the killer at 2. After the kill `skipped` sits at 2, which the
    // loop has just done, so it goes on with `late` at 3. `left` is on the other level by now.
    EXPECT_EQ(turns, (std::vector<uint32> {a->id, killer->id, late->id, arrived->id}));
    turns.clear();
    level.DoAI();
    // The killer has no victim any more, so nobody is passed over and `skipped` acts in its old
    // place.
    EXPECT_EQ(turns, (std::vector<uint32> {a->id, killer->id, skipped->id, late->id, arrived->id}));
    turns.clear();
    creatures->DoAI(other);
    // `away` would have acted here as well, but it was killed in the first turn.
    EXPECT_EQ(turns, (std::vector<uint32> {left->id}));
}

// What the set learns of a level's place in the list after one turn stays
// true through every later change: creatures added far behind it, removed
// before it, arrived from another level, and added during a turn.
TEST_F(CreatureTest, ALevelsTurnStaysTrueAsTheSetChanges)
{
    const int other = level.Level() + 1;
    std::vector<uint32> turns;
    // Adds a creature on the other level. No tile is set, because `level` holds the tiles of the
    // fixture's own level.
    auto away = [&](const char* name) {
        Dummy* dummy = new Dummy(name, &turns);
        dummy->pos = Pos(3, 3, other);
        creatures->Add(dummy, true);
        return dummy;
    };
    Dummy* before = away("before");
    Dummy* a = PlaceDummy("a", 2, 2, &turns);
    for (int i = 0; i < 5; i++)
        away("between");
    Dummy* b = PlaceDummy("b", 4, 2, &turns);
    // A first turn, so that whatever the set remembers about this level is already in place when
    // the list changes.
    level.DoAI();
    EXPECT_EQ(turns, (std::vector<uint32> {a->id, b->id}));

    for (int i = 0; i < 5; i++)
        away("behind");
    Dummy* c = PlaceDummy("c", 6, 2, &turns);
    Dummy* mover = away("mover");
    Dummy* after = away("after");
    // Taking away the first entry moves all the others down one place, so remembered positions
    // have to move with them.
    creatures->Remove(before);
    delete before;
    mover->pos = Pos(8, 2, level.Level());
    level.TileAt(mover->pos)->creature = mover->id;
    creatures->LevelChanged(mover);
    Dummy* spawned = nullptr;
    // Added at the end of the list while b is acting, so the running turn still reaches it.
    b->then = [&] { spawned = PlaceDummy("spawned", 10, 2, &turns); };
    turns.clear();
    level.DoAI();
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(turns, (std::vector<uint32> {a->id, b->id, c->id, mover->id, spawned->id}));

    // A kill of an earlier creature moves the rest down one place: the one
    // right after the killer, of another level, loses a turn it had not.
    const uint32 killed = a->id;
    b->victim = a;
    turns.clear();
    level.DoAI();
    // The list starts with a at 0 and b at 6. When a dies, b moves to 5 and the first "behind" to
    // 6, and the loop goes on at 7. The one passed over belongs to the other level, so nobody here
    // loses a turn; a had acted before it was killed.
    EXPECT_EQ(turns, (std::vector<uint32> {killed, b->id, c->id, mover->id, spawned->id}));
    EXPECT_EQ(creatures->Find(killed), nullptr);
    turns.clear();
    creatures->DoAI(other);
    // Five "between", five "behind" and `after` make eleven. `before` was deleted and `mover` has
    // changed levels. The skip in the last turn did not carry over into this one.
    EXPECT_EQ(turns.size(), size_t(11));
    EXPECT_EQ(turns.back(), after->id);
}

} // namespace
