// SPDX-License-Identifier: MIT
// The game as it is played: stairs, steps, doors, turning, death and drops,
// on seeded games with the shipped plug-ins.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/DkSettings.h"
#include "game/KeyBindings.h"
#include "platform/display/Display.h"
#include "ui/IconView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <mutex>
#include <sys/xattr.h>

using namespace game_test;

namespace {

// A free floor square beside `at` in direction d, or false.
bool floor_at(Dungeon* level, Pos at)
{
    Tile* t = level->TileAt(at);
    return t != nullptr && !(t->flags & (tile_rock | tile_door)) && t->creature == 0;
}

int32 key_of(direction d)
{
    return key_bindings[d];
}

} // namespace

TEST(KeyBindings, DefaultsKeepTheirPlacesAndKeys)
{
    load_key_bindings();
    const int32 expected[16] = {56, 57, 74, 90, 89, 88, 72, 55, 73, 33, 54, 97, 99, 87, 98, 3};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(key_bindings[i], expected[i]) << "entry " << i;
}

TEST(KeyBindings, ViKeysAndThePeriodStep)
{
    const struct {
        const char* bytes;
        int dir;
    } cases[] = {{"k", up}, {"u", up_right}, {"l", right}, {"n", down_right}, {"j", down},
        {"b", down_left}, {"h", left}, {"y", up_left}, {"Y", up_left}, {".", none}, {"x", -1},
        {"hj", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes ? c.bytes : "(null)");
        EXPECT_EQ(int(extra_key_direction(c.bytes)), c.dir);
    }
}

TEST_F(GameTest, OneLevelGameEndsUpwardAndIsBlockedDownward)
{
    NewGame(1);
    Pos start = Player()->pos;
    Tile* startTile = Level()->TileAt(start);
    ASSERT_TRUE(startTile->flags & tile_stairs_up) << "the player starts on the up-stairs";
    EXPECT_EQ(startTile->creature, 1u);

    std::vector<Pos> down = Squares(tile_stairs_down);
    ASSERT_FALSE(down.empty());
    PutPlayer(down.back());
    KeyToAlert(RAW_KEY_F2);
    {
        std::string button;
        EXPECT_EQ(alert_text(&button), "Change level|The stairs are blocked..");
        EXPECT_EQ(button, "Ok");
    }
    headless::wait_idle();
    EXPECT_EQ(window->game->current_level, 0);
    EXPECT_EQ(Player()->pos, down.back());
    EXPECT_FALSE(QuitPosted());

    PutPlayer(start);
    KeyToAlert(RAW_KEY_F2);
    {
        std::string button;
        EXPECT_EQ(alert_text(&button, "l"), "Leave the dungeon|Leave the dungeon? The game ends.");
        EXPECT_EQ(button, "Leave");
        EXPECT_EQ(alert_text(&button), "Exit dungeon|You exit the dungeon");
        EXPECT_EQ(button, "Ok");
    }
    headless::wait_idle();
    EXPECT_TRUE(QuitPosted());
}

