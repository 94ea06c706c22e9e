// SPDX-License-Identifier: MIT
// Walks of many turns and the look line.
//
// A walk (travel to a square or to known stairs, exploring) plans again
// before every step over what the player knows then, so squares seen on the
// way and doors opened are used at once. Each step is the same step as a key
// press, one full turn. A walk ends at its goal, and at once when something
// needs the player: a monster comes into sight, the player is hurt, a line
// other than a door's is logged, the player steps on items, or any key or
// click arrives (the main window sends those here first). It never attacks:
// a creature in the way ends it.
//
// The look line names the square under the pointer, in the dungeon view or
// in the map, in a band along the bottom of the dungeon view. It is worked
// out whenever the view draws, so it follows what happens under a pointer
// that stays still.
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "dungeon/Travel.h"
#include "game/DungeonView.h"
#include "game/Look.h"
#include "game/TravelWalk.h"
#include "platform/app/Message.h"
#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "ui/MapView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

bigtime_t travel_step_delay = 40000;

namespace {

// A press and release farther apart than this is a drag, not a click.
constexpr float kClickSlop = 4.0f;

void say(const char* line)
{
    game_message(Pos(0, 0, 0), line, TextMode::plain, std_txt);
}

direction step_toward(Pos from, Pos to)
{
    const int dx = to.x > from.x ? 1 : (to.x < from.x ? -1 : 0);
    const int dy = to.y > from.y ? 1 : (to.y < from.y ? -1 : 0);
    static const direction steps[9]
        = {up_left, up, up_right, left, none, right, down_left, down, down_right};
    return steps[(dy + 1) * 3 + (dx + 1)];
}

// The monsters of the level standing on squares in sight, in set order.
std::vector<uint32> monsters_in_sight(Dungeon& level)
{
    std::vector<uint32> seen;
    if (level.creatures == nullptr)
        return seen;
    for (int32 i = 0; i < level.creatures->NumCreatures(); i++) {
        Creature* c = level.creatures->CreatureAt(i);
        if (c == nullptr || c->id == 1 || c->pos.level != level.Level())
            continue;
        Tile* tile = level.TileAt(c->pos);
        if (tile != nullptr && tile->creature == c->id && (tile->flags & tile_lit))
            seen.push_back(c->id);
    }
    return seen;
}

bool is_click(BPoint pressed, BPoint released)
{
    return std::fabs(pressed.x - released.x) <= kClickSlop
        && std::fabs(pressed.y - released.y) <= kClickSlop;
}

} // namespace

StepClock::~StepClock()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        quit = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void StepClock::Post(const BMessenger& to, uint32 code, int32 number, bigtime_t delay)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        target = to;
        what = code;
        serial = number;
        due = std::chrono::steady_clock::now() + std::chrono::microseconds(delay);
        armed = true;
        if (!thread.joinable())
            thread = std::thread([this] { Run(); });
    }
    wake.notify_all();
}

void StepClock::Cancel()
{
    std::lock_guard<std::mutex> hold(lock);
    armed = false;
}

void StepClock::Run()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!quit) {
        if (!armed) {
            wake.wait(hold);
            continue;
        }
        if (wake.wait_until(hold, due) != std::cv_status::timeout)
            continue; // cancelled, re-armed or quitting: look again
        if (!armed || std::chrono::steady_clock::now() < due)
            continue;
        armed = false;
        BMessenger to = target;
        BMessage message(what);
        message.AddInt32("serial", serial);
        // Not under the lock: the window may be cancelling at this moment.
        hold.unlock();
        to.SendMessage(&message);
        hold.lock();
    }
}

bool DungeonView::Travelling() const
{
    return walk != nullptr && walk->active;
}

bool DungeonView::StopTravel()
{
    if (!Travelling())
        return false;
    walk->active = false;
    walk->serial++;
    walk->clock.Cancel();
    return true;
}

void DungeonView::LineLogged(const char* text)
{
    if (Travelling() && (text == nullptr || strcmp(text, kDoorOpensLine) != 0))
        StopTravel();
}

void DungeonView::TravelTo(Pos square)
{
    StartWalk(false, square);
}

void DungeonView::Explore()
{
    StartWalk(true, Pos());
}

void DungeonView::TravelToStairs(uint32 stairs)
{
    Dungeon* level = current_dungeon;
    Creature* player = level != nullptr ? level->FindCreature(1) : nullptr;
    if (player == nullptr)
        return;
    Pos found;
    if (!find_known_stairs(*level, player->pos, stairs, &found)) {
        say(stairs == tile_stairs_up ? "You don't know where the stairs up are."
                                     : "You don't know where the stairs down are.");
        return;
    }
    if (found == player->pos)
        return;
    StartWalk(false, found);
}

void DungeonView::StartWalk(bool exploring, Pos goal)
{
    StopTravel();
    Dungeon* level = current_dungeon;
    Creature* player = level != nullptr ? level->FindCreature(1) : nullptr;
    if (player == nullptr || Window() == nullptr)
        return;
    if (!exploring && goal == player->pos)
        return;
    std::vector<Pos> path;
    bool found = exploring ? find_explore_path(*level, player->pos, path)
                           : find_travel_path(*level, player->pos, goal, path);
    if (!found) {
        say(exploring ? "Nothing left to explore here." : "You don't know a way there.");
        return;
    }
    if (walk == nullptr)
        walk = std::make_unique<TravelWalk>();
    walk->active = true;
    walk->exploring = exploring;
    walk->goal = goal;
    walk->in_sight = monsters_in_sight(*level);
    walk->path = std::move(path);
    walk->planned_from = player->pos;
    TravelStep(walk->serial);
}

