// SPDX-License-Identifier: MIT
// Walks of many turns and the look line, on small levels laid into a seeded
// game: clicks travel along a shortest known path and stop for what needs the
// player, no walk starts or goes on beside a hostile creature, a calm one in
// a doorway is walked past, stairs are told of as they come into sight, 'o'
// explores a room to its end, the stairs keys, the look texts.
#include "GameFixture.h"

#include "../dungeon/TextMap.h"
#include "game/Look.h"
#include "game/TravelWalk.h"
#include "platform/interface/InterfaceDefs.h"

#include <cstdio>
#include <functional>

using namespace game_test;

namespace {

// Stands still and counts the turns it was given: one a step of the player.
// It may hit the player on a given turn, step to a square on another, or
// hunt: take a path to the player whenever it sees it, without following it.
class Watcher : public Creature {
public:
    explicit Watcher(const char* name, const char* look = nullptr) : Creature(name, nullptr)
    {
        if (look != nullptr)
            snprintf(picture, sizeof picture, "%s", look);
    }
    void AI() override
    {
        turns++;
        Creature* player = current_dungeon->FindCreature(1);
        if (turns == hit_on_turn) {
            damage blow;
            blow.amount = 1;
            blow.source = this;
            player->Damage(blow);
        }
        if (turns == move_on_turn)
            current_dungeon->MoveCreature(id, pos, move_to);
        if (hunts && current_dungeon->CastRay(pos, player->pos, 0))
            FindPath(player->pos);
    }
    int turns = 0;
    int hit_on_turn = 0;
    int move_on_turn = 0;
    Pos move_to;
    bool hunts = false;
};

constexpr char kRatPicture[] = "add-ons/gfx/white_rat/white_rat";

class TravelTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        travel_step_delay = 0;
        NewGame(1);
        EmptyLevel();
    }
    void TearDown() override
    {
        travel_step_delay = 40000;
        GameTest::TearDown();
    }

    // Lays rows into the current level with the player on '@', every square
    // seen but those marked '?' (floor never seen), and sight swept.
    void Lay(std::vector<std::string> rows)
    {
        window->Lock();
        Dungeon* level = Level();
        std::vector<std::string> plain = rows;
        for (std::string& row : plain)
            for (char& c : row)
                c = c == '?' ? '.' : c;
        LoadMap(*level, plain, level->Level());
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++) {
                Tile* tile = level->TileAt(Pos(x, y, level->Level()));
                if (rows[y][x] != '?')
                    tile->flags |= tile_seen;
                if (rows[y][x] == '@') {
                    Player()->pos = Pos(x, y, level->Level());
                }
            }
        Creature* player = Player();
        level->DoLOS(player->pos, vis_range, tile_lit | tile_seen, none);
        // The '?' squares stay unknown even within sight.
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++)
                if (rows[y][x] == '?')
                    level->TileAt(Pos(x, y, level->Level()))->flags
                        &= ~uint32(tile_seen | tile_lit);
        window->dungeon_view->ScrollToPlayer();
        window->Unlock();
        headless::wait_idle();
    }

    // A creature of the game standing at a square; watchers are walled off
    // where nobody sees them unless a test puts them in view.
    Watcher* Place(Pos where, const char* name = "watcher", const char* look = nullptr)
    {
        window->Lock();
        Watcher* w = new Watcher(name, look);
        window->game->creatures.Add(w, true);
        w->pos = where;
        Level()->TileAt(where)->creature = w->id;
        window->Unlock();
        return w;
    }
    // A creature of a shipped kind, as the level's population makes it.
    Creature* PlaceKind(const char* kind, Pos where)
    {
        window->Lock();
        Creature* c = shared->creatures.FindCreature(kind)->Create();
        window->game->creatures.Add(c, true);
        c->pos = where;
        Level()->TileAt(where)->creature = c->id;
        window->Unlock();
        return c;
    }
    // A watcher on the level but off its grid: it counts turns unseen.
    Watcher* Clock()
    {
        window->Lock();
        Watcher* w = new Watcher("clock");
        window->game->creatures.Add(w, true);
        w->pos = At(-5, -5);
        window->Unlock();
        return w;
    }

    // A real click on a square of the dungeon view.
    void ClickSquare(int x, int y)
    {
        window->Lock();
        DungeonView* view = window->dungeon_view;
        BPoint where = view->ConvertToWindow(
            BPoint(32.0f * float(x - view->left) + 16, 32.0f * float(y - view->top) + 16));
        window->Unlock();
        headless::click(window, where);
        headless::wait_idle();
    }

    Pos At(int x, int y) { return Pos(x, y, Level()->Level()); }
    std::string Newest() { return Log(1).empty() ? "" : Log(1)[0]; }
    int Logged(const std::string& line)
    {
        int count = 0;
        for (const std::string& l : Log(InfoView::kLineCount))
            count += l == line;
        return count;
    }
};

} // namespace

