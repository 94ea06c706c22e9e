// SPDX-License-Identifier: MIT
// Building the main window: the background, the five panels at their fixed
// frames, the shortcuts and the two file panels; and the map toggle.
//
// The steps run in a fixed order because later ones rely on earlier ones: the
// message log exists before game_messenger aims at the window, so no line is
// lost, and the map view exists before the dungeon view that keeps it in step.
#include "game/MainWindow.h"

#include "core/GameMessage.h"
#include "game/DkSettings.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/KeyBindings.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Bitmap.h"
#include "platform/storage/FilePanel.h"
#include "platform/translation/TranslationUtils.h"
#include "ui/GroundView.h"
#include "ui/InfoView.h"
#include "ui/MapView.h"
#include "ui/PlayerView.h"

#include <cstdio>
#include <string>

namespace {

constexpr BRect kPlayerFrame(18, 425, 501, 583);
constexpr BRect kInfoFrame(522, 192, 784, 405);
constexpr BRect kMapFrame(522, 17, 784, 175);
constexpr BRect kGroundFrame(522, 425, 784, 583);
constexpr BRect kDungeonFrame(18, 17, 501, 405);

// The size the window had on screen when the game last closed: it opens at
// it again (the frame shown at the largest size that fits, as when resized).
void open_at_kept_size(BWindow* window)
{
    std::string kept;
    int w = 0, h = 0;
    char more = 0;
    if (!DkTextSettings().Get(kWindowSizeKey, &kept)
        || sscanf(kept.c_str(), "%dx%d%c", &w, &h, &more) != 2 || w < 1 || h < 1 || w > 65536
        || h > 65536)
        return;
    window->SetOpeningSize(w, h);
}

} // namespace

MainWindow::MainWindow(BRect frame)
    : BWindow(frame, "Drekmor", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_WILL_ACCEPT_FIRST_CLICK,
        B_CURRENT_WORKSPACE),
      save_panel(nullptr), open_panel(nullptr), dungeon_view(nullptr), player_view(nullptr),
      info_view(nullptr), map_view(nullptr), ground_view(nullptr),
      game(std::make_unique<Game>(nullptr, nullptr, nullptr))
{
    load_key_bindings();
    open_at_kept_size(this);

    add_key_shortcuts(this, key_window, this);

    BBitmap* layout = BTranslationUtils::GetBitmap("gfx/murkel layout");
    BView* background = new BView(Bounds(), "", B_FOLLOW_NONE, B_WILL_DRAW);
    AddChild(background);
    if (layout != nullptr) {
        // The view keeps its own copy.
        background->SetViewBitmap(layout, B_FOLLOW_TOP + B_FOLLOW_LEFT, B_TILE_BITMAP);
        delete layout;
    }

    player_view = new PlayerView(kPlayerFrame);
    background->AddChild(player_view);

    info_view = new InfoView(kInfoFrame);
    background->AddChild(info_view);

    // From here on game messages reach the window and its log.
    game_messenger = BMessenger(this);

    map_view = new MapView(kMapFrame);
    background->AddChild(map_view);

    ground_view = new GroundView(kGroundFrame);
    background->AddChild(ground_view);

    dungeon_view = new DungeonView(kDungeonFrame, map_view);
    background->AddChild(dungeon_view);
    dungeon_view->MakeFocus(true);

    // The panels keep their own copies of the messenger and the messages.
    BMessenger self(this);
    BMessage saveMessage(MSG_SAVE_GAME);
    BMessage openMessage(MSG_LOAD_GAME);
    save_panel = new BFilePanel(
        B_SAVE_PANEL, &self, nullptr, 0, false, &saveMessage, nullptr, false, true);
    open_panel = new BFilePanel(
        B_OPEN_PANEL, &self, nullptr, 0, false, &openMessage, nullptr, false, true);

    Run();
}

void MainWindow::ToggleMap()
{
    if (map_view == nullptr || info_view == nullptr)
        return;
    // The log's bottom edge stays; its top moves by the map's height.
    const float height = map_view->Bounds().Height();
    DisableUpdates();
    if (map_view->Window() != nullptr) {
        info_view->MoveBy(0, -height);
        info_view->ResizeBy(0, height);
        map_view->RemoveSelf();
    } else {
        info_view->MoveBy(0, height);
        info_view->ResizeBy(0, -height);
        // Straight onto the window: the background covers it from (0, 0), so
        // the old frame is the same place.
        AddChild(map_view);
    }
    EnableUpdates();
}
