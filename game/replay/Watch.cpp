// SPDX-License-Identifier: MIT
// Watching a recording in the game's own window.
//
// The window is the game's, with its views; a thread of the watch plays the
// recording into it one turn at a time at the speed chosen, holding the
// window's lock only while a turn is played. The window's input goes to the
// watch (watch_input) and never to the game: Space pauses, + and - set the
// speed, '.' and ',' step a turn, Home and End, a click on the bar under the
// view seeks, Escape leaves. Seeking restores the nearest keyframe.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/MessageHistory.h"
#include "game/TravelWalk.h"
#include "game/replay/Recorder.h"
#include "game/replay/Replayer.h"

#include "game/DungeonKind.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/View.h"
#include "platform/kernel/OS.h"
#include "ui/Graphics.h"
#include "ui/InfoView.h"
#include "ui/MapView.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace replay {

namespace {

// ¼× to 64×, then as fast as the window draws; 1× is four turns a second.
constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 0};
constexpr int kSpeedCount = int(sizeof kSpeeds / sizeof kSpeeds[0]);
constexpr bigtime_t kTurnAtOne = 250000;
// Messages of the turns played the window may have still to handle.
constexpr int32 kQueueAhead = 64;

struct WatchState {
    std::atomic<int> speed {2};
    std::atomic<bool> paused {false};
    // Turns to step while paused, forward or back: each key press counts,
    // however quickly they come.
    std::atomic<int> steps {0};
    std::atomic<int32> seek {-1};
    std::atomic<bool> quit {false};
    std::atomic<int32> turn {0};
    int32 total = 0;
};

WatchState* watching = nullptr;
MainWindow* watched = nullptr;
std::string watched_name;

// The window's title names the turn too, as the bar does: the desktop's
// task list shows where the watch is.
void show_turn_in_title(MainWindow* window, int32 turn, int32 total)
{
    window->SetTitle(("Drekmor - " + watched_name + " (recording): turn " + std::to_string(turn)
        + " of " + std::to_string(total))
                         .c_str());
}

// Markers in the window's queue, among the lines a seek's play sends: lines
// between the two are the loading's and go nowhere; at the second the log
// starts afresh.
constexpr uint32 kLogMuted = 'wLMu';
constexpr uint32 kLogAfresh = 'wLAf';
bool log_muted = false;

class ReplayBar : public BView {
public:
    explicit ReplayBar(BRect frame) : BView(frame, "ReplayBar", B_FOLLOW_NONE, B_WILL_DRAW) {}

    void Draw(BRect) override
    {
        BRect b = Bounds();
        SetHighColor(20, 20, 28);
        FillRect(b);
        const WatchState& w = *watching;
        const int32 turn = w.turn.load();
        float done = w.total > 0 ? float(turn) / float(w.total) : 0;
        SetHighColor(70, 110, 170);
        FillRect(BRect(b.left, b.top, b.left + done * b.Width(), b.bottom));
        char line[160];
        const double speed = kSpeeds[w.speed.load()];
        char speedText[32];
        if (speed == 0)
            snprintf(speedText, sizeof speedText, "as fast as it draws");
        else if (speed < 1)
            snprintf(speedText, sizeof speedText, "%s×", speed == 0.25 ? "¼" : "½");
        else
            snprintf(speedText, sizeof speedText, "%g×", speed);
        snprintf(line, sizeof line, "turn %ld of %ld   level %ld   %s%s", long(turn), long(w.total),
            long(level), speedText, w.paused.load() ? "   paused" : "");
        // A play that went another way than the recording stops there, and
        // says where.
        if (!problem.empty())
            snprintf(line, sizeof line, "%s", problem.c_str());
        SetHighColor(235, 235, 235);
        DrawString(line, BPoint(b.left + 6, b.bottom - 3));
    }

    int32 level = 1;
    std::string problem; // set and read under the window's lock
    bool problem_told = false;
};

ReplayBar* bar = nullptr;

