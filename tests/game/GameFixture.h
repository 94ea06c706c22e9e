// SPDX-License-Identifier: MIT
// A real game on the headless display: the shipped plug-ins from the build
// tree, a main window with its thread, a seeded player and generated levels.
//
// The test thread stands in for the new-game dialog: it generates with the
// window locked, then drives the window with the same input messages the
// display back end would post, and waits for the loopers to be idle before
// it looks. Alerts run in the window's thread; alert_text() waits for one
// and answers it.
#pragma once

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/WindowList.h"
#include "platform/kernel/OS.h"
#include "ui/Graphics.h"
#include "ui/InfoView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace game_test {

// A creature whose turn kills the player outright.
class Killer : public Creature {
public:
    Killer() : Creature("killer", "killer") {}
    void AI() override
    {
        if (Creature* player = current_dungeon->FindCreature(1)) {
            damage blow;
            blow.amount = 1000;
            blow.source = this;
            player->Damage(blow);
        }
    }
};

// Plug-ins, pictures and the application object live for the whole program.
struct Shared {
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    Graphics graphics;
    BApplication* app = nullptr;

    static Shared& Get()
    {
        static Shared* shared = [] {
            // The main window writes its frame and keeps its game when it
            // goes: not into the user's settings and data.
            static char folder[] = "/tmp/drekmor-game-test-XXXXXX";
            if (mkdtemp(folder) != nullptr) {
                setenv("XDG_CONFIG_HOME", folder, 1);
                // Ended games leave their records here too, and quit ones
                // are kept here.
                setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
                setenv("XDG_STATE_HOME", (std::string(folder) + "/state").c_str(), 1);
            }
            headless::start();
            Shared* s = new Shared;
            s->app = new BApplication("application/x-vnd.drekmor-test");
            s->objects.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            s->creatures.LoadAddons(DREKMOR_BUILD_DIR "/add-ons");
            g_graphics = &s->graphics;
            return s;
        }();
        return *shared;
    }
};

// Locks `window` by token when it is a shown alert and answers it (the caller
// unlocks it); null, and nothing locked, otherwise. An alert deletes itself
// once answered, so windows are never reached through a kept pointer. A window
// busy elsewhere (the main window waiting in an alert) is passed over.
inline BAlert* lock_shown_alert(const BMessenger& window)
{
    if (window.LockTargetWithTimeout(20000) != B_OK)
        return nullptr;
    BLooper* looper = nullptr;
    window.Target(&looper);
    BAlert* alert = dynamic_cast<BAlert*>(looper);
    if (alert != nullptr && !alert->IsHidden())
        return alert;
    looper->Unlock();
    return nullptr;
}

// The alert shown now, or null; only for telling whether there is one: the
// pointer may be stale by the time it is seen.
inline BAlert* find_alert()
{
    for (const BMessenger& window : kit::window_messengers()) {
        if (BAlert* alert = lock_shown_alert(window)) {
            alert->Unlock();
            return alert;
        }
    }
    return nullptr;
}

// Waits for an alert, answers it with `answer` typed (Enter: the default
// button) and gives its title and text as "title|text"; "" when none came
// within two seconds. `button` receives the first button's label.
inline std::string alert_text(std::string* button = nullptr, const char* answer = "\n")
{
    for (int i = 0; i < 200; i++) {
        for (const BMessenger& window : kit::window_messengers()) {
            BAlert* alert = lock_shown_alert(window);
            if (alert == nullptr)
                continue;
            std::string text = std::string(alert->Title()) + "|" + alert->Text();
            if (button != nullptr)
                *button = alert->ButtonAt(0) != nullptr ? alert->ButtonAt(0)->Label() : "";
            headless::key(alert, answer[0] == '\n' ? RAW_KEY_ENTER : 0, answer);
            alert->Unlock();
            for (int j = 0; j < 200 && find_alert() != nullptr; j++)
                snooze(10000);
            return text;
        }
        snooze(10000);
    }
    return "";
}

