// SPDX-License-Identifier: MIT
#include "game/replay/Replayer.h"

#include "game/DungeonKind.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/TravelWalk.h"
#include "game/replay/Recorder.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"
#include "ui/GroundView.h"
#include "ui/PlayerView.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The view's own step and turn, as the keys reach them.
class ReplayDriver {
public:
    // The only way the replay moves the player: it goes through the view, so a replayed step runs
    // the same code as a key press, with whatever follows from it.
    static void Step(DungeonView* view, direction dir) { view->Step(dir); }
    static void Turn(DungeonView* view, direction dir) { view->TurnInPlace(dir); }
};

namespace replay {

namespace {

// Reads four bytes at any offset, aligned or not, in the machine's own byte order. Past the end it
// gives 0, which is also a valid value, so a caller that must tell the two apart checks the
// payload's size itself.
uint32 word(const bytes& b, size_t at)
{
    uint32 v = 0;
    if (at + 4 <= b.size())
        memcpy(&v, &b[at], 4);
    return v;
}

// The payload is a run of 32-bit words: the pack's count and ids, the worn items' count and ids,
// the number of items on the player's square, then nine slots. Two in the pack and one worn make
// 1+2+1+1+1+9 = 15 words, 60 bytes. Everything is checked before the first change, so a false
// return leaves the game as it was.
bool apply_holdings(Game& game, const bytes& payload)
{
    Creature* player = game.creatures.Find(1);
    if (player == nullptr || payload.size() % 4 != 0)
        return false;
    size_t n = payload.size() / 4, at = 0;
    auto next = [&](uint32* v) {
        if (at >= n)
            return false;
        *v = word(payload, 4 * at++);
        return true;
    };
    uint32 count = 0;
    std::vector<uint32> pack, worn;
    // A count above the number of words cannot be true. Refusing it here keeps a damaged count
    // from asking resize for gigabytes.
    if (!next(&count) || count > n)
        return false;
    pack.resize(count);
    for (uint32& id : pack)
        if (!next(&id))
            return false;
    if (!next(&count) || count > n)
        return false;
    worn.resize(count);
    for (uint32& id : worn)
        if (!next(&id))
            return false;
    uint32 items = 0;
    uint32 slots[9];
    if (!next(&items) || items > 9)
        return false;
    // All nine slots are in the payload however few are in use; only the first `items` of them
    // must name an object.
    for (uint32& id : slots)
        if (!next(&id))
            return false;
    // The square is the one the player stands on now, so the steps before this record must already
    // have been played. Words left over refuse the payload as well.
    Tile* tile = game.levels[size_t(game.current_level)].TileAt(player->pos);
    if (tile == nullptr || at != n)
        return false;
    // Only items of this game: a damaged recording names none that is not.
    for (const std::vector<uint32>* list : {&pack, &worn})
        for (uint32 id : *list)
            if (game.objects.Find(id) == nullptr)
                return false;
    for (uint32 k = 0; k < items; k++)
        if (game.objects.Find(slots[k]) == nullptr)
            return false;
    // Both lists are emptied and filled again in the recorded order, rather than patched, so that
    // the order of the items matches too.
    while (player->inventory.Count() > 0)
        player->inventory.Remove(player->inventory.ID(0));
    for (uint32 id : pack)
        player->inventory.Add(id);
    while (player->equipment.Count() > 0)
        player->equipment.Remove(player->equipment.ID(0));
    for (uint32 id : worn)
        player->equipment.Add(id);
    // The cast cannot overflow, as `items` is at most 9. The whole slot array is copied, unused
    // slots included, because the square's bytes are later compared with the recording's.
    tile->num_items = int8(items);
    memcpy(tile->items, slots, sizeof slots);
    return true;
}

// The slots are filled by the drags and keys that move items, which a replay
// does not go through: they are filled again from what the player holds.
void show_holdings(MainWindow* window)
{
    if (window->player_view != nullptr) {
        window->player_view->Refill();
        window->player_view->Update();
    }
    if (window->ground_view != nullptr)
        window->ground_view->Update();
}

// A whole state as a file the game's loader reads.
bool load_state(MainWindow* window, const sections& state, size_t count, std::string* why)
{
    // The file lives in memory only and has no name on disk, so there is nothing to remove
    // afterwards.
    int fd = memfd_create("drekmor-keyframe", MFD_CLOEXEC);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    // `count` lets the caller leave out the live state at the end of `state`, which is no part of
    // a save. The sections laid back to back are the save file.
    for (size_t i = 0; i < count && i < state.size(); i++) {
        const bytes& s = state[i];
        size_t done = 0;
        // One write may take fewer bytes than asked, so it goes on from where the last one
        // stopped.
        while (done < s.size()) {
            ssize_t n = write(fd, s.data() + done, s.size() - done);
            if (n <= 0) {
                close(fd);
                *why = strerror(errno);
                return false;
            }
            done += size_t(n);
        }
    }
    // Opening this path gives a new file position at the start, while `fd` itself stands at the
    // end after the writes. The descriptor must stay open until the path has been opened.
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        BFile file(path.c_str(), B_READ_ONLY);
        window->Load(&file);
    }
    close(fd);
    if (!window->load_failure.empty()) {
        *why = "a keyframe does not load: " + window->load_failure;
        return false;
    }
    return true;
}

// Names a section for the verdict. With 12 sections and a live state, 11 is the live state, 0 the
// creatures and items, and 3 is "level 3".
std::string section_name(size_t i, const keyframe& k)
{
    if (k.live && i + 1 == k.count)
        return "what the creatures and items keep in mind";
    return i == 0 ? "the creatures and items" : "level " + std::to_string(i);
}

} // namespace

