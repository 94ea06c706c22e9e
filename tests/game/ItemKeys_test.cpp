// SPDX-License-Identifier: MIT
// The item keys against the drag-and-drop table, the message history, the
// level lines and the record a game leaves, on seeded games.
#include "GameFixture.h"

#include "core/GameMessage.h"

#include "game/HistoryWindow.h"
#include "game/MessageHistory.h"
#include "game/Morgue.h"
#include "platform/app/Message.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>

using namespace game_test;

namespace {

// The names in a morgue folder (none when it is missing).
std::set<std::string> morgue_files(const std::string& folder)
{
    // A missing folder makes opendir return null, so the set stays empty; the death test can then
    // compare the folder before and after without creating it first.
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        // The entry belongs to the directory stream and the next readdir may overwrite it, so the
        // name is copied into the set at once. The dot test drops "." and ".." along with hidden
        // files.
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(dir);
    }
    return names;
}

// Fits the head slot only: no sword.
class Helmet : public Object {
public:
    Helmet() : Object("a helmet")
    {
        // Only bit 0x2 is set. The picture below is a sword's, so code that chose a weapon by its
        // picture would take this object; the mask has to decide.
        slots = 0x2;
        snprintf(picture, sizeof picture, "%s", "add-ons/gfx/sword/sword");
    }
};

// Each test starts with the player on a room square that holds no items, in an emptied level. The
// helpers that change the game take the window's lock themselves, while PackSlot, Hand and Under
// only read and leave locking to the caller.
class ItemKeysTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        NewGame(1);
        EmptyLevel();
        window->Lock();
        // A plain floor square without items for the player.
        for (Pos p : Squares(tile_room)) {
            // Items fill a tile from index 0, so a zero there means the square is empty. The
            // stairs are ruled out because they are room squares with a meaning of their own.
            Tile* t = Level()->TileAt(p);
            if (!(t->flags & (tile_stairs_up | tile_stairs_down)) && t->ItemAt(0) == 0
                && t->creature == 0) {
                window->Unlock();
                PutPlayer(p);
                return;
            }
        }
        window->Unlock();
        // A fatal failure in SetUp keeps the test body from running, so no test works on an
        // unsuitable square.
        FAIL() << "no free room square";
    }

    // Indexes start at 0 but the digit keys start at 1: "d3" is about PackSlot(2).
    IconView* PackSlot(int i) { return window->player_view->inventory_page->inventory[i]; }
    IconView* Hand() { return window->player_view->inventory_page->equipment[3]; }
    Tile* Under() { return Level()->TileAt(Player()->pos); }

    // The new object lies nowhere yet: the caller puts its id on a tile or hands it to Carry. A
    // kind that can't be created gives 0, the same value that marks an empty slot.
    uint32 Make(const char* kind)
    {
        window->Lock();
        Object* object = Level()->CreateObject(kind);
        window->Unlock();
        return object != nullptr ? object->id : 0;
    }
    uint32 MakeHelmet()
    {
        window->Lock();
        // This class exists only in the test, so no kind name can create it. The object is added
        // to the game's list directly, and its id is read only after Add.
        Helmet* helmet = new Helmet;
        window->game->objects.Add(helmet);
        window->Unlock();
        return helmet->id;
    }
    // Into pack slot i, as a drop from the ground would put it there.
    void Carry(int i, uint32 id)
    {
        // A carried item is recorded twice, as an id in the player's inventory set and as a pack
        // in the slot's view. Both are filled under one lock, since the tests check the two
        // separately.
        window->Lock();
        Player()->inventory.Add(id);
        object_pack pack;
        pack.id = id;
        pack.bitmap = inventory_picture(window->game->objects.Find(id));
        PackSlot(i)->SetObject(pack);
        window->Unlock();
    }
    void Type(const char* text)
    {
        // Each character is sent as a key press of its own, with text but no raw key code. "d3"
        // therefore arrives as two presses, and the game has to remember the d until the digit
        // comes.
        for (const char* c = text; *c != '\0'; c++) {
            char bytes[2] = {*c, '\0'};
            Key(0, 0, bytes);
        }
        headless::wait_idle();
    }
    bool Carries(uint32 id) { return set_has(Player()->inventory, id); }
    bool Wears(uint32 id) { return set_has(Player()->equipment, id); }
    int ItemsUnder()
    {
        // The bound is tested before ItemAt, so index 9 is never read. Counting stops at the first
        // zero, which relies on a tile keeping its items without gaps.
        int n = 0;
        while (n < 9 && Under()->ItemAt(n) != 0)
            n++;
        return n;
    }

    static bool set_has(const IdSet& set, uint32 id)
    {
        // ID gives 0 past the last entry, which ends the loop. Asking for id 0 therefore returns
        // false.
        for (int i = 0; set.ID(i) != 0; i++)
            if (set.ID(i) == id)
                return true;
        return false;
    }
};

} // namespace