// Waits until every looper is idle, answering with Enter each alert that
// comes up meanwhile; their "title|text", one line each ("" when none came).
// False when the loopers did not settle within ten seconds.
inline bool wait_idle_answering(std::string* alerts = nullptr)
{
    for (int i = 0; i < 200; i++) {
        if (headless::wait_idle(50000))
            return true;
        if (find_alert() != nullptr) {
            std::string text = alert_text();
            if (alerts != nullptr)
                *alerts += (alerts->empty() ? "" : "\n") + text;
        }
    }
    return false;
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shared = &Shared::Get();
        window = new MainWindow(BRect(50, 50, 849, 649));
        window_messenger = BMessenger(window);
        window_thread = window->Thread();
        quits_before = shared->app->CountMessages();
    }

    void TearDown() override
    {
        // A left-over alert would hold the window's thread.
        while (find_alert() != nullptr)
            alert_text();
        headless::wait_idle();
        // A test may have ended the window: it is found by token. Its thread
        // destroys the game on its way out, levels and current_dungeon with
        // them: the thread is waited for before the global is touched.
        if (window_messenger.LockTarget()) {
            window_thread = window->Thread();
            window->Quit();
        }
        EndOfWindowThread();
        current_dungeon = nullptr;
    }

    // Waits until the window's thread has ended (a window that went by
    // itself is still destroying its game when it stops answering).
    void EndOfWindowThread()
    {
        status_t result = B_OK;
        if (window_thread > 0 && window_thread != find_thread(nullptr))
            wait_for_thread(window_thread, &result);
    }

    // Generates a game as the new-game dialog does, from a known seed.
    void NewGame(int levels, uint32 seed = 1234)
    {
        srandom(seed);
        CreatureInfo* warrior = shared->creatures.FindCreature("Warrior");
        ASSERT_NE(warrior, nullptr) << "the creature plug-in is not in " DREKMOR_BUILD_DIR;
        Creature* player = warrior->Create();
        ASSERT_TRUE(window->Lock());
        window->Show();
        window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
        window->Generate(player, levels, 128);
        window->Unlock();
        ASSERT_TRUE(headless::wait_idle());
    }

    Dungeon* Level() { return current_dungeon; }
    Creature* Player() { return window->game->creatures.Find(1); }

    void Key(int32 raw, uint32 mods = 0, const char* bytes = nullptr)
    {
        headless::key(window, raw, bytes, mods);
        headless::wait_idle(2000000);
    }
    // For a key that ends in an alert: the window's thread waits in it.
    void KeyToAlert(int32 raw) { headless::key(window, raw, nullptr, 0); }

    // The newest lines of the message log, newest first.
    std::vector<std::string> Log(int count = 10)
    {
        std::vector<std::string> lines;
        window->Lock();
        for (int i = 0; i < count && i < InfoView::kLineCount; i++)
            if (window->info_view->lines[i] != nullptr)
                lines.push_back(window->info_view->lines[i]);
        window->Unlock();
        return lines;
    }

    // Every square of the current level that carries all of `flags`.
    std::vector<Pos> Squares(uint32 flags)
    {
        std::vector<Pos> found;
        window->Lock();
        Dungeon* level = Level();
        for (int y = 0; y < level->Height(); y++)
            for (int x = 0; x < level->Width(); x++)
                if ((level->TileAt(Pos(x, y, level->Level()))->flags & flags) == flags)
                    found.push_back(Pos(x, y, level->Level()));
        window->Unlock();
        return found;
    }

    // Moves the player to a square of the current level (window locked).
    void PutPlayer(Pos where)
    {
        window->Lock();
        Creature* player = Player();
        Dungeon* level = Level();
        if (Tile* old = level->TileAt(player->pos))
            if (old->creature == 1)
                old->creature = 0;
        Tile* tile = level->TileAt(where);
        if (tile->creature != 0 && tile->creature != 1)
            MoveAway(tile->creature);
        tile->creature = 1;
        player->pos = where;
        window->Unlock();
    }

    // Takes every monster off the current level, so a walk goes as planned.
    void EmptyLevel()
    {
        window->Lock();
        Dungeon* level = Level();
        for (int32 i = 0; i < window->game->creatures.NumCreatures(); i++) {
            Creature* c = window->game->creatures.CreatureAt(i);
            if (c->id != 1 && c->pos.level == level->Level()) {
                if (Tile* t = level->TileAt(c->pos))
                    t->creature = 0;
                // Out of the game with what it carries, not parked off the
                // map: a loaded game holds no creature outside its level.
                while (uint32 item = c->inventory.ID(0)) {
                    c->inventory.Remove(item);
                    level->DeleteObject(item);
                }
                window->game->creatures.Remove(c);
                delete c;
                i--;
            }
        }
        window->Unlock();
    }

    // Positions of every creature on the current level but the player.
    std::vector<std::pair<uint32, Pos>> Monsters()
    {
        std::vector<std::pair<uint32, Pos>> all;
        window->Lock();
        for (int32 i = 0; i < window->game->creatures.NumCreatures(); i++) {
            Creature* c = window->game->creatures.CreatureAt(i);
            if (c->id != 1 && c->pos.level == Level()->Level())
                all.push_back({c->id, c->pos});
        }
        window->Unlock();
        return all;
    }

    // Whether '_QRQ' went to the application since the test began.
    bool QuitPosted() { return shared->app->CountMessages() > quits_before; }

    Shared* shared = nullptr;
    MainWindow* window = nullptr;
    BMessenger window_messenger;
    // The thread of the window the test plays in: the game and its levels
    // are destroyed on it when the window goes.
    thread_id window_thread = -1;
    int32 quits_before = 0;

private:
    void MoveAway(uint32 id)
    {
        Creature* c = window->game->creatures.Find(id);
        if (Tile* t = Level()->TileAt(c->pos))
            t->creature = 0;
        c->pos = Pos(-1, -1, 0);
    }
};

} // namespace game_test
