// SPDX-License-Identifier: MIT
// The game's window and its controller.
//
// It owns the whole game state, one Game: the levels, the creature set and
// the object set. Its thread is the game loop: one message, one action at a
// time. Level generation runs in the new-game dialog's thread while that
// thread holds this window's lock.
//
// Construction and layout: MainWindowLayout.cpp. The controller (new game,
// changing levels, message routing): MainWindow.cpp. Saving and loading:
// MainWindowSave.cpp.
#pragma once

#include "game/DungeonKind.h"

#include "game/PadInput.h"
#include "platform/interface/Window.h"

#include <memory>
#include <string>

class BFile;
class BFilePanel;
class Creature;
class CreatureInfoSet;
class Dungeon;
class DungeonView;
class Game;
class GroundView;
class Graphics;
class InfoView;
class MapView;
class Object;
class ObjectInfoSet;
class PlayerView;

// The first item the player carries or wears that wins the game when it
// leaves the dungeon (Object::WinsGame); null when none does.
const Object* winning_item(Creature* player);

class MainWindow : public BWindow {
public:
    MainWindow(BRect frame);
    ~MainWindow() override;

    void Setup(Graphics* graphics, CreatureInfoSet* creatures, ObjectInfoSet* objects);
    void Generate(Creature* player, int levels, int size);
    void SetCurrentDungeon(Dungeon* level, bool deeper);
    void SetCurrentDungeon(int index);

    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;
    bool QuitRequested() override;
    void Zoom(BPoint origin, float width, float height) override;

    void Save(BFile* file);
    // Loads with the kinds in use, or with the other dungeon's when those
    // cannot read the file (DungeonKind.h); `first` is tried first.
    void Load(BFile* file);
    void Load(BFile* file, dungeon_kind first);

    // Shows or hides the map; the message log takes its place.
    void ToggleMap();
    // Whether `message` is input held back because a file panel is showing.
    bool HeldBackByPanel(BMessage* message);

    // True once a game has been generated or loaded.
    bool HasGame() const;

    BFilePanel* save_panel;
    BFilePanel* open_panel;
    DungeonView* dungeon_view;
    PlayerView* player_view;
    InfoView* info_view;
    MapView* map_view;
    GroundView* ground_view;
    // Never null: before the first game it has no levels.
    std::unique_ptr<Game> game;
    // The file this game was last loaded from or saved to (links followed),
    // the folder the panels open in, and the game whose name the save panel
    // last offered (MainWindowPanels.cpp).
    std::string game_file;
    std::string panel_folder;
    const Game* offered_name_for = nullptr;
    // The game record's turn count when this game was last saved, loaded or
    // started: loading over more turns than that asks first.
    int32 saved_turns = 0;
    // Why the last Load refused its file; empty after a load that succeeded.
    std::string load_failure;
    // Quitting: the game is kept, or the player chose not to keep it; and
    // the player chose to save it elsewhere first, the window quitting once
    // that save is done.
    bool keep_settled = false;
    bool quit_after_save = false;

    // The gamepad's look cursor, game menu and items mode; made at its first message.
    std::unique_ptr<PadInput> pad;

private:
    // DispatchMessage's routing, before the recorder looks at the result.
    void Route(BMessage* message, BHandler* handler);
    // Keeps the game for continuing, asking what to do when that fails;
    // true when the window may go.
    bool KeepOrAsk();
};