TEST_F(ItemKeysTest, PickUpTakesTheTopItemIntoTheFirstFreeSlotAndNoTurn)
{
    const uint32 potion = Make("potion_health");
    const uint32 sword = Make("sword_basic");
    window->Lock();
    Under()->AddItem(potion);
    Under()->AddItem(sword);
    window->Unlock();
    // Slot 0 is taken beforehand, so the first free slot is 1 and a pick-up that overwrote slot 0
    // would be noticed.
    Carry(0, Make("potion_health"));
    const int32 turns = window->game->record.turns;

    Type("g");
    EXPECT_EQ(PackSlot(1)->pack.id, sword) << "the top item, into the first free slot";
    EXPECT_TRUE(Carries(sword));
    EXPECT_EQ(Under()->ItemAt(0), potion);
    EXPECT_EQ(Under()->ItemAt(1), 0u);
    EXPECT_EQ(Log(1), std::vector<std::string> {"You pick up a sword."});
    EXPECT_EQ(window->game->record.turns, turns) << "a drag takes no turn, nor does the key";
    // The panel is checked apart from the tile: it must follow the pick-up although no turn has
    // passed to refresh it.
    EXPECT_EQ(window->ground_view->slots[0]->pack.id, potion);
    EXPECT_EQ(window->ground_view->slots[1]->pack.id, 0u);

    // The comma is a second key for the same command. Slots 0 and 1 are taken by now, so the
    // potion goes to 2, and the next g finds a bare square.
    Type(",");
    EXPECT_EQ(PackSlot(2)->pack.id, potion);
    Type("g");
    EXPECT_EQ(Log(1), std::vector<std::string> {"There is nothing here to pick up."});
}

TEST_F(ItemKeysTest, RefusalsOfTheDragTableLeaveEverythingWhereItWas)
{
    // A full pack takes nothing.
    for (int i = 0; i < 9; i++)
        Carry(i, Make("sword_basic"));
    const uint32 lying = Make("potion_health");
    window->Lock();
    Under()->AddItem(lying);
    window->Unlock();
    Type("g");
    EXPECT_EQ(Log(1), std::vector<std::string> {"Your pack is full."});
    EXPECT_EQ(Under()->ItemAt(0), lying);
    EXPECT_FALSE(Carries(lying));

    // A full square takes no drop.
    window->Lock();
    // Counting starts at 1 because the refused potion still lies there: 1 + 8 = 9 items, which
    // fills the square.
    for (int i = 1; i < 9; i++)
        Under()->AddItem(Level()->CreateObject("potion_health")->id);
    window->Unlock();
    const uint32 third = PackSlot(2)->pack.id;
    Type("d3");
    EXPECT_EQ(PackSlot(2)->pack.id, third);
    EXPECT_TRUE(Carries(third));
    EXPECT_EQ(ItemsUnder(), 9);

    // No full potion: nothing is drunk; the weapon slot is taken.
    Type("q");
    EXPECT_EQ(Log(1), std::vector<std::string> {"You have no full health potion."});
    Type("w");
    // The first w must really arm the player, or the second would prove nothing about a taken
    // hand. After the refusal, slot 1 must still hold its sword.
    ASSERT_NE(Hand()->pack.id, 0u);
    Type("w");
    EXPECT_EQ(Log(1), std::vector<std::string> {"Your weapon hand is not free."});
    EXPECT_EQ(PackSlot(1)->pack.id != 0, true);
}

