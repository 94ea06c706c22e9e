// SPDX-License-Identifier: MIT
#include "game/replay/Recorder.h"

#include "creatures/Creature.h"
#include "dungeon/Dungeon.h"
#include "game/CommandLine.h"
#include "game/Game.h"
#include "game/MainWindowPanels.h"
#include "game/Morgue.h"
#include "game/SaveBytes.h"
#include "ui/IconView.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace replay {

namespace {

bool& enabled_flag()
{
    static bool on = [] {
        const char* value = getenv("DREKMOR_RECORD");
        return value == nullptr || strcmp(value, "0") != 0;
    }();
    return on;
}

// What the player holds, where: pack, worn items, the square's item slots
// (all nine, as the level record keeps them) and the count.
std::vector<uint32> holdings(Game& game)
{
    std::vector<uint32> h;
    Creature* player = game.creatures.Find(1);
    if (player == nullptr || game.current_level < 0 || game.current_level >= game.level_count())
        return h;
    h.push_back(uint32(player->inventory.Count()));
    for (int32 i = 0; i < player->inventory.Count(); i++)
        h.push_back(player->inventory.ID(i));
    h.push_back(uint32(player->equipment.Count()));
    for (int32 i = 0; i < player->equipment.Count(); i++)
        h.push_back(player->equipment.ID(i));
    Tile* tile = game.levels[size_t(game.current_level)].TileAt(player->pos);
    if (tile != nullptr) {
        h.push_back(uint32(uint8(tile->num_items)));
        for (uint32 id : tile->items)
            h.push_back(id);
    }
    return h;
}

class Recorder {
public:
    void Start(Game& game, bool loaded, std::shared_ptr<const save_bytes> read = nullptr)
    {
        Close();
        this->game = &game;
        turn = 0;
        due_turn = 0;
        const game_record& record = game.record;
        header h;
        h.program = version_line();
        h.plugins = loaded_plugin_stamps();
        if (record.extended)
            for (plugin_stamp& s : extended_plugin_stamps())
                h.plugins.push_back(std::move(s));
        h.seed = record.seed;
        h.seed_known = !loaded;
        h.levels = game.level_count();
        if (const Creature* player = game.creatures.Find(1)) {
            h.name.assign(player->name, strnlen(player->name, sizeof player->name));
            h.player_class = player->kind != nullptr ? player->kind : "";
        }
        if (!Open(h.name))
            return;
        writer.Buffer().clear();
        writer.Header(h);
        last.clear();
        Keyframe(true, std::move(read));
        game.record.recording = Name();
        fresh = loaded;
    }

