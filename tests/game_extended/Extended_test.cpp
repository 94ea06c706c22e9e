// SPDX-License-Identifier: MIT
// The Extended dungeon on the game's side: its kinds put in use and out of
// it, the hooks a plug-in's kinds use, the win, and games of either dungeon
// saved and loaded wherever the other one is in use. The kinds are a small
// fixture plug-in's, standing in for add-ons/extended/.
#include "../game/GameFixture.h"

#include "core/GameMessage.h"
#include "game/DungeonKind.h"
#include "game/MainWindowSave.h"
#include "game/Morgue.h"
#include "game/SetupWindow.h"
#include "platform/app/Message.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

const std::string kFixture = DREKMOR_BUILD_DIR "/test-addons/extended-fixture";

// Keeps the set's order and any repeated name, so comparing two lists also catches a kind that
// moved or came in twice.
std::vector<std::string> kind_names(const CreatureInfoSet& set)
{
    std::vector<std::string> names;
    for (int i = 0; i < set.NumCreatures(); i++)
        names.push_back(set.CreatureAt(i)->name);
    return names;
}

// A file that cannot be opened gives an empty string, which then fails the searches made in it.
std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test starts with the fixture's folder set but Classic in use, and asks for Extended itself.
// The window runs in its own thread, so the helpers take its lock around game state and let go of
// it before keys or clicks are sent.
class ExtendedTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        set_extended_addon_folder(kFixture);
        Use(dungeon_kind::classic);
    }
    // The kind sets are shared by all tests, so Classic is put back even when a test stopped
    // halfway. The base class goes first and the kinds are changed after it.
    void TearDown() override
    {
        GameTest::TearDown();
        Use(dungeon_kind::classic);
    }
    bool Use(dungeon_kind kind) { return use_dungeon(kind, &shared->creatures, &shared->objects); }
    // A new game of the dungeon in use, with the player named `name`.
    void Play(int levels, const char* name = "Player")
    {
        NewGame(levels);
        window->Lock();
        strcpy(Player()->name, name);
        window->Unlock();
    }
    // Stands a new creature of `kind` on a free square beside the player.
    Creature* Beside(const char* kind, Pos* where = nullptr)
    {
        window->Lock();
        Creature* made = nullptr;
        for (int d = 0; d < 8 && made == nullptr; d++) {
            Pos at = Player()->pos + direction(d);
            Tile* tile = Level()->TileAt(at);
            if (tile && !(tile->flags & (tile_rock | tile_door)) && tile->creature == 0) {
                made = Level()->CreateCreature(kind, at);
                if (made && where)
                    *where = at;
            }
        }
        window->Unlock();
        return made;
    }
    // The item goes into the pack by id, without a turn passing. Refill then brings the slots up
    // to date; the tests look for the item's slot right after this call.
    Object* Give(const char* kind)
    {
        window->Lock();
        Object* item = Level()->CreateObject(kind);
        Player()->inventory.Add(item->id);
        window->player_view->Refill();
        window->Unlock();
        return item;
    }
    // Drawing and reading happen under one lock, so no turn can come between them.
    std::vector<std::string> InfoShown()
    {
        window->Lock();
        window->player_view->information_page->Draw(BRect());
        std::vector<std::string> shown = window->player_view->information_page->Shown();
        window->Unlock();
        return shown;
    }
    // A fresh main window in place of the test's.
    void Renew()
    {
        while (find_alert() != nullptr)
            alert_text();
        headless::wait_idle();
        if (window_messenger.LockTarget()) {
            window_thread = window->Thread();
            window->Quit();
        }
        EndOfWindowThread();
        current_dungeon = nullptr;
        window = new MainWindow(BRect(50, 50, 849, 649));
        window_messenger = BMessenger(window);
        window_thread = window->Thread();
    }
    // A secondary click on an item slot, as the player gives it.
    void RightClick(IconView* slot)
    {
        window->Lock();
        const BPoint at = slot->ConvertToWindow(BPoint(5, 5));
        window->Unlock();
        headless::click(window, at, B_SECONDARY_MOUSE_BUTTON);
    }
    std::string Data() { return std::string(getenv("XDG_DATA_HOME")) + "/drekmor"; }
};

