// SPDX-License-Identifier: MIT
// Walks of many turns and the look line.
//
// A walk (travel to a square or to known stairs, exploring) plans again
// before every step over what the player knows then, so squares seen on the
// way and doors opened are used at once. Each step is the same step as a key
// press, one full turn. It plans through creatures, which move, but only
// ever steps on a free square: it never attacks.
//
// No walk starts or goes on while a hostile creature is in sight, and the
// line says which ("There is an orc nearby."). Hostile is what hunts the
// player; a creature that wanders, as a calm rat does, is passed by, but
// only once the monsters have had a turn with the player on the level.
// Stairs are told of as they first come into sight. A walk also ends at its
// goal, when the player is hurt, when a line other than a door's or the
// stairs' is logged, on items, and at any key or click (the main window
// sends those here first); it says why unless that is plain already.
//
// The look line names the square under the pointer, in the dungeon view or
// in the map, in a band along the bottom of the dungeon view. It is worked
// out whenever the view draws, so it follows what happens under a pointer
// that stays still.
#include "core/GameMessage.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "dungeon/Travel.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/Look.h"
#include "game/MainWindow.h"
#include "game/Morgue.h"
#include "game/TravelWalk.h"
#include "platform/app/Message.h"
#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Window.h"
#include "ui/MapView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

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

// The walk's news of stairs coming into sight.
constexpr char kStairsDownLine[] = "You see the stairs down.";
constexpr char kStairsUpLine[] = "You see the stairs up.";

std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// Whether the monsters of `level` have had their turn since the player came
// there (or the game was loaded): until then none has shown what it is about.
bool monsters_known(const TravelWalk& walk, const Dungeon& level, int32 turns)
{
    return walk.acted_on == &level && walk.acted_turn == turns;
}

// The creatures that have hurt the player in the game the view's window plays.
const std::set<uint32>& foes_of(const BView& view)
{
    static const std::set<uint32> none;
    const MainWindow* window = dynamic_cast<const MainWindow*>(view.Window());
    return window != nullptr && window->HasGame() ? window->game->record.foes : none;
}

// The turns of the game the view's window plays.
int32 turns_played(const BView& view)
{
    const MainWindow* window = dynamic_cast<const MainWindow*>(view.Window());
    return window != nullptr && window->HasGame() ? window->game->record.turns : 0;
}

// The nearest creature in sight that may attack: one that hunts (it holds
// a path) or has hurt the player, or any at all while the monsters have not
// shown which they are.
// A creature that only wanders, as a calm rat does, is passed by. Null when
// there is none.
Creature* nearest_hostile(
    Dungeon& level, const Creature& player, bool known, const std::set<uint32>& foes)
{
    if (level.creatures == nullptr)
        return nullptr;
    Creature* nearest = nullptr;
    int best = 0;
    for (int32 i = 0; i < level.creatures->NumCreatures(); i++) {
        Creature* c = level.creatures->CreatureAt(i);
        if (c == nullptr || c->id == 1 || c->pos.level != level.Level())
            continue;
        Tile* tile = level.TileAt(c->pos);
        if (tile == nullptr || tile->creature != c->id || !(tile->flags & tile_lit))
            continue;
        if (known && !c->HasPath() && foes.count(c->id) == 0)
            continue;
        const int steps
            = std::max(std::abs(c->pos.x - player.pos.x), std::abs(c->pos.y - player.pos.y));
        if (nearest == nullptr || steps < best) {
            nearest = c;
            best = steps;
        }
    }
    return nearest;
}

std::string nearby_line(const Creature& foe)
{
    return "There is " + creature_look_name(foe) + " nearby.";
}

// Plans the walk from `from` into walk.path; when there is none, the line
// that says why: what stands in the way, or that no way is known.
bool plan_walk(Dungeon& level, TravelWalk& walk, Pos from, std::string* why)
{
    auto find = [&](travel_blocks blocks) {
        return walk.exploring ? find_explore_path(level, from, walk.path, blocks)
                              : find_travel_path(level, from, walk.goal, walk.path, blocks);
    };
    const travel_blocks blocks {true, &walk.in_the_way};
    if (find(blocks))
        return true;
    *why = walk.exploring ? "Nothing left to explore here." : "You don't know a way there.";
    if (find(travel_blocks {false, nullptr})) {
        for (const Pos& square : walk.path) {
            if (!blocks_walk(level, from, square, blocks))
                continue;
            Tile* tile = level.TileAt(square);
            Creature* c = level.FindCreature(tile->creature);
            // What the player cannot see is not named.
            *why = c != nullptr && (tile->flags & tile_lit)
                ? capitalised(creature_look_name(*c)) + " is in the way."
                : "Something is in the way.";
            break;
        }
    }
    walk.path.clear();
    return false;
}

// The stairs of the level the player has not seen yet.
std::vector<Pos> unseen_stairs(Dungeon& level)
{
    std::vector<Pos> stairs;
    for (int y = 0; y < level.Height(); y++)
        for (int x = 0; x < level.Width(); x++) {
            const Tile& tile = level.tiles[y * level.Width() + x];
            if ((tile.flags & (tile_stairs_down | tile_stairs_up)) && !(tile.flags & tile_seen))
                stairs.push_back(Pos(x, y, level.Level()));
        }
    return stairs;
}

