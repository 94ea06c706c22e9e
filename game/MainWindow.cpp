// SPDX-License-Identifier: MIT
// The game controller: a new game, the current level, message routing.
//
// current_dungeon is written here and by the loader only, with the window
// locked; everybody else reads it without a lock. The levels are the game's,
// index i holding level number i + 1, all generated before play starts.
#include "game/MainWindow.h"

#include "core/GameMessage.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/ContinueFile.h"
#include "game/DkSettings.h"
#include "game/DungeonKind.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/KeyBindings.h"
#include "game/MainWindowPanels.h"
#include "game/MainWindowSave.h"
#include "game/MessageHistory.h"
#include "game/Morgue.h"
#include "game/PadInput.h"
#include "game/replay/Recorder.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/kernel/OS.h"
#include "platform/storage/FilePanel.h"
#include "ui/GroundView.h"
#include "ui/InfoView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace {

void show_alert(const char* title, const char* text)
{
    BAlert* alert = new BAlert(title, text, "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->Go();
}

// Free floor for a creature: no rock, no door, nobody there.
bool is_free_floor(const Tile* tile)
{
    return tile != nullptr && !(tile->flags & (tile_rock | tile_door)) && tile->creature == 0;
}

// Moves whoever stands on the square to the nearest free floor square, so the
// player arriving there never shares it. Rings grow outward; within a ring the
// closest square wins, the first in scan order on a tie.
void clear_square(Dungeon* level, Pos where)
{
    Tile* tile = level->TileAt(where);
    if (tile == nullptr || tile->creature == 0 || tile->creature == 1)
        return;
    Creature* occupant = level->FindCreature(tile->creature);
    int reach = level->Width() > level->Height() ? level->Width() : level->Height();
    for (int r = 1; r <= reach; r++) {
        Pos best;
        int bestDist = INT_MAX;
        for (int y = where.y - r; y <= where.y + r; y++) {
            for (int x = where.x - r; x <= where.x + r; x++) {
                if (x != where.x - r && x != where.x + r && y != where.y - r && y != where.y + r)
                    continue;
                Pos p(x, y, where.level);
                int d = (x - where.x) * (x - where.x) + (y - where.y) * (y - where.y);
                if (d < bestDist && is_free_floor(level->TileAt(p))) {
                    best = p;
                    bestDist = d;
                }
            }
        }
        if (bestDist != INT_MAX) {
            level->TileAt(best)->creature = tile->creature;
            if (occupant != nullptr)
                occupant->pos = best;
            tile->creature = 0;
            return;
        }
    }
}

} // namespace

const Object* winning_item(Creature* player)
{
    Dungeon* level = current_dungeon;
    if (player == nullptr || level == nullptr)
        return nullptr;
    for (const IdSet* held : {&player->inventory, &player->equipment})
        for (int i = 0; uint32 id = held->ID(i); i++)
            if (Object* object = level->FindObject(id); object != nullptr && object->WinsGame())
                return object;
    return nullptr;
}

void MainWindow::Setup(Graphics* g, CreatureInfoSet* creatureInfos, ObjectInfoSet* objectInfos)
{
    game->graphics = g;
    game->creature_infos = creatureInfos;
    game->object_infos = objectInfos;
}

bool MainWindow::HasGame() const
{
    return game->level_count() > 0;
}

void MainWindow::Generate(Creature* player, int count, int size)
{
    player->id = 1;
    game->creatures.Add(player, false);

    game->AddLevels(count);
    set_dungeon_depth(count);
    for (int i = 0; i < count; i++)
        game->levels[i].Generate(player, i + 1, size, size);
    // The hero comes in from above: the first level's up-stairs.
    SetCurrentDungeon(&game->levels[0], true);
    // The class's own start (its first items), once the level is there.
    player->Start();
    if (player_view != nullptr) {
        if (player->inventory.ID(0) != 0 || player->equipment.ID(0) != 0)
            player_view->Refill();
        player_view->Update();
    }
    // The start square's items can be picked up before the first turn.
    if (ground_view != nullptr)
        ground_view->Update();
    start_record(&game->record, *player, count, 1, false);
    game->record.extended = dungeon_in_use(game->creature_infos) == dungeon_kind::extended;
    watch_record(&game->record);
    saved_turns = 0;
    replay::game_started(*game);
}