TEST_F(ItemKeysTest, DropDrinkAndWieldMakeTheMovesOfTheirDrags)
{
    const uint32 helmet = MakeHelmet();
    const uint32 sword = Make("sword_basic");
    const uint32 drunk = Make("potion_health");
    const uint32 full = Make("potion_health");
    Carry(0, helmet);
    Carry(2, drunk);
    Carry(4, full);
    window->Lock();
    // One potion is emptied before any key is pressed. The hit points are set to 1 only
    // afterwards, so that a later rise can come from nothing but the q key.
    window->game->objects.Find(drunk)->Use(Player(), nullptr);
    Player()->hitpoints.current = 1;
    window->Unlock();

    // Only a sword fits the weapon slot: a head-slot item is no weapon.
    Type("w");
    // The sword exists but is not carried yet, so the search sees only the helmet and the two
    // potions.
    EXPECT_EQ(Log(1), std::vector<std::string> {"You have no sword to wield."});
    EXPECT_EQ(Hand()->pack.id, 0u);
    EXPECT_EQ(PackSlot(0)->pack.id, helmet);

    Carry(6, sword);
    Type("w");
    EXPECT_EQ(Hand()->pack.id, sword);
    EXPECT_EQ(PackSlot(6)->pack.id, 0u);
    EXPECT_TRUE(Wears(sword));
    EXPECT_TRUE(Carries(sword)) << "carried to worn: the pack's set keeps it";
    EXPECT_EQ(Log(1), std::vector<std::string> {"You wield a sword."});

    // The first full potion, not the drunk one before it.
    Type("q");
    EXPECT_GT(Player()->hitpoints.current, 1);
    // Two lines are read because the drink message need not be the newest; the order of the two is
    // left open.
    std::vector<std::string> log = Log(2);
    EXPECT_NE(std::find(log.begin(), log.end(), "You drink a health potion."), log.end());
    EXPECT_EQ(PackSlot(4)->pack.id, full) << "the bottle stays, empty";
    Type("q");
    EXPECT_EQ(Log(1), std::vector<std::string> {"You have no full health potion."});

    // d and a digit; an empty slot says so; another key after d drops nothing.
    Type("d1");
    EXPECT_EQ(Under()->ItemAt(0), helmet);
    EXPECT_FALSE(Carries(helmet));
    EXPECT_EQ(PackSlot(0)->pack.id, 0u);
    EXPECT_EQ(Log(1), std::vector<std::string> {"You drop a helmet."});
    EXPECT_EQ(window->ground_view->slots[0]->pack.id, helmet);
    Type("d2");
    EXPECT_EQ(Log(1), std::vector<std::string> {"Pack slot 2 is empty."});
    // The dot ends the pending drop, so the 3 that follows is an ordinary key. If the d were still
    // remembered, the two would act as "d3" and empty slot 2.
    Type("d.");
    Type("3");
    EXPECT_EQ(PackSlot(2)->pack.id, drunk);
}

TEST_F(GameTest, LevelChangesAreSaidAndLeavingIsAskedFirst)
{
    NewGame(2);
    std::vector<Pos> down = Squares(tile_stairs_down);
    ASSERT_FALSE(down.empty());
    // The start square is kept for the last step: F2 there asks about leaving the dungeon, where
    // other stairs up change the level.
    Pos start = Player()->pos;
    PutPlayer(down.back());
    Key(RAW_KEY_F2);
    EXPECT_EQ(Log(1), std::vector<std::string> {"You go down to level 2."});
    std::vector<Pos> up = Squares(tile_stairs_up);
    ASSERT_FALSE(up.empty());
    PutPlayer(up.back());
    Key(RAW_KEY_F2);
    // Levels are indexed from 0 but named from 1 in the log, so index 0 goes with "level 1".
    EXPECT_EQ(window->game->current_level, 0);
    EXPECT_EQ(Log(1), std::vector<std::string> {"You climb up to level 1."});

    // Enter stays; nothing ends.
    PutPlayer(start);
    KeyToAlert(RAW_KEY_F2);
    std::string button;
    EXPECT_EQ(alert_text(&button), "Leave the dungeon|Leave the dungeon? The game ends.");
    headless::wait_idle();
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(find_alert(), nullptr);
}