TEST_F(ExtendedTest, TheExtendedKindsComeInAndGoWithoutTouchingTheClassicOnes)
{
    const std::vector<std::string> classic = kind_names(shared->creatures);
    // The pointer and not only the name is kept, to tell the stock Warrior from the plug-in's and
    // to see the very same record come back.
    CreatureInfo* stockWarrior = shared->creatures.FindCreature("Warrior");
    const int objects = shared->objects.NumObjects();
    ASSERT_EQ(std::count(classic.begin(), classic.end(), "Warrior"), 1);

    ASSERT_TRUE(Use(dungeon_kind::extended));
    EXPECT_EQ(dungeon_in_use(&shared->creatures), dungeon_kind::extended);
    // Three names are added though the fixture has four creature kinds: its Warrior takes over an
    // existing place in the list and adds no entry.
    std::vector<std::string> extended = classic;
    extended.push_back("fx_rogue");
    extended.push_back("fx_ghost");
    extended.push_back("fx_biter");
    // Its Warrior stands in the stock one's place: one class of that name.
    EXPECT_EQ(kind_names(shared->creatures), extended);
    EXPECT_NE(shared->creatures.FindCreature("Warrior"), stockWarrior);
    EXPECT_EQ(shared->objects.NumObjects(), objects + 5);

    // Out again, and in again, twice: the same lists each time.
    for (int round = 0; round < 2; round++) {
        Use(dungeon_kind::classic);
        EXPECT_EQ(kind_names(shared->creatures), classic);
        EXPECT_EQ(shared->creatures.FindCreature("Warrior"), stockWarrior);
        EXPECT_EQ(shared->objects.NumObjects(), objects);
        EXPECT_EQ(dungeon_in_use(&shared->creatures), dungeon_kind::classic);
        Use(dungeon_kind::extended);
        EXPECT_EQ(kind_names(shared->creatures), extended);
    }

    // A folder without plug-ins is no Extended dungeon.
    const std::string empty
        = fs::temp_directory_path() / ("drekmor-empty-" + std::to_string(getpid()));
    fs::create_directories(empty);
    Use(dungeon_kind::classic);
    set_extended_addon_folder(empty);
    // The failed switch must also leave the lists as they were, with Classic still usable.
    EXPECT_FALSE(Use(dungeon_kind::extended));
    EXPECT_EQ(kind_names(shared->creatures), classic);
    set_extended_addon_folder(kFixture);
    fs::remove_all(empty);
}

// Each hook's effect on the fixture's kinds, in a real Extended game.
TEST_F(ExtendedTest, TheHooksActOnTheKindsThatUseThem)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(2);
    EXPECT_EQ(dungeon_depth(), 2);
    // The hitpoints are followed to the single point below, so no other monster may be around to
    // strike the player.
    EmptyLevel();

    window->Lock();
    Creature* player = Player();
    // The class's own start: a shield, worn and shown in its slot.
    Object* shield = player->FindEquiped(equip_off_hand);
    ASSERT_NE(shield, nullptr);
    EXPECT_STREQ(shield->kind, "fx_shield");
    bool slotted = false;
    for (IconView* slot : window->player_view->inventory_page->equipment)
        slotted = slotted || slot->pack.id == shield->id;
    EXPECT_TRUE(slotted) << "the panel does not show the first item";
    // Defence: what worn items take off a blow, a landed blow still hurts.
    EXPECT_EQ(player->Defence(), 2);
    // The defence of 2 is taken off, but a blow above zero never falls below 1: 5 becomes 3 and 3
    // becomes 1, while 2 and 1 would reach 0 or less and stay at 1. A blow of 0 remains 0.
    const struct {
        int32 blow, after;
    } blows[] = {{5, 3}, {3, 1}, {2, 1}, {1, 1}, {0, 0}};
    for (const auto& b : blows)
        EXPECT_EQ(player->AfterDefence(b.blow), b.after) << b.blow;
    // Sight: the class's bonus on top of the radius.
    EXPECT_FLOAT_EQ(player->SightRange(), vis_range + 2.0f);
    const int32 hp = player->hitpoints.current;
    window->Unlock();

    // A biter's bite: 5 less the shield's 2, then a poison of 1 for 3 turns,
    // which the player's own turn runs down.
    Pos at;
    Creature* biter = Beside("fx_biter", &at);
    ASSERT_NE(biter, nullptr);
    window->Lock();
    // Called directly, so the bite costs no turn and is not in the turn count checked at the end.
    biter->Attack(Player());
    EXPECT_EQ(Player()->hitpoints.current, hp - 3);
    window->Unlock();
    // After the bite the player has hp - 3. Turns one to three bring that to hp - 4, hp - 5 and hp
    // - 6; turns four and five must change nothing, which shows that the poison ends.
    for (int turn = 1; turn <= 5; turn++) {
        Key(RAW_KEY_KP_5);
        window->Lock();
        EXPECT_EQ(Player()->hitpoints.current, hp - 3 - std::min(turn, 3)) << "turn " << turn;
        window->Unlock();
    }
    // A kill is told to its maker; both counts on the Information tab.
    const direction toward = [&] {
        for (int d = 0; d < 8; d++)
            if (Player()->pos + direction(d) == at)
                return direction(d);
        return none;
    }();
    ASSERT_NE(toward, none);
    // The keypad key of each direction, up first and clockwise.
    const int32 keys[8] = {RAW_KEY_KP_8, RAW_KEY_KP_9, RAW_KEY_KP_6, RAW_KEY_KP_3, RAW_KEY_KP_2,
        RAW_KEY_KP_1, RAW_KEY_KP_4, RAW_KEY_KP_7};
    Key(RAW_KEY_KP_5);
    Key(keys[toward]);
    window->Lock();
    EXPECT_EQ(Level()->TileAt(at)->creature, 0u);
    // An empty square is not enough: the dead creature must be out of the game's list too.
    bool biterGone = true;
    for (int32 i = 0; i < window->game->creatures.NumCreatures(); i++)
        biterGone
            = biterGone && strcmp(window->game->creatures.CreatureAt(i)->kind, "fx_biter") != 0;
    window->Unlock();
    EXPECT_TRUE(biterGone);
    const std::vector<std::string> shown = InfoShown();
    ASSERT_GE(shown.size(), 3u);
    // Five turns under the poison, one more wait and the killing blow make seven. The two counts
    // are the last lines of the page, so they are taken from its end.
    EXPECT_EQ(shown[shown.size() - 2], "Turns: 7");
    EXPECT_EQ(shown.back(), "Kills: 1");
}

