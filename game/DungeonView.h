// The large picture of the current level: 32 x 32 squares, a window onto the
// level that scrolls in whole tiles and keeps the map centred on the same spot.
// It is also the main window's keyboard focus: the player's keys, item drops on
// the floor, animation and reload requests arrive at its MessageReceived.
//
// Drawing and scrolling live in DungeonView.cpp; the player's actions (keys,
// moves, stairs, drops) in DungeonViewActions.cpp.
#pragma once

#include "core/misc.h"
#include "game/KeyBindings.h" // key_bindings, which the view reads
#include "platform/interface/View.h"

class MapView;
class PlayerView;

class DungeonView : public BView {
public:
    DungeonView(BRect frame, MapView* map);
    ~DungeonView() override;

    void MessageReceived(BMessage* message) override;
    void AttachedToWindow() override;
    void Draw(BRect update) override;

    // The view's size in whole tiles.
    int Width();
    int Height();

    void Scroll(direction d);
    void ScrollTo(int x, int y);
    void ScrollToPlayer();
    void Zoom(int step);
    void UpdateMap();
    void ModifyLight(float delta);
    void Animation(const char* name, Pos where);

    void PlayerMove(direction dir);
    void ClimbStairs();

    MapView* map;
    int32 left;
    int32 top;
    int32 zoom;

private:
    void HandleKey(BMessage* message);
    // A command of the key tables, run at once.
    void RunKey(uint32 command, int32 argument);
    void HandleDrop(BMessage* message);
    // After an item key: the panels and the floor show the move.
    void ItemMoved(bool moved);
    PlayerView* PlayerPanel();

    // 'd' was pressed: the next digit names the pack slot to drop.
    bool drop_asked = false;
};