TEST_F(GameTest, TheStartSquaresItemsShowBeforeTheFirstTurn)
{
    srandom(77);
    CreatureInfo* warrior = shared->creatures.FindCreature("Warrior");
    ASSERT_NE(warrior, nullptr);
    Creature* player = warrior->Create();
    // The lock is held until the ground panel has been updated, so the window's thread handles no
    // message while the game is half built.
    ASSERT_TRUE(window->Lock());
    window->Show();
    window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
    // Generated levels rarely put items on the stairs: give the first level's
    // up-stairs one by the ground panel's own reading, the tile.
    window->Generate(player, 1, 128);
    Tile* start = Level()->TileAt(Player()->pos);
    Object* potion = Level()->CreateObject("potion_health");
    start->AddItem(potion->id);
    window->ground_view->Update();
    window->Unlock();
    headless::wait_idle();
    EXPECT_EQ(window->ground_view->slots[0]->pack.id, potion->id);
}

TEST(HistoryWrap, LongLinesAreKeptWholeInRowsThatFit)
{
    BFont font(*be_plain_font);
    const std::string words = "The orc suffers 12 dmg. The white rat turns to attack Player! A "
                              "very long line of the log "
                              "that is much wider than the panel and the history window";
    const std::string unbroken(300, 'x');
    const std::string accented = "ééééééééééééééééééééééééééééééééééééééééééééééééééé";
    // The four texts cover different breaks: at spaces, inside a word that has none, among
    // characters of two bytes each in UTF-8, and an empty text, which must still give one row.
    for (const std::string& text : {words, unbroken, accented, std::string()}) {
        SCOPED_TRACE(text.substr(0, 20));
        std::vector<std::string> rows = wrap_text(text, font, 200);
        ASSERT_FALSE(rows.empty());
        std::string joined;
        for (const std::string& row : rows) {
            EXPECT_LE(font.StringWidth(row.c_str()), 200.0f) << row;
            joined += row;
        }
        std::string squeezed = text;
        // Spaces are removed from both sides because a break may swallow the one it falls on; all
        // other characters must survive in order.
        std::erase(squeezed, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, squeezed) << "every character is kept";
        if (font.StringWidth(text.c_str()) > 200)
            EXPECT_GT(rows.size(), 1u);
    }
}

// Fewer lines than fit sit at the bottom, newest last, as in the log panel.
TEST_F(GameTest, AShortHistoryEndsAtTheBottomOfItsWindow)
{
    const rgb_color white = {255, 255, 255, 255};
    const std::deque<history_line> lines
        = {{"first line", false, white}, {"newest line", false, white}};
    HistoryWindow* history = new HistoryWindow(BRect(0, 0, 299, 199), lines);
    BMessenger messenger(history);
    history->Show();
    ASSERT_TRUE(headless::wait_idle());
    // The bands of text: rows of the frame with a lit pixel.
    std::vector<int32> lit;
    // Rows are scanned from top to bottom and each is listed once, so the front of the list is the
    // highest lit row and the back the lowest.
    for (int32 y = 0; y < 200; y++)
        for (int32 x = 0; x < 150; x++)
            if (headless::pixel(history, x, y).red > 128) {
                lit.push_back(y);
                break;
            }
    // Quit needs the window's lock and destroys the window. LockTarget fails if the window is
    // already gone, so the pointer is then left alone.
    if (messenger.LockTarget())
        history->Quit();
    ASSERT_FALSE(lit.empty());
    EXPECT_GT(lit.front(), 100) << "the lines start low in the window";
    EXPECT_GT(lit.back(), 180) << "the newest line is the last row";
}