TEST_F(ExtendedTest, AGhostWalksThroughClosedDoorsAndOthersDoNot)
{
    // One door and one free square beside it serve for all three walkers, so only their kinds
    // differ.
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1);
    std::vector<Pos> doors = Squares(tile_door);
    ASSERT_FALSE(doors.empty());
    window->Lock();
    Dungeon* level = Level();
    Pos door;
    Pos from;
    bool found = false;
    for (Pos d : doors) {
        Tile* t = level->TileAt(d);
        // An open door would let the others through as well, and an occupied one would stop the
        // ghost.
        if (t->flags & tile_door_open || t->creature != 0)
            continue;
        for (int k = 0; k < 8 && !found; k++) {
            Tile* n = level->TileAt(d + direction(k));
            if (n && !(n->flags & (tile_rock | tile_door)) && n->creature == 0) {
                door = d;
                from = d + direction(k);
                found = true;
            }
        }
        if (found)
            break;
    }
    ASSERT_TRUE(found);
    const struct {
        const char* kind;
        bool passes;
    } walkers[] = {{"fx_ghost", true}, {"rat_white", false}, {"orc_basic", false}};
    for (const auto& w : walkers) {
        Creature* c = level->CreateCreature(w.kind, from);
        ASSERT_NE(c, nullptr) << w.kind;
        // The result and the position are checked separately: a refused move must leave the
        // creature where it stood.
        EXPECT_EQ(level->MoveCreature(c->id, from, door), w.passes) << w.kind;
        EXPECT_EQ(c->pos, w.passes ? door : from) << w.kind;
        EXPECT_FALSE(level->TileAt(door)->flags & tile_door_open) << w.kind << " opened the door";
        // Each walker is taken away by hand so that the next can start from the same square. Its
        // position is now the door or the starting square, depending on the move, and has to be
        // read before the delete.
        level->TileAt(c->pos)->creature = 0;
        window->game->creatures.Remove(c);
        delete c;
    }
    window->Unlock();
}

