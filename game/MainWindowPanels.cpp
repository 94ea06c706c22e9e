// SPDX-License-Identifier: MIT
#include "game/MainWindowPanels.h"

#include "creatures/Creature.h"
#include "game/ContinueFile.h"
#include "game/DkSettings.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/Morgue.h"
#include "platform/interface/Alert.h"
#include "platform/storage/Directory.h"
#include "platform/storage/FilePanel.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Chooses the folder in which the save and load panels open, and keeps track of the file the
// running game belongs to. The two form a loop: a finished save or load reports its path to
// game_file_used, which keeps the folder in the window and in the settings, and the next panel
// shown starts from there. The remembered file is also handed to the save panel with its replace
// question. The window holds all the shared state; the settings only carry the folder over to the
// next run.
constexpr const char* kFolderKey = "panel_folder";

bool is_folder(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder last used, else the saves folder.
std::string panel_folder(MainWindow* window)
{
    if (window->panel_folder.empty()) {
        std::string stored;
        window->panel_folder = DkTextSettings().Get(kFolderKey, &stored) && is_folder(stored)
            ? stored
            : saves_folder();
    }
    // Checked at each opening, as the folder may have gone since. The window still remembers it,
    // so it is used again if it comes back.
    if (is_folder(window->panel_folder))
        return window->panel_folder;
    return saves_folder();
}

} // namespace

std::string drekmor_data_folder()
{
    BPath path;
    if (find_directory(B_USER_DATA_DIRECTORY, &path, true) != B_OK || path.Path() == nullptr)
        return std::string();
    return std::string(path.Path()) + "/drekmor";
}

std::string saves_folder()
{
    std::string data = drekmor_data_folder();
    if (data.empty())
        return data;
    std::string saves = data + "/saves";
    return create_directory(saves.c_str(), 0700) == B_OK ? saves : std::string();
}

void show_save_panel(MainWindow* window)
{
    BFilePanel* panel = window->save_panel;
    // Shown already: to the front, with what the player has chosen so far.
    if (panel->IsShowing()) {
        panel->Show();
        return;
    }
    std::string folder = panel_folder(window);
    if (!folder.empty())
        panel->SetPanelDirectory(folder.c_str());
    // Each game offers its player's name once; a name typed over it stays.
    if (window->offered_name_for != window->game.get()) {
        // Marked before the lookup, so a game without creature 1 is not tried again either.
        window->offered_name_for = window->game.get();
        if (const Creature* player = window->game->creatures.Find(1)) {
            std::string name = std::string(player->name) + ".dks";
            panel->SetSaveText(name.c_str());
        }
    }
    panel->SetConfirmReplace(true, window->game_file.c_str());
    panel->Show();
}

bool has_unsaved_turns(const MainWindow* window)
{
    // A finished game has nothing to lose. Otherwise, saved at turn 120, the game counts as
    // unsaved from turn 121 on.
    return window->HasGame() && !window->game->finished
        && window->game->record.turns > window->saved_turns;
}

void show_open_panel(MainWindow* window)
{
    if (window->open_panel->IsShowing()) {
        window->open_panel->Show();
        return;
    }
    // A load replaces the game in progress: turns played since its last save
    // would be lost without a word. Enter and Escape keep the game.
    if (has_unsaved_turns(window)) {
        BAlert* ask = new BAlert("Load a game",
            "Load another game? The game in progress has not been saved.", "Load", "Cancel",
            nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
        ask->SetShortcut(0, 'l');
        ask->SetShortcut(1, B_ESCAPE);
        // Go returns the index of the button: 0 is Load, and any other result leaves the panel
        // closed.
        if (ask->Go() != 0)
            return;
    }
    std::string folder = panel_folder(window);
    if (!folder.empty())
        window->open_panel->SetPanelDirectory(folder.c_str());
    window->open_panel->Show();
}

bool file_panel_showing(const MainWindow* window)
{
    // Both panels are null until the end of the window's constructor; until then the answer is
    // false.
    return (window->save_panel != nullptr && window->save_panel->IsShowing())
        || (window->open_panel != nullptr && window->open_panel->IsShowing());
}

void game_file_used(MainWindow* window, const char* path)
{
    // The continue file is nobody's save: it names no folder of the player's.
    std::string continuing = continue_file_path();
    char real[PATH_MAX];
    std::string file = realpath(path, real) != nullptr ? real : path;
    if (!continuing.empty()) {
        char realContinue[PATH_MAX];
        if (realpath(continuing.c_str(), realContinue) != nullptr && file == realContinue) {
            // Forgets the previous game's file too, while the panels' folder stays as it was.
            window->game_file.clear();
            return;
        }
    }
    window->game_file = file;
    size_t slash = file.rfind('/');
    // "/games/a.dks" gives "/games"; for "/a.dks" the slash is at 0 and the cut would be empty,
    // hence the root.
    std::string folder = slash == 0 ? std::string("/") : file.substr(0, slash);
    if (slash == std::string::npos || folder == window->panel_folder)
        return;
    window->panel_folder = folder;
    DkTextSettings().Set({{kFolderKey, folder}});
}