void MainWindow::SetCurrentDungeon(Dungeon* level, bool deeper)
{
    Lock();
    Creature* player = game->creatures.Find(1);
    if (player != nullptr && current_dungeon != nullptr) {
        Tile* left = current_dungeon->TileAt(player->pos);
        if (left != nullptr && left->creature == 1)
            left->creature = 0;
    }

    current_dungeon = level;
    player = level->FindCreature(1);

    // Stairs lead to stairs: going down arrives on the level's way back up,
    // climbing on the way down it came by, so F2 again returns at once.
    uint32 wanted = deeper ? tile_stairs_up : tile_stairs_down;
    Pos stairs;
    bool found = false;
    for (int y = 0; y < level->Height(); y++) {
        for (int x = 0; x < level->Width(); x++) {
            Tile* tile = level->TileAt(Pos(x, y, level->Level()));
            if (tile != nullptr && (tile->flags & wanted)) {
                stairs = Pos(x, y, level->Level());
                found = true;
            }
        }
    }

    if (player != nullptr) {
        if (found) {
            clear_square(level, stairs);
            level->TileAt(stairs)->creature = 1;
            player->pos = stairs;
        }
        game->creatures.LevelChanged(player);
        // What was in sight when the player last left is not in sight now:
        // the squares and creatures of that visit would show as seen.
        level->ClearLit();
        level->DoLOS(player->pos, player->SightRange(), tile_lit | tile_seen, none);
    }
    if (dungeon_view != nullptr && player != nullptr) {
        dungeon_view->ScrollToPlayer();
        dungeon_view->UpdateMap();
    }
    Unlock();
}

void MainWindow::SetCurrentDungeon(int index)
{
    if (index < 0) {
        // What the player brings out may win the game.
        const Object* prize = winning_item(game->creatures.Find(1));
        const std::string prizeName
            = prize != nullptr && prize->description != nullptr ? prize->description : "the prize";
        // Leaving ends the game for good: ask first. Enter is Stay.
        const std::string question = prize != nullptr
            ? "Leave the dungeon with " + prizeName + "? You win the game."
            : std::string("Leave the dungeon? The game ends.");
        BAlert* ask = new BAlert("Leave the dungeon", question.c_str(), "Leave", "Stay", nullptr,
            B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        ask->SetShortcut(0, 'l');
        ask->SetShortcut(1, 's');
        if (ask->Go() != 0)
            return;
        if (prize != nullptr) {
            game->record.won = true;
            game->record.won_with = prizeName;
            // Into the log at once, so the morgue's last lines and the
            // window behind the alert have it.
            const std::string line = "You escape with " + prizeName + ". You have won!";
            BMessage logged(MSG_GAME_TEXT);
            logged.AddString("msg", line.c_str());
            logged.AddInt32("mode", int32(TextMode::bold));
            logged.AddData("color", RAW_TYPE_CODE, &std_txt, sizeof(std_txt), true, 1);
            MessageReceived(&logged);
            UpdateIfNeeded();
        }
        end_game_record(*game, false);
        replay::game_ended(*game, replay::end_left);
        game_finished(this);
        if (prize != nullptr)
            show_alert(
                "You have won", ("You escape with " + prizeName + ". You have won!").c_str());
        else
            show_alert("Exit dungeon", "You exit the dungeon");
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        return;
    }
    if (index >= game->level_count()) {
        show_alert("Change level", "The stairs are blocked..");
        return;
    }
    const bool deeper = index > game->current_level;
    SetCurrentDungeon(&game->levels[index], deeper);
    game->current_level = index;
    replay::level_changed(index);
    record_level(game->record, index + 1);
    char line[64];
    snprintf(line, sizeof line, deeper ? "You go down to level %d." : "You climb up to level %d.",
        int(index + 1));
    game_message(Pos(-1, -1, -1), line, TextMode::plain, std_txt);
    // The panels still show the square left behind, and the view may not have
    // scrolled: refresh everything for the arrival square.
    PostMessage(MSG_UPDATE);
}

// Input that would act on the game behind a file panel: every key but the
// window's own shortcuts, and every press of a mouse button.
bool MainWindow::HeldBackByPanel(BMessage* message)
{
    bool keyDown = message->what == B_KEY_DOWN || message->what == B_UNMAPPED_KEY_DOWN;
    bool input = keyDown || message->what == B_KEY_UP || message->what == B_UNMAPPED_KEY_UP
        || message->what == B_MOUSE_DOWN || message->what == B_MOUSE_UP;
    if (!input || !file_panel_showing(this))
        return false;
    if (message->what == B_KEY_DOWN) {
        int32 mods = 0;
        const char* bytes = "";
        message->FindInt32("modifiers", &mods);
        message->FindString("bytes", &bytes);
        if ((uint32(mods) & B_COMMAND_KEY) && bytes[0] > 0
            && HasShortcut(uint32(tolower(bytes[0])), uint32(mods)))
            return false;
    }
    // A click on the game means the panel: bring it to the front (and the
    // keyboard with it). A key only goes nowhere, so it never types into
    // the panel's name field by surprise.
    if (message->what == B_MOUSE_DOWN)
        (save_panel->IsShowing() ? save_panel : open_panel)->Show();
    return true;
}

void MainWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Watching a recording, nothing the viewer presses reaches the game.
    if (replay::watch_input != nullptr && replay::watch_input(message))
        return;
    if (pad == nullptr)
        pad = std::make_unique<PadInput>(this);
    if (pad->Handle(message))
        return;
    Route(message, handler);
    // What the player holds changed without a turn: an item moved.
    if (HasGame())
        replay::input_handled(*game);
}