// The order matters: the live state needs the creatures and items that the load creates, and the
// generator comes last so that a draw made while loading cannot shift the play that follows.
bool restore(MainWindow* window, const keyframe& k, const sections& state, std::string* why)
{
    if (state.size() != k.count) {
        *why = "a keyframe is damaged";
        return false;
    }
    if (!load_state(window, state, k.saved(), why))
        return false;
    if (k.live && !restore_live(*window->game, state.back(), why))
        return false;
    restore_rng(k.rng);
    return true;
}

Playback::Playback(MainWindow* window, const reading& r) : window(window), r(r)
{
}

// Plays one record. `reference` follows the recording from keyframe to keyframe while the game in
// the window is played by the events; at a keyframe the two are either compared or, after a load
// or an older seek, the game is set to the reference. A false return means the end or trouble, and
// trouble leaves its reason in `v.what`, which stops the play.
bool Playback::Next()
{
    if (Done())
        return false;
    const record& rec = r.records[index++];
    // The game is asked of the window each time: a load replaces it.
    DungeonView* view = window->dungeon_view;
    bool bad = false;
    switch (rec.kind) {
    case kind_keyframe: {
        // The reference is brought forward at every keyframe, also when the game is only compared,
        // since the next keyframe holds changes against it.
        keyframe k;
        if (!parse_keyframe(rec, &k, r.head.format) || !apply_keyframe(k, &reference)) {
            v.what = "a keyframe is damaged";
            bad = true;
            break;
        }
        if (loading || resync) {
            std::string why;
            if (!restore(window, k, reference, &why)) {
                v.what = why;
                bad = true;
            }
            loading = false;
        } else {
            // Capturing every level would be slow, so only sections that can differ are taken:
            // section 0, those the keyframe changed, those touched since the last one, the current
            // level and the live state. Level index 3 is section 4, hence the + 1 throughout.
            std::vector<bool> which(k.count, false);
            which[0] = true;
            for (const keyframe::section& s : k.changed)
                which[s.index] = true;
            // A level touched in the replay may be missing from the keyframe because it did not
            // change in the recording. It must then still equal the reference.
            for (size_t i = 0; i < touched.size() && i < which.size(); i++)
                which[i] = which[i] || touched[i];
            if (size_t(window->game->current_level) + 1 < which.size())
                which[size_t(window->game->current_level) + 1] = true;
            if (k.live)
                which.back() = true;
            sections now;
            if (k.live)
                capture_keyframe(*window->game, &now, &which);
            else
                capture_state(*window->game, &now, &which);
            std::string differs;
            if (now.size() != reference.size())
                differs = "the number of levels";
            // Sections not marked were left empty by the capture and would differ for no reason,
            // so they are skipped.
            for (size_t i = 0; differs.empty() && i < now.size(); i++)
                if (which[i] && now[i] != reference[i])
                    differs = section_name(i, k);
            // A draw too many or too few shows here even while the saved state still agrees.
            rng_state rng = capture_rng();
            if (differs.empty() && memcmp(rng.words, k.rng.words, sizeof rng.words) != 0)
                differs = "the random generator";
            if (!differs.empty()) {
                v.differs = true;
                v.what = "replay differs at turn " + std::to_string(k.turn) + " (" + differs
                    + "; the same at turn " + std::to_string(last_same) + ")";
                bad = true;
            }
        }
        last_same = k.turn;
        // Marks start afresh for the next stretch, with the level the player is on, as play
        // changes it without any level record.
        touched.assign(k.count, false);
        if (size_t(window->game->current_level) + 1 < touched.size())
            touched[size_t(window->game->current_level) + 1] = true;
        break;
    }
    case kind_step:
    case kind_turn: {
        // An empty payload becomes 255, which the range check below refuses like any other bad
        // direction.
        uint8 d = rec.payload.empty() ? 255 : rec.payload[0];
        if (d > uint8(none) || view == nullptr) {
            v.what = "an event is damaged";
            bad = true;
            break;
        }
        if (rec.kind == kind_step) {
            ReplayDriver::Step(view, direction(d));
            // A step made on turn 41 completes it, so 42 turns have been played. Turning in place
            // does not move the count.
            v.turns = rec.turn + 1;
        } else {
            ReplayDriver::Turn(view, direction(d));
        }
        break;
    }
    case kind_level: {
        // A short payload reads as level 0, a valid index, so the size is tested as well.
        int32 index = int32(word(rec.payload, 0));
        if (rec.payload.size() != 4 || index < 0 || index >= window->game->level_count()) {
            v.what = "an event is damaged";
            bad = true;
            break;
        }
        window->SetCurrentDungeon(int(index));
        // The level left behind keeps its mark, so both are compared at the next keyframe.
        if (size_t(index) + 1 < touched.size())
            touched[size_t(index) + 1] = true;
        break;
    }
    case kind_use: {
        uint32 id = word(rec.payload, 0);
        Creature* player = window->game->creatures.Find(1);
        Object* object = current_dungeon != nullptr ? current_dungeon->FindObject(id) : nullptr;
        if (object != nullptr && player != nullptr) {
            // Copied before the use, which may move the player. The player is also looked up again
            // afterwards, because the old pointer may no longer hold.
            const Pos stood = player->pos;
            object->Use(player, nullptr);
            if (Creature* user = window->game->creatures.Find(1))
                user->DiscardUsedUp(object, stood);
            show_holdings(window);
        }
        break;
    }
    case kind_holdings:
        if (!apply_holdings(*window->game, rec.payload)) {
            v.differs = true;
            v.what = "replay differs at turn " + std::to_string(rec.turn)
                + " (an item move does not fit the game)";
            bad = true;
        } else {
            show_holdings(window);
        }
        break;
    case kind_hitpoints:
        // Two words, the maximum first and then the current hit points.
        if (rec.payload.size() != 8) {
            v.what = "an event is damaged";
            bad = true;
        } else if (Creature* player = window->game->creatures.Find(1)) {
            player->hitpoints.max = int32(word(rec.payload, 0));
            player->hitpoints.current = int32(word(rec.payload, 4));
        }
        break;
    // The keyframe that follows belongs to another game state, so it is loaded instead of
    // compared.
    case kind_load:
        // A kept game continued goes on after its end.
        loading = true;
        v.ended = false;
        break;
    case kind_end: {
        uint8 why = rec.payload.size() == 9 ? rec.payload[0] : 0;
        uint64 hash = 0;
        if (rec.payload.size() == 9)
            memcpy(&hash, &rec.payload[1], 8);
        // All save sections but not the live state, since the recorded hash covers only the bytes
        // of a save file.
        sections now;
        capture_state(*window->game, &now);
        // After a seek the play may have drifted since the last keyframe:
        // only a play from the start is checked.
        if (!resync && state_hash(now) != hash) {
            v.differs = true;
            v.what = "replay differs at turn " + std::to_string(rec.turn)
                + " (the final state; the same at turn " + std::to_string(last_same) + ")";
            bad = true;
            break;
        }
        v.turns = rec.turn;
        // Kept or not, the game so far played the same; a kept game may
        // go on after it.
        (void)why;
        v.ended = true;
        break;
    }
    default:
        break;
    }
    return !bad;
}

