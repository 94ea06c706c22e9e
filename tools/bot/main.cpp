// SPDX-License-Identifier: MIT
// The soak bot: seeded games played headless with random legal inputs.
//
// It drives a real main window on the headless display, as the game tests do,
// with the inputs the display would post: steps, waits and the stairs as keys;
// the items through the item keys (pick up, drop from a pack slot, drink,
// wield), drags between the slots and onto the dungeon view (picking up,
// dropping, wearing, taking off), secondary clicks on a slot (using) and the
// panel's tabs. Every few hundred turns it saves, loads the file back and
// saves again: both files have to be the same bytes. After every turn the
// whole game is checked (play_fault), and the panels against it: the slots
// show what the player carries and wears and what lies underfoot. The screen
// is checked against the state (screen_fault: the published frame against a
// fresh draw of the window) after every walk, every level change and every
// few turns besides. A player close to death is healed, so one game runs as
// long as asked.
//
//   drekmor_bot [--extended] [--balance] [--class CLASS] [--turns N] [--seed S]
//               [--levels L] [--save-every K] [--screen-every K] [--record FILE]
//
// With --extended it plays the Extended dungeon (its plug-ins put in use as
// the new-game dialog does), as --class CLASS (the first class offered when
// not given). With --balance it plays to win rather than to soak: no
// healing from outside, a simple fighting rule (fight what is next to it,
// drink or pray when low, rest when alone, pick up and wear what it finds,
// explore, go down; with the amulet, back up and out), until the game ends or
// the turns run out; it then prints one line "balance: ...".
//
// Prints one line per failure and a summary; the exit status is 1 on any.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/IdSet.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonKind.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/GameCheck.h"
#include "game/MainWindow.h"
#include "game/ScreenCheck.h"
#include "game/TravelWalk.h"
#include "game/replay/Recorder.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/interface/Alert.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/WindowList.h"
#include "platform/kernel/OS.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The bot's choices come from a generator of its own: the game's is the
// rules' alone, or its recording would not play the same.
std::minstd_rand bot_generator(1);
long bot_random()
{
    return long(bot_generator() & 0x7fffffff);
}

struct Options {
    long turns = 20000;
    uint32 seed = 1;
    int levels = 3;
    int save_every = 300;
    int screen_every = 1;
    // Where the game's recording is copied when the game ends; "" for nowhere.
    std::string record;
    bool extended = false;
    bool balance = false;
    std::string player_class;
};

