// SPDX-License-Identifier: MIT
// The new-game dialog: number of levels, the player's class and name.
//
// It owns, for the whole run, the bitmap cache and the two kind registries
// with their plug-ins, and it creates the main window (hidden, its thread
// running). "Generate" makes the player and has the main window build the
// game while this thread holds the main window's lock. Destroying the dialog
// ends the game in order: the main window's thread first, then the plug-ins.
//
// A save file named at start-up comes as MSG_OPEN_GAME with "path" (absolute).
// It is loaded as the open panel's answer is; when that fails the user is
// told and the dialog comes back as if no file had been given.
// "Continue" (MSG_CONTINUE_GAME) does the same with the continue file, and
// is enabled only while that file reads as a save (ContinueFile.h); then it
// is the default button, so Enter goes back into the game left off, and
// "Generate" asks before it starts another (the kept game stays kept).
//
// The dialog opens on the choices of the last game it started (the project's
// settings file, DkSettings.h): its name, level count, dungeon and class, or
// the first class offered when that one is gone.
#pragma once

#include "game/DungeonKind.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Window.h"
#include "platform/support/String.h"

class BButton;
class BMenuField;
class BTextControl;
class CreatureInfoSet;
class Graphics;
class MainWindow;
class ObjectInfoSet;

inline constexpr uint32 MSG_OPEN_GAME = 'rgOF'; // new-game dialog: "path", a save file
inline constexpr uint32 MSG_CONTINUE_GAME = 'rgCN'; // new-game dialog: the game left off
// new-game dialog: a name of the name list, "name" (typing needs no keyboard then)
inline constexpr uint32 MSG_PICK_NAME = 'rgNm';
// new-game dialog: the dungeon menu, "dungeon" (0 classic, 1 extended)
inline constexpr uint32 MSG_SET_DUNGEON = 'rgDg';

class SetupWindow : public BWindow {
public:
    explicit SetupWindow(BRect frame);
    ~SetupWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    // Shows the dialog and asks it, as a player would, for a new game of
    // `playerClass` with one level and the name "Player" (for programs that
    // play without a person: the last person's choices are neither used nor
    // replaced).
    void ShowAndGenerate(const char* playerClass, dungeon_kind kind = dungeon_kind::classic);

    // Makes `kind` the dungeon of the next game: its kinds in use and its
    // classes in the menu. Extended without a plug-in in its folder stays
    // Classic, with an alert when `tell`. Answers whether `kind` is chosen.
    bool ChooseDungeon(dungeon_kind kind, bool tell);

    BMenuField* levels_field;
    BMenuField* class_field;
    // "Dungeon": Classic or Extended.
    BMenuField* dungeon_field;
    dungeon_kind dungeon = dungeon_kind::classic;
    BTextControl* name_field;
    // A few names to pick without typing (a gamepad), the default first.
    BMenuField* name_choice;
    BButton* generate_button;
    BButton* continue_button;
    MainWindow* main_window;
    thread_id main_thread;
    BMessenger main_messenger;
    int32 num_levels;
    BString player_class;
    CreatureInfoSet* creature_infos;
    ObjectInfoSet* object_infos;
    Graphics* graphics;
    // Whether starting a game keeps its choices for the next time.
    bool remember = true;

private:
    void StartGame();
    // The last game's choices, or the defaults where there are none.
    void ApplyRemembered();
    void ChooseLevels(int32 levels);
    // The class menu again from the kinds in use, the chosen class kept
    // when it is still offered, the first one otherwise.
    void FillClasses();
    // Keeps the choices of the game being started for the next time.
    void Remember();
    // Loads `path` into the main window; on failure an alert (about the
    // continue file when `continuing`) and the dialog again.
    void OpenGame(const char* path, bool continuing);
};