// A reason in `v.what` ends the play as surely as the last record does; only a seek clears it.
bool Playback::Done() const
{
    return index >= r.records.size() || !v.what.empty();
}

// The same count Next keeps: a recording whose last step is on turn 99 has 100 turns.
int32 Playback::Turns() const
{
    int32 last = 0;
    for (const record& rec : r.records)
        last = std::max(last, rec.kind == kind_step ? rec.turn + 1 : rec.turn);
    return last;
}

// Jumps to the last keyframe at or before `turn` and plays on from there. With keyframes at 0, 500
// and 1000, a seek to 730 restores 500 and plays until the first step of turn 730 or later, which
// is left unplayed.
bool Playback::Seek(int32 turn)
{
    size_t nearest = r.records.size();
    // The scan stops at the first later turn, so it relies on the records being in turn order.
    for (size_t i = 0; i < r.records.size() && r.records[i].turn <= turn; i++)
        if (r.records[i].kind == kind_keyframe)
            nearest = i;
    if (nearest == r.records.size())
        return false;
    // Each section from the last keyframe that held it whole, and its few
    // changes since.
    keyframe k;
    // Filling `reference` itself lets the following keyframes be applied to it as if the play had
    // come from the start.
    if (!rebuild_state(r.records, nearest, r.head.format, &reference, &k))
        return false;
    std::string why;
    if (!restore(window, k, reference, &why))
        return false;
    index = nearest + 1;
    loading = false;
    // Keyframes before the live state's: what a save leaves out is lost at a
    // seek, so the play is put back on the recording at each keyframe.
    resync = !k.live;
    v = verdict();
    v.turns = k.turn;
    last_same = k.turn;
    touched.assign(k.count, false);
    if (size_t(window->game->current_level) + 1 < touched.size())
        touched[size_t(window->game->current_level) + 1] = true;
    // Only a step stops the loop, so turns in place and item moves recorded before that step are
    // still played.
    while (index < r.records.size()
        && !(r.records[index].kind == kind_step && r.records[index].turn >= turn)) {
        if (!Next())
            break;
    }
    show_holdings(window);
    return v.what.empty();
}