TEST_F(TravelTest, AClickWalksAShortestPathOverSeenSquaresOnly)
{
    // The short way along the top row is partly unseen: the walk takes the
    // known way round, 13 steps, and arrives.
    Lay({
        "############",
        "#@...??....#",
        "#.########.#",
        "#.########.#",
        "#..........#",
        "############",
    });
    Watcher* clock = Clock();

    ClickSquare(10, 1);
    EXPECT_EQ(Player()->pos, At(10, 1));
    EXPECT_EQ(clock->turns, 13) << "a shortest walk over known squares";
    EXPECT_FALSE(window->dungeon_view->Travelling());

    // Once the top row is known, the way back is the short one.
    window->Lock();
    Level()->TileAt(At(5, 1))->flags |= tile_seen;
    Level()->TileAt(At(6, 1))->flags |= tile_seen;
    window->Unlock();
    ClickSquare(1, 1);
    EXPECT_EQ(Player()->pos, At(1, 1));
    EXPECT_EQ(clock->turns, 13 + 9);
}

TEST_F(TravelTest, AWalkStopsOnTheFirstSightOfAMonsterBehindADoor)
{
    // Remembered squares behind the door; the orc there is in the dark.
    Lay({
        "##############",
        "#@......+....#",
        "##############",
    });
    Creature* orc = PlaceKind("orc_basic", At(10, 1));
    ClickSquare(12, 1);
    EXPECT_EQ(Player()->pos, At(7, 1)) << "six steps, then the door opens and the orc is seen";
    EXPECT_TRUE(Level()->TileAt(At(8, 1))->flags & tile_door_open);
    EXPECT_FALSE(window->dungeon_view->Travelling());
    EXPECT_EQ(Log(2), (std::vector<std::string> {"There is an orc nearby.", kDoorOpensLine}));
    EXPECT_EQ(orc->hitpoints.current, orc->hitpoints.max) << "the walk never attacks";
}

// The player's rule: with something in sight that means to attack, no walk
// takes a step, and the line says what it is. Right after a level is entered
// nothing has shown what it means yet, so anything in sight counts.
TEST_F(TravelTest, NoWalkStartsWithAHostileInSight)
{
    // Unexplored squares in the corner, so 'o' would have somewhere to go.
    Lay({
        "############",
        "#........??#",
        "#.@......<.#",
        "#.........>#",
        "############",
    });
    window->Lock();
    Level()->TileAt(At(9, 2))->flags |= tile_stairs_up;
    Level()->TileAt(At(10, 3))->flags |= tile_stairs_down;
    window->Unlock();
    Watcher* clock = Clock();
    Creature* orc = PlaceKind("orc_basic", At(3, 2));
    const struct {
        const char* walk;
        std::function<void()> start;
    } walks[] = {
        {"o", [this] { Key(0, 0, "o"); }},
        {">", [this] { Key(0, 0, ">"); }},
        {"<", [this] { Key(0, 0, "<"); }},
        {"click", [this] { ClickSquare(8, 3); }},
    };
    auto refusedAll = [&](const char* situation, Pos player) {
        for (const auto& w : walks) {
            SCOPED_TRACE(std::string(situation) + ", " + w.walk);
            const int turns = clock->turns;
            w.start();
            EXPECT_EQ(Player()->pos, player) << "no step taken";
            EXPECT_EQ(clock->turns, turns) << "no turn used";
            EXPECT_FALSE(window->dungeon_view->Travelling());
            EXPECT_EQ(Newest(), "There is an orc nearby.");
        }
    };
    refusedAll("an orc beside the player, nothing moved yet", At(2, 2));

    // After a turn the orc hunts the player: it is what it looked like.
    Key(RAW_KEY_KP_5);
    ASSERT_NE(Player(), nullptr);
    ASSERT_TRUE(orc->HasPath());
    refusedAll("the orc hunting", At(2, 2));

    // Farther off but in sight it stops the walks the same.
    window->Lock();
    Level()->TileAt(orc->pos)->creature = 0;
    orc->pos = At(4, 3);
    Level()->TileAt(orc->pos)->creature = orc->id;
    window->Unlock();
    refusedAll("the orc two squares away", At(2, 2));
}