TEST_F(ExtendedTest, AScrollTeleportsThePlayerTheViewFollowsAndTheScrollIsGone)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1);
    Object* scroll = Give("fx_scroll");
    // The object is expected to be gone after the click, so its id is copied now and the pointer
    // is not used again.
    const uint32 id = scroll->id;
    window->Lock();
    const Pos before = Player()->pos;
    IconView* slot = nullptr;
    for (IconView* s : window->player_view->inventory_page->inventory)
        if (s->pack.id == id)
            slot = s;
    window->Unlock();
    ASSERT_NE(slot, nullptr);
    RightClick(slot);
    ASSERT_TRUE(headless::wait_idle());

    window->Lock();
    Creature* player = Player();
    // Moving takes three changes that must agree: the player's own position, its id 1 on the new
    // square, and 0 on the one it left.
    EXPECT_NE(player->pos, before);
    EXPECT_EQ(Level()->TileAt(player->pos)->creature, 1u);
    EXPECT_EQ(Level()->TileAt(before)->creature, 0u);
    EXPECT_TRUE(Level()->TileAt(player->pos)->flags & tile_lit) << "sight was not swept there";
    // On screen: the view shows the new square.
    DungeonView* view = window->dungeon_view;
    // The view covers the squares from left up to, but not including, left + Width(), and likewise
    // downwards.
    EXPECT_GE(player->pos.x, view->left);
    EXPECT_LT(player->pos.x, view->left + view->Width());
    EXPECT_GE(player->pos.y, view->top);
    EXPECT_LT(player->pos.y, view->top + view->Height());
    // Used up: out of the pack, the slot and the game.
    EXPECT_EQ(Level()->FindObject(id), nullptr);
    EXPECT_EQ(slot->pack.id, 0u);
    // An id of 0 marks the end of the pack.
    for (int i = 0; player->inventory.ID(i) != 0; i++)
        EXPECT_NE(player->inventory.ID(i), id);
    window->Unlock();
}

TEST_F(ExtendedTest, MappingShowsTheWholeLevelOnTheMap)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1);
    // Taken before the scroll is read, as the list of squares that must all be marked as seen
    // afterwards.
    const std::vector<Pos> floor = Squares(tile_room);
    ASSERT_FALSE(floor.empty());
    // Points of the map, in the window, over floor nobody has seen yet, and
    // how they look now.
    struct spot {
        BPoint at;
        rgb_color before;
    };
    // One square may give several points, because the samples are a fixed number of pixels apart
    // whatever the size of a square.
    std::vector<spot> unseen;
    window->Lock();
    MapView* map = window->map_view;
    const BRect bounds = map->Bounds();
    // Clear of the margin past the last whole square, which stays background.
    for (float y = bounds.top + 1; y < bounds.bottom - 16; y += 7)
        for (float x = bounds.left + 1; x < bounds.right - 16; x += 7) {
            Pos square = map->SquareAt(BPoint(x, y));
            // Points outside the level give an empty Pos and are left out, as are walls and
            // squares already seen.
            Tile* tile = square == Pos() ? nullptr : Level()->TileAt(square);
            if (tile && (tile->flags & tile_room) && !(tile->flags & tile_seen))
                unseen.push_back({map->ConvertToWindow(BPoint(x, y)), {}});
        }
    window->Unlock();
    // With few or no points the comparison at the end would pass without showing anything.
    ASSERT_GT(unseen.size(), 20u);
    for (spot& s : unseen)
        s.before = headless::pixel(window, int32(s.at.x), int32(s.at.y));

    Object* scroll = Give("fx_map");
    IconView* slot = nullptr;
    window->Lock();
    for (IconView* s : window->player_view->inventory_page->inventory)
        if (s->pack.id == scroll->id)
            slot = s;
    window->Unlock();
    ASSERT_NE(slot, nullptr);
    RightClick(slot);
    ASSERT_TRUE(headless::wait_idle());
    for (Pos p : floor)
        ASSERT_TRUE(Level()->TileAt(p)->flags & tile_seen) << p.x << "," << p.y;
    size_t shown = 0;
    for (const spot& s : unseen) {
        // The flags alone do not prove that the map was redrawn, so the same pixels are read from
        // the window again. A point counts when its red, green or blue differs.
        rgb_color now = headless::pixel(window, int32(s.at.x), int32(s.at.y));
        const bool changed
            = now.red != s.before.red || now.green != s.before.green || now.blue != s.before.blue;
        shown += changed;
    }
    EXPECT_EQ(shown, unseen.size()) << "squares the map still shows as unexplored";
}