void DungeonView::TravelStep(int32 serial)
{
    if (!Travelling() || serial != walk->serial)
        return;
    Dungeon* level = current_dungeon;
    Creature* player = level != nullptr ? level->FindCreature(1) : nullptr;
    if (player == nullptr || (!walk->exploring && walk->goal.level != level->Level())) {
        StopTravel();
        return;
    }

    // The plan holds while the walk is where it expected to be, its next
    // square is still known ground, and an explored goal still borders the
    // unseen; planning anew each step would cost more than the step.
    std::vector<Pos>& path = walk->path;
    const bool holds = !path.empty() && player->pos == walk->planned_from
        && is_known_ground(*level, path.front())
        && (!walk->exploring || is_next_to_unseen(*level, path.back()));
    if (!holds) {
        bool found = walk->exploring ? find_explore_path(*level, player->pos, path)
                                     : find_travel_path(*level, player->pos, walk->goal, path);
        if (!found) {
            if (walk->exploring)
                say("Nothing left to explore here.");
            StopTravel();
            return;
        }
    }
    const Pos next = path.front();
    Tile* tile = level->TileAt(next);
    // A walk never attacks, not even what it could not see.
    if (tile->creature > 1) {
        StopTravel();
        return;
    }
    const bool door = (tile->flags & (tile_door | tile_door_open)) == tile_door;
    const int32 hitpoints = player->hitpoints.current;

    Step(step_toward(player->pos, next));

    player = level->FindCreature(1);
    if (player == nullptr || !Travelling()) {
        StopTravel();
        return;
    }
    const bool moved = player->pos == next;
    if (moved)
        path.erase(path.begin());
    walk->planned_from = player->pos;
    std::vector<uint32> seen = monsters_in_sight(*level);
    bool newcomer = false;
    for (uint32 id : seen)
        newcomer
            |= std::find(walk->in_sight.begin(), walk->in_sight.end(), id) == walk->in_sight.end();
    walk->in_sight = std::move(seen);
    Tile* here = level->TileAt(player->pos);
    const bool arrived = !walk->exploring && player->pos == walk->goal;
    if ((!moved && !door) || player->hitpoints.current < hitpoints || newcomer || arrived
        || (moved && here != nullptr && here->ItemAt(0) != 0)) {
        StopTravel();
        return;
    }

    if (travel_step_delay <= 0) {
        BMessage message(MSG_TRAVEL_STEP);
        message.AddInt32("serial", walk->serial);
        Window()->PostMessage(&message, this);
    } else {
        walk->clock.Post(BMessenger(this), MSG_TRAVEL_STEP, walk->serial, travel_step_delay);
    }
}

Pos DungeonView::SquareAt(BPoint where)
{
    Dungeon* level = current_dungeon;
    if (level == nullptr || where.x < 0 || where.y < 0 || !Bounds().Contains(where))
        return Pos();
    Pos square(int(where.x) / kSquare + left, int(where.y) / kSquare + top, level->Level());
    return level->TileAt(square) != nullptr ? square : Pos();
}

void DungeonView::MouseDown(BPoint where)
{
    pressed = primary_press(this);
    press_point = where;
}

void DungeonView::MouseUp(BPoint where)
{
    const bool click = pressed && is_click(press_point, where);
    pressed = false;
    if (!click)
        return;
    Pos square = SquareAt(where);
    if (square.level != 0)
        TravelTo(square);
}

void DungeonView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
    const bool inside = (transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW);
    if (!inside || dragMessage != nullptr) {
        LookAt(Pos());
        return;
    }
    // The point, not the square: a walk scrolls the view under a still pointer.
    const Pos before = LookedAt();
    look_point = where;
    look_in_view = true;
    if (LookedAt() != before)
        Invalidate(LookRect());
}

void DungeonView::LookAt(Pos square)
{
    if (!look_in_view && square == look_square)
        return;
    look_in_view = false;
    look_square = square;
    Invalidate(LookRect());
}

Pos DungeonView::LookedAt()
{
    return look_in_view ? SquareAt(look_point) : look_square;
}

BRect DungeonView::LookRect()
{
    font_height height;
    be_plain_font->GetHeight(&height);
    const BRect bounds = Bounds();
    const float band = std::ceil(height.ascent + height.descent) + 6;
    return BRect(bounds.left, bounds.bottom - band, bounds.right, bounds.bottom);
}

void DungeonView::ComposeLook(BRect update, Picture* picture)
{
    Dungeon* level = current_dungeon;
    const Pos square = LookedAt();
    if (level == nullptr || square.level != level->Level())
        return;
    const BRect band = LookRect();
    if (!band.Intersects(update))
        return;
    std::string text = look_text(*level, square);
    if (text.empty())
        return;
    picture->band = band;
    picture->look = std::move(text);
}

void DungeonView::DrawLook(BRect band, const std::string& text)
{
    font_height height;
    be_plain_font->GetHeight(&height);
    SetFont(be_plain_font, B_FONT_ALL);
    SetDrawingMode(B_OP_ALPHA);
    SetBlendingMode(B_CONSTANT_ALPHA, B_ALPHA_OVERLAY);
    SetHighColor(0, 0, 0, 190);
    FillRect(band);
    SetHighColor(255, 255, 255, 255);
    DrawString(text.c_str(), BPoint(band.left + 6, band.bottom - 3 - height.descent));
}