TEST_F(GameTest, CtrlPShowsTheWholeHistoryScrolledToTheEnd)
{
    NewGame(1);
    // The history is shared by the whole program, so lines from earlier tests would upset the
    // counts below.
    message_history().Clear();
    const std::string longLine = "A line much longer than the log panel is wide, which the panel "
                                 "cuts at its edge and the history shows whole, wrapped on rows";
    for (int i = 0; i < 1005; i++)
        game_message(Pos(-1, -1, -1), i == 1004 ? longLine.c_str() : std::to_string(i).c_str(),
            TextMode::plain, std_txt);
    headless::wait_idle();
    ASSERT_EQ(message_history().lines.size(), 1000u);
    // Of 1005 messages the newest 1000 are kept: "0" to "4" fall out and "5" becomes the first.
    EXPECT_EQ(message_history().lines.front().text, "5");

    Key(RAW_KEY_P, B_COMMAND_KEY, "p");
    HistoryWindow* history = nullptr;
    // The window opens in its own time, so it is polled for up to 200 times 10 ms, about two
    // seconds.
    for (int i = 0; i < 200 && history == nullptr; i++) {
        for (int32 w = 0; w < kit::count_windows(); w++)
            if (auto* h = dynamic_cast<HistoryWindow*>(kit::window_at(w)))
                history = h;
        snooze(10000);
    }
    ASSERT_NE(history, nullptr);
    headless::wait_idle();
    ASSERT_TRUE(history->Lock());
    HistoryView* view = history->view;
    ASSERT_GT(view->rows.size(), 1000u) << "the long line takes more than one row";
    EXPECT_EQ(view->top + view->VisibleRows(), int32(view->rows.size())) << "scrolled to the end";
    std::string last;
    // The 999 short lines before the long one take rows 0 to 998, so it begins at row 999. The
    // rows are joined with spaces so that a phrase broken across two of them is still found.
    for (size_t i = 1000 - 1; i < view->rows.size(); i++)
        last += view->rows[i].text + " ";
    EXPECT_NE(last.find("wrapped on rows"), std::string::npos);
    const int32 end = view->top;
    history->Unlock();

    headless::key(history, RAW_KEY_PAGE_UP);
    headless::key(history, RAW_KEY_UP);
    headless::wait_idle();
    history->Lock();
    // Page Up and Up together go back exactly one windowful.
    EXPECT_EQ(view->top, end - view->VisibleRows());
    history->Unlock();

    headless::key(history, RAW_KEY_ESCAPE, "\x1b");
    // The closing window frees itself, so the old pointer is not used again; the list of windows
    // is searched afresh on each pass instead.
    bool open = true;
    for (int i = 0; i < 200 && open; i++) {
        snooze(10000);
        open = false;
        for (int32 w = 0; w < kit::count_windows(); w++)
            open = open || dynamic_cast<HistoryWindow*>(kit::window_at(w)) != nullptr;
    }
    EXPECT_FALSE(open) << "Escape closes the history";
}

TEST_F(GameTest, TheLogPanelScrollsBackWithTheWheelUntilTheNextTurn)
{
    NewGame(1);
    for (int i = 0; i < 40; i++)
        game_message(Pos(-1, -1, -1), std::to_string(i).c_str(), TextMode::plain, std_txt);
    headless::wait_idle();
    BMessage wheel(B_MOUSE_WHEEL_CHANGED);
    wheel.AddFloat("be:wheel_delta_y", -1);
    window->Lock();
    window->info_view->MessageReceived(&wheel);
    window->info_view->MessageReceived(&wheel);
    // Two wheel steps of -1 make 6, so each step scrolls three lines. Forty messages leave enough
    // room above for both.
    EXPECT_EQ(window->info_view->scroll_back, 6);
    window->Unlock();
    Key(RAW_KEY_KP_5);
    EXPECT_EQ(window->info_view->scroll_back, 0);
}

