// The game's window and its controller.
//
// It owns the whole game state: the levels, the creature set and the object
// set. Its thread is the game loop: one message, one action at a time. Level
// generation runs in the new-game dialog's thread while that thread holds this
// window's lock.
//
// Construction and layout: MainWindowLayout.cpp. The controller (new game,
// changing levels, message routing): MainWindow.cpp. Saving and loading:
// MainWindowSave.cpp.
#pragma once

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "platform/interface/Window.h"

class BFile;
class BFilePanel;
class CreatureInfoSet;
class Dungeon;
class DungeonView;
class GroundView;
class Graphics;
class InfoView;
class MapView;
class ObjectInfoSet;
class PlayerView;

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
    void Load(BFile* file);

    // Shows or hides the map; the message log takes its place.
    void ToggleMap();

    BFilePanel* save_panel;
    BFilePanel* open_panel;
    Dungeon* levels;
    DungeonView* dungeon_view;
    PlayerView* player_view;
    InfoView* info_view;
    MapView* map_view;
    GroundView* ground_view;
    int32 level_count;
    int32 current_level;
    Graphics* graphics;
    CreatureInfoSet* creature_infos;
    ObjectInfoSet* object_infos;
    CreatureSet creatures;
    ObjectSet objects;
};