bool on_input(BMessage* message)
{
    if (log_input(watched, message))
        return true;
    WatchState& w = *watching;
    switch (message->what) {
    case B_KEY_DOWN:
    case B_UNMAPPED_KEY_DOWN: {
        int32 key = 0;
        message->FindInt32("key", &key);
        const char* bytes = nullptr;
        message->FindString("bytes", &bytes);
        const char c = bytes != nullptr ? bytes[0] : 0;
        if (c == ' ')
            w.paused = !w.paused;
        else if (c == '+' || c == '=')
            w.speed = std::min(w.speed + 1, kSpeedCount - 1);
        else if (c == '-')
            w.speed = std::max(w.speed - 1, 0);
        else if (c == '.')
            w.steps += 1, w.paused = true;
        else if (c == ',')
            w.steps -= 1, w.paused = true;
        else if (key == RAW_KEY_HOME)
            w.seek = 0;
        else if (key == RAW_KEY_END)
            w.seek = w.total;
        else if (c == B_ESCAPE || key == RAW_KEY_ESCAPE)
            be_app->PostMessage(B_QUIT_REQUESTED);
        if (bar != nullptr)
            bar->Invalidate();
        return true;
    }
    case B_MOUSE_DOWN: {
        BPoint where;
        if (bar != nullptr && message->FindPoint("where", &where) == B_OK
            && bar->Frame().Contains(where)) {
            BRect f = bar->Frame();
            w.seek = int32(double(w.total) * double(where.x - f.left) / double(f.Width()) + 0.5);
        }
        return true;
    }
    case B_KEY_UP:
    case B_UNMAPPED_KEY_UP:
    case B_MOUSE_UP:
    case MSG_DRAG_OBJECT:
    case MSG_MAP_CLICK:
        return true;
    default:
        return false;
    }
}

} // namespace

bool log_input(MainWindow* window, BMessage* message)
{
    switch (message->what) {
    case kLogMuted:
        log_muted = true;
        return true;
    case kLogAfresh:
        log_muted = false;
        message_history().Clear();
        if (window != nullptr && window->info_view != nullptr)
            window->info_view->Clear();
        return true;
    case MSG_GAME_TEXT:
    case MSG_ANIMATION:
        return log_muted;
    default:
        return false;
    }
}

bool seek_with_log(MainWindow* window, Playback& play, int32 turn)
{
    window->PostMessage(kLogMuted);
    bool ok = play.Seek(std::max(0, turn - kLogTurns));
    window->PostMessage(kLogAfresh);
    while (ok && !play.Done() && play.v.turns < turn) {
        const int32 from = play.v.turns;
        while (!play.Done() && play.v.turns == from)
            play.Next();
    }
    return ok && play.v.what.empty();
}