// A rat that claws the player is a foe from then on, though it hunts not: the
// walks that took it for calm walked the player into blow after blow.
TEST_F(TravelTest, ACreatureThatHurtThePlayerStopsTheWalksThoughItHuntsNot)
{
    Lay({
        "############",
        "#........??#",
        "#.@......<.#",
        "#.........>#",
        "############",
    });
    window->Lock();
    Level()->TileAt(At(9, 2))->flags |= tile_stairs_up;
    Level()->TileAt(At(10, 3))->flags |= tile_stairs_down;
    window->Unlock();
    Watcher* clock = Clock();
    Creature* rat = PlaceKind("rat_white", At(5, 3));
    Key(RAW_KEY_KP_5); // the monsters have shown what they are about
    ASSERT_NE(Player(), nullptr);
    ASSERT_FALSE(rat->HasPath()) << "a calm rat";
    window->Lock();
    damage claw;
    claw.amount = 1;
    claw.source = rat;
    Player()->Damage(claw);
    window->Unlock();
    ASSERT_NE(Player(), nullptr);

    const Pos start = Player()->pos;
    const struct {
        const char* walk;
        std::function<void()> start;
    } walks[] = {
        {"o", [this] { Key(0, 0, "o"); }},
        {">", [this] { Key(0, 0, ">"); }},
        {"click", [this] { ClickSquare(8, 3); }},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.walk);
        const int turns = clock->turns;
        w.start();
        EXPECT_EQ(Player()->pos, start) << "no step taken";
        EXPECT_EQ(clock->turns, turns) << "no turn used";
        EXPECT_EQ(Newest(), "There is a white rat nearby.");
    }
}

// A calm creature in a doorway is no wall: the walk plans through it, since
// it moves, and only needs its next square free.
TEST_F(TravelTest, AWalkGoesPastACalmRatInADoorway)
{
    const std::vector<std::string> seen = {
        "#########",
        "#.......#",
        "#.@.....#",
        "####.####",
        "#.......#",
        "#.......#",
        "#########",
    };
    std::vector<std::string> unseen = seen;
    unseen[4] = "#???????#";
    unseen[5] = "#???????#";
    const struct {
        const char* name;
        bool explore;
        bool steps_aside;
        Pos end;
        const char* line;
    } cases[] = {
        {"travel, the rat steps aside", false, true, Pos(4, 5, 1), nullptr},
        {"explore, the rat steps aside", true, true, Pos(0, 0, 0), "Nothing left to explore here."},
        {"travel, the rat stays", false, false, Pos(3, 2, 1), "A white rat is in the way."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.explore ? unseen : seen);
        Watcher* rat = Place(At(4, 3), "rat", kRatPicture);
        if (c.steps_aside) {
            rat->move_on_turn = 2;
            rat->move_to = At(3, 4);
        }
        ASSERT_TRUE(Level()->TileAt(rat->pos)->flags & tile_lit) << "the rat is in sight";
        if (&c == &cases[0]) {
            // Until the monsters have moved, the rat may be anything.
            ClickSquare(4, 5);
            EXPECT_EQ(Newest(), "There is a white rat nearby.");
            EXPECT_EQ(Player()->pos, At(2, 2));
        }
        Key(RAW_KEY_KP_5);

        if (c.explore)
            Key(0, 0, "o");
        else
            ClickSquare(4, 5);
        EXPECT_FALSE(window->dungeon_view->Travelling());
        if (c.explore) {
            EXPECT_GE(Player()->pos.y, 4) << "in the room beyond";
            for (int x = 1; x <= 7; x++)
                EXPECT_TRUE(Level()->TileAt(At(x, 5))->flags & tile_seen) << x;
        } else {
            EXPECT_EQ(Player()->pos, At(c.end.x, c.end.y));
        }
        if (c.line != nullptr)
            EXPECT_EQ(Newest(), c.line);
        EXPECT_EQ(rat->hitpoints.current, rat->hitpoints.max) << "the walk never attacks";

        window->Lock();
        Level()->TileAt(rat->pos)->creature = 0;
        window->game->creatures.Remove(rat);
        delete rat;
        window->Unlock();
    }
}

