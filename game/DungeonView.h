// SPDX-License-Identifier: MIT
// The large picture of the current level: 32 x 32 squares, a window onto the
// level that scrolls in whole tiles and keeps the map centred on the same spot.
// It is also the main window's keyboard focus: the player's keys, item drops on
// the floor, animation and reload requests arrive at its MessageReceived.
//
// Drawing and scrolling live in DungeonView.cpp; the player's actions (keys,
// moves, stairs, drops) in DungeonViewActions.cpp; walks of many turns
// (travel, exploring) and the look line under the pointer in
// DungeonViewTravel.cpp.
#pragma once

#include "core/misc.h"
#include "game/KeyBindings.h" // key_bindings, which the view reads
#include "platform/interface/View.h"

#include <memory>
#include <string>
#include <vector>

class Dungeon;
class MapView;
class PlayerView;
struct TravelWalk;

// How long an animation stays on the square before play goes on (microseconds).
extern bigtime_t animation_pause;

// The line of a step into a closed door; a walk goes on through it.
inline constexpr char kDoorOpensLine[] = "The door opens with a screech..";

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
    // A player gone outside a turn (an item's use killed it) ends the game
    // as a death in a turn does; once.
    void PlayerGoneOutsideATurn();
    void Zoom(int step);
    void UpdateMap();
    void ModifyLight(float delta);
    void Animation(const char* name, Pos where);

    void PlayerMove(direction dir);
    void ClimbStairs();

    void MouseDown(BPoint where) override;
    void MouseUp(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

    // Walks of many turns, one step a message. None starts or goes on while
    // a hostile creature is in sight; each says in the log why it cannot
    // start, and why it ended unless that is plain (a key, a click, a logged
    // line, the goal reached).
    void TravelTo(Pos square);
    void TravelToStairs(uint32 stairs);
    void Explore();
    // Ends a walk; whether one was under way.
    bool StopTravel();
    bool Travelling() const;
    // A line reached the log; during a walk, anything but a door opening ends it.
    void LineLogged(const char* text);
    // The square the look line tells of; Pos() for none.
    void LookAt(Pos square);

    // The side of a square on screen, in pixels.
    static constexpr int kSquare = 32;

    // One step of drawing the view: a picture at the rectangle's corner, or
    // (no picture) a black fill of the rectangle.
    struct Stroke {
        BBitmap* bitmap;
        BRect rect;
        drawing_mode mode;
    };
    // A drawing of the view, composed now and put down now or later.
    struct Picture {
        std::vector<Stroke> strokes;
        BRect band; // the look line's, invalid for none
        std::string look;
        // Square by square, row by row: where each square's strokes start
        // (one more entry ends the last), from square (c0, r0) of the view.
        std::vector<uint32> squares;
        int32 c0 = 0, r0 = 0, columns = 0;
        // What the squares show: the level, at which scroll.
        const Dungeon* level = nullptr;
        int32 left = 0, top = 0;
        // Every square starts with a picture or fill that covers it whole,
        // and no picture reaches past its square: a square drawn alone then
        // looks as it does when the whole view is drawn.
        bool separable = true;

        // Square i's place in the view.
        BRect Square(size_t i) const
        {
            const float x = kSquare * float(c0 + int32(i) % columns);
            const float y = kSquare * float(r0 + int32(i) / columns);
            return BRect(x, y, x + kSquare - 1, y + kSquare - 1);
        }
    };

    MapView* map;
    int32 left;
    int32 top;
    int32 zoom;

private:
    void HandleKey(BMessage* message);
    // A key press's step without the Shift check: one full turn.
    void Step(direction dir);
    // Shift with a step key: the player faces that way, and no turn passes.
    void TurnInPlace(direction dir);
    // A replay plays the recorded steps and turns through the view itself.
    friend class ReplayDriver;
    void TravelStep(int32 serial);
    void StartWalk(bool exploring, Pos goal);
    // The monsters of the current level have just had their turn.
    void MonstersActed();
    // The player died in its turn: the end, once the turn's lines are shown.
    void PlayerGone();
    bool death_posted = false;
    // The square of the view at a point of it, or Pos().
    Pos SquareAt(BPoint where);
    // The square the look line tells of now, or Pos().
    Pos LookedAt();
    BRect LookRect();
    // The look line over `update`, if it is shown.
    void ComposeLook(BRect update, Picture* picture);
    void DrawLook(BRect band, const std::string& text);
    void Compose(BRect update, Picture* picture);
    void Paint(const Picture& picture);
    // Puts down the squares of `picture` that meet `area` (and the look line
    // with the squares under it, if it meets `area`) and notes them drawn over.
    void PaintPart(const Picture& picture, BRect area);
    // Puts down the squares of `now` that differ from `was` (the picture the
    // view shows), or that were drawn over since; the look line again when it
    // or a square under it changed.
    void PaintChanges(const Picture& was, const Picture& now);
    // The view was drawn over in `area`: its squares are drawn whole next time.
    void MarkDrawnOver(BRect area);
    // A whole picture was just put down: it is what the view shows now.
    void Shown(std::unique_ptr<Picture> picture);
    // A command of the key tables, run at once.
    void RunKey(uint32 command, int32 argument);
    void HandleDrop(BMessage* message);
    // After an item key: the panels and the floor show the move.
    void ItemMoved(bool moved);
    PlayerView* PlayerPanel();

    // 'd' was pressed: the next digit names the pack slot to drop.
    bool drop_asked = false;

    std::unique_ptr<TravelWalk> walk;
    // The level as the step left it, before the monsters' turn: put down whole
    // only when an animation comes before the view is drawn whole again,
    // since only a flash ever shows it; a part drawn before then shows it there.
    std::unique_ptr<Picture> before_monsters;
    // The whole view as last drawn, while nothing else has drawn over it;
    // where the view sits then, so a move or a resize starts afresh.
    std::unique_ptr<Picture> shown;
    std::vector<bool> drawn_over; // square by square, as in shown
    // Squares of several pictures, each put together once off screen and
    // then put down in one stroke; the same pixels as drawn layer by layer.
    struct Composites;
    std::unique_ptr<Composites> composites;
    void PaintStrokes(const Stroke* from, const Stroke* to);
    BRect shown_frame;
    BRect shown_window;
    // The look line's square: under look_point of this view, or given by the map.
    Pos look_square;
    BPoint look_point;
    bool look_in_view = false;
    // A left press that may end as a click: where, and on which square.
    bool pressed = false;
    BPoint press_point;
};