void MainWindow::Route(BMessage* message, BHandler* handler)
{
    if (HeldBackByPanel(message))
        return;
    // Keys that type nothing (F2, the cursor keys) arrive as '_UKD'.
    bool key = message->what == B_KEY_DOWN || message->what == B_UNMAPPED_KEY_DOWN;
    // A key or a press during a walk only ends the walk.
    if ((key || message->what == B_MOUSE_DOWN) && dungeon_view != nullptr
        && dungeon_view->StopTravel())
        return;
    if (key && dungeon_view != nullptr) {
        int32 code = 0;
        if (message->FindInt32("key", &code) == B_OK && is_bound_key(code)) {
            dungeon_view->MessageReceived(message);
            return;
        }
        // The extra keys go the same way, unless a command key makes them a
        // shortcut.
        if (is_extra_key(message)) {
            dungeon_view->MessageReceived(message);
            return;
        }
    }
    if (message->what == MSG_ANIMATION && dungeon_view != nullptr) {
        dungeon_view->MessageReceived(message);
        return;
    }
    BWindow::DispatchMessage(message, handler);
}

void MainWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case MSG_TOGGLE_MAP:
        ToggleMap();
        break;
    case MSG_LEVEL_UP:
        if (HasGame())
            SetCurrentDungeon(game->current_level - 1);
        break;
    case MSG_LEVEL_DOWN:
        if (HasGame())
            SetCurrentDungeon(game->current_level + 1);
        break;
    case MSG_REDRAW:
        if (dungeon_view != nullptr)
            dungeon_view->Invalidate();
        if (map_view != nullptr)
            map_view->Invalidate();
        break;
    case MSG_UPDATE:
        // An item's use may have killed the player, outside any turn.
        if (HasGame() && !game->finished && game->creatures.Find(1) == nullptr
            && dungeon_view != nullptr)
            dungeon_view->PlayerGoneOutsideATurn();
        // A scroll read or a blow may have put the player far from the view.
        if (take_player_teleport() && dungeon_view != nullptr)
            dungeon_view->ScrollToPlayer();
        // A new turn: the log shows its newest lines again.
        if (info_view != nullptr)
            info_view->ScrollToNewest();
        if (player_view != nullptr)
            player_view->MessageReceived(message);
        if (ground_view != nullptr)
            ground_view->MessageReceived(message);
        if (dungeon_view != nullptr)
            dungeon_view->Invalidate();
        // The map takes in what this turn's sight found (the step's own
        // refresh came before it), and is drawn again only when it changed.
        if (dungeon_view != nullptr && map_view != nullptr)
            dungeon_view->UpdateMap();
        if (map_view != nullptr)
            map_view->Refresh();
        break;
    case MSG_GAME_TEXT:
        message_history().Add(message);
        if (info_view != nullptr)
            info_view->MessageReceived(message);
        if (dungeon_view != nullptr) {
            const char* text = nullptr;
            message->FindString("msg", &text);
            dungeon_view->LineLogged(text);
        }
        break;
    case MSG_OPEN_SAVE_PANEL:
        // Nothing to save before a game exists. A save asked for by hand is
        // only a save, whatever the quit before it chose.
        quit_after_save = false;
        if (save_panel != nullptr && HasGame())
            show_save_panel(this);
        break;
    case MSG_OPEN_LOAD_PANEL:
        if (open_panel != nullptr)
            show_open_panel(this);
        break;
    case MSG_SAVE_GAME: {
        const std::string before = game_file;
        game_file.clear();
        save_game_as(this, message);
        const bool saved = !game_file.empty();
        if (!saved)
            game_file = before;
        // Saved where the player chose, instead of being kept: the quit goes on.
        if (saved && quit_after_save) {
            quit_after_save = false;
            keep_settled = true;
            PostMessage(B_QUIT_REQUESTED);
        }
        break;
    }
    case MSG_LOAD_GAME:
        // The loaded game comes with its record (MainWindowSave.cpp).
        load_game_from(this, message);
        break;
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

