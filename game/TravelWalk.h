// SPDX-License-Identifier: MIT
// The state of a walk of many turns (travel to a square, exploring), kept by
// the dungeon view between its steps.
//
// A walk is a chain of step messages to the view. Between two steps the
// window's loop is free, so a key or a click typed meanwhile is handled
// before the next step and ends the walk: each step message carries the
// walk's serial, and a step of a walk that has ended is ignored. The pause
// between steps, so the walk is seen, is kept by StepClock's own thread,
// which only posts the next step when the pause is over.
#pragma once

#include "core/misc.h"
#include "platform/app/Messenger.h"
#include "platform/support/SupportDefs.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class Dungeon;

// A step of the walk with "serial", to the dungeon view.
constexpr uint32 MSG_TRAVEL_STEP = 'trSt';

// The pause between two steps of a walk; 0 posts the next step at once.
extern bigtime_t travel_step_delay;

// Posts one message, after a pause, from a thread of its own.
class StepClock {
public:
    StepClock() = default;
    ~StepClock();
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;

    // Sends what with "serial" to target once delay has passed; replaces a
    // send still waiting.
    void Post(const BMessenger& target, uint32 what, int32 serial, bigtime_t delay);
    void Cancel();

private:
    void Run();

    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
    bool quit = false;
    bool armed = false;
    std::chrono::steady_clock::time_point due;
    BMessenger target;
    uint32 what = 0;
    int32 serial = 0;
};

struct TravelWalk {
    bool active = false;
    bool exploring = false;
    Pos goal;
    int32 serial = 0;
    // The plan: squares still to step on, the next one first, planned from
    // `planned_from`; planned again when the walk is elsewhere or the plan
    // no longer holds.
    std::vector<Pos> path;
    Pos planned_from;
    // Where a creature stood on the plan's next square: planned around from
    // then on while one stands there.
    std::vector<Pos> in_the_way;
    // Stairs not yet seen when the walk began: each is told of once, when it
    // comes into sight.
    std::vector<Pos> unseen_stairs;
    // Squares of `items_on` whose items a walk has stopped for or started
    // from: the player knows them, and a walk passes over them from then on.
    const Dungeon* items_on = nullptr;
    std::vector<Pos> items_known;
    StepClock clock;

    // The level whose monsters last had their turn, and the game's turn
    // count then. A hunting creature holds a path, a wandering one does not;
    // but only once the monsters have acted with the player where it is now
    // (not just after arriving or loading) does that tell them apart.
    const Dungeon* acted_on = nullptr;
    int32 acted_turn = -1;
};