TEST_F(GameTest, GoingDownArrivesOnTheUpStairsAndUpOnTheDownStairs)
{
    NewGame(3);
    Dungeon* first = Level();
    std::vector<Pos> down = Squares(tile_stairs_down);
    ASSERT_FALSE(down.empty());
    PutPlayer(down.back());

    // A monster waiting on the arrival square is moved aside, not shared.
    Dungeon* second = &window->game->levels[1];
    Pos arrival;
    for (int y = 0; y < second->Height(); y++)
        for (int x = 0; x < second->Width(); x++)
            if (second->TileAt(Pos(x, y, 2))->flags & tile_stairs_up)
                arrival = Pos(x, y, 2);
    Creature* waiting = nullptr;
    window->Lock();
    for (int32 i = 0; i < window->game->creatures.NumCreatures() && waiting == nullptr; i++) {
        Creature* c = window->game->creatures.CreatureAt(i);
        if (c->id != 1 && c->pos.level == 2)
            waiting = c;
    }
    ASSERT_NE(waiting, nullptr);
    second->TileAt(waiting->pos)->creature = 0;
    if (second->TileAt(arrival)->creature != 0)
        window->game->creatures.Find(second->TileAt(arrival)->creature)->pos = Pos(-1, -1, 0);
    waiting->pos = arrival;
    second->TileAt(arrival)->creature = waiting->id;
    // A second up-stairs earlier in scan order: the last one found is taken.
    Pos decoy;
    for (int y = 0; y < second->Height() && decoy.level == 0; y++)
        for (int x = 0; x < second->Width() && decoy.level == 0; x++)
            if (second->TileAt(Pos(x, y, 2))->flags & tile_room)
                decoy = Pos(x, y, 2);
    ASSERT_TRUE(decoy.y < arrival.y || (decoy.y == arrival.y && decoy.x < arrival.x));
    second->TileAt(decoy)->flags |= tile_stairs_up;
    window->Unlock();

    Key(RAW_KEY_F2);
    headless::wait_idle();
    ASSERT_EQ(window->game->current_level, 1);
    EXPECT_EQ(Level(), second);
    EXPECT_EQ(Player()->pos, arrival);
    EXPECT_EQ(second->TileAt(arrival)->creature, 1u);
    EXPECT_EQ(first->TileAt(down.back())->creature, 0u);
    EXPECT_NE(waiting->pos, arrival);
    EXPECT_EQ(second->TileAt(waiting->pos)->creature, waiting->id);
    EXPECT_LE(
        std::max(std::abs(waiting->pos.x - arrival.x), std::abs(waiting->pos.y - arrival.y)), 3);
    // Arriving sweeps sight once, at the lit range: nothing is seen that is not lit.
    int lit = 0, seenOnly = 0;
    for (int y = 0; y < second->Height(); y++)
        for (int x = 0; x < second->Width(); x++) {
            uint32 flags = second->TileAt(Pos(x, y, 2))->flags;
            lit += (flags & tile_lit) != 0;
            seenOnly += (flags & tile_seen) && !(flags & tile_lit);
        }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(seenOnly, 0);

    // Climbing back: the first level's down-stairs, seen before and still found.
    Key(RAW_KEY_F2);
    headless::wait_idle();
    EXPECT_EQ(window->game->current_level, 0);
    EXPECT_EQ(Level(), first);
    EXPECT_EQ(Player()->pos, down.back());
    Tile* home = first->TileAt(Player()->pos);
    EXPECT_TRUE(home->flags & tile_stairs_down);
    EXPECT_TRUE(home->flags & tile_seen);
    EXPECT_EQ(second->TileAt(arrival)->creature, 0u);
}

// Fails when the stairs lead to the far stairs: F2 again at once skips levels
// and the way back up is lost.
TEST_F(GameTest, TheStairsKeyPressedAgainAtOnceLeadsBackTheWayItCame)
{
    NewGame(3);
    auto stairs_of = [&](int index, uint32 flag) {
        Dungeon* level = &window->game->levels[index];
        Pos found;
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++)
                if (level->TileAt(Pos(x, y, index + 1))->flags & flag)
                    found = Pos(x, y, index + 1);
        return found;
    };
    PutPlayer(stairs_of(0, tile_stairs_down));
    const struct {
        bool walkToDown; // walk to this level's down-stairs first
        int level; // the index after F2
        uint32 standsOn; // the stairs the player stands on then
        const char* line;
    } presses[] = {
        {false, 1, tile_stairs_up, "You go down to level 2."},
        {false, 0, tile_stairs_down, "You climb up to level 1."},
        {false, 1, tile_stairs_up, "You go down to level 2."},
        {true, 2, tile_stairs_up, "You go down to level 3."},
        {false, 1, tile_stairs_down, "You climb up to level 2."},
        {false, 2, tile_stairs_up, "You go down to level 3."},
    };
    for (size_t i = 0; i < std::size(presses); i++) {
        const auto& p = presses[i];
        SCOPED_TRACE("press " + std::to_string(i + 1));
        if (p.walkToDown)
            PutPlayer(stairs_of(window->game->current_level, tile_stairs_down));
        Key(RAW_KEY_F2);
        headless::wait_idle();
        ASSERT_EQ(window->game->current_level, p.level);
        EXPECT_EQ(Player()->pos, stairs_of(p.level, p.standsOn));
        EXPECT_EQ(Level()->TileAt(Player()->pos)->creature, 1u);
        EXPECT_EQ(Log(1), std::vector<std::string> {p.line});
        // Only what is in sight from the stairs is lit, not what was on the last visit.
        Pos at = Player()->pos;
        int far = 0;
        for (int y = 0; y < Level()->Height(); y++)
            for (int x = 0; x < Level()->Width(); x++)
                if ((Level()->TileAt(Pos(x, y, at.level))->flags & tile_lit)
                    && std::max(std::abs(x - at.x), std::abs(y - at.y)) > 3)
                    far++;
        EXPECT_EQ(far, 0) << "squares lit out of sight";
    }
}