bool MainWindow::QuitRequested()
{
    if (!keep_settled && needs_keeping(this)) {
        // The application asks from its own thread (a signal, the last
        // window closing): a question, if one is needed, is asked in ours.
        if (find_thread(nullptr) != Thread()) {
            if (!(quit_after_save && save_panel != nullptr && save_panel->IsShowing()))
                PostMessage(B_QUIT_REQUESTED);
            return false;
        }
        // The save panel is the answer still awaited.
        if (quit_after_save && save_panel != nullptr && save_panel->IsShowing())
            return false;
        if (!KeepOrAsk())
            return false;
    }
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    return true;
}

bool MainWindow::KeepOrAsk()
{
    for (;;) {
        const std::string why = keep_for_continue(this);
        if (why.empty()) {
            keep_settled = true;
            return true;
        }
        fprintf(stderr, "Drekmor: the game could not be kept to continue: %s\n", why.c_str());
        const std::string text = "The game could not be kept to continue: " + why
            + ".\n\nRetry, save it in a file of your choice, or quit and lose it.";
        // Enter is Retry: nothing is lost by it.
        BAlert* ask = new BAlert("Quit", text.c_str(), "Quit without keeping", "Save as\u2026",
            "Retry", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        ask->SetShortcut(0, 'q');
        ask->SetShortcut(1, 's');
        ask->SetShortcut(2, 'r');
        set_quit_question_open(true);
        const int32 answer = ask->Go();
        set_quit_question_open(false);
        switch (answer) {
        case 2:
            continue;
        case 1:
            quit_after_save = true;
            if (save_panel != nullptr)
                show_save_panel(this);
            return false;
        case 0:
            keep_settled = true;
            return true;
        default:
            // The alert was ended from outside (the program told to quit
            // again): the window stays and the next request asks again.
            return false;
        }
    }
}

void MainWindow::Zoom(BPoint origin, float, float)
{
    MoveTo(origin);
}

MainWindow::~MainWindow()
{
    if (HasGame() && !game->finished)
        replay::game_ended(*game, replay::end_kept);
    // A window ended without being asked (Quit()) still keeps its game.
    if (!keep_settled) {
        const std::string why = keep_for_continue(this);
        if (!why.empty())
            fprintf(stderr, "Drekmor: the game could not be kept to continue: %s\n", why.c_str());
    }
    DkSettings settings("Drekmor.settings");
    BRect frame = Frame();
    settings.SetBRect("mainwindow_rect", &frame);
    int32 w = 0, h = 0;
    if (OwnSize(&w, &h))
        DkTextSettings().Set({{kWindowSizeKey, std::to_string(w) + "x" + std::to_string(h)}});

    delete save_panel;
    delete open_panel;
    save_panel = nullptr;
    open_panel = nullptr;
    // The game goes next: its levels (none stays current), the object set,
    // then the creature set.
}