TEST_F(ExtendedTest, AQuickPlayersStepLeavesTheMonstersStanding)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    // The slow player is the control: its monsters must move within the same five turns, otherwise
    // monsters that stand still would prove nothing about the quick one.
    for (const char* name : {"quick", "slow"}) {
        Play(1, name);
        const auto before = Monsters();
        for (int i = 0; i < 5; i++)
            Key(RAW_KEY_KP_5);
        const auto after = Monsters();
        if (std::string(name) == "quick")
            EXPECT_EQ(after, before) << "a monster moved";
        else
            EXPECT_NE(after, before) << "no monster moved in five turns";
        // Each pass starts its own game, so the next gets a fresh window.
        Renew();
    }
}

TEST_F(ExtendedTest, LeavingWithTheAmuletWinsAndSaysSoInTheMorgueAndTheScores)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1, "Winner");
    EmptyLevel();
    Give("fx_amulet");
    // One turn is passed so that the morgue has a count to show: "Turns: 1" further down.
    Key(RAW_KEY_KP_5);
    const std::string scores = Data() + "/scores.tsv";
    fs::remove(scores);
    // With the old files gone, the one found in the folder later must be this game's.
    fs::remove_all(Data() + "/morgue");

    // Leaving brings two alerts in a row: the question, answered here with "l", and then the news
    // of the win. The window's quit can be checked only after both are answered.
    KeyToAlert(RAW_KEY_F2);
    std::string button;
    EXPECT_EQ(alert_text(&button, "l"),
        "Leave the dungeon|Leave the dungeon with the Amulet of Tests? You win the game.");
    EXPECT_EQ(
        alert_text(&button), "You have won|You escape with the Amulet of Tests. You have won!");
    headless::wait_idle();
    EXPECT_TRUE(QuitPosted());
    const std::vector<std::string> log = Log(3);
    EXPECT_NE(
        std::find(log.begin(), log.end(), "You escape with the Amulet of Tests. You have won!"),
        log.end());

    std::string morgue;
    for (const auto& entry : fs::directory_iterator(Data() + "/morgue"))
        morgue = read_text(entry.path());
    EXPECT_NE(morgue.find("Dungeon: Extended\n"), std::string::npos) << morgue;
    EXPECT_NE(morgue.find("End: won, escaping with the Amulet of Tests\n"), std::string::npos)
        << morgue;
    EXPECT_NE(morgue.find("\nTurns: 1\nKills: 0\n"), std::string::npos) << morgue;

    // Listed before a deeper game that did not win.
    {
        std::ofstream add(scores, std::ios::app);
        // This row is added after the winner's, with higher numbers, so neither file order nor
        // score would put the winner first.
        add << "2026-01-01 10:00:00\tDeep\tWarrior\t9\t900\t19\tkilled by an orc\n";
    }
    char* text = nullptr;
    size_t size = 0;
    // The text and its size are certain only after fclose, and the buffer then belongs to the
    // caller, hence the copy and the free.
    FILE* out = open_memstream(&text, &size);
    EXPECT_EQ(print_scores(out, scores), 0);
    fclose(out);
    const std::string listed(text, size);
    free(text);
    const size_t won = listed.find("won, escaping with the Amulet of Tests");
    EXPECT_NE(won, std::string::npos) << listed;
    EXPECT_LT(won, listed.find("killed by an orc")) << listed;
    EXPECT_NE(listed.find("  1.  "), std::string::npos);
}

TEST_F(ExtendedTest, LeavingWithoutTheAmuletEndsAsBefore)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    // No amulet is given, so both alerts must be the ordinary ones, with no word of winning.
    Play(1);
    KeyToAlert(RAW_KEY_F2);
    EXPECT_EQ(alert_text(nullptr, "l"), "Leave the dungeon|Leave the dungeon? The game ends.");
    EXPECT_EQ(alert_text(), "Exit dungeon|You exit the dungeon");
}