TEST_F(GameTest, WaitingIsAFullTurnButTurningAndTheStairsKeyAreNot)
{
    NewGame(1);
    Pos start = Player()->pos;

    // Turning in place: the player faces east, nobody else moves.
    std::vector<std::pair<uint32, Pos>> before = Monsters();
    Key(RAW_KEY_KP_6, B_SHIFT_KEY);
    EXPECT_EQ(Player()->pos, start);
    EXPECT_EQ(Player()->facing, int32(right));
    EXPECT_EQ(Monsters(), before);
    EXPECT_TRUE(Level()->TileAt(start)->flags & tile_lit);

    // F2 off the stairs: a line and no turn.
    std::vector<Pos> floor = Squares(tile_room);
    Pos spot;
    for (const Pos& p : floor)
        if (floor_at(Level(), p)) {
            spot = p;
            break;
        }
    PutPlayer(spot);
    before = Monsters();
    Key(RAW_KEY_F2);
    EXPECT_EQ(Log(1).at(0), "No stairs here");
    EXPECT_EQ(Monsters(), before);

    // Keypad 5: the player stays, the monsters act, sight is swept again.
    window->Lock();
    Level()->ClearTileFlags(tile_lit);
    window->Unlock();
    before = Monsters();
    bool moved = false;
    for (int turn = 0; turn < 5 && !moved; turn++) {
        Key(RAW_KEY_KP_5);
        moved = Monsters() != before;
    }
    EXPECT_TRUE(moved) << "no monster acted in five waits";
    EXPECT_EQ(Player()->pos, spot);
    EXPECT_TRUE(Level()->TileAt(spot)->flags & tile_lit);

    // '.' waits too.
    Key(RAW_KEY_PERIOD, 0, ".");
    EXPECT_EQ(Player()->pos, spot);

    // A step into a wall: the player stays, the monsters still act.
    Pos byWall;
    direction towardWall = none;
    for (const Pos& p : floor) {
        for (int d = 0; d < 8 && towardWall == none; d++)
            if (floor_at(Level(), p) && (Level()->TileAt(p + direction(d))->flags & tile_rock))
                towardWall = direction(d);
        if (towardWall != none) {
            byWall = p;
            break;
        }
    }
    ASSERT_NE(towardWall, none);
    PutPlayer(byWall);
    before = Monsters();
    moved = false;
    for (int turn = 0; turn < 5 && !moved; turn++) {
        Key(key_of(towardWall));
        moved = Monsters() != before;
    }
    EXPECT_TRUE(moved) << "no monster acted in five steps into the wall";
    EXPECT_EQ(Player()->pos, byWall);
}