TEST_F(GameTest, AScriptedDeathLeavesAMorgueFileWithTheKillerAndTheKills)
{
    NewGame(1);
    const std::string morgue = std::string(getenv("XDG_DATA_HOME")) + "/drekmor/morgue";
    window->Lock();
    // Two rats and an orc fall to the player's blows.
    int killed = 0;
    // The list is walked from its end because a death may take the creature out of it; the lower
    // indexes then stay valid.
    for (int32 i = window->game->creatures.NumCreatures() - 1; i >= 0 && killed < 3; i--) {
        Creature* c = window->game->creatures.CreatureAt(i);
        if (c->id == 1 || c->kind == nullptr)
            continue;
        damage blow;
        blow.amount = 100000;
        // The blow needs the player as its source for the death to count among the player's kills.
        blow.source = Player();
        c->Damage(blow);
        killed++;
    }
    Killer* killer = new Killer;
    window->game->creatures.Add(killer, true);
    killer->pos = Pos(-1, -1, Level()->Level());
    // Named as the look line names it, not by its kind's key "killer".
    strcpy(killer->picture, "gfx/cave_killer");
    // A worn item is in both sets, inventory and equipment, which is what earns it the "(worn)"
    // mark in the file.
    const uint32 sword = Level()->CreateObject("sword_basic")->id;
    Player()->inventory.Add(sword);
    Player()->equipment.Add(sword);
    window->Unlock();
    // A copy is taken before the fatal turn, to be compared with the file afterwards.
    std::map<std::string, int32> kills = window->game->record.kills;
    ASSERT_EQ(killed, 3);

    const std::set<std::string> before = morgue_files(morgue);
    KeyToAlert(RAW_KEY_KP_5);
    EXPECT_EQ(alert_text(), "YOU DIED|Bad news, you just died!");
    headless::wait_idle();

    // The file this death wrote: other tests of the program end games in the
    // same folder, in the same second too ("Player-…-2.txt").
    std::string newest;
    for (const std::string& name : morgue_files(morgue))
        if (!before.count(name))
            newest = name;
    ASSERT_FALSE(newest.empty()) << "no new morgue file in " << morgue;
    EXPECT_EQ(newest.rfind("Player-", 0), 0u) << newest;
    std::ifstream in(morgue + "/" + newest);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    // The line breaks around the text make it match a whole line and not a part of one.
    EXPECT_NE(file.find("\nKilled by: cave killer\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nEnd: killed by a cave killer\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\nMonsters killed: 3\n"), std::string::npos) << file;
    for (const auto& [kind, count] : kills) {
        EXPECT_TRUE(kind == "orc" || kind == "white rat") << kind;
        EXPECT_NE(file.find("  " + std::to_string(count) + " " + kind + "\n"), std::string::npos)
            << kind;
    }
    EXPECT_NE(file.find("\nClass: Warrior\n"), std::string::npos) << file;
    EXPECT_NE(file.find("  a sword (worn)\n"), std::string::npos) << "the player's items";
    EXPECT_NE(file.find("Player suffers 1000 dmg."), std::string::npos) << "the last lines";
}

TEST(Scores, TheBestTenAreTheDeepestThenTheQuickest)
{
    char folder[] = "/tmp/drekmor-scores-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/scores.tsv";
    {
        std::ofstream out(path);
        // date, name, class, deepest, turns, levels, end; damaged lines are skipped.
        for (int i = 0; i < 12; i++)
            out << "2024-01-01 10:00:00\tp" << i << "\tWarrior\t" << (i % 4) << "\t" << (100 - i)
                << "\t5\tkilled by orc\n";
        // The first two lines are damaged: one has no tabs, the other has "deep" where a number
        // belongs. The third has the most turns, 500, yet must come first because depth counts
        // before speed.
        out << "garbage line\n"
            << "2024-01-01\tbad\tWarrior\tdeep\t1\t5\tx\n"
            << "2024-01-01 10:00:00\tbest\tWarrior\t9\t500\t9\tleft the dungeon\n";
    }
    char buffer[4096] = "";
    // The stream gets one byte less than the buffer, so the last byte stays zero and the text is
    // always terminated.
    FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_EQ(print_scores(out, path), 0);
    // Closing flushes the stream; before that the buffer may lack part of the table.
    fclose(out);
    std::vector<std::string> names;
    std::istringstream lines(buffer);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string rank, level, turns, name;
        words >> rank >> level >> turns >> name;
        names.push_back(name);
    }
    // Level 9, then level 3 by fewest turns (p11: 89, p7: 93, p3: 97), then level 2.
    const std::vector<std::string> expected
        = {"best", "p11", "p7", "p3", "p10", "p6", "p2", "p9", "p5", "p1"};
    // Levels 2 and 1 follow the same rule: p10, p6, p2 with 90, 94, 98 turns, then p9, p5, p1 with
    // 91, 95, 99. That makes ten, so p8, p4 and p0 on level 0 drop out.
    EXPECT_EQ(names, expected) << buffer;
    std::remove(path.c_str());
    rmdir(folder);

    // The buffer is used again. Writing starts at its beginning and closing adds a zero byte,
    // which cuts off the old table.
    out = fmemopen(buffer, sizeof buffer - 1, "w");
    EXPECT_EQ(print_scores(out, "/nonexistent/scores.tsv"), 0);
    fclose(out);
    EXPECT_STREQ(buffer, "No games yet.\n");
}