// A save of each dungeon loads in a program whose dungeon in use is the
// other one, with its record beside it or without.
TEST_F(ExtendedTest, AGameOfEitherDungeonLoadsWithItsOwnKinds)
{
    const std::string folder
        = fs::temp_directory_path() / ("drekmor-ext-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The first four rows cross the two dungeons, with and without the record file. The last row,
    // where both are the same, checks that loading also works when no switch is needed.
    const struct {
        dungeon_kind made, loaded_in;
        bool record;
    } cases[] = {
        {dungeon_kind::extended, dungeon_kind::classic, true},
        {dungeon_kind::extended, dungeon_kind::classic, false},
        {dungeon_kind::classic, dungeon_kind::extended, true},
        {dungeon_kind::classic, dungeon_kind::extended, false},
        {dungeon_kind::extended, dungeon_kind::extended, true},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(dungeon_word(c.made)) + " in "
            + dungeon_word(c.loaded_in) + (c.record ? "" : ", no record");
        Use(c.made);
        Renew();
        Play(2);
        window->Lock();
        // Compared again after the load, to show that all the objects came back and none of the
        // other game's stayed.
        const uint32 objects = uint32(window->game->objects.NumObjects());
        ASSERT_TRUE(save_game_into(*window->game, folder, "game.dks")) << what;
        window->Unlock();
        if (!c.record)
            fs::remove(folder + "/game.dks.record");
        ASSERT_EQ(fs::exists(folder + "/game.dks.record"), c.record) << what;

        // The window of another game of the other dungeon loads it.
        Use(c.loaded_in);
        Renew();
        // Three levels here against two in the save, so the level count below tells whether the
        // loaded game really replaced this one.
        Play(3);
        BEntry entry((folder + "/game.dks").c_str());
        entry_ref ref;
        ASSERT_EQ(entry.GetRef(&ref), B_OK);
        // Posted to the window and not called directly, so the load runs in the window's own
        // thread.
        BMessage load(MSG_LOAD_GAME);
        load.AddRef("refs", &ref);
        window->PostMessage(&load);
        ASSERT_TRUE(headless::wait_idle());

        window->Lock();
        EXPECT_EQ(window->load_failure, "") << what;
        EXPECT_EQ(window->game->level_count(), 2) << what;
        EXPECT_EQ(dungeon_depth(), 2) << what;
        EXPECT_EQ(uint32(window->game->objects.NumObjects()), objects) << what;
        // Loading must bring in the save's own kinds, whatever was in use before, and leave them
        // in use.
        EXPECT_EQ(dungeon_in_use(&shared->creatures), c.made) << what;
        EXPECT_EQ(window->game->record.extended, c.made == dungeon_kind::extended) << what;
        // The player is of its own dungeon's class: Extended's wears a shield.
        EXPECT_EQ(
            Player()->FindEquiped(equip_off_hand) != nullptr, c.made == dungeon_kind::extended)
            << what;
        // Saved again, it says which dungeon it is.
        ASSERT_TRUE(save_game_into(*window->game, folder, "again.dks")) << what;
        window->Unlock();
        // Searched for in both cases: the line must be there for an Extended game and absent for a
        // Classic one.
        EXPECT_EQ(
            read_text(folder + "/again.dks.record").find("dungeon=extended\n") != std::string::npos,
            c.made == dungeon_kind::extended)
            << what;
    }
    fs::remove_all(folder);
}

TEST_F(ExtendedTest, AnExtendedGameWithoutItsPluginsSaysWhichIsMissing)
{
    const std::string folder
        = fs::temp_directory_path() / ("drekmor-miss-" + std::to_string(getpid()));
    fs::create_directories(folder + "/none");
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1);
    window->Lock();
    ASSERT_TRUE(save_game_into(*window->game, folder, "game.dks"));
    window->Unlock();
    // The kinds are taken out before the folder changes, so that the load has to look for the
    // plug-ins again and finds none.
    Use(dungeon_kind::classic);
    // Another installation, without the Extended plug-ins.
    set_extended_addon_folder(folder + "/none");
    window->Lock();
    // Kept for its address only: a load that fails must leave the very same game object in the
    // window.
    const Game* running = window->game.get();
    BFile file((folder + "/game.dks").c_str(), B_READ_ONLY);
    window->Load(&file, dungeon_kind::extended);
    EXPECT_EQ(window->game.get(), running) << "the running game was replaced";
    EXPECT_EQ(window->load_failure, "made for the Extended dungeon, which is not installed");
    // The attempt must not leave the kinds half switched while the Classic set is in use.
    EXPECT_EQ(dungeon_in_use(&shared->creatures), dungeon_kind::classic);
    window->Unlock();
    set_extended_addon_folder(kFixture);
    fs::remove_all(folder);
}

} // namespace