verdict verify(MainWindow* window, const reading& r)
{
    Playback play(window, r);
    // The window takes its messages between batches of records; once the
    // player is dead it gets none, since its death's alert would hold it.
    window->Lock();
    size_t played = 0;
    while (!play.Done()) {
        if (++played % 32 == 0 && window->game->creatures.Find(1) != nullptr) {
            window->Unlock();
            window->Lock();
        }
        play.Next();
    }
    window->Unlock();
    // What the play found comes first; damage and a missing end are reported only when every
    // readable record played well. Neither sets `differs`, which is how the caller tells them from
    // a real difference.
    verdict v = play.v;
    if (!v.what.empty())
        return v;
    if (!r.damage.empty())
        v.what = "the recording ends at turn " + std::to_string(v.turns) + ": " + r.damage;
    else if (!v.ended)
        v.what = "the recording ends at turn " + std::to_string(v.turns) + ": it has no end";
    return v;
}

bool open_recording(const char* path, bytes* data, reading* out)
{
    std::string why;
    if (!read_file(path, data, &why)) {
        fprintf(stderr, "Drekmor: cannot replay %s: %s\n", path, why.c_str());
        return false;
    }
    reading& r = *out;
    r = read_recording(data->data(), data->size());
    if (r.refused.empty()) {
        const char* any = getenv("DREKMOR_REPLAY_ANY_BUILD");
        std::vector<plugin_stamp> here = loaded_plugin_stamps();
        // The recording lists these plug-ins too, and without them here they would count as
        // missing.
        if (lists_extended(r.head))
            for (plugin_stamp& s : extended_plugin_stamps())
                here.push_back(std::move(s));
        if (any != nullptr && strcmp(any, "1") == 0) {
            // The suite's own recordings: the rules are checked, not the build.
            for (plugin_stamp& s : r.head.plugins)
                for (const plugin_stamp& h : here)
                    if (h.file == s.file)
                        s.hash = h.hash;
        }
        r.refused = refusal(r.head, here);
    }
    if (!r.refused.empty()) {
        fprintf(stderr, "Drekmor: cannot replay %s: %s\n", path, r.refused.c_str());
        return false;
    }
    return true;
}

