// SPDX-License-Identifier: MIT
// Real games, played through the window's inputs, leave recordings that play
// back the same: each way a game ends or goes on, checked by replaying the
// file into a second window. A recording whose inputs were changed names the
// turn where the game went another way.
#include "game/replay/Recorder.h"
#include "game/replay/Replayer.h"
#include "tests/game/GameFixture.h"

#include "core/GameMessage.h"
#include "game/ContinueFile.h"
#include "game/MainWindowSave.h"
#include "game/MessageHistory.h"
#include "game/Morgue.h"
#include "game/ScreenCheck.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "ui/IconView.h"
#include "ui/InfoView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace game_test;

namespace {

// Waits until the game has handled everything sent to it, answering the
// alerts it raises: however slow the build (a sanitizer's), never a time.
void settle()
{
    while (!wait_idle_answering()) {}
}

// Answers the next alert the game shows, once it shows one.
void answer(const char* typed)
{
    while (find_alert() == nullptr)
        snooze(10000);
    alert_text(nullptr, typed);
}

std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

replay::bytes file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return replay::bytes(std::istreambuf_iterator<char>(in), {});
}

// Rewrites the `nth` step of a recording to go another way.
replay::bytes with_other_step(replay::bytes file, int nth)
{
    size_t at = 0;
    int steps = 0;
    while (at + 9 <= file.size()) {
        uint32 length;
        memcpy(&length, &file[at + 1], 4);
        if (file[at] == replay::kind_step && steps++ == nth) {
            uint8& dir = file[at + 5 + 4];
            dir = uint8((dir + 4) % 8);
            uint32 check = replay::hash32(&file[at], 1);
            check = replay::hash32(&file[at + 5], length, check);
            memcpy(&file[at + 5 + length], &check, 4);
            break;
        }
        at += 9 + length;
    }
    return file;
}

class ReplayTest : public GameTest {
public:
    // The table's plays reach these through a pointer.
    using GameTest::KeyToAlert;
    using GameTest::Player;
    using GameTest::window;

    // Plays `file` into a window of its own, as --verify-replay does.
    replay::verdict Verify(const replay::bytes& file)
    {
        replay::reading r = replay::read_recording(file.data(), file.size());
        EXPECT_EQ(r.refused, "");
        replay::set_recording_enabled(false);
        MainWindow* player = new MainWindow(BRect(50, 50, 849, 649));
        BMessenger token(player);
        player->Lock();
        player->Show();
        player->Setup(&shared->graphics, &shared->creatures, &shared->objects);
        player->Unlock();
        replay::verdict v = replay::verify(player, r);
        settle();
        if (token.LockTarget())
            player->Quit();
        replay::set_recording_enabled(true);
        return v;
    }

    // Closes the game window, which ends its recording, and reads it.
    replay::bytes Finish()
    {
        std::string path = recording;
        EXPECT_NE(path, "");
        settle();
        if (window_messenger.LockTarget())
            window->Quit();
        current_dungeon = nullptr;
        return file_bytes(path);
    }

    void Start(int levels, uint32 seed)
    {
        NewGame(levels, seed);
        recording = replay::current_path();
    }
    std::string recording;

    // The program ends with the game kept, starts again in a new process
    // (another generator state) and continues it, or opens `file`.
    void QuitAndContinue(const std::string& file = continue_file_path())
    {
        window->Lock();
        window_thread = window->Thread();
        window->Quit();
        EndOfWindowThread();
        settle();
        srandom(31337);
        window = new MainWindow(BRect(50, 50, 849, 649));
        window_messenger = BMessenger(window);
        window_thread = window->Thread();
        window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
        window->Show();
        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
        BMessage load(MSG_LOAD_GAME);
        load.AddRef("refs", &ref);
        window->PostMessage(&load);
        settle();
        ASSERT_TRUE(window->HasGame());
    }