// Stairs are news: each is told of once, when it first comes into sight,
// and the walk goes on.
TEST_F(TravelTest, StairsComingIntoSightAreToldOnce)
{
    Lay({
        "###############",
        "#@............#",
        "######?###?####",
        "###############",
    });
    window->Lock();
    Level()->TileAt(At(6, 2))->flags |= tile_stairs_down;
    Level()->TileAt(At(10, 2))->flags |= tile_stairs_up;
    window->Unlock();
    ClickSquare(13, 1);
    EXPECT_EQ(Player()->pos, At(13, 1)) << "the news does not end the walk";
    EXPECT_EQ(Logged("You see the stairs down."), 1);
    EXPECT_EQ(Logged("You see the stairs up."), 1);
    EXPECT_EQ(
        Log(2), (std::vector<std::string> {"You see the stairs up.", "You see the stairs down."}));

    ClickSquare(1, 1);
    EXPECT_EQ(Player()->pos, At(1, 1));
    EXPECT_EQ(Logged("You see the stairs down."), 1) << "known stairs are no news";
    EXPECT_EQ(Logged("You see the stairs up."), 1);
}

TEST_F(TravelTest, AWalkStopsOnNewItemsOnAHurtAndOnAKey)
{
    Lay({
        "############",
        "#@.........#",
        "############",
    });
    window->Lock();
    Level()->TileAt(At(4, 1))->AddItem(Level()->CreateObject("sword_basic")->id);
    window->Unlock();
    Watcher* clock = Clock();
    ClickSquare(10, 1);
    EXPECT_EQ(Player()->pos, At(4, 1)) << "stops on the sword";
    EXPECT_EQ(Newest(), "You see here a sword.");

    // A blow in the second turn from here ends the walk there.
    clock->hit_on_turn = clock->turns + 2;
    ClickSquare(10, 1);
    EXPECT_EQ(Player()->pos, At(6, 1));
    EXPECT_LT(Player()->hitpoints.current, Player()->hitpoints.max);
    ClickSquare(10, 1);
    EXPECT_EQ(Player()->pos, At(10, 1));

    // With the real pause between steps a key ends the walk, and only that.
    travel_step_delay = 200000;
    ClickSquare(1, 1);
    EXPECT_EQ(Player()->pos, At(9, 1)) << "the first step is taken at once";
    Key(RAW_KEY_KP_4);
    snooze(400000);
    headless::wait_idle();
    EXPECT_EQ(Player()->pos, At(9, 1)) << "the key stopped the walk and took no step";
    EXPECT_FALSE(window->dungeon_view->Travelling());

    // The sword is known now: walks pass over it.
    travel_step_delay = 0;
    ClickSquare(1, 1);
    EXPECT_EQ(Player()->pos, At(1, 1));
}