// False means only that the working folder could not be changed; the kinds are loaded by then. The
// folders are passed in because the caller has to find them before it moves the data folder.
bool load_recording_kinds(const reading& r, const std::vector<std::string>& folders,
    CreatureInfoSet* creatures, ObjectInfoSet* objects)
{
    for (const std::string& f : folders)
        objects->LoadAddons(f.c_str());
    for (const std::string& f : folders)
        creatures->LoadAddons(f.c_str());
    if (lists_extended(r.head))
        use_dungeon(dungeon_kind::extended, creatures, objects);
    // The folder above the plug-ins becomes the working folder: "/opt/game/add-ons" gives
    // "/opt/game".
    std::string addons = plugin_folder();
    return chdir(addons.substr(0, addons.rfind('/')).c_str()) == 0;
}

int verify_replay_main(const char* path)
{
    bytes data;
    reading r;
    if (!open_recording(path, &data, &r))
        return 1;
    // Found before the data folder moves: the user's plug-ins are in it.
    const std::vector<std::string> folders = plugin_folders();
    // The replay's game writes its record, morgue and continue file in a
    // folder of its own, never over the player's.
    char folder[] = "/tmp/drekmor-replay-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        perror("Drekmor: mkdtemp");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_STATE_HOME", folder, 1);
    // Otherwise the replayed game would itself be recorded.
    set_recording_enabled(false);
    // The game's diagnostic lines go nowhere; the verdict goes to the real output.
    fflush(stdout);
    // The copy keeps the real output reachable while descriptor 1 is turned to /dev/null; the
    // verdict is written through it at the end.
    int out = dup(1);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, 1);
    close(null);

    headless::start();
    new BApplication("application/x-vnd.drekmor-replay");
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    // Without the pictures' folder the rules still play.
    load_recording_kinds(r, folders, &creatures, &objects);
    Graphics graphics;
    g_graphics = &graphics;
    travel_step_delay = 0;
    animation_pause = 0;
    MainWindow* window = new MainWindow(BRect(50, 50, 849, 649));
    window->Lock();
    window->Show();
    window->Setup(&graphics, &creatures, &objects);
    // Released because verify takes the lock itself and lets go of it between batches.
    window->Unlock();

    verdict v = verify(window, r);
    FILE* result = fdopen(out, "w");
    int status = 0;
    if (v.differs) {
        fprintf(result, "%s\n", v.what.c_str());
        status = 1;
    } else if (v.ended && r.damage.empty()) {
        fprintf(result, "replay ok: %ld turns\n", long(v.turns));
    } else {
        fprintf(result, "replay ok: %ld turns\n", long(v.turns));
        fprintf(result, "%s\n", v.what.c_str());
        // Cut short is what a crash leaves; damage in the middle is not.
        status = r.damage == "it is cut short" || r.damage.empty() ? 0 : 1;
        // Both reasons verify adds itself begin with these words, and any other reason is a
        // failure in the play. The texts there and this test must be changed together.
        if (!v.what.empty() && v.what.find("the recording ends") != 0)
            status = 1;
    }
    // _exit does not flush stdio, so without this the verdict could be lost.
    fflush(result);
    // The window and the kit are left to the process's end: nothing of the
    // replayed game is kept.
    _exit(status);
}

} // namespace replay