    // The files in a folder of the data folder.
    static std::vector<std::string> Recordings(const char* folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(getenv("XDG_DATA_HOME")) + "/drekmor/" + folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void Key(int32 raw, uint32 mods = 0, const char* bytes = nullptr)
    {
        headless::key(window, raw, bytes, mods);
        settle();
    }

    void Type(const char* text)
    {
        for (const char* c = text; *c != '\0'; c++) {
            char bytes[2] = {*c, '\0'};
            Key(0, 0, bytes);
        }
    }

    // Seeded steps in every direction, waits among them.
    void Wander(int count, uint32 seed, bool heal = true)
    {
        static const int32 keys[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
            RAW_KEY_KP_5, RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
        for (int i = 0; i < count && !window->game->finished; i++) {
            seed = seed * 1103515245u + 12345u;
            // A death's alert holds the window: answered, the test goes on.
            headless::key(window, keys[(seed >> 16) % 9]);
            settle();
            // Now and then the player turns on the spot instead.
            if ((seed >> 8) % 17 == 0) {
                headless::key(window, keys[(seed >> 4) % 9], nullptr, B_SHIFT_KEY);
                settle();
            }
            window->Lock();
            Creature* p = Player();
            // Kept alive as the soak bot keeps its player: a recorded input.
            if (p != nullptr && heal && p->hitpoints.current < std::min(25, p->hitpoints.max)) {
                p->hitpoints.current = p->hitpoints.max;
                replay::hitpoints_set(*p);
            }
            window->Unlock();
            if (p == nullptr)
                break;
        }
    }

    // Steps toward the nearest monster of the level until the player dies.
    void SeekDeath()
    {
        window->Lock();
        Creature* p = Player();
        if (p != nullptr) {
            p->hitpoints.current = 1;
            replay::hitpoints_set(*p);
        }
        window->Unlock();
        for (int i = 0; i < 3000; i++) {
            window->Lock();
            p = Player();
            int32 key = RAW_KEY_KP_5;
            if (p != nullptr) {
                Pos best;
                int32 nearest = 1 << 30;
                for (auto& [id, at] : Monsters()) {
                    int32 d = std::max(std::abs(at.x - p->pos.x), std::abs(at.y - p->pos.y));
                    if (at.x >= 0 && d < nearest)
                        nearest = d, best = at;
                }
                if (nearest < (1 << 30)) {
                    int sx = best.x > p->pos.x ? 1 : (best.x < p->pos.x ? -1 : 0);
                    int sy = best.y > p->pos.y ? 1 : (best.y < p->pos.y ? -1 : 0);
                    static const int32 pad[3][3] = {{RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9},
                        {RAW_KEY_KP_4, RAW_KEY_KP_5, RAW_KEY_KP_6},
                        {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3}};
                    key = pad[sy + 1][sx + 1];
                }
            }
            bool dead = p == nullptr;
            window->Unlock();
            if (dead)
                return;
            headless::key(window, key);
            settle();
        }
    }
};

TEST_F(ReplayTest, EveryWayAGameGoesPlaysBackTheSame)
{
    struct Case {
        const char* what;
        int levels;
        void (*play)(ReplayTest*);
        bool ends; // with an end record the game left by itself
    } cases[] = {
        {"steps, waits and turns", 2, [](ReplayTest* t) { t->Wander(700, 5); }, false},
        {"a death", 1,
            [](ReplayTest* t) {
                t->Wander(30, 6, false);
                t->SeekDeath();
            },
            true},
        {"leaving the dungeon", 1,
            [](ReplayTest* t) {
                // A few waits on the up-stairs the game began on, and up.
                for (int i = 0; i < 3; i++)
                    t->Key(RAW_KEY_KP_5);
                t->KeyToAlert(RAW_KEY_F2);
                answer("l");
                answer("\n");
            },
            true},
        {"the stairs and walks that stop", 3,
            [](ReplayTest* t) {
                for (int i = 0; i < 12; i++) {
                    t->Type("o");
                    t->Type(">");
                    t->Key(RAW_KEY_F2);
                    t->Wander(5, uint32(i));
                }
            },
            false},
        // A change told after it is made, on the turn a keyframe is due: the
        // keyframe must come before it, not hold it.
        {"healed on a keyframe's turn", 1,
            [](ReplayTest* t) {
                t->Wander(replay::kKeyframeInterval - 1, 11);
                t->Key(RAW_KEY_KP_5);
                EXPECT_EQ(replay::current_turn(), replay::kKeyframeInterval);
                t->window->Lock();
                Creature* p = t->Player();
                if (p != nullptr) {
                    p->hitpoints.max += 7;
                    replay::hitpoints_set(*p);
                }
                t->window->Unlock();
                t->Wander(5, 12);
            },
            false},
        // The level walked on since the last keyframe changed though the
        // player stands elsewhere at the next one: that keyframe holds it.
        {"a level left after a keyframe", 2,
            [](ReplayTest* t) {
                t->Wander(replay::kKeyframeInterval + 20, 13);
                // As the stairs key sends it, wherever the player stands.
                t->window->PostMessage(MSG_LEVEL_DOWN);
                settle();
                EXPECT_EQ(t->window->game->current_level, 1);
                t->Wander(replay::kKeyframeInterval, 14);
            },
            false},
        {"a quit and continue", 2,
            [](ReplayTest* t) {
                t->Wander(replay::kKeyframeInterval + 30, 15);
                const std::vector<std::string> before = ReplayTest::Recordings("replays");
                t->QuitAndContinue();
                EXPECT_EQ(replay::current_path(), t->recording);
                // None begun for the continued game is left behind.
                EXPECT_EQ(ReplayTest::Recordings("replays"), before);
                t->Wander(replay::kKeyframeInterval, 16);
            },
            false},
        // Opened from a file in a program that records nothing yet: a new
        // recording, begun from the loaded state.
        {"a game opened from a file", 2,
            [](ReplayTest* t) {
                t->Wander(60, 17);
                std::string file = std::string(getenv("XDG_DATA_HOME")) + "/opened.save";
                t->window->Lock();
                {
                    BFile out(file.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
                    t->window->Save(&out);
                }
                t->window->Unlock();
                t->Wander(20, 18);
                const std::string first = t->recording;
                t->QuitAndContinue(file);
                t->recording = replay::current_path();
                EXPECT_NE(t->recording, first);
                EXPECT_EQ(replay::current_turn(), 0);
                replay::bytes begun = file_bytes(t->recording);
                replay::reading r = replay::read_recording(begun.data(), begun.size());
                EXPECT_FALSE(r.head.seed_known);
                ASSERT_FALSE(r.records.empty());
                EXPECT_EQ(r.records[0].kind, replay::kind_keyframe);
                t->Wander(replay::kKeyframeInterval + 10, 19);
            },
            false},
        {"a load mid-game", 2,
            [](ReplayTest* t) {
                t->Wander(40, 8);
                std::string file = std::string(getenv("XDG_DATA_HOME")) + "/mid.save";
                t->window->Lock();
                {
                    BFile out(file.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
                    t->window->Save(&out);
                }
                t->window->Unlock();
                t->Wander(40, 9);
                t->window->Lock();
                {
                    BFile in(file.c_str(), B_READ_ONLY);
                    t->window->Load(&in);
                }
                t->window->Unlock();
                settle();
                t->Wander(600, 10);
            },
            false},
        {"item moves", 1,
            [](ReplayTest* t) {
                for (int i = 0; i < 40; i++) {
                    t->Wander(8, uint32(100 + i));
                    t->Type("g");
                    t->Type("w");
                    t->Type("q");
                    t->Type(i % 2 ? "d1" : "d2");
                    // A drag from the pack to the ground and back.
                    t->window->Lock();
                    InventoryView* page = t->window->player_view->inventory_page;
                    BPoint from = page->inventory[0]->ConvertToWindow(BPoint(15, 15));
                    BPoint to = t->window->dungeon_view->ConvertToWindow(BPoint(100, 100));
                    t->window->Unlock();
                    headless::drag_and_drop(t->window, from, t->window, to);
                    settle();
                }
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases)
            SetUp();
        Start(c.levels, 4242);
        const std::vector<std::string> morgues = Recordings("morgue");
        c.play(this);
        const int32 turns = replay::current_turn();
        replay::bytes file = Finish();
        replay::reading r = replay::read_recording(file.data(), file.size());
        ASSERT_FALSE(r.records.empty());
        EXPECT_EQ(r.records.back().kind, replay::kind_end);
        const uint8 why = r.records.back().payload.empty() ? 0 : r.records.back().payload[0];
        EXPECT_EQ(why == replay::end_died || why == replay::end_left, c.ends) << int(why);
        // A game that ended names its recording in its morgue file and scores.
        if (c.ends) {
            std::string morgue;
            for (const std::string& name : Recordings("morgue"))
                if (std::find(morgues.begin(), morgues.end(), name) == morgues.end())
                    morgue = file_text(
                        std::string(getenv("XDG_DATA_HOME")) + "/drekmor/morgue/" + name);
            EXPECT_NE(morgue.find("\nRecording: " + recording + "\n"), std::string::npos) << morgue;
            char* listed = nullptr;
            size_t size = 0;
            FILE* out = open_memstream(&listed, &size);
            print_scores(out, std::string(getenv("XDG_DATA_HOME")) + "/drekmor/scores.tsv");
            fclose(out);
            EXPECT_NE(std::string(listed).find("recording: " + recording + "\n"), std::string::npos)
                << listed;
            free(listed);
        }
        replay::verdict v = Verify(file);
        EXPECT_FALSE(v.differs) << v.what;
        EXPECT_TRUE(v.ended) << v.what;
        EXPECT_EQ(v.turns, turns);
        EXPECT_GT(turns, 0);
        if (&c + 1 != std::end(cases))
            TearDown();
    }
}

// The keyframe after a load is taken from the file's bytes, not from a save
// of the game: it must hold the very game loaded, every level, whether the
// level changed since the last keyframe or not.
TEST_F(ReplayTest, TheKeyframeOfALoadHoldsTheGameLoaded)
{
    Start(3, 2718);
    Wander(30, 21);
    const std::string file = std::string(getenv("XDG_DATA_HOME")) + "/kept.save";
    window->Lock();
    {
        BFile out(file.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        window->Save(&out);
    }
    window->Unlock();
    window->PostMessage(MSG_LEVEL_DOWN);
    settle();
    Wander(20, 22);
    replay::sections loaded;
    window->Lock();
    {
        BFile in(file.c_str(), B_READ_ONLY);
        window->Load(&in);
    }
    ASSERT_TRUE(replay::capture_state(*window->game, &loaded));
    window->Unlock();
    settle();
    // Played on at once: the steps come after the keyframe.
    Wander(5, 23);
    const int32 turns = replay::current_turn();
    replay::bytes bytes = Finish();
    replay::reading r = replay::read_recording(bytes.data(), bytes.size());
    size_t at = 0;
    for (size_t i = 0; i + 1 < r.records.size(); i++)
        if (r.records[i].kind == replay::kind_load)
            at = i + 1;
    ASSERT_GT(at, 0u);
    ASSERT_EQ(r.records[at].kind, replay::kind_keyframe);
    replay::sections state;
    ASSERT_TRUE(replay::rebuild_state(r.records, at, r.head.format, &state));
    ASSERT_EQ(state.size(), loaded.size() + 1);
    for (size_t i = 0; i < loaded.size(); i++)
        EXPECT_TRUE(state[i] == loaded[i]) << "section " << i;
    replay::verdict v = Verify(bytes);
    EXPECT_FALSE(v.differs) << v.what;
    EXPECT_EQ(v.turns, turns);
}

TEST_F(ReplayTest, AChangedInputNamesTheTurnWhereTheGameWentAnotherWay)
{
    Start(1, 99);
    Wander(1050, 3);
    replay::bytes file = Finish();
    replay::verdict same = Verify(file);
    ASSERT_FALSE(same.differs) << same.what;
    replay::verdict changed = Verify(with_other_step(file, 600));
    EXPECT_TRUE(changed.differs);
    EXPECT_EQ(changed.what.find("replay differs at turn 1000"), 0u) << changed.what;
    EXPECT_NE(changed.what.find("the same at turn 500"), std::string::npos) << changed.what;
}

// The log panel's newest lines, newest first.
std::vector<std::string> log_lines(MainWindow* window, int count)
{
    std::vector<std::string> lines;
    window->Lock();
    for (int i = 0; i < count && i < InfoView::kLineCount; i++)
        lines.push_back(window->info_view->lines[i] != nullptr ? window->info_view->lines[i] : "");
    window->Unlock();
    return lines;
}

MainWindow* log_window = nullptr;

// Catches a seek that shows the loading's lines in the log, or the lines of
// another turn: back and forth, the log is what the game showed then.
TEST_F(ReplayTest, ASeekShowsTheLogOfItsTurn)
{
    Start(1, 321);
    Wander(replay::kLogTurns + 100, 21);
    settle();
    const int32 at = replay::current_turn();
    const std::vector<std::string> then = log_lines(window, 25);
    ASSERT_FALSE(then[24].empty());
    Wander(40, 22);
    replay::bytes file = Finish();

    replay::reading r = replay::read_recording(file.data(), file.size());
    replay::set_recording_enabled(false);
    log_window = new MainWindow(BRect(50, 50, 849, 649));
    BMessenger token(log_window);
    log_window->Lock();
    log_window->Show();
    log_window->Setup(&shared->graphics, &shared->creatures, &shared->objects);
    replay::watch_input = [](BMessage* m) { return replay::log_input(log_window, m); };
    replay::Playback play(log_window, r);
    EXPECT_TRUE(replay::seek_with_log(log_window, play, at + 30));
    EXPECT_TRUE(replay::seek_with_log(log_window, play, at));
    log_window->Unlock();
    settle();
    EXPECT_EQ(play.v.turns, at);
    EXPECT_EQ(log_lines(log_window, 25), then);
    log_window->Lock();
    for (const history_line& line : message_history().lines)
        EXPECT_EQ(line.text.find("oad"), std::string::npos) << line.text;
    log_window->Unlock();
    replay::watch_input = nullptr;
    if (token.LockTarget())
        log_window->Quit();
    replay::set_recording_enabled(true);
}

TEST_F(ReplayTest, ARecordingCutShortPlaysToItsLastKeyframe)
{
    Start(1, 77);
    Wander(1100, 4);
    replay::bytes file = Finish();
    // Where the second keyframe's record ends: what a crash just after it leaves.
    replay::reading whole = replay::read_recording(file.data(), file.size());
    size_t at = 0, keyframes = 0, cut = 0;
    while (at + 9 <= file.size()) {
        uint32 length;
        memcpy(&length, &file[at + 1], 4);
        at += 9 + length;
        if (file[at - 9 - length] == replay::kind_keyframe && ++keyframes == 2)
            cut = at;
    }
    ASSERT_GT(cut, 0u);
    replay::bytes crashed(file.begin(), file.begin() + long(cut + 3));
    replay::verdict v = Verify(crashed);
    EXPECT_FALSE(v.differs) << v.what;
    EXPECT_EQ(v.turns, 500);
    EXPECT_EQ(v.what, "the recording ends at turn 500: it is cut short");
    (void)whole;
}

// The watch shows what the recorded player holds: every item move and use
// played back, and a seek to the end, leaves the panels as the game stands.
TEST_F(ReplayTest, ThePanelsShowWhatTheRecordedPlayerHolds)
{
    Start(1, 4242);
    for (int i = 0; i < 30; i++) {
        Wander(8, uint32(100 + i));
        Type("g");
        Type("q");
        Type(i % 3 ? "w" : "d1");
        // A drag from the pack to the ground.
        window->Lock();
        InventoryView* page = window->player_view->inventory_page;
        BPoint from = page->inventory[0]->ConvertToWindow(BPoint(15, 15));
        BPoint to = window->dungeon_view->ConvertToWindow(BPoint(100, 100));
        window->Unlock();
        headless::drag_and_drop(window, from, window, to);
        wait_idle_answering();
    }
    replay::bytes file = Finish();
    replay::reading r = replay::read_recording(file.data(), file.size());
    ASSERT_EQ(r.refused, "");

    replay::set_recording_enabled(false);
    MainWindow* player = new MainWindow(BRect(50, 50, 849, 649));
    BMessenger token(player);
    player->Lock();
    player->Show();
    player->Setup(&shared->graphics, &shared->creatures, &shared->objects);
    replay::Playback play(player, r);
    int moves = 0, held = 0;
    for (size_t i = 0; i < r.records.size() && !play.Done(); i++) {
        const uint8 kind = r.records[i].kind;
        ASSERT_TRUE(play.Next()) << play.v.what;
        if (kind != replay::kind_holdings && kind != replay::kind_use)
            continue;
        moves++;
        if (Creature* p = player->game->creatures.Find(1))
            held = std::max(held, p->inventory.Count() + p->equipment.Count());
        ASSERT_EQ(panel_fault(player), "") << "at turn " << r.records[i].turn;
    }
    EXPECT_GE(moves, 2);
    EXPECT_GT(held, 0);
    replay::Playback seeker(player, r);
    ASSERT_TRUE(seeker.Seek(seeker.Turns())) << seeker.v.what;
    EXPECT_EQ(panel_fault(player), "");
    player->Unlock();
    wait_idle_answering();
    if (token.LockTarget())
        player->Quit();
    replay::set_recording_enabled(true);
}

} // namespace

// A seek rebuilds the nearest keyframe from the sections' last whole copies
// and their changes: it lands on the state playing from the start reaches
// there, the save's bytes and the generator, at keyframes just before, at
// and just after those that hold the sets whole, seeking back and forth.
// Played on from a seek, the next keyframe is reached and the watch goes on.
TEST_F(ReplayTest, ASeekLandsWherePlayingFromTheStartDoes)
{
    const replay::spacing usual = replay::keyframe_spacing();
    replay::keyframe_spacing() = {30, 2};
    Start(2, 31);
    Wander(400, 9);
    replay::bytes file = Finish();
    replay::keyframe_spacing() = usual;
    replay::reading r = replay::read_recording(file.data(), file.size());
    ASSERT_EQ(r.refused, "");

    // The keyframes' turns, and those that hold the sets whole again.
    std::vector<int32> keyframes;
    std::vector<size_t> whole;
    for (const replay::record& rec : r.records) {
        uint32 count = 0;
        std::vector<std::pair<uint32, bool>> held;
        if (rec.kind != replay::kind_keyframe)
            continue;
        ASSERT_TRUE(replay::keyframe_table(rec, &count, &held));
        if (!keyframes.empty() && !held.empty() && held[0] == std::make_pair(0u, true))
            whole.push_back(keyframes.size());
        keyframes.push_back(rec.turn);
    }
    ASSERT_GE(whole.size(), 2u);
    ASSERT_LT(whole.back() + 1, keyframes.size());
    std::vector<int32> targets = {keyframes[1]};
    for (size_t n : whole)
        targets.insert(targets.end(), {keyframes[n - 1], keyframes[n], keyframes[n + 1]});

    replay::set_recording_enabled(false);
    MainWindow* player = new MainWindow(BRect(50, 50, 849, 649));
    BMessenger token(player);
    player->Lock();
    player->Show();
    player->Setup(&shared->graphics, &shared->creatures, &shared->objects);
    struct seen {
        replay::sections state;
        replay::rng_state rng;
    };
    std::map<int32, seen> from_start;
    replay::Playback play(player, r);
    for (size_t i = 0; i < r.records.size() && !play.Done(); i++) {
        const replay::record& next = r.records[i];
        if (next.kind == replay::kind_step
            && std::find(targets.begin(), targets.end(), next.turn) != targets.end()
            && from_start.count(next.turn) == 0) {
            seen& s = from_start[next.turn];
            replay::capture_state(*player->game, &s.state);
            s.rng = replay::capture_rng();
        }
        ASSERT_TRUE(play.Next()) << play.v.what;
    }
    ASSERT_EQ(from_start.size(), std::set<int32>(targets.begin(), targets.end()).size());

    // Back and forth: the last first, then the rest in order.
    std::rotate(targets.rbegin(), targets.rbegin() + 1, targets.rend());
    replay::Playback seeker(player, r);
    for (int32 t : targets) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(seeker.Seek(t)) << seeker.v.what;
        replay::sections now;
        replay::capture_state(*player->game, &now);
        const seen& expected = from_start[t];
        ASSERT_EQ(now.size(), expected.state.size());
        for (size_t i = 0; i < now.size(); i++)
            EXPECT_TRUE(now[i] == expected.state[i]) << "section " << i;
        replay::rng_state rng = replay::capture_rng();
        EXPECT_EQ(0, memcmp(rng.words, expected.rng.words, sizeof rng.words));
        EXPECT_EQ(seeker.v.turns, t);
    }
    // From a seek between two keyframes the watch plays on past the next
    // ones to the end.
    ASSERT_TRUE(seeker.Seek(keyframes[whole[0]] + 7)) << seeker.v.what;
    while (!seeker.Done())
        seeker.Next();
    EXPECT_EQ(seeker.v.what, "");
    EXPECT_TRUE(seeker.v.ended);
    player->Unlock();
    wait_idle_answering();
    if (token.LockTarget())
        player->Quit();
    replay::set_recording_enabled(true);
}

// Played on from a seek to a turn between keyframes, the game goes as it
// went when it was recorded: at each of the next keyframes the save's bytes
// and the generator are the recording's. What a save leaves out (a path
// being walked, a rat's anger) comes back with the keyframe, so monsters that
// were hunting go on hunting. Seeks land on both sides of a whole copy.
TEST_F(ReplayTest, PlayedOnFromASeekTheGameGoesAsRecorded)
{
    const replay::spacing usual = replay::keyframe_spacing();
    replay::keyframe_spacing() = {30, 2};
    Start(2, 31);
    Wander(520, 9);
    replay::bytes file = Finish();
    replay::keyframe_spacing() = usual;
    replay::reading r = replay::read_recording(file.data(), file.size());
    ASSERT_EQ(r.refused, "");

    std::vector<size_t> keyframes; // record indexes
    std::vector<size_t> whole; // of keyframes that hold the sets whole again
    for (size_t i = 0; i < r.records.size(); i++) {
        const replay::record& rec = r.records[i];
        if (rec.kind != replay::kind_keyframe)
            continue;
        uint32 count = 0;
        std::vector<std::pair<uint32, bool>> held;
        ASSERT_TRUE(replay::keyframe_table(rec, &count, &held));
        if (!keyframes.empty() && !held.empty() && held[0] == std::make_pair(0u, true))
            whole.push_back(keyframes.size());
        keyframes.push_back(i);
    }
    ASSERT_GE(whole.size(), 2u);
    ASSERT_LT(whole.back() + 2, keyframes.size());
    auto turn_of = [&](size_t n) { return r.records[keyframes[n]].turn; };
    std::vector<int32> targets = {turn_of(1) + 1, turn_of(2) + 17};
    for (size_t n : whole)
        targets.insert(targets.end(), {turn_of(n - 1) + 13, turn_of(n) + 11, turn_of(n) + 29});

    replay::set_recording_enabled(false);
    MainWindow* player = new MainWindow(BRect(50, 50, 849, 649));
    BMessenger token(player);
    player->Lock();
    player->Show();
    player->Setup(&shared->graphics, &shared->creatures, &shared->objects);
    replay::Playback seeker(player, r);
    for (int32 t : targets) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(seeker.Seek(t)) << seeker.v.what;
        EXPECT_EQ(seeker.v.turns, t);
        // The next three keyframes (fewer near the end), checked before the
        // play reaches them.
        const int after = int(std::count_if(
            keyframes.begin(), keyframes.end(), [&](size_t at) { return r.records[at].turn > t; }));
        ASSERT_GT(after, 0);
        int checked = 0;
        size_t at = 0;
        while (checked < 3 && !seeker.Done()) {
            while (at < keyframes.size() && r.records[keyframes[at]].turn <= t)
                at++;
            if (at == keyframes.size())
                break;
            while (!seeker.Done() && seeker.Position() < keyframes[at])
                ASSERT_TRUE(seeker.Next()) << seeker.v.what;
            ASSERT_EQ(seeker.Position(), keyframes[at]);
            replay::sections expected, now;
            replay::keyframe k;
            ASSERT_TRUE(
                replay::rebuild_state(r.records, keyframes[at], r.head.format, &expected, &k));
            replay::capture_state(*player->game, &now);
            ASSERT_LE(now.size(), expected.size());
            for (size_t i = 0; i < now.size(); i++)
                EXPECT_TRUE(now[i] == expected[i])
                    << "section " << i << " at turn " << k.turn << ", played on from " << t;
            replay::rng_state rng = replay::capture_rng();
            EXPECT_EQ(0, memcmp(rng.words, k.rng.words, sizeof rng.words))
                << "the generator at turn " << k.turn << ", played on from " << t;
            t = k.turn;
            checked++;
        }
        EXPECT_EQ(checked, std::min(3, after));
    }
    player->Unlock();
    wait_idle_answering();
    if (token.LockTarget())
        player->Quit();
    replay::set_recording_enabled(true);
}

// The live state comes back whole on a game loaded from the same save, and
// one that does not fit the game (cut anywhere, naming a creature the game
// has not, a rat's memory of the wrong size) is refused with a reason.
TEST_F(ReplayTest, TheLiveStateComesBackOrIsRefused)
{
    Start(1, 5150);
    window->Lock();
    Game& game = *window->game;
    Creature* rat = nullptr;
    Creature* walker = nullptr;
    for (int32 i = 0; i < game.creatures.NumCreatures(); i++) {
        Creature* c = game.creatures.CreatureAt(i);
        if (c->id != 1 && rat == nullptr && strcmp(c->kind, "rat_white") == 0)
            rat = c;
        else if (c->id != 1 && walker == nullptr)
            walker = c;
    }
    ASSERT_NE(rat, nullptr);
    ASSERT_NE(walker, nullptr);
    // An angry rat after the player, another creature on its way somewhere.
    uint8 angry[5] = {1, 1, 0, 0, 0};
    ASSERT_TRUE(rat->LoadLiveState(angry, sizeof angry));
    Pos goal = walker->pos;
    for (int32 dx = 3; dx >= -3 && walker->path == nullptr; dx--)
        for (int32 dy = 3; dy >= -3 && walker->path == nullptr; dy--) {
            goal = Pos(walker->pos.x + dx, walker->pos.y + dy, walker->pos.level);
            // A path of a few steps, not the one next door.
            if (walker->FindPath(goal) && walker->path->NumItems() < 2) {
                walker->path->owns_items = true;
                delete walker->path;
                walker->path = nullptr;
            }
        }
    ASSERT_NE(walker->path, nullptr);
    replay::bytes live;
    ASSERT_TRUE(replay::capture_live(game, &live));
    const uint32 ratId = rat->id, walkerId = walker->id;
    const int32 steps = walker->path->NumItems();

    // Loaded from the save: calm, going nowhere, until the live state is back.
    std::string file = std::string(getenv("XDG_DATA_HOME")) + "/live.save";
    {
        BFile out(file.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        window->Save(&out);
        BFile in(file.c_str(), B_READ_ONLY);
        window->Load(&in);
    }
    Game& loaded = *window->game;
    replay::bytes calm;
    replay::capture_live(loaded, &calm);
    EXPECT_NE(calm, live);
    std::string why;
    ASSERT_TRUE(replay::restore_live(loaded, live, &why)) << why;
    replay::bytes again;
    replay::capture_live(loaded, &again);
    EXPECT_EQ(again, live);
    replay::bytes own;
    loaded.creatures.Find(ratId)->SaveLiveState(&own);
    EXPECT_EQ(own, replay::bytes(angry, angry + 5));
    ASSERT_NE(loaded.creatures.Find(walkerId)->path, nullptr);
    EXPECT_EQ(loaded.creatures.Find(walkerId)->path->NumItems(), steps);
    EXPECT_TRUE(*(*loaded.creatures.Find(walkerId)->path)[0] == goal);

    for (size_t cut = 0; cut < live.size(); cut++) {
        why.clear();
        EXPECT_FALSE(replay::restore_live(
            loaded, replay::bytes(live.begin(), live.begin() + long(cut)), &why))
            << cut;
        EXPECT_NE(why, "") << cut;
    }
    // The first entry's id, and the size of the rat's own bytes.
    replay::bytes stranger = live;
    const uint32 nobody = 999999;
    memcpy(&stranger[4], &nobody, 4);
    EXPECT_FALSE(replay::restore_live(loaded, stranger, &why));
    EXPECT_EQ(why, "the live state of a keyframe names a creature the game has not");
    replay::bytes odd;
    {
        // A live state of one entry: the rat, with four bytes of its own.
        auto put = [&odd](uint32 v) { odd.insert(odd.end(), (uint8*)&v, (uint8*)&v + 4); };
        put(1);
        put(ratId);
        odd.push_back(0);
        put(0);
        put(4);
        put(1);
        put(0);
    }
    EXPECT_FALSE(replay::restore_live(loaded, odd, &why));
    EXPECT_EQ(why, "the live state of a keyframe does not fit a creature's kind");
    window->Unlock();
}

// A load's keyframe is restored, not compared: in a game loaded more often
// than the keyframes' interval (as the soak bot's), keyframes still come due
// every interval of turns, so a changed input between a load and the next
// one is named at its turn.
TEST_F(ReplayTest, AGameLoadedOftenIsStillCheckedEveryInterval)
{
    Start(1, 99);
    std::string file = std::string(getenv("XDG_DATA_HOME")) + "/often.save";
    for (int i = 0; i < 7; i++) {
        Wander(150, uint32(20 + i));
        window->Lock();
        {
            BFile out(file.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
            window->Save(&out);
            BFile in(file.c_str(), B_READ_ONLY);
            window->Load(&in);
        }
        window->Unlock();
        settle();
    }
    replay::bytes recording = Finish();
    replay::verdict same = Verify(recording);
    ASSERT_FALSE(same.differs) << same.what;
    // Turn 460 lies between the loads at 450 and 600; the keyframe of turn
    // 500 comes due between them.
    replay::verdict changed = Verify(with_other_step(recording, 460));
    EXPECT_TRUE(changed.differs);
    EXPECT_EQ(changed.what.find("replay differs at turn 500"), 0u) << changed.what;
}