namespace {

// The player's own turn may end the game: a poison with nobody behind it.
TEST_F(ExtendedTest, APoisonThatKillsInThePlayersTurnEndsTheGame)
{
    // The poison is put on directly, so no creature stands behind the death. With one hitpoint
    // left, its first point is enough to end the game in the first turn.
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1, "Poisoned");
    EmptyLevel();
    fs::remove_all(Data() + "/morgue");
    window->Lock();
    Player()->hitpoints.current = 1;
    Player()->ApplyEffect("poison", 3, 1);
    window->Unlock();
    // The turn ends in an alert, so the key is sent with the call that waits for one.
    KeyToAlert(RAW_KEY_KP_5);
    EXPECT_EQ(alert_text(), "YOU DIED|Bad news, you just died!");
    headless::wait_idle();
    EXPECT_TRUE(QuitPosted());
    std::string morgue;
    for (const auto& entry : fs::directory_iterator(Data() + "/morgue"))
        morgue = read_text(entry.path());
    // What it had and its own lines, from the moment it died.
    EXPECT_NE(morgue.find("\nTurns: 1\nKills: 0\n"), std::string::npos) << morgue;
    EXPECT_NE(morgue.find("  a wooden shield (worn)\n"), std::string::npos) << morgue;
}

} // namespace

namespace {

TEST_F(ExtendedTest, WhatThePlayersOwnTurnGivesItShowsInTheSlots)
{
    // One waited turn is enough for the fixture's player to find its map. The pack is searched by
    // kind for the id first, and then the slots for that id.
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1);
    Key(RAW_KEY_KP_5);
    window->Lock();
    uint32 map = 0;
    for (int i = 0; uint32 id = Player()->inventory.ID(i); i++)
        if (Object* item = Level()->FindObject(id); item && strcmp(item->kind, "fx_map") == 0)
            map = id;
    bool shown = false;
    // Empty slots also hold id 0, so a map that was not found must not be matched against them.
    for (IconView* slot : window->player_view->inventory_page->inventory)
        shown = shown || (map != 0 && slot->pack.id == map);
    window->Unlock();
    ASSERT_NE(map, 0u);
    EXPECT_TRUE(shown) << "the map is carried but in no slot";
}

} // namespace

namespace {

// A death by an item's use ends the game as a death in a turn does.
TEST_F(ExtendedTest, AnItemThatKillsThePlayerEndsTheGame)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1);
    // The level is cleared first, so the death can only come from the item.
    EmptyLevel();
    Object* bane = Give("fx_bane");
    IconView* slot = nullptr;
    window->Lock();
    for (IconView* s : window->player_view->inventory_page->inventory)
        if (s->pack.id == bane->id)
            slot = s;
    window->Unlock();
    ASSERT_NE(slot, nullptr);
    RightClick(slot);
    EXPECT_EQ(alert_text(), "YOU DIED|Bad news, you just died!");
    headless::wait_idle();
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(window->game->finished);
    // Use of an item and the end of a turn may both notice the death, but it must be told once.
    EXPECT_EQ(find_alert(), nullptr) << "a second death alert";
}

} // namespace

namespace {

// Read where it lies, from the ground slot: gone from the square as well.
TEST_F(ExtendedTest, AScrollUsedUpOnTheGroundLeavesTheSquare)
{
    ASSERT_TRUE(Use(dungeon_kind::extended));
    Play(1);
    EmptyLevel();
    window->Lock();
    Tile* square = Level()->TileAt(Player()->pos);
    // Whatever lay here is removed first, so that the scroll is the square's first item and
    // appears in slot 0.
    while (square->num_items > 0)
        square->RemoveItem(square->ItemAt(0));
    Object* scroll = Level()->CreateObject("fx_scroll");
    const uint32 id = scroll->id;
    // The square is remembered because the scroll moves the player away: afterwards this one is
    // checked for the spent scroll and the new one against the panel.
    const Pos where = Player()->pos;
    ASSERT_TRUE(square->AddItem(id));
    window->ground_view->Update();
    IconView* slot = window->ground_view->slots[0];
    window->Unlock();
    ASSERT_EQ(slot->pack.id, id);
    RightClick(slot);
    ASSERT_TRUE(headless::wait_idle());
    window->Lock();
    EXPECT_NE(Player()->pos, where) << "the scroll was not read";
    EXPECT_EQ(Level()->FindObject(id), nullptr);
    // Taking the object out of the game is one step and taking its id off the square another; an
    // id of 0 means that nothing lies there.
    EXPECT_EQ(Level()->TileAt(where)->ItemAt(0), 0u) << "the square still names the scroll";
    // The panel shows the square the player came to.
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(
            window->ground_view->slots[k]->pack.id, Level()->TileAt(Player()->pos)->ItemAt(k));
    window->Unlock();
}

} // namespace