bool parse(int argc, char** argv, Options* options)
{
    int i = 1;
    while (i < argc) {
        if (strcmp(argv[i], "--extended") == 0) {
            options->extended = true;
            i++;
            continue;
        }
        if (strcmp(argv[i], "--balance") == 0) {
            options->balance = true;
            i++;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        long value = strtol(argv[i + 1], nullptr, 10);
        if (strcmp(argv[i], "--record") == 0)
            options->record = argv[i + 1];
        else if (strcmp(argv[i], "--class") == 0)
            options->player_class = argv[i + 1];
        else if (strcmp(argv[i], "--turns") == 0 && value > 0)
            options->turns = value;
        else if (strcmp(argv[i], "--seed") == 0 && value >= 0)
            options->seed = uint32(value);
        else if (strcmp(argv[i], "--levels") == 0 && value >= 1 && value <= 19)
            options->levels = int(value);
        else if (strcmp(argv[i], "--save-every") == 0 && value > 0)
            options->save_every = int(value);
        else if (strcmp(argv[i], "--screen-every") == 0 && value > 0)
            options->screen_every = int(value);
        else
            return false;
        i += 2;
    }
    return true;
}

std::vector<char> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The game's diagnostic lines go nowhere while it plays.
void quiet()
{
    fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

// Where the panels' item slots are, and what they show, read under the lock.
struct Slot {
    IconView* view;
    BPoint at;
    uint32 id;
};

struct Panels {
    std::vector<Slot> pack, worn, ground;
    // A point of the dungeon view: a drop there goes onto the player's square.
    BPoint floor;
    BPoint inventory_tab, information_tab;
    bool pack_shown = false;
};

Slot slot_of(IconView* view)
{
    return Slot {view, view->ConvertToWindow(BPoint(15, 15)), view->pack.id};
}

class Bot {
public:
    Bot(MainWindow* window, const Options& options, const std::string& folder)
        : window(window), options(options), folder(folder)
    {
    }

    int failures = 0;
    long saves = 0, screen_checks = 0;
    // Item actions, and those that moved an item: the inputs reach the game.
    long item_actions = 0, items_moved = 0;

    void Turn(long turn)
    {
        static const int32 steps[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
            RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
        static const char* const step_names[]
            = {"a step down-left", "a step down", "a step down-right", "a step left",
                "a step right", "a step up-left", "a step up", "a step up-right"};
        Heal();
        long roll = bot_random() % 100;
        // Standing on items, a player mostly does something with them.
        if (roll < 50 && ItemsUnderfoot())
            roll = 85 + roll % 15;
        std::string action = "a wait";
        // Walks and level changes redraw the most: the screen is seen after each.
        bool screen = turn % options.screen_every == 0;
        if (roll < 70) {
            // Half the steps go for an item in sight, so the items get handled.
            int32 toward = bot_random() % 2 ? TowardItem() : -1;
            int32 step = toward >= 0 ? toward : int32(bot_random() % 8);
            Key(steps[step]);
            action = step_names[step];
        } else if (roll < 72) {
            action = Walk();
            screen = true;
        } else if (roll < 80) {
            Key(RAW_KEY_KP_5);
        } else if (roll < 85) {
            if (Stairs()) {
                action = "the stairs";
                screen = true;
            }
        } else {
            std::vector<uint32> before = Holdings();
            ItemAction();
            item_actions++;
            items_moved += Holdings() != before;
            // Moving an item takes no turn: the wait makes this one a turn too,
            // and its update deals the ground slots out again.
            Key(RAW_KEY_KP_5);
            action = "an item action";
        }
        Check(turn, "turn");
        if (screen)
            CheckScreen(turn, action);
        if (turn % options.save_every == 0)
            SaveAndLoad(turn);
    }

    // ---- Balance: a player who means to win ----

    // How the game ended: "died", "won", or "alive" while it goes on.
    std::string end = "alive";
    bool Over() const { return end != "alive"; }

    void BalanceTurn(long turn)
    {
        static const int32 steps[3][3] = {{RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9},
            {RAW_KEY_KP_4, RAW_KEY_KP_5, RAW_KEY_KP_6}, {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3}};
        Sight sight = See();
        if (!sight.alive) {
            end = "died";
            return;
        }
        // Held in one place for long (a wall in the way): a step at random.
        still = sight.at == last_at ? still + 1 : 0;
        last_at = sight.at;
        if (still > 30 && !sight.foe_next && !(sight.hitpoints * 2 < sight.max_hitpoints)) {
            still = 0;
            BalanceKey(steps[bot_random() % 3][bot_random() % 3]);
            return;
        }
        // The first step of a path there, or straight at it when there is
        // none; `found` says which.
        auto toward = [&](Pos to, bool* found = nullptr) {
            Pos next = to;
            const bool beside
                = std::max(std::abs(to.x - sight.at.x), std::abs(to.y - sight.at.y)) <= 1;
            window->Lock();
            List<Pos>* path = beside ? nullptr : current_dungeon->FindPath(sight.at, to, 4000);
            // Paths go round creatures: to one, a path to a square beside it.
            for (int32 d = 0; d < 8 && path == nullptr && !beside; d++) {
                static const int32 dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
                static const int32 dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
                Pos beside(to.x + dx[d], to.y + dy[d], to.level);
                if (beside == sight.at)
                    break;
                path = current_dungeon->FindPath(sight.at, beside, 4000);
                if (path != nullptr && path->NumItems() == 0) {
                    delete path;
                    path = nullptr;
                }
            }
            if (path != nullptr && path->NumItems() > 0)
                next = *(*path)[path->NumItems() - 1];
            if (found != nullptr)
                *found = beside || (path != nullptr && path->NumItems() > 0);
            if (path != nullptr) {
                path->owns_items = true;
                delete path;
            }
            window->Unlock();
            int32 dx = next.x > sight.at.x ? 1 : (next.x < sight.at.x ? -1 : 0);
            int32 dy = next.y > sight.at.y ? 1 : (next.y < sight.at.y ? -1 : 0);
            return steps[dy + 1][dx + 1];
        };
        const bool low = sight.hitpoints * 2 < sight.max_hitpoints;
        bool reachable = false;
        if (low && sight.potion != 0
            && (sight.foe_next || sight.hitpoints * 4 < sight.max_hitpoints)) {
            UseCarried(sight.potion);
        } else if (low && sight.prayer != 0) {
            UseCarried(sight.prayer);
        } else if (sight.foe_next) {
            BalanceKey(toward(sight.foe));
        } else if (low && !sight.foe_seen) {
            BalanceKey(RAW_KEY_KP_5); // rests
        } else if (sight.foe_seen) {
            BalanceKey(toward(sight.foe));
        } else if (sight.prize_here) {
            // The prize is worth the room of anything else; taken by hand
            // from the ground slot, whatever lies above it.
            if (sight.pack_full)
                BalanceDrop();
            TakeFromGround(sight.prize);
            BalanceKey(RAW_KEY_KP_5);
        } else if (sight.items_here) {
            std::vector<uint32> before = Holdings();
            BalanceType('g');
            // What cannot be taken (a full pack) is left where it lies.
            if (Holdings() == before)
                left_lying.insert(Key3(sight.at));
            WearWhatFits();
        } else if (sight.on_way_stairs) {
            BalanceKey(RAW_KEY_F2);
        } else if (sight.item_near) {
            BalanceKey(toward(sight.item));
        } else if (sight.guardian_known && toward(sight.guardian, &reachable) && reachable) {
            // A player who knows what it came for goes for it, once it knows the way.
            BalanceKey(toward(sight.guardian));
        } else if (sight.way_known) {
            const uint32 before = sight.turns;
            BalanceType(sight.amulet ? '<' : '>');
            // A walk that would not start (something in sight): a step of its path.
            if (See().turns == before)
                BalanceKey(toward(sight.way));
        } else {
            const uint32 before = sight.turns;
            BalanceType('o');
            // Explored all and found no way: a step at random.
            if (See().turns == before)
                BalanceKey(steps[bot_random() % 3][bot_random() % 3]);
        }
    }

    int32 Turns()
    {
        window->Lock();
        int32 turns = window->game->record.turns;
        window->Unlock();
        return turns;
    }
    int32 Deepest()
    {
        window->Lock();
        int32 deepest = window->game->record.deepest;
        window->Unlock();
        return deepest;
    }

private:
    // What the balance player sees of its situation.
    struct Sight {
        bool alive = false;
        Pos at;
        int32 hitpoints = 0, max_hitpoints = 0;
        uint32 turns = 0;
        // Monsters: next to it, or in sight (the nearest).
        bool foe_next = false, foe_seen = false;
        Pos foe;
        bool items_here = false, item_near = false;
        Pos item;
        // The stairs it is after (down, or up with the amulet) known, or underfoot.
        bool way_known = false, on_way_stairs = false;
        Pos way;
        bool amulet = false;
        // Where the amulet is on this level, held or lying.
        bool guardian_known = false;
        Pos guardian;
        bool prize_here = false, pack_full = false;
        uint32 prize = 0;
        // A healing draught, and a prayer that is ready (ids; 0 for none).
        uint32 potion = 0, prayer = 0;
    };

    Sight See()
    {
        Sight sight;
        window->Lock();
        Game& game = *window->game;
        Dungeon* level = current_dungeon;
        Creature* player = game.creatures.Find(1);
        if (player == nullptr || level == nullptr) {
            window->Unlock();
            return sight;
        }
        sight.alive = true;
        sight.at = player->pos;
        sight.hitpoints = player->hitpoints.current;
        sight.max_hitpoints = player->hitpoints.max;
        sight.turns = uint32(game.record.turns);
        for (IdSet* set : {&player->inventory, &player->equipment}) {
            for (int32 i = 0; i < set->Count(); i++) {
                Object* object = level->FindObject(set->ID(i));
                if (object == nullptr || object->kind == nullptr)
                    continue;
                sight.amulet |= object->WinsGame();
                if (strcmp(object->kind, "potion_healing") == 0
                    || (strcmp(object->kind, "potion_health") == 0
                        && strstr(object->picture, "empty") == nullptr))
                    sight.potion = object->id;
                if (strcmp(object->kind, "holy_symbol") == 0)
                    sight.prayer = object->id;
            }
        }
        if (!sight.amulet) {
            for (int32 i = 0; i < game.objects.NumObjects(); i++) {
                Object* object = game.objects.ObjectAt(i);
                if (!object->WinsGame())
                    continue;
                for (int32 k = 0; k < game.creatures.NumCreatures(); k++) {
                    Creature* c = game.creatures.CreatureAt(k);
                    for (int32 j = 0; c->pos.level == level->Level() && j < c->inventory.Count();
                         j++)
                        if (c->inventory.ID(j) == object->id) {
                            sight.guardian_known = true;
                            sight.guardian = c->pos;
                        }
                }
            }
        }
        const bool up = sight.amulet;
        const uint32 stairs = up ? tile_stairs_up : tile_stairs_down;
        const bool last = game.current_level + 1 >= game.level_count();
        int32 nearestFoe = 1 << 30, nearestItem = 1 << 30;
        for (int32 y = 0; y < level->Height(); y++) {
            for (int32 x = 0; x < level->Width(); x++) {
                Tile* tile = level->TileAt(Pos(x, y, level->Level()));
                if ((tile->flags & stairs) && (tile->flags & tile_seen) && (up || !last)) {
                    sight.way_known = true;
                    sight.way = Pos(x, y, level->Level());
                }
                for (int32 k = 0; !sight.amulet && k < tile->num_items; k++) {
                    Object* object = level->FindObject(tile->ItemAt(k));
                    if (object != nullptr && object->WinsGame()) {
                        sight.guardian_known = true;
                        sight.guardian = Pos(x, y, level->Level());
                    }
                }
                int32 distance = std::max(std::abs(x - sight.at.x), std::abs(y - sight.at.y));
                if (distance > 8 || (tile->flags & tile_lit) == 0)
                    continue;
                if (tile->creature > 1 && distance < nearestFoe) {
                    Creature* c = level->FindCreature(tile->creature);
                    // The white rats bite only what bites them: let them be.
                    if (c != nullptr && (c->kind == nullptr || strcmp(c->kind, "rat_white") != 0)) {
                        nearestFoe = distance;
                        sight.foe = c->pos;
                    }
                }
                if (distance > 0 && tile->num_items > 0 && distance < nearestItem
                    && tile->creature == 0 && !Remains(level, tile)
                    && !left_lying.count(Key3(Pos(x, y, level->Level())))) {
                    nearestItem = distance;
                    sight.item = Pos(x, y, level->Level());
                }
            }
        }
        sight.foe_seen = nearestFoe <= 6;
        sight.foe_next = nearestFoe == 1;
        sight.item_near = nearestItem <= 6;
        Tile* here = level->TileAt(sight.at);
        sight.items_here
            = here->num_items > 0 && !Remains(level, here) && !left_lying.count(Key3(sight.at));
        sight.on_way_stairs = (here->flags & stairs) && (up || !last);
        for (int32 k = 0; k < here->num_items; k++) {
            Object* object = level->FindObject(here->ItemAt(k));
            if (object != nullptr && object->WinsGame()) {
                sight.prize_here = true;
                sight.prize = object->id;
            }
        }
        // Nothing more to pick up once the pack is full, but the prize.
        const int32 packSlots = int32(std::size(window->player_view->inventory_page->inventory));
        sight.pack_full = player->inventory.Count() - player->equipment.Count() >= packSlots;
        if (sight.pack_full && !sight.prize_here)
            sight.items_here = sight.item_near = false;
        window->Unlock();
        return sight;
    }

    static int64 Key3(Pos p) { return (int64(p.level) << 32) | (int64(p.y) << 16) | p.x; }
    // Squares whose items the player could not take.
    std::set<int64> left_lying;
    Pos last_at;
    int32 still = 0;

    // What the player picks up: the prize, armour and rings, full potions.
    static bool Wanted(const Object* object)
    {
        Object* o = const_cast<Object*>(object);
        return o->WinsGame() || o->Defence() > 0
            || (o->kind != nullptr && strstr(o->kind, "potion") != nullptr
                && strstr(o->picture, "empty") == nullptr);
    }

    // Nothing worth picking up lies here.
    static bool Remains(Dungeon* level, Tile* tile)
    {
        for (int32 k = 0; k < tile->num_items; k++) {
            Object* object = level->FindObject(tile->ItemAt(k));
            if (object != nullptr && Wanted(object))
                return false;
        }
        return true;
    }

    // Drags the item from its ground slot into an empty pack slot.
    void TakeFromGround(uint32 id)
    {
        Panels panels = Look();
        if (!panels.pack_shown) {
            headless::click(window, panels.inventory_tab);
            BalanceIdle();
            panels = Look();
        }
        for (const Slot& from : panels.ground) {
            if (from.id != id)
                continue;
            for (const Slot& to : panels.pack)
                if (to.id == 0) {
                    Drag(from.at, to.at);
                    BalanceIdle();
                    return;
                }
        }
    }

    // Drops what the first pack slot holds.
    void BalanceDrop()
    {
        headless::key(window, 0, "d");
        BalanceIdle();
        BalanceKey(0, "1");
    }

    // A secondary click on the pack or worn slot that holds the item.
    void UseCarried(uint32 id)
    {
        Panels panels = Look();
        if (!panels.pack_shown) {
            headless::click(window, panels.inventory_tab);
            BalanceIdle();
            panels = Look();
        }
        for (const std::vector<Slot>* slots : {&panels.pack, &panels.worn}) {
            for (const Slot& slot : *slots) {
                if (slot.id == id) {
                    headless::click(window, slot.at, B_SECONDARY_MOUSE_BUTTON);
                    BalanceIdle();
                    // A use takes no turn: a wait makes it one.
                    BalanceKey(RAW_KEY_KP_5);
                    return;
                }
            }
        }
        BalanceKey(RAW_KEY_KP_5);
    }

    // Carried armour and rings go into the empty worn slots they fit.
    void WearWhatFits()
    {
        Panels panels = Look();
        if (!panels.pack_shown) {
            headless::click(window, panels.inventory_tab);
            BalanceIdle();
        }
        for (int pass = 0; pass < 6; pass++) {
            panels = Look();
            bool moved = false;
            window->Lock();
            std::vector<std::pair<BPoint, BPoint>> drags;
            for (const Slot& from : panels.pack) {
                Object* object = from.id != 0 ? current_dungeon->FindObject(from.id) : nullptr;
                if (object == nullptr || object->Defence() <= 0)
                    continue;
                for (const Slot& to : panels.worn)
                    if (to.id == 0 && (to.view->mask & object->slots) != 0) {
                        drags.push_back({from.at, to.at});
                        break;
                    }
                if (!drags.empty())
                    break;
            }
            window->Unlock();
            for (auto& [from, to] : drags) {
                Drag(from, to);
                BalanceIdle();
                moved = true;
            }
            if (!moved)
                break;
        }
    }

    // Answers an alert that is up (the death's, the way out's question, the
    // win's news); whether there was one.
    bool AnswerAlert()
    {
        for (const BMessenger& messenger : kit::window_messengers()) {
            if (messenger.LockTargetWithTimeout(20000) != B_OK)
                continue;
            BLooper* looper = nullptr;
            messenger.Target(&looper);
            BAlert* alert = dynamic_cast<BAlert*>(looper);
            if (alert == nullptr || alert->IsHidden()) {
                looper->Unlock();
                continue;
            }
            const std::string title = alert->Title();
            if (title == "Leave the dungeon")
                headless::key(alert, 0, "l");
            else
                headless::key(alert, RAW_KEY_ENTER, "\n");
            alert->Unlock();
            if (title == "YOU DIED")
                end = "died";
            else if (title == "You have won")
                end = "won";
            else if (title == "Exit dungeon")
                end = "left";
            return true;
        }
        return false;
    }

    // Waits for the window, answering the alerts that hold it.
    void BalanceIdle()
    {
        for (int tries = 0; tries < 50; tries++) {
            if (headless::wait_idle(200000))
                return;
            AnswerAlert();
        }
    }
    void BalanceKey(int32 raw, const char* bytes = nullptr)
    {
        headless::key(window, raw, bytes);
        BalanceIdle();
    }
    void BalanceType(char c)
    {
        char bytes[2] = {c, '\0'};
        headless::key(window, 0, bytes);
        // A walk runs many turns.
        for (int tries = 0; tries < 600; tries++) {
            if (headless::wait_idle(200000))
                return;
            AnswerAlert();
        }
    }

    void Key(int32 raw, const char* bytes = nullptr)
    {
        headless::key(window, raw, bytes);
        headless::wait_idle(10000000);
    }
    void Type(char c)
    {
        char bytes[2] = {c, '\0'};
        Key(0, bytes);
    }

    void Drag(BPoint from, BPoint to) { headless::drag_and_drop(window, from, window, to); }

    // The step (an index into the steps of Turn) toward the nearest item
    // lying in sight, or -1 when none is in sight.
    int32 TowardItem()
    {
        window->Lock();
        Dungeon* level = current_dungeon;
        Pos at = level->FindCreature(1)->pos;
        int32 best = -1, nearest = 1 << 30;
        for (int32 dy = -8; dy <= 8; dy++) {
            for (int32 dx = -8; dx <= 8; dx++) {
                Tile* tile = level->TileAt(Pos(at.x + dx, at.y + dy, at.level));
                int32 distance = std::max(std::abs(dx), std::abs(dy));
                if (tile == nullptr || distance == 0 || distance >= nearest || tile->num_items == 0
                    || (tile->flags & tile_lit) == 0)
                    continue;
                nearest = distance;
                // Keypad order of Turn: 1 2 3 4 6 7 8 9, rows from the bottom.
                int32 sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
                static const int32 index[3][3] = {{5, 6, 7}, {3, -1, 4}, {0, 1, 2}};
                best = index[sy + 1][sx + 1];
            }
        }
        window->Unlock();
        return best;
    }

    // A walk of many turns: exploring, to known stairs, or to a square
    // clicked in the dungeon view. It is checked when it has ended; what it
    // was, in a player's words.
    std::string Walk()
    {
        long how = bot_random() % 4;
        if (how < 3) {
            Type("o<>"[how]);
            static const char* const names[]
                = {"exploring", "a walk to the stairs up", "a walk to the stairs down"};
            return names[how];
        }
        window->Lock();
        DungeonView* view = window->dungeon_view;
        BRect bounds = view->Bounds();
        BPoint point(bounds.left + bot_random() % int32(bounds.Width() + 1),
            bounds.top + bot_random() % int32(bounds.Height() + 1));
        char name[64];
        snprintf(name, sizeof name, "a click walk to %d,%d",
            int(view->left + int32(point.x) / DungeonView::kSquare),
            int(view->top + int32(point.y) / DungeonView::kSquare));
        // As a pointer that jumps there and clicks: the move, the press and
        // the release all wait in the queue before the window takes the
        // first, so the look line's redraw comes after the walk's first step.
        BPoint square = view->ConvertToWindow(point);
        headless::mouse_moved(window, square);
        headless::click(window, square);
        window->Unlock();
        headless::wait_idle(60000000);
        return name;
    }

    // Only stairs that lead somewhere: up from the first level ends the game,
    // down from the last shows an alert. Whether the level changed.
    bool Stairs()
    {
        window->Lock();
        Game& game = *window->game;
        Creature* player = game.creatures.Find(1);
        Tile* tile = player ? current_dungeon->TileAt(player->pos) : nullptr;
        bool go = tile != nullptr
            && (((tile->flags & tile_stairs_up) && game.current_level > 0)
                || ((tile->flags & tile_stairs_down)
                    && game.current_level + 1 < game.level_count()));
        window->Unlock();
        Key(go ? RAW_KEY_F2 : RAW_KEY_KP_5);
        return go;
    }

    // What the player carries and wears, and what lies underfoot.
    std::vector<uint32> Holdings()
    {
        std::vector<uint32> ids;
        window->Lock();
        Creature* player = current_dungeon->FindCreature(1);
        for (const IdSet* set : {&player->inventory, &player->equipment}) {
            for (int32 i = 0; i < set->Count(); i++)
                ids.push_back(set->ID(i));
            ids.push_back(0);
        }
        Tile* tile = current_dungeon->TileAt(player->pos);
        for (int32 k = 0; k < 9; k++)
            ids.push_back(tile->ItemAt(k));
        window->Unlock();
        return ids;
    }

    bool ItemsUnderfoot()
    {
        window->Lock();
        bool any = current_dungeon->TileAt(current_dungeon->FindCreature(1)->pos)->num_items > 0;
        window->Unlock();
        return any;
    }

    Panels Look()
    {
        Panels panels;
        window->Lock();
        InventoryView* page = window->player_view->inventory_page;
        for (IconView* view : page->inventory)
            panels.pack.push_back(slot_of(view));
        for (IconView* view : page->equipment)
            panels.worn.push_back(slot_of(view));
        for (IconView* view : window->ground_view->slots)
            panels.ground.push_back(slot_of(view));
        BRect bounds = window->dungeon_view->Bounds();
        panels.floor = window->dungeon_view->ConvertToWindow(
            BPoint(bounds.left + bot_random() % int32(bounds.Width() + 1),
                bounds.top + bot_random() % int32(bounds.Height() + 1)));
        panels.inventory_tab = window->player_view->ConvertToWindow(BPoint(100, 7));
        panels.information_tab = window->player_view->ConvertToWindow(BPoint(200, 7));
        panels.pack_shown = window->player_view->page == page;
        window->Unlock();
        return panels;
    }

    // Mostly a slot that holds something (or, with `empty`, one that does
    // not); any slot when there is none such, as a player misses too.
    static const Slot& Pick(const std::vector<Slot>& slots, bool empty = false)
    {
        std::vector<const Slot*> fitting;
        for (const Slot& slot : slots)
            if ((slot.id == 0) == empty)
                fitting.push_back(&slot);
        if (fitting.empty() || bot_random() % 10 == 0)
            return slots[size_t(bot_random()) % slots.size()];
        return *fitting[size_t(bot_random()) % fitting.size()];
    }

    // What a player does with items: the item keys, drags between the
    // slots and onto the dungeon view, secondary clicks.
    void ItemAction()
    {
        Panels panels = Look();
        long what = bot_random() % 12;
        // The carried and worn slots take drags only while their page is shown.
        if (what >= 6 && what <= 10 && !panels.pack_shown) {
            headless::click(window, panels.inventory_tab);
            headless::wait_idle(10000000);
            panels = Look();
        }
        switch (what) {
        case 0:
            Type(bot_random() % 2 ? 'g' : ',');
            break;
        case 1: {
            Type('d');
            // The pack slot's number, from the keypad or the digit row.
            int32 slot = int32(&Pick(panels.pack) - panels.pack.data());
            static const int32 keypad[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
                RAW_KEY_KP_5, RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
            Key(bot_random() % 2 ? keypad[slot] : 0, std::to_string(slot + 1).c_str());
            break;
        }
        case 2:
            Type('q');
            break;
        case 3:
            Type('w');
            break;
        case 4:
        case 5: {
            // Picked up into the pack, or worn straight from the ground.
            const Slot& from = Pick(panels.ground);
            Drag(from.at, what == 4 ? Pick(panels.pack, true).at : Pick(panels.worn, true).at);
            break;
        }
        case 6:
            Drag(Pick(panels.pack).at, Pick(panels.worn, true).at);
            break;
        case 7:
            Drag(Pick(panels.worn).at, Pick(panels.pack, true).at);
            break;
        case 8: {
            // Dropped onto a ground slot or the dungeon view, carried or worn.
            const Slot& from = bot_random() % 3 ? Pick(panels.pack) : Pick(panels.worn);
            Drag(from.at, bot_random() % 2 ? Pick(panels.ground, true).at : panels.floor);
            break;
        }
        case 9:
        case 10: {
            const std::vector<Slot>& place
                = what == 9 ? panels.pack : (bot_random() % 2 ? panels.worn : panels.ground);
            headless::click(window, Pick(place).at, B_SECONDARY_MOUSE_BUTTON);
            headless::wait_idle(10000000);
            break;
        }
        default:
            headless::click(
                window, bot_random() % 2 ? panels.information_tab : panels.inventory_tab);
            headless::wait_idle(10000000);
            break;
        }
    }

    void Heal()
    {
        window->Lock();
        Creature* player = window->game->creatures.Find(1);
        if (player && player->hitpoints.current < player->hitpoints.max / 2 + 10) {
            player->hitpoints.max = std::max(player->hitpoints.max, 40);
            player->hitpoints.current = player->hitpoints.max;
            replay::hitpoints_set(*player);
        }
        window->Unlock();
    }

    std::string PanelFault() { return panel_fault(window); }

    void Check(long turn, const char* when)
    {
        window->Lock();
        std::string fault = play_fault(*window->game);
        if (fault.empty())
            fault = PanelFault();
        window->Unlock();
        if (!fault.empty())
            Fail(turn, std::string(when) + ": " + fault);
    }

    // The frame on screen is the one a fresh draw of the window gives.
    void CheckScreen(long turn, const std::string& action)
    {
        headless::wait_idle(10000000);
        window->Lock();
        std::string fault = screen_fault(window);
        window->Unlock();
        screen_checks++;
        if (!fault.empty())
            Fail(turn, "after " + action + ": " + fault);
    }

    void SaveAndLoad(long turn)
    {
        std::string first = folder + "/first", second = folder + "/second";
        window->Lock();
        {
            BFile file(first.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
            window->Save(&file);
        }
        {
            BFile file(first.c_str(), B_READ_ONLY);
            window->Load(&file);
        }
        bool loaded = window->load_failure.empty();
        {
            BFile file(second.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
            window->Save(&file);
        }
        std::string why = window->load_failure;
        window->Unlock();
        headless::wait_idle(10000000);
        saves++;
        if (!loaded) {
            Fail(turn, "the saved game did not load: " + why);
        } else if (file_bytes(first) != file_bytes(second)) {
            Fail(turn, "the loaded game saves differently");
        }
        Check(turn, "after loading");
        CheckScreen(turn, "loading the saved game");
    }

    // The first few failures are told; a broken game repeats itself.
    void Fail(long turn, const std::string& what)
    {
        if (++failures <= 20)
            fprintf(stderr, "turn %ld: %s\n", turn, what.c_str());
    }

    MainWindow* window;
    Options options;
    std::string folder;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        fprintf(stderr,
            "usage: drekmor_bot [--extended] [--balance] [--class CLASS] [--turns N] [--seed S] "
            "[--levels L] [--save-every K] [--screen-every K] [--record FILE]\n");
        return 2;
    }
    // Pictures are found beside the program, as the game finds them: from
    // any working folder (ctest starts it in its own), the screen shows them.
    if (chdir(DREKMOR_BUILD_DIR) != 0) {
        perror("drekmor_bot: " DREKMOR_BUILD_DIR);
        return 2;
    }
    char folder[] = "/tmp/drekmor-bot-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        perror("drekmor_bot: mkdtemp");
        return 2;
    }
    // Settings, continue files and game records stay in the bot's own folder.
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_STATE_HOME", folder, 1);
    int out = dup(1);
    quiet();

    headless::start();
    BApplication* app = new BApplication("application/x-vnd.drekmor-bot");
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    std::string addons = DREKMOR_BUILD_DIR "/add-ons";
    objects.LoadAddons(addons.c_str());
    creatures.LoadAddons(addons.c_str());
    Graphics graphics;
    g_graphics = &graphics;
    if (options.extended && !use_dungeon(dungeon_kind::extended, &creatures, &objects)) {
        fprintf(
            stderr, "drekmor_bot: no Extended plug-ins in %s\n", extended_addon_folder().c_str());
        return 2;
    }
    const std::string className = options.player_class.empty() ? "Warrior" : options.player_class;
    CreatureInfo* warrior = creatures.FindCreature(className.c_str());
    if (warrior == nullptr || (warrior->flags & CREATURE_PLAYER_CLASS) == 0) {
        fprintf(stderr, "drekmor_bot: no class %s\n", className.c_str());
        return 2;
    }

    // Walks step and animations flash at once: their pauses are for the eye.
    travel_step_delay = 0;
    animation_pause = 0;
    srandom(options.seed);
    bot_generator.seed(options.seed + 1);
    replay::set_plugin_folder(addons);
    MainWindow* window = new MainWindow(BRect(50, 50, 849, 649));
    window->Lock();
    window->Show();
    window->Setup(&graphics, &creatures, &objects);
    window->Generate(warrior->Create(), options.levels, 128);
    window->Unlock();
    headless::wait_idle(30000000);

    Bot bot(window, options, folder);
    bigtime_t start = system_time();
    for (long turn = 1; turn <= options.turns; turn++) {
        if (options.balance) {
            bot.BalanceTurn(turn);
            if (bot.Over() || bot.Turns() >= options.turns)
                break;
            continue;
        }
        bot.Turn(turn);
        // A long run says how far it has come.
        if (turn % 50000 == 0)
            fprintf(stderr, "turn %ld, %.0f s\n", turn, double(system_time() - start) / 1e6);
    }
    double seconds = double(system_time() - start) / 1e6;
    if (options.balance) {
        FILE* report = fdopen(dup(out), "w");
        fprintf(report, "balance: class %s seed %u levels %d turns %d deepest %d end %s\n",
            className.c_str(), options.seed, options.levels, int(bot.Turns()), int(bot.Deepest()),
            bot.end.c_str());
        fclose(report);
    }

    const std::string recording = replay::current_path();
    if (window->Lock())
        window->Quit();
    current_dungeon = nullptr;
    headless::wait_idle(10000000);
    if (!options.record.empty()) {
        std::ifstream in(recording, std::ios::binary);
        std::ofstream copy(options.record, std::ios::binary | std::ios::trunc);
        copy << in.rdbuf();
        if (!in || !copy || recording.empty()) {
            fprintf(stderr, "drekmor_bot: the recording could not be kept in %s\n",
                options.record.c_str());
            bot.failures++;
        }
    }
    std::string cleanup = std::string("rm -rf ") + folder;
    if (system(cleanup.c_str()) != 0)
        fprintf(stderr, "drekmor_bot: could not remove %s\n", folder);
    FILE* report = fdopen(out, "w");
    fprintf(report,
        "\n%ld turns, %ld saves, %ld item actions (%ld moved an item), %ld screen checks, "
        "seed %u, %d levels, %.1f s, %d failures\n",
        options.turns, bot.saves, bot.item_actions, bot.items_moved, bot.screen_checks,
        options.seed, options.levels, seconds, bot.failures);
    fclose(report);
    delete app;
    return bot.failures == 0 ? 0 : 1;
}