namespace {

// One turn forward: the records up to and with the next step.
void forward(Playback& play)
{
    const int32 from = play.v.turns;
    while (!play.Done() && play.v.turns == from)
        play.Next();
}

void run_watch(MainWindow* window, const reading& r)
{
    WatchState& w = *watching;
    Playback play(window, r);
    // Escape or the close box ends the window in its own thread at any
    // moment: it is reached through its messenger, which finds it gone.
    const BMessenger messenger(window);
    if (messenger.LockTargetWithTimeout(B_INFINITE_TIMEOUT) != B_OK)
        return;
    // The first keyframe, then the watch starts there; the loading's lines
    // are no part of the game.
    window->PostMessage(kLogMuted);
    while (!play.Done() && play.v.turns == 0 && window->game->level_count() == 0)
        play.Next();
    window->PostMessage(kLogAfresh);
    show_turn_in_title(window, play.v.turns, w.total);
    window->Unlock();
    bigtime_t titled = 0;
    int32 titled_turn = play.v.turns;
    while (!w.quit) {
        if (messenger.LockTargetWithTimeout(B_INFINITE_TIMEOUT) != B_OK)
            return;
        // The lines and pictures of the turns played wait in the window's
        // queue with the viewer's input: played no faster than the window
        // takes them, a key is answered at once at any speed.
        if (window->CountMessages() > kQueueAhead) {
            window->Unlock();
            snooze(2000);
            continue;
        }
        int32 target = w.seek.exchange(-1);
        const int step = w.steps.exchange(0);
        if (step < 0)
            target = std::max(0, w.turn.load() + step);
        bool played = false;
        if (target >= 0) {
            seek_with_log(window, play, std::min(target, w.total));
            played = true;
        } else if ((!w.paused || step > 0) && !play.Done()
            && window->game->creatures.Find(1) != nullptr) {
            for (int n = 0; n < std::max(step, 1) && !play.Done(); n++)
                forward(play);
            played = true;
        }
        if (played) {
            w.turn = play.v.turns;
            if (bar != nullptr) {
                bar->level = window->game->current_level + 1;
                if (play.v.differs && !bar->problem_told) {
                    // The bar is narrow: the whole line goes to standard error.
                    fprintf(stderr, "Drekmor: %s\n", play.v.what.c_str());
                    std::string shown = play.v.what;
                    const size_t same = shown.find("; the same at");
                    if (same != std::string::npos && shown.back() == ')')
                        shown = shown.substr(0, same) + ")";
                    bar->problem = shown;
                    bar->problem_told = true;
                } else if (!play.v.differs) {
                    bar->problem_told = false;
                    bar->problem.clear();
                }
                bar->Invalidate();
            }
        }
        // Playing fast, a few times a second is enough for the title; paused
        // or at the end, it catches up at once.
        const bigtime_t now = system_time();
        if (titled_turn != play.v.turns
            && (w.paused || target >= 0 || step != 0 || play.Done() || now - titled >= 250000)) {
            show_turn_in_title(window, play.v.turns, w.total);
            titled = now;
            titled_turn = play.v.turns;
        }
        const double speed = kSpeeds[w.speed.load()];
        // As fast as it draws: each turn drawn before the next, under the
        // window's lock, as its own thread draws (never beside it).
        if (played && speed == 0)
            window->UpdateIfNeeded();
        window->Unlock();
        if (w.paused || play.Done())
            snooze(20000);
        else if (speed > 0)
            snooze(bigtime_t(double(kTurnAtOne) / speed));
        else
            // The window's thread takes its turn at the lock: the viewer's
            // keys are handled at once.
            snooze(1000);
    }
}

} // namespace

int watch_replay_main(const char* path)
{
    bytes data;
    reading r;
    if (!open_recording(path, &data, &r))
        return 1;
    const std::vector<std::string> folders = plugin_folders();
    // The watched game ends as it ended, and leaves no record, morgue or
    // kept game of the player's behind.
    char folder[] = "/tmp/drekmor-watch-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        perror("Drekmor: mkdtemp");
        return 1;
    }
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_STATE_HOME", folder, 1);
    set_recording_enabled(false);

    BApplication* app = new BApplication("application/x-vnd.drekmor-watch");
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    if (!load_recording_kinds(r, folders, &creatures, &objects))
        fprintf(stderr, "Drekmor: the pictures' folder is missing\n");
    Graphics graphics;
    g_graphics = &graphics;
    travel_step_delay = 0;
    animation_pause = 0;

    WatchState state;
    watching = &state;
    Playback count(nullptr, r);
    state.total = count.Turns();

    MainWindow* window = new MainWindow(BRect(50, 50, 849, 649));
    window->Lock();
    watched_name = r.head.name;
    show_turn_in_title(window, 0, state.total);
    window->Setup(&graphics, &creatures, &objects);
    BRect view = window->dungeon_view->Frame();
    bar = new ReplayBar(BRect(view.left, view.bottom - 15, view.right, view.bottom));
    window->AddChild(bar);
    watched = window;
    watch_input = on_input;
    window->Show();
    window->Unlock();

    std::thread player(run_watch, window, std::cref(r));
    app->Run();
    state.quit = true;
    player.join();
    fflush(stdout);
    _exit(0);
}

} // namespace replay