TEST_F(GameTest, ADoorOpensThenIsWalkedThrough)
{
    NewGame(1);
    EmptyLevel();
    // A closed door with free floor to its west, walked into eastward.
    Pos door, from;
    bool found = false;
    for (const Pos& p : Squares(tile_door)) {
        Pos west(p.x - 1, p.y, p.level);
        Pos east(p.x + 1, p.y, p.level);
        if (!(Level()->TileAt(p)->flags & tile_door_open) && floor_at(Level(), west)
            && floor_at(Level(), east)) {
            door = p;
            from = west;
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found) << "no east-west door on this level";
    PutPlayer(from);

    Key(key_of(right));
    Tile* tile = Level()->TileAt(door);
    EXPECT_TRUE(tile->flags & tile_door_open);
    EXPECT_STREQ(tile->picture, "gfx/door_open");
    EXPECT_EQ(Player()->pos, from);
    EXPECT_EQ(Player()->facing, int32(right));
    EXPECT_EQ(Log(1).at(0), "The door opens with a screech..");

    Key(RAW_KEY_L, 0, "l");
    EXPECT_EQ(Player()->pos, door);
    EXPECT_EQ(tile->creature, 1u);
    EXPECT_EQ(Level()->TileAt(from)->creature, 0u);

    // Shift with a vi key turns without a step.
    Key(RAW_KEY_A + 5, B_SHIFT_KEY, "H");
    EXPECT_EQ(Player()->pos, door);
    EXPECT_EQ(Player()->facing, int32(left));
}

TEST_F(GameTest, BoundKeysReachTheViewWhateverHasTheFocusAndShortcutsStillWork)
{
    NewGame(1);
    window->Lock();
    window->player_view->MakeFocus(true);
    window->Unlock();
    Key(RAW_KEY_KP_2, B_SHIFT_KEY);
    EXPECT_EQ(Player()->facing, int32(down));
    Key(RAW_KEY_KP_8, B_SHIFT_KEY);
    EXPECT_EQ(Player()->facing, int32(up));

    // Command + M hides the map and gives its room to the log; again restores both.
    Key(RAW_KEY_M, B_COMMAND_KEY, "m");
    EXPECT_EQ(window->map_view->Window(), nullptr);
    EXPECT_EQ(window->info_view->Frame(), BRect(522, 34, 784, 405));
    Key(RAW_KEY_M, B_COMMAND_KEY, "m");
    EXPECT_EQ(window->map_view->Window(), window);
    EXPECT_EQ(window->info_view->Frame(), BRect(522, 192, 784, 405));
}

// A step near the view's edge scrolls so the target square is in the middle,
// with integer halves of the view's size; a refused step scrolls the same.
TEST_F(GameTest, AStepNearTheEdgeCentresTheTarget)
{
    NewGame(1);
    EmptyLevel();
    DungeonView* view = window->dungeon_view;
    const int w = view->Width(), h = view->Height();
    ASSERT_EQ(w, 15);
    ASSERT_EQ(h, 12);
    const struct {
        const char* what;
        direction dir;
        bool intoFloor;
        int dx, dy; // target minus the view's corner before the step
        bool scrollsX, scrollsY;
    } cases[] = {
        {"left edge, floor", left, true, 2, 6, true, false},
        {"left edge, wall", left, false, 3, 6, true, false},
        {"right edge, floor", right, true, w - 3, 6, true, false},
        {"top edge, floor", up, true, 7, 3, false, true},
        {"bottom edge, wall", down, false, 7, h - 3, false, true},
        {"inside the margins", left, true, 4, h - 4, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A floor square well inside the level whose neighbour in c.dir is
        // floor or rock as the case wants.
        Pos from, target;
        bool found = false;
        for (const Pos& p : Squares(tile_room)) {
            Pos t = p + c.dir;
            if (p.x < 20 || p.x > 107 || p.y < 20 || p.y > 107 || !floor_at(Level(), p))
                continue;
            Tile* tt = Level()->TileAt(t);
            if (c.intoFloor ? floor_at(Level(), t) : (tt->flags & tile_rock) != 0) {
                from = p;
                target = t;
                found = true;
                break;
            }
        }
        ASSERT_TRUE(found);
        PutPlayer(from);
        window->Lock();
        view->ScrollTo(target.x - c.dx, target.y - c.dy);
        window->Unlock();
        const int32 left = view->left, top = view->top;
        ASSERT_EQ(left, target.x - c.dx);
        ASSERT_EQ(top, target.y - c.dy);

        Key(key_of(c.dir));
        EXPECT_EQ(Player()->pos, c.intoFloor ? target : from);
        EXPECT_EQ(view->left, c.scrollsX ? target.x - w / 2 : left);
        EXPECT_EQ(view->top, c.scrollsY ? target.y - h / 2 : top);
    }
}

TEST_F(GameTest, CursorKeysScrollAndPageKeysZoomWithoutATurn)
{
    NewGame(1);
    DungeonView* view = window->dungeon_view;
    int32 left = view->left, top = view->top;
    ASSERT_GT(left, 0);
    ASSERT_GT(top, 0);
    std::vector<std::pair<uint32, Pos>> before = Monsters();
    const struct {
        int32 key;
        int dx, dy;
    } scrolls[] = {
        {RAW_KEY_LEFT, -1, 0}, {RAW_KEY_UP, -1, -1}, {RAW_KEY_RIGHT, 0, -1}, {RAW_KEY_DOWN, 0, 0}};
    for (const auto& s : scrolls) {
        SCOPED_TRACE(s.key);
        Key(s.key);
        EXPECT_EQ(view->left, left + s.dx);
        EXPECT_EQ(view->top, top + s.dy);
    }
    Key(RAW_KEY_PAGE_UP);
    EXPECT_EQ(view->zoom, 8);
    Key(RAW_KEY_PAGE_DOWN);
    Key(RAW_KEY_PAGE_DOWN);
    EXPECT_EQ(view->zoom, 2);
    EXPECT_EQ(Monsters(), before);
}

TEST_F(GameTest, TheWindowStoresItsFrameWhenItGoes)
{
    NewGame(1);
    ASSERT_TRUE(window->Lock());
    window->Quit();
    window = nullptr;
    EXPECT_EQ(current_dungeon, nullptr);
    // Attributes need a file system that keeps them.
    std::string probe = std::string(getenv("XDG_CONFIG_HOME")) + "/Drekmor.settings";
    if (setxattr(probe.c_str(), "user.probe", "x", 1, 0) != 0)
        GTEST_SKIP() << "no extended attributes in " << probe;
    BRect frame;
    ASSERT_TRUE(DkSettings("Drekmor.settings").GetBRect("mainwindow_rect", &frame));
    EXPECT_EQ(frame, BRect(50, 50, 849, 649));
}

TEST_F(GameTest, F1ListsTheKeysAndTakesNoTurn)
{
    NewGame(1);
    std::vector<std::pair<uint32, Pos>> before = Monsters();
    KeyToAlert(RAW_KEY_F1);
    std::string text = alert_text();
    EXPECT_EQ(text.rfind("Keys|", 0), 0u) << text;
    for (const char* key :
        {"Keypad", "h j k l y u b n", "Shift", "F2", "Ctrl+S", "Ctrl+O", "Ctrl+M", "Ctrl+Q"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    headless::wait_idle();
    EXPECT_EQ(Monsters(), before);
    EXPECT_FALSE(QuitPosted());
}

TEST_F(GameTest, DyingShowsTheAlertAndQuits)
{
    NewGame(1);
    window->Lock();
    Killer* killer = new Killer;
    window->game->creatures.Add(killer, true);
    killer->pos = Pos(-1, -1, Level()->Level());
    window->Unlock();

    KeyToAlert(RAW_KEY_KP_5);
    {
        std::string button;
        EXPECT_EQ(alert_text(&button), "YOU DIED|Bad news, you just died!");
        EXPECT_EQ(button, "Ok");
    }
    headless::wait_idle();
    EXPECT_EQ(Player(), nullptr);
    EXPECT_TRUE(QuitPosted());

    // Keys after death do nothing; the stairs key says nothing either.
    Key(RAW_KEY_KP_8);
    EXPECT_EQ(find_alert(), nullptr);
    Key(RAW_KEY_F2);
    std::vector<std::string> lines = Log(3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "No stairs here"), 0);
}

namespace {

// A creature whose turn takes the player just below nothing, as a real blow
// does: the last value is one a player can read.
class Finisher : public Creature {
public:
    Finisher() : Creature("finisher", "finisher") {}
    void AI() override
    {
        if (Creature* player = current_dungeon->FindCreature(1)) {
            damage blow;
            blow.amount = player->hitpoints.current + 3;
            blow.source = this;
            player->Damage(blow);
        }
    }
};

} // namespace

// Catches the hit points box still showing the value before the killing blow
// while "YOU DIED" is up: the published frame's box is the box of the final
// value, drawn alone.
TEST_F(GameTest, WhileYouDiedIsShownTheHitPointsBoxShowsTheFinalValue)
{
    NewGame(1);
    EmptyLevel();
    window->Lock();
    const Creature::Stat full = Player()->hitpoints;
    Finisher* finisher = new Finisher;
    window->game->creatures.Add(finisher, true);
    finisher->pos = Pos(-1, -1, Level()->Level());
    window->Unlock();

    // The box as the panel draws it for the final value, in a window of its own.
    BWindow* scratch = new BWindow(BRect(0, 0, 99, 49), "scratch", B_TITLED_WINDOW, 0);
    StatView* expected = new StatView(BRect(0, 0, 55, 20), "HP");
    scratch->AddChild(expected);
    expected->SetStat(Creature::Stat {full.max, -3});
    scratch->Show();
    ASSERT_TRUE(headless::wait_idle());

    KeyToAlert(RAW_KEY_KP_5);
    for (int i = 0; i < 500 && find_alert() == nullptr; i++)
        snooze(10000);
    ASSERT_NE(find_alert(), nullptr);
    // The box's place in the window: the player panel at (18, 425), the box at (10, 10).
    int32 differing = 0;
    for (int32 y = 0; y <= 20; y++)
        for (int32 x = 0; x <= 55; x++)
            differing += headless::pixel(window, 28 + x, 435 + y) != headless::pixel(scratch, x, y);
    EXPECT_EQ(differing, 0) << "the box does not show HP -3/" << full.max;
    EXPECT_EQ(alert_text(), "YOU DIED|Bad news, you just died!");
    if (scratch->Lock())
        scratch->Quit();
}

TEST_F(GameTest, ItemsDroppedOnTheViewLandUnderThePlayer)
{
    NewGame(1);
    EmptyLevel();
    // Inventory slot 0 of the player panel, and the middle of the dungeon view.
    const BPoint slot(18 + 75 + 160 + 16, 425 + 15 + 14 + 16);
    const BPoint view(260, 210);

    window->Lock();
    Creature* player = Player();
    Tile* tile = Level()->TileAt(player->pos);
    int8 before = tile->num_items;
    IconView* carried = dynamic_cast<IconView*>(window->FindView(slot));
    ASSERT_NE(carried, nullptr);
    auto carry = [&](const char* kind) {
        Object* item = Level()->CreateObject(kind);
        player->inventory.Add(item->id);
        object_pack pack;
        pack.id = item->id;
        pack.bitmap = inventory_picture(item);
        carried->SetObject(pack);
        return item;
    };
    Object* sword = carry("sword_basic");
    // Read under the lock: the window's thread redraws the slot.
    BBitmap* carriedPicture = carried->pack.bitmap;
    window->Unlock();
    ASSERT_NE(carriedPicture, nullptr) << "no sword picture in " DREKMOR_BUILD_DIR;

    ASSERT_TRUE(headless::drag_and_drop(window, slot, window, view));
    headless::wait_idle();
    EXPECT_EQ(tile->num_items, before + 1);
    EXPECT_EQ(tile->ItemAt(before), sword->id);
    EXPECT_EQ(player->inventory.ID(0), 0u) << "the slot gave the item away";
    EXPECT_EQ(carried->pack.id, 0u);

    // From the ground slot onto the view: nothing changes.
    BPoint ground(522 + 14 + 16 + 49 * (before % 3), 425 + 14 + 16 + 49 * (before / 3));
    headless::drag_and_drop(window, ground, window, view);
    headless::wait_idle();
    EXPECT_EQ(tile->num_items, before + 1);
    EXPECT_EQ(tile->ItemAt(before), sword->id);

    // A full tile refuses the drop; the item stays carried.
    window->Lock();
    while (tile->num_items < 9)
        tile->AddItem(Level()->CreateObject("potion_health")->id);
    Object* second = carry("sword_basic");
    window->Unlock();
    headless::drag_and_drop(window, slot, window, view);
    headless::wait_idle();
    EXPECT_EQ(tile->num_items, 9);
    EXPECT_EQ(player->inventory.ID(0), second->id);
    EXPECT_EQ(carried->pack.id, second->id);
}

// Catches a turn reaching the screen as two frames (the view's own draw before
// the monsters move, then the update after them).
TEST_F(GameTest, EachKeyOfAFullTurnAScrollOrAZoomPresentsOneFrame)
{
    NewGame(1);
    // A step is a full turn whether it moves, opens a door or meets a wall.
    const struct {
        const char* what;
        int32 key;
        uint32 mods;
    } cases[] = {{"step", key_of(up), 0}, {"wait", RAW_KEY_KP_5, 0},
        {"turn in place", RAW_KEY_KP_4, B_SHIFT_KEY}, {"scroll", RAW_KEY_LEFT, 0},
        {"zoom", RAW_KEY_PAGE_UP, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32 before = headless::presents(window);
        headless::key_down(window, c.key, nullptr, c.mods);
        ASSERT_TRUE(headless::wait_idle(2000000));
        // A wait where nothing in sight moved has nothing new to show.
        if (strcmp(c.what, "wait") == 0)
            EXPECT_LE(headless::presents(window), before + 1);
        else
            EXPECT_EQ(headless::presents(window), before + 1);
        headless::key_up(window, c.key, nullptr, c.mods);
        ASSERT_TRUE(headless::wait_idle(2000000));
    }
}

namespace {

// Marks a pixel of the window's published frame; a repaint there replaces it.
constexpr uint32 kMark = 0xFF123456u;
void mark(BWindow* window, int32 x, int32 y)
{
    kit::DisplayWindow* peer = window->DisplayPeer();
    std::lock_guard<std::mutex> lock(peer->Lock());
    peer->frame[size_t(y) * size_t(peer->width) + size_t(x)] = kMark;
}
bool marked(BWindow* window, int32 x, int32 y)
{
    return headless::pixel(window, x, y) == kit::color_of(kMark);
}

} // namespace

// Catches a turn painting every square and panel again whether it changed or
// not, and a square or panel left stale when it did change: after a wait, the
// square whose ground changed and the hit points box are drawn again, an
// unchanged square and the unchanged panels are not.
TEST_F(GameTest, ATurnDrawsAgainOnlyWhatChanged)
{
    NewGame(1);
    EmptyLevel();
    Key(RAW_KEY_KP_5);
    Key(RAW_KEY_KP_5);
    ASSERT_TRUE(window->Lock());
    const Pos at = Player()->pos;
    const int32 left = window->dungeon_view->left, top = window->dungeon_view->top;
    auto square = [&](int dx, int dy) {
        return BPoint(18 + 32 * (at.x + dx - left) + 2, 17 + 32 * (at.y + dy - top) + 2);
    };
    const BPoint changedSquare = square(0, 0), quietSquare = square(-3, -2);
    Tile* ground = Level()->TileAt(at);
    snprintf(ground->picture, sizeof ground->picture, "%s", "gfx/door_open");
    Player()->hitpoints.current = Player()->hitpoints.max / 2;
    window->Unlock();
    const BPoint hitPoints(60, 445);
    const rgb_color before = headless::pixel(window, int32(hitPoints.x), int32(hitPoints.y));
    const struct {
        const char* what;
        BPoint at;
        bool repainted;
    } spots[] = {{"changed square", changedSquare, true}, {"quiet square", quietSquare, false},
        {"pack page", BPoint(233, 445), false}, {"ground panel", BPoint(527, 430), false},
        {"map", BPoint(772, 27), false}, {"hit points", hitPoints, true}};
    for (const auto& spot : spots)
        mark(window, int32(spot.at.x), int32(spot.at.y));
    Key(RAW_KEY_KP_5);
    for (const auto& spot : spots)
        EXPECT_EQ(marked(window, int32(spot.at.x), int32(spot.at.y)), !spot.repainted) << spot.what;
    EXPECT_NE(headless::pixel(window, int32(hitPoints.x), int32(hitPoints.y)), before);
}

// Catches a square drawn alone looking different from the same square when
// the whole view is drawn: over turns of steps, fights and a look line, the
// view after each turn is what drawing it all anew gives.
TEST_F(GameTest, DrawingOnlyTheChangesGivesThePictureOfDrawingAll)
{
    NewGame(1, 99);
    const BRect view(18, 17, 501, 405);
    auto frame = [&] {
        std::vector<uint32> pixels;
        int32 w = 0, h = 0;
        EXPECT_TRUE(window->DisplayPeer()->CopyFrame(&pixels, &w, &h));
        std::vector<uint32> area;
        for (int32 y = int32(view.top); y <= int32(view.bottom); y++)
            for (int32 x = int32(view.left); x <= int32(view.right); x++)
                area.push_back(pixels[size_t(y) * size_t(w) + size_t(x)]);
        return area;
    };
    const int32 keys[] = {key_of(up), key_of(right), RAW_KEY_KP_5, key_of(down), key_of(left)};
    srandom(5);
    for (int turn = 0; turn < 40; turn++) {
        SCOPED_TRACE(turn);
        if (turn % 10 == 5) {
            ASSERT_TRUE(window->Lock());
            const Pos at = Player()->pos;
            window->dungeon_view->LookAt(turn % 20 == 5 ? at : Pos());
            window->Unlock();
        }
        Key(keys[random() % 5]);
        if (Player() == nullptr)
            break;
        const std::vector<uint32> changes = frame();
        // Reloading the pictures draws the whole view anew.
        BMessage reload(MSG_RELOAD_GRAPHICS);
        ASSERT_EQ(BMessenger(window->dungeon_view).SendMessage(&reload), B_OK);
        ASSERT_TRUE(headless::wait_idle());
        ASSERT_TRUE(frame() == changes);
        // A part drawn over (as a flash or the look line is) comes back too.
        ASSERT_TRUE(window->Lock());
        window->dungeon_view->Invalidate(BRect(40, 40, 41, 41));
        window->Unlock();
        ASSERT_TRUE(headless::wait_idle());
    }
}

// Catches the map a turn behind the view: after each step the map's picture
// is what painting it from the level as it now stands gives.
TEST_F(GameTest, AfterEachStepTheMapShowsWhatSightFound)
{
    NewGame(1, 7);
    const int32 keys[]
        = {RAW_KEY_KP_6, RAW_KEY_KP_6, RAW_KEY_KP_2, RAW_KEY_KP_2, RAW_KEY_KP_4, RAW_KEY_KP_4,
            RAW_KEY_KP_8, RAW_KEY_KP_8, RAW_KEY_KP_9, RAW_KEY_KP_3, RAW_KEY_KP_1, RAW_KEY_KP_7};
    int stale = 0;
    for (int32 key : keys) {
        Key(key);
        if (Player() == nullptr)
            break;
        ASSERT_TRUE(window->Lock());
        BBitmap* bitmap = window->map_view->bitmap;
        const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
        std::vector<uint8> shown(bits, bits + bitmap->BitsLength());
        window->dungeon_view->UpdateMap();
        stale += shown != std::vector<uint8>(bits, bits + bitmap->BitsLength());
        window->Unlock();
    }
    EXPECT_EQ(stale, 0) << "steps after which the map lagged";
}