TEST_F(TravelTest, ExploringAClosedRoomEndsWithTheLine)
{
    window->Lock();
    LoadMap(*Level(),
        {
            "############",
            "#..........#",
            "#..........#",
            "#..@.......#",
            "#..........#",
            "############",
        },
        Level()->Level());
    Player()->pos = At(3, 3);
    Level()->DoLOS(Player()->pos, vis_range, tile_lit | tile_seen, none);
    window->Unlock();
    Watcher* clock = Clock();
    auto unseenFloor = [this] {
        int count = 0;
        for (int i = 0; i < Level()->Width() * Level()->Height(); i++)
            count += (Level()->tiles[i].flags & (tile_rock | tile_seen)) == 0;
        return count;
    };
    ASSERT_GT(unseenFloor(), 10);

    Key(0, 0, "o");
    EXPECT_EQ(Newest(), "Nothing left to explore here.");
    EXPECT_EQ(unseenFloor(), 0);
    EXPECT_GT(clock->turns, 3);

    const int turns = clock->turns;
    Key(0, 0, "o");
    EXPECT_EQ(Newest(), "Nothing left to explore here.");
    EXPECT_EQ(clock->turns, turns) << "nothing to do takes no turn";
}

TEST_F(TravelTest, StairsKeysAndUnknownSquares)
{
    Lay({
        "##########",
        "#@.......#",
        "#??????..#",
        "##########",
    });
    window->Lock();
    Level()->TileAt(At(5, 2))->flags |= tile_stairs_down; // beyond the player's sight
    window->Unlock();
    Key(0, 0, ">");
    EXPECT_EQ(Newest(), "You don't know where the stairs down are.");
    Key(0, 0, "<");
    EXPECT_EQ(Newest(), "You don't know where the stairs up are.");
    ClickSquare(4, 2);
    EXPECT_EQ(Newest(), "You don't know a way there.");
    EXPECT_EQ(Player()->pos, At(1, 1));

    window->Lock();
    Level()->TileAt(At(5, 2))->flags |= tile_seen;
    window->Unlock();
    Key(0, 0, ">");
    EXPECT_EQ(Player()->pos, At(5, 2));
    Key(0, 0, ">");
    EXPECT_EQ(Newest(), "You are on the stairs down.");
}

TEST_F(TravelTest, LookTexts)
{
    Lay({
        "##########",
        "#@..+.?..#",
        "##########",
    });
    window->Lock();
    Dungeon* level = Level();
    Creature* orc = shared->creatures.FindCreature("orc_basic")->Create();
    Creature* rat = shared->creatures.FindCreature("rat_white")->Create();
    for (auto [c, x] : {std::pair {orc, 2}, std::pair {rat, 3}}) {
        window->game->creatures.Add(c, true);
        c->pos = At(x, 1);
        level->TileAt(c->pos)->creature = c->id;
    }
    rat->hitpoints.current = rat->hitpoints.max - 1;
    level->TileAt(At(1, 1))->AddItem(level->CreateObject("sword_basic")->id);
    level->TileAt(At(1, 1))->AddItem(level->CreateObject("potion_health")->id);
    level->TileAt(At(8, 1))->flags |= tile_stairs_down | tile_lit;
    level->TileAt(At(7, 1))->flags &= ~uint32(tile_lit);

    const struct {
        int x;
        int y;
        const char* text;
    } cases[] = {
        {2, 1, "an orc"},
        {3, 1, "a white rat (wounded)"},
        {1, 1, "you, a sword and a health potion"},
        {4, 1, "a closed door"},
        {8, 1, "stairs down"},
        {7, 1, "you remember: floor"},
        {0, 0, "a wall"},
        {6, 1, "unexplored"},
        {20, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(look_text(*level, At(c.x, c.y)), c.text);
    }
    // Out of sight the creatures and items are not told.
    level->TileAt(At(2, 1))->flags &= ~uint32(tile_lit);
    EXPECT_EQ(look_text(*level, At(2, 1)), "you remember: floor");
    window->Unlock();
}