    // The loaded game's record, read from beside its file, names the
    // recording it was kept with: when that recording ends where this game
    // begins, it goes on there and the one just begun goes.
    void Resumed(Game& game)
    {
        Settle();
        if (fd < 0 || &game != this->game) {
            game.record.recording.clear();
            return;
        }
        const std::string name = game.record.recording;
        game.record.recording = Name();
        if (!fresh || name.empty() || name == Name() || !recording_name_sound(name))
            return;
        const std::string old = replays_folder() + "/" + name;
        int ofd = open(old.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        sections state;
        int32 end = 0;
        if (ofd < 0 || !Continues(ofd, game, &state, &end)) {
            if (ofd >= 0)
                close(ofd);
            return;
        }
        close(fd);
        unlink(path.c_str());
        fd = ofd;
        path = old;
        turn = end;
        due_turn = end;
        writer.Buffer().clear();
        // The reader's state at the old recording's last keyframe: the load's
        // keyframe is the change from there.
        last = std::move(state);
        writer.Event(kind_load, turn);
        Keyframe(true);
        game.record.recording = name;
        fresh = false;
    }

    void Loaded(Game& game, std::shared_ptr<const save_bytes> read)
    {
        Settle();
        if (fd < 0) {
            Start(game, true, std::move(read));
            return;
        }
        this->game = &game;
        fresh = false;
        writer.Event(kind_load, turn);
        // Every section, but as changes: a load mid-game mostly loads what
        // was there.
        Keyframe(true, std::move(read));
    }

    // Before a step: a keyframe when one is due.
    void Due()
    {
        // Counted from the last keyframe that came due, not from a load's:
        // a load's keyframe is restored, never compared, so a game loaded
        // more often than the interval would otherwise be checked nowhere.
        if (fd >= 0 && turn - due_turn >= keyframe_spacing().interval) {
            Keyframe(false);
            due_turn = turn;
        }
    }

    void Event(record_kind kind, const void* payload, size_t size)
    {
        Settle();
        if (fd < 0)
            return;
        fresh = false;
        // An item dropped by the display outside the window's messages shows
        // only now: it comes before this event.
        // Not before a level change: it is told once the player stands on
        // the new level, whose square is no item move.
        if (kind != kind_holdings && kind != kind_level && game != nullptr)
            Input(*game);
        // Keyframes come only before a step: some events are told after
        // their change is made, and a keyframe must not hold a change that
        // comes after it in the file.
        if (kind == kind_step)
            Due();
        writer.Event(kind, turn, payload, size);
    }

    void Step(direction dir)
    {
        Settle();
        if (fd < 0)
            return;
        uint8 d = uint8(dir);
        Event(kind_step, &d, 1);
        fresh = false;
        turn++;
        rebase = true;
    }

    void Level(int32 index)
    {
        Settle();
        if (fd < 0)
            return;
        Event(kind_level, &index, 4);
        if (size_t(index) + 1 < touched.size())
            touched[size_t(index) + 1] = true;
        rebase = true;
    }

    void Input(Game& game)
    {
        Settle();
        if (fd < 0 || &game != this->game)
            return;
        std::vector<uint32> now = holdings(game);
        if (!rebase && now != held) {
            writer.Event(kind_holdings, turn, now.data(), now.size() * 4);
        }
        rebase = false;
        held = std::move(now);
    }

    void Ended(Game& game, end_reason why)
    {
        Settle();
        if (fd < 0 || &game != this->game)
            return;
        sections state;
        capture_state(game, &state);
        writer.End(turn, why, state_hash(state));
        Flush();
        Close();
    }

    void Close()
    {
        Settle();
        if (fd >= 0)
            close(fd);
        fd = -1;
        game = nullptr;
        last.clear();
        chain.clear();
        path.clear();
    }

    std::string path;
    int32 turn = 0;

private:
    std::string Name() const { return path.substr(path.rfind('/') + 1); }

    // Whether the recording open at `ofd` is this game's and ended, kept,
    // in the very state `game` is in now, by this program and these
    // plug-ins; then its state at its last keyframe and its last turn.
    bool Continues(int ofd, Game& game, sections* state, int32* end)
    {
        struct stat st;
        if (fstat(ofd, &st) != 0 || !S_ISREG(st.st_mode) || uint64(st.st_size) > kMaxFile)
            return false;
        bytes data(size_t(st.st_size));
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = pread(ofd, data.data() + done, data.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        reading r = read_recording(data.data(), data.size());
        // Only a recording of this format is appended to.
        if (!r.refused.empty() || !r.damage.empty() || r.records.empty()
            || r.head.format != kFormatVersion)
            return false;
        const record& last_record = r.records.back();
        if (last_record.kind != kind_end || last_record.payload.size() != 9
            || last_record.payload[0] != end_kept)
            return false;
        const Creature* player = game.creatures.Find(1);
        if (player == nullptr || r.head.program != version_line()
            || r.head.levels != game.level_count()
            || r.head.name != std::string(player->name, strnlen(player->name, sizeof player->name))
            || !refusal(r.head, loaded_plugin_stamps()).empty())
            return false;
        sections now;
        uint64 hash = 0;
        memcpy(&hash, &last_record.payload[1], 8);
        if (!capture_state(game, &now) || state_hash(now) != hash)
            return false;
        state->clear();
        for (const record& rec : r.records) {
            keyframe k;
            if (rec.kind == kind_keyframe
                && (!parse_keyframe(rec, &k, r.head.format) || !apply_keyframe(k, state)))
                return false;
        }
        *end = last_record.turn;
        return true;
    }

    bool Open(const std::string& name)
    {
        std::string folder = drekmor_data_folder();
        if (folder.empty() || replays_folder().empty()) {
            Fail("the data folder", "there is none (HOME is not set)");
            return false;
        }
        std::string replays = folder + "/replays";
        mkdir(folder.c_str(), 0755);
        mkdir(replays.c_str(), 0755);
        char stamp[32];
        time_t now = time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        std::string stem = replays + "/" + file_stem(name) + "-" + stamp;
        for (int n = 1; n < 100; n++) {
            std::string candidate = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".dkr";
            fd = open(
                candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                path = candidate;
                return true;
            }
            if (errno != EEXIST)
                break;
        }
        Fail(replays, strerror(errno));
        return false;
    }

    void Fail(const std::string& where, const char* why)
    {
        if (!told)
            fprintf(stderr, "Drekmor: cannot record the game in %s: %s\n", where.c_str(), why);
        told = true;
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    // A keyframe taken, to be compared, written and kept as the last.
    struct taken {
        int32 turn = 0, level = 0;
        rng_state rng;
        sections now;
        std::vector<bool> which;
        // The save's bytes the levels' sections are, left empty in `now`.
        std::shared_ptr<const save_bytes> read;
    };

    // `read`, when it holds every level's record, gives the levels' sections:
    // those bytes are what saving the levels just loaded writes.
    void Keyframe(bool whole, std::shared_ptr<const save_bytes> read = nullptr)
    {
        taken k;
        k.which.assign(size_t(game->level_count()) + 1, whole);
        k.which[0] = true;
        if (!whole) {
            for (size_t i = 1; i < touched.size() && i < k.which.size(); i++)
                k.which[i] = touched[i];
        }
        k.which[size_t(game->current_level) + 1] = true;
        // The live state, last, is held at every keyframe it changed.
        k.which.push_back(true);
        if (read != nullptr && read->levels.size() == size_t(game->level_count()))
            k.read = std::move(read);
        std::vector<bool> captured = k.which;
        if (k.read != nullptr)
            std::fill(captured.begin() + 1, captured.end() - 1, false);
        if (!capture_keyframe(*game, &k.now, &captured)) {
            Fail(path, "the game's state could not be written");
            return;
        }
        k.turn = turn;
        k.level = game->current_level + 1;
        k.rng = capture_rng();
        // The level the player stands on goes on changing until it is left:
        // the next keyframe holds it wherever the player is by then.
        touched.assign(k.which.size(), false);
        touched[size_t(game->current_level) + 1] = true;
        if (k.read == nullptr) {
            Write(k);
            return;
        }
        job = std::make_unique<taken>(std::move(k));
        working = pthread_create(&worker, nullptr, &Recorder::Work, this) == 0;
        if (!working)
            Work(this);
    }

    static void* Work(void* self)
    {
        Recorder* me = static_cast<Recorder*>(self);
        me->Write(*me->job);
        me->job.reset();
        return nullptr;
    }

    // Waits for a keyframe being written on its own thread.
    void Settle()
    {
        if (working)
            pthread_join(worker, nullptr);
        working = false;
    }

    void Write(taken& k)
    {
        sections& now = k.now;
        // A section long held as changes is held whole again, so a seek
        // rebuilds it from a few.
        if (last.size() != now.size())
            last.assign(now.size(), bytes());
        if (k.read != nullptr) {
            for (size_t i = 1; i + 1 < now.size(); i++) {
                if (!k.which[i])
                    continue;
                const auto [at, length] = k.read->levels[i - 1];
                const uint8* level = k.read->Data() + at;
                // The same as at the last keyframe: neither held nor kept again.
                if (!last[i].empty() && last[i].size() == length
                    && memcmp(last[i].data(), level, length) == 0) {
                    k.which[i] = false;
                    continue;
                }
                now[i].assign(level, level + length);
            }
            k.read.reset();
        }
        const std::vector<bool>& which = k.which;
        // A continued recording's chains start again: its old ones only
        // make a seek read a little further back.
        if (chain.size() != now.size())
            chain.assign(now.size(), 0);
        std::vector<bool> entire(now.size(), false);
        for (size_t i = 0; i < now.size(); i++)
            entire[i] = chain[i] >= keyframe_spacing().whole_every;
        std::vector<bool> held = writer.Keyframe(k.turn, k.level, k.rng, last, now, which, &entire);
        for (size_t i = 0; i < now.size(); i++) {
            if (held[i])
                chain[i] = entire[i] || last[i].empty() ? 0 : chain[i] + 1;
            if (which[i])
                last[i] = std::move(now[i]);
        }
        Flush();
    }

    void Flush()
    {
        bytes& out = writer.Buffer();
        size_t done = 0;
        while (fd >= 0 && done < out.size()) {
            ssize_t n = write(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                Fail(path, strerror(errno));
                break;
            }
            done += size_t(n);
        }
        out.clear();
        if (fd >= 0)
            fdatasync(fd);
    }

    Game* game = nullptr;
    int fd = -1;
    // While `working`, the keyframe `job` is written by `worker`, which alone
    // touches the writer, the file and the last keyframe's sections.
    std::unique_ptr<taken> job;
    pthread_t worker {};
    bool working = false;
    Writer writer;
    sections last;
    // Changes written of each section since it was last written whole.
    std::vector<int32> chain;
    std::vector<bool> touched;
    int32 due_turn = 0;
    // Begun by a load and nothing recorded since: a kept game's own
    // recording may take over.
    bool fresh = false;
    std::vector<uint32> held;
    bool rebase = true;
    bool told = false;
};

Recorder& recorder()
{
    static Recorder* r = new Recorder;
    return *r;
}

} // namespace

bool (*watch_input)(BMessage* message) = nullptr;

bool recording_enabled()
{
    return enabled_flag();
}

void set_recording_enabled(bool on)
{
    enabled_flag() = on;
    if (!on)
        recorder().Close();
}

void game_started(Game& game)
{
    object_use_observer = item_used;
    if (recording_enabled())
        recorder().Start(game, false);
}

void game_loaded(Game& game, std::shared_ptr<const save_bytes> read)
{
    object_use_observer = item_used;
    if (recording_enabled())
        recorder().Loaded(game, std::move(read));
}

void step(direction dir)
{
    recorder().Step(dir);
}

void turn_in_place(direction dir)
{
    uint8 d = uint8(dir);
    recorder().Event(kind_turn, &d, 1);
}

void level_changed(int32 index)
{
    recorder().Level(index);
}

void item_used(uint32 id)
{
    recorder().Event(kind_use, &id, 4);
}

void game_resumed(Game& game)
{
    recorder().Resumed(game);
}

void input_handled(Game& game)
{
    recorder().Input(game);
}

void hitpoints_set(const Creature& player)
{
    int32 values[2] = {player.hitpoints.max, player.hitpoints.current};
    recorder().Event(kind_hitpoints, values, sizeof values);
}

void game_ended(Game& game, end_reason why)
{
    recorder().Ended(game, why);
}

std::string current_path()
{
    return recorder().path;
}

int32 current_turn()
{
    return recorder().turn;
}

} // namespace replay