// Tells of the stairs of `unseen` that have come into sight, and forgets them.
void announce_stairs(Dungeon& level, std::vector<Pos>& unseen)
{
    for (size_t i = 0; i < unseen.size();) {
        Tile* tile = level.TileAt(unseen[i]);
        if (tile == nullptr || !(tile->flags & tile_seen)) {
            i++;
            continue;
        }
        say((tile->flags & tile_stairs_down) ? kStairsDownLine : kStairsUpLine);
        unseen.erase(unseen.begin() + std::ptrdiff_t(i));
    }
}

// Whether the items on `square` are news to the player's walks; a square
// asked about is not news again.
bool items_news(TravelWalk& walk, const Dungeon& level, Pos square)
{
    if (walk.items_on != &level) {
        walk.items_on = &level;
        walk.items_known.clear();
    }
    if (std::find(walk.items_known.begin(), walk.items_known.end(), square)
        != walk.items_known.end())
        return false;
    walk.items_known.push_back(square);
    return true;
}

// "You see here a sword and a health potion.", or "" for no item.
std::string items_line(Dungeon& level, const Tile& tile)
{
    std::vector<const char*> names;
    for (int i = 0; i < 9 && tile.ItemAt(i) != 0; i++)
        if (Object* item = level.FindObject(tile.ItemAt(i)))
            names.push_back(item->description != nullptr ? item->description : "something");
    if (names.empty())
        return "";
    std::string line = "You see here ";
    for (size_t i = 0; i < names.size(); i++) {
        if (i > 0)
            line += i + 1 == names.size() ? " and " : ", ";
        line += names[i];
    }
    return line + ".";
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
    if (!Travelling())
        return;
    // The walk's own news and a door it opens are no reason to stop.
    if (text != nullptr
        && (strcmp(text, kDoorOpensLine) == 0 || strcmp(text, kStairsDownLine) == 0
            || strcmp(text, kStairsUpLine) == 0))
        return;
    StopTravel();
}

void DungeonView::MonstersActed()
{
    if (walk == nullptr)
        walk = std::make_unique<TravelWalk>();
    walk->acted_on = current_dungeon;
    walk->acted_turn = turns_played(*this);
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
    const bool up = stairs == tile_stairs_up;
    Pos found;
    if (!find_known_stairs(*level, player->pos, stairs, &found)) {
        say(up ? "You don't know where the stairs up are."
               : "You don't know where the stairs down are.");
        return;
    }
    if (found == player->pos) {
        say(up ? "You are on the stairs up." : "You are on the stairs down.");
        return;
    }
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
    if (walk == nullptr)
        walk = std::make_unique<TravelWalk>();
    if (Creature* foe = nearest_hostile(
            *level, *player, monsters_known(*walk, *level, turns_played(*this)), foes_of(*this))) {
        say(nearby_line(*foe).c_str());
        return;
    }
    walk->exploring = exploring;
    walk->goal = goal;
    walk->in_the_way.clear();
    std::string why;
    if (!plan_walk(*level, *walk, player->pos, &why)) {
        say(why.c_str());
        return;
    }
    walk->active = true;
    walk->planned_from = player->pos;
    if (Tile* here = level->TileAt(player->pos); here != nullptr && here->ItemAt(0) != 0)
        items_news(*walk, *level, player->pos);
    walk->unseen_stairs = unseen_stairs(*level);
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
    if (Creature* foe = nearest_hostile(
            *level, *player, monsters_known(*walk, *level, turns_played(*this)), foes_of(*this))) {
        StopTravel();
        say(nearby_line(*foe).c_str());
        return;
    }

    // The plan holds while the walk is where it expected to be, its next
    // square is still known ground with nobody on it, and an explored goal
    // still borders the unseen; planning anew each step would cost more than
    // the step.
    std::vector<Pos>& path = walk->path;
    if (!path.empty() && !is_free_square(*level, path.front()))
        walk->in_the_way.push_back(path.front());
    const bool holds = !path.empty() && player->pos == walk->planned_from
        && is_known_ground(*level, path.front()) && is_free_square(*level, path.front())
        && (!walk->exploring || is_next_to_unseen(*level, path.back()));
    if (!holds) {
        std::string why;
        if (!plan_walk(*level, *walk, player->pos, &why)) {
            StopTravel();
            say(why.c_str());
            return;
        }
    }
    const Pos next = path.front();
    Tile* tile = level->TileAt(next);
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
    announce_stairs(*level, walk->unseen_stairs);

    Tile* here = level->TileAt(player->pos);
    const bool arrived = !walk->exploring && player->pos == walk->goal;
    if (Creature* foe = nearest_hostile(
            *level, *player, monsters_known(*walk, *level, turns_played(*this)), foes_of(*this))) {
        StopTravel();
        say(nearby_line(*foe).c_str());
        return;
    }
    // A blow is in the log already, the goal and a refused step are plain
    // to see; new items are told.
    if ((!moved && !door) || player->hitpoints.current < hitpoints || arrived) {
        StopTravel();
        return;
    }
    if (moved && here != nullptr && here->ItemAt(0) != 0
        && items_news(*walk, *level, player->pos)) {
        StopTravel();
        const std::string items = items_line(*level, *here);
        if (!items.empty())
            say(items.c_str());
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
