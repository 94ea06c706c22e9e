// SPDX-License-Identifier: MIT
#include "game/Morgue.h"

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/Look.h"
#include "game/MainWindowPanels.h"
#include "game/MessageHistory.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "platform/storage/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How much of the message history end_game_record copies into the morgue file; the history itself
// may hold far more.
constexpr size_t kLastLines = 30;

// The record of the game being played, which the blows go into; it is the
// game's own, this is only where the observer finds it.
game_record* watched = nullptr;
// Zero is a possible seed, so seed_recorded tells whether one was set at all, and seed_announced
// keeps announce_seed to one line per run.
uint32 program_seed = 0;
bool seed_recorded = false;
bool seed_announced = false;

// Called for a blow through creature_blow_observer, which watch_record sets. Id 1 is the player.
// The record gathers what the end of the game needs: the last hit points, the last creature to
// hurt the player, and a count of kills by kind.
void on_blow(const Creature& target, const damage& blow, bool fatal)
{
    if (watched == nullptr)
        return;
    game_record& record = *watched;
    if (target.id == 1) {
        record.hurt = true;
        record.hitpoints = target.hitpoints.current;
        record.max_hitpoints = target.hitpoints.max;
    }
    // A blow of nobody's (a poison running its course) kills as well.
    if (fatal && target.id == 1) {
        // The snapshot is taken at the moment of death, because end_game_record may no longer find
        // the player in the current level and then falls back on these items and info lines. The
        // cast is needed because InfoLines is not const.
        record.items = player_items(target);
        record.info.clear();
        const_cast<Creature&>(target).InfoLines(&record.info);
    }
    // With no source the killer stays as it was, so a player who dies of poison after a rat's bite
    // is still put down to the rat. A player's blow against himself leaves it alone too, by the
    // test on source->id below.
    const Creature* source = blow.source;
    if (source == nullptr)
        return;
    // Kinds by the names the player reads ("white rat"), not the kinds' keys.
    if (target.id == 1 && source->id != 1) {
        record.killer = creature_kind_name(*source);
        record.foes.insert(source->id);
    }
    if (fatal && source->id == 1 && target.id != 1)
        record.kills[creature_kind_name(target)]++;
}

// For a fixed-size char array that may be filled to its last byte with no terminator; strnlen
// keeps the read inside it.
std::string field(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

// Tabs separate the fields of a score line and newlines end the rows of both the scores and the
// record file, so a name holding either would shift or split what follows. Each becomes one space,
// and the length stays the same.
std::string one_line(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return out;
}

// How the game ended, as a phrase for the morgue file and the scores. Death is looked at before
// victory, so a record with won set still reads "killed by" when died is true. The opening "won,"
// matters: print_scores knows a won game by it.
std::string outcome(const game_record& r, bool died)
{
    if (!died && r.won)
        return "won, escaping with " + (r.won_with.empty() ? std::string("the prize") : r.won_with);
    if (!died)
        return "left the dungeon";
    return "killed by "
        + (r.killer.empty() ? std::string("something unseen") : with_article(r.killer));
}

// Makes only the last part of the path, so its parent must exist already; write_game_end therefore
// makes the data folder before the morgue folder inside it. A name that is already there counts as
// success.
bool make_folder(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Takes the text only if all of it is one decimal number in int32 range: "12a" fails on the
// leftover letter, "2147483648" on the range. On failure *value is not touched. errno is cleared
// first because strtoll sets it on overflow but does not reset it.
bool parse_int(const std::string& text, int32* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = int32(v);
    return true;
}

// Empty fields are kept, so columns hold their places: "a\t\tb" gives "a", "" and "b", and an
// empty line gives one empty field. At the last field tab is npos, and substr cuts the oversized
// count down to the end of the line.
std::vector<std::string> split_tabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The most of a scores file that is read: some 80,000 games.
constexpr size_t kScoresLimit = size_t(8) << 20;

// A field as a terminal may show it: control characters (C0, DEL, C1) and
// bytes that are not UTF-8 become '?', so a line cannot move the cursor or
// retitle the window; at most `limit` bytes, never half a character.
std::string printable(const std::string& text, size_t limit)
{
    std::string out;
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        // Reading past the end gives 0, which is no continuation byte, so a character cut off by
        // the end of the text fails the checks below without a read outside the string.
        const auto byte = [&](size_t k) { return k < size ? uint8(text[k]) : uint8(0); };
        const uint8 lead = byte(i);
        // The lead byte gives the length of the character; 0 marks a byte that cannot start one,
        // such as a stray continuation byte or 0xC0.
        size_t length = 1;
        uint32 code = lead;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0x80)
            length = 0;
        if (length > 1) {
            // Second bytes that would make an overlong form, a surrogate or
            // a code past U+10FFFF are not UTF-8.
            const uint8 second = byte(i + 1);
            const uint8 low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const uint8 high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            bool valid = second >= low && second <= high;
            for (size_t k = 2; valid && k < length; k++)
                valid = (byte(i + k) & 0xC0) == 0x80;
            // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2, the
            // mask 0x1F and the start 3; the next byte adds 0x29, giving 3 << 6 | 0x29 = 0xE9.
            code = lead & (0x7F >> length);
            for (size_t k = 1; valid && k < length; k++)
                code = code << 6 | (byte(i + k) & 0x3F);
            if (!valid)
                length = 0;
        }
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        // A bad sequence costs one '?' and one byte, so reading picks up again at the very next
        // byte. A valid control character is passed over whole: C2 85 becomes a single '?'.
        if (length == 0 || control) {
            if (out.size() + 1 > limit)
                break;
            out += '?';
            i += length == 0 ? 1 : length;
            continue;
        }
        if (out.size() + length > limit)
            break;
        out.append(text, i, length);
        i += length;
    }
    return out;
}

} // namespace

// Makes a player's name fit for a file name. Bytes outside letters, digits, '-' and '_' become
// '_', so no slash or dot gets through to alter the path, and a two-byte letter gives two
// underscores. The stem stops at 64 bytes, and an empty name becomes "player".
std::string file_stem(const std::string& name)
{
    std::string stem;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '-' || c == '_';
        stem += plain ? c : '_';
        if (stem.size() == 64)
            break;
    }
    return stem.empty() ? "player" : stem;
}

void record_seed(uint32 seed)
{
    program_seed = seed;
    seed_recorded = true;
}

void announce_seed()
{
    if (!seed_recorded || seed_announced)
        return;
    seed_announced = true;
    // For the player at a terminal, not a diagnostic line of the game's.
    fprintf(stderr, "seed: %u\n", program_seed);
}

// Wipes the whole record first, so whatever else a caller wants in it, such as extended or
// recording, must be set after this call. A loaded game gets no seed, since program_seed belongs
// to this run and not to the one that made its levels.
void start_record(
    game_record* record, const Creature& player, int32 levels, int32 level, bool loaded)
{
    *record = game_record();
    record->name = field(player.name, sizeof player.name);
    record->kind = player.kind != nullptr ? player.kind : "";
    record->seed = loaded ? 0 : program_seed;
    record->seed_known = !loaded;
    record->levels = levels;
    record->deepest = level;
}

// Only one record is watched at a time, and the pointer does not own it: forget_record must be
// called before the record goes away. Null is allowed, and on_blow then does nothing.
void watch_record(game_record* record)
{
    watched = record;
    creature_blow_observer = on_blow;
}

// Clears the pointer only if it still points at this record, so dropping an old game after a new
// one is being watched does not stop the new one's record.
void forget_record(const game_record* record)
{
    if (watched == record)
        watched = nullptr;
}

void record_turn(game_record& record)
{
    record.turns++;
}

// Going back up does not lower the deepest level.
void record_level(game_record& record, int32 level)
{
    record.deepest = std::max(record.deepest, level);
}

namespace {
constexpr uint64 kHashPrime = 0x100000001b3ull;
} // namespace

// The result does not depend on how the data is cut into calls: bytes short of a word wait in
// fPending for the next one. Adding 3 bytes and then 13 uses 5 to fill the waiting word, then
// takes the other 8 as a second word, just as 16 at once would. Words are read in the machine's
// byte order.
void record_hasher::Add(const void* data, size_t size)
{
    // FNV-1a over 8-byte words: a save of 19 levels is 22 MB.
    const uint8* bytes = static_cast<const uint8*>(data);
    while (size > 0 && fPendingCount > 0) {
        fPending[fPendingCount++] = *bytes++;
        size--;
        if (fPendingCount == 8) {
            uint64 word;
            memcpy(&word, fPending, 8);
            fHash = (fHash ^ word) * kHashPrime;
            fPendingCount = 0;
        }
    }
    for (; size >= 8; bytes += 8, size -= 8) {
        uint64 word;
        memcpy(&word, bytes, 8);
        fHash = (fHash ^ word) * kHashPrime;
    }
    // At most 7 bytes are left here and fPending is empty, as the first loop ends with either the
    // waiting word done or the input used up. So the buffer cannot overflow.
    while (size > 0) {
        fPending[fPendingCount++] = *bytes++;
        size--;
    }
}

// Mixes the waiting bytes in one by one on a copy of the hash, so the object is unchanged and more
// data may be added afterwards. For 10 bytes in all that is one word round and two byte rounds.
uint64 record_hasher::Value() const
{
    uint64 hash = fHash;
    for (size_t i = 0; i < fPendingCount; i++)
        hash = (hash ^ fPending[i]) * kHashPrime;
    return hash;
}

namespace {
constexpr const char* kRecordHeading = "# Drekmor: the record of a saved game";
} // namespace

// One key=value row per fact below the heading, in the form parse_record_file reads. The stamp
// ties the record to a save by size and hash. Items, info lines, hit points and foes are not
// written, so they do not come back from the file.
std::string record_file_text(const game_record& r, const record_stamp& stamp)
{
    std::string text = std::string(kRecordHeading) + "\n";
    auto line = [&text](const char* key, const std::string& value) {
        text += std::string(key) + "=" + one_line(value) + "\n";
    };
    line("save_size", std::to_string(stamp.size));
    line("save_hash", std::to_string(stamp.hash));
    line("name", r.name);
    line("class", r.kind);
    line("seed", r.seed_known ? std::to_string(r.seed) : std::string("unknown"));
    line("levels", std::to_string(r.levels));
    line("deepest", std::to_string(r.deepest));
    line("turns", std::to_string(r.turns));
    line("killer", r.killer);
    // Classic records stay as they always were.
    if (r.extended)
        line("dungeon", "extended");
    line("recording", r.recording);
    for (const auto& [kind, count] : r.kills)
        line("kill", std::to_string(count) + " " + kind);
    return text;
}

// Builds into locals and hands them over only at the end, so a refusal leaves *out and *stamp as
// they were. The heading and both stamp rows are required; a row without '=', even a blank one,
// refuses the whole file.
bool parse_record_file(const std::string& text, game_record* out, record_stamp* stamp)
{
    game_record r;
    record_stamp s;
    bool headed = false, sized = false, hashed = false;
    // The first character must be a digit because strtoull would also take leading spaces and a
    // minus sign, turning "-1" into a huge number. Twenty digits is the length of the largest
    // uint64.
    auto number = [](const std::string& value, uint64* n) {
        if (value.empty() || value.size() > 20 || value[0] < '0' || value[0] > '9')
            return false;
        char* end = nullptr;
        errno = 0;
        unsigned long long v = strtoull(value.c_str(), &end, 10);
        if (errno != 0 || *end != '\0')
            return false;
        *n = v;
        return true;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string row = text.substr(start, end - start);
        start = end + 1;
        if (!headed) {
            if (row != kRecordHeading)
                return false;
            headed = true;
            continue;
        }
        // Split at the first '=', so a value may hold more of them.
        const size_t eq = row.find('=');
        if (eq == std::string::npos)
            return false;
        const std::string key = row.substr(0, eq), value = row.substr(eq + 1);
        uint64 n = 0;
        int32 count = 0;
        if (key == "save_size")
            sized = number(value, &s.size);
        else if (key == "save_hash")
            hashed = number(value, &s.hash);
        else if (key == "name")
            r.name = value.substr(0, 63);
        else if (key == "class")
            r.kind = value.substr(0, 63);
        else if (key == "seed") {
            // "unknown", or anything else that is not a 32-bit number, means an unknown seed and
            // does not refuse the file.
            r.seed_known = number(value, &n) && n <= 0xFFFFFFFFull;
            r.seed = r.seed_known ? uint32(n) : 0;
        } else if (key == "levels" || key == "deepest" || key == "turns") {
            if (!parse_int(value, &count) || count < 0)
                return false;
            (key == "levels" ? r.levels : key == "deepest" ? r.deepest : r.turns) = count;
        } else if (key == "killer")
            r.killer = value.substr(0, 63);
        else if (key == "dungeon")
            r.extended = value == "extended";
        else if (key == "recording")
            r.recording = recording_name_sound(value) ? value : std::string();
        else if (key == "kill") {
            // Split at the first space, since kinds have spaces of their own: "3 white rat" is 3
            // of "white rat". Rows for the same kind add up.
            const size_t space = value.find(' ');
            if (space == std::string::npos || !parse_int(value.substr(0, space), &count)
                || count <= 0)
                return false;
            r.kills[value.substr(space + 1, 63)] += count;
        }
        // Keys of a later version are passed over.
    }
    if (!headed || !sized || !hashed)
        return false;
    *out = std::move(r);
    *stamp = s;
    return true;
}

std::string replays_folder()
{
    const std::string data = drekmor_data_folder();
    return data.empty() ? data : data + "/replays";
}

// Accepts a bare file name only, because callers join it to the replays folder: no slash, no
// leading dot, no control characters, and something before ".dkr". parse_record_file drops a name
// that fails, and print_scores does not show it.
bool recording_name_sound(const std::string& name)
{
    static const std::string suffix = ".dkr";
    return name.size() > suffix.size() && name.size() <= 255 && name[0] != '.'
        && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
        && name.find('/') == std::string::npos
        && std::none_of(name.begin(), name.end(), [](char c) { return uint8(c) < 0x20; });
}

// Takes the items as an argument and not from the record, since end_game_record prefers those the
// player holds now to the snapshot in r.items.
std::string morgue_text(const game_record& r, bool died, const std::vector<std::string>& items,
    const std::vector<std::string>& lastLines)
{
    std::string text = "Drekmor: the record of a game\n\n";
    text += "Name: " + r.name + "\n";
    text += "Class: " + r.kind + "\n";
    if (r.extended)
        text += "Dungeon: Extended\n";
    text += "Seed: "
        + (r.seed_known ? std::to_string(r.seed) : std::string("unknown (a loaded game)")) + "\n";
    text += "Levels: " + std::to_string(r.levels) + "\n";
    text += "Deepest level: " + std::to_string(r.deepest) + "\n";
    text += "Turns: " + std::to_string(r.turns) + "\n";
    text += "End: " + outcome(r, died) + "\n";
    if (died)
        text += "Killed by: " + (r.killer.empty() ? std::string("unknown") : r.killer) + "\n";
    for (const std::string& line : r.info)
        text += line + "\n";
    if (!r.recording.empty())
        text += "Recording: " + replays_folder() + "/" + r.recording + "\n";

    int32 total = 0;
    for (const auto& [kind, count] : r.kills)
        total += count;
    text += "\nMonsters killed: " + std::to_string(total) + "\n";
    for (const auto& [kind, count] : r.kills)
        text += "  " + std::to_string(count) + " " + kind + "\n";

    text += "\nItems carried and worn:\n";
    if (items.empty())
        text += "  none\n";
    for (const std::string& item : items)
        text += "  " + item + "\n";

    text += "\nLast messages:\n";
    for (const std::string& line : lastLines)
        text += "  " + line + "\n";
    return text;
}

// Eight columns: date, name, class, deepest level, turns, levels, outcome and recording.
// print_scores finds them by position, so their order must not change. If the local time cannot be
// had, the date is empty but its column stays.
std::string score_line(const game_record& r, bool died, time_t when)
{
    char date[32] = "";
    struct tm local;
    if (localtime_r(&when, &local) != nullptr)
        strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(date) + "\t" + one_line(r.name) + "\t" + one_line(r.kind) + "\t"
        + std::to_string(r.deepest) + "\t" + std::to_string(r.turns) + "\t"
        + std::to_string(r.levels) + "\t" + one_line(outcome(r, died)) + "\t"
        + one_line(r.recording);
}

// Writes the morgue file first and the score line after it. Returns the morgue file's path, or an
// empty string if it could not be written, in which case no score is added either. A failure to
// add the score is only reported, and the path is still returned.
std::string write_game_end(const game_record& r, bool died, const std::vector<std::string>& items,
    const std::vector<std::string>& lastLines, const std::string& folder, time_t when)
{
    const std::string morgue = folder + "/morgue";
    if (!make_folder(folder) || !make_folder(morgue)) {
        fprintf(
            stderr, "Drekmor: cannot make the folder %s: %s\n", morgue.c_str(), strerror(errno));
        return "";
    }
    char stamp[32] = "00000000-000000";
    struct tm local;
    if (localtime_r(&when, &local) != nullptr)
        strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = morgue + "/" + file_stem(r.name) + "-" + stamp;

    // Two games ending in one second keep both files.
    std::string path;
    int fd = -1;
    // O_EXCL makes open fail with EEXIST on a taken name, and only then is the next one tried:
    // "Ann-00000000-000000.txt", then "Ann-00000000-000000-2.txt", up to 99. Any other error would
    // come back for each name, so it ends the loop.
    for (int n = 1; fd < 0 && n < 100; n++) {
        path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fprintf(stderr, "Drekmor: cannot write the morgue file %s: %s\n", path.c_str(),
            strerror(errno));
        return "";
    }
    const bool written = kit::write_all(fd, morgue_text(r, died, items, lastLines));
    // close comes first in the test so that the descriptor is closed even after a failed write.
    // Its own result counts because some write errors show up only then. A file left incomplete is
    // removed.
    if (close(fd) != 0 || !written) {
        fprintf(stderr, "Drekmor: cannot write the morgue file %s\n", path.c_str());
        unlink(path.c_str());
        return "";
    }

    const std::string scores = folder + "/scores.tsv";
    // A FIFO there would hold the window until someone read it.
    int sfd = kit::open_regular(scores.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW);
    if (sfd < 0 || !kit::write_all(sfd, score_line(r, died, when) + "\n"))
        fprintf(stderr, "Drekmor: cannot add to the scores %s\n", scores.c_str());
    if (sfd >= 0)
        close(sfd);
    return path;
}

// Names come from the current level, as the sets hold only ids; without a level the list is empty,
// and an id the level does not know is left out. An id of 0 ends a set. Carried items come first,
// then any worn but not carried, so nothing is listed twice for being in both sets.
std::vector<std::string> player_items(const Creature& player)
{
    std::vector<std::string> items;
    Dungeon* level = current_dungeon;
    if (level == nullptr)
        return items;
    auto holds = [](const IdSet& set, uint32 id) {
        for (int k = 0; set.ID(k) != 0; k++)
            if (set.ID(k) == id)
                return true;
        return false;
    };
    auto add = [&](uint32 id, bool worn) {
        if (Object* object = level->FindObject(id))
            items.push_back(std::string(object->description ? object->description : "something")
                + (worn ? " (worn)" : ""));
    };
    for (int i = 0; player.inventory.ID(i) != 0; i++)
        add(player.inventory.ID(i), holds(player.equipment, player.inventory.ID(i)));
    // Worn and not carried, as a save file may have it.
    for (int i = 0; player.equipment.ID(i) != 0; i++)
        if (!holds(player.inventory, player.equipment.ID(i)))
            add(player.equipment.ID(i), true);
    return items;
}

void end_game_record(Game& game, bool died)
{
    const game_record& record = game.record;
    Creature* player = current_dungeon != nullptr ? current_dungeon->FindCreature(1) : nullptr;
    const std::vector<std::string> items = player != nullptr ? player_items(*player) : record.items;
    std::vector<std::string> lastLines;
    const auto& lines = message_history().lines;
    // The size is compared before subtracting because size_t would wrap round on a short history.
    // With 1,000 lines the copy starts at 970.
    for (size_t i = lines.size() > kLastLines ? lines.size() - kLastLines : 0; i < lines.size();
         i++)
        lastLines.push_back(lines[i].text);

    // A copy, so the game's own record is not changed. With the player at hand the info lines are
    // made afresh; otherwise those on_blow took at the death stay.
    game_record ended = record;
    if (player != nullptr) {
        ended.info.clear();
        player->InfoLines(&ended.info);
    }
    const std::string folder = drekmor_data_folder();
    if (folder.empty()) {
        fprintf(stderr, "Drekmor: no folder for the record of the game\n");
        return;
    }
    const std::string path = write_game_end(ended, died, items, lastLines, folder, time(nullptr));
    if (!path.empty()) {
        fprintf(stderr, "morgue: %s\n", path.c_str());
    }
}

int print_scores(FILE* out, const std::string& scoresFile)
{
    struct score {
        int32 deepest;
        int32 turns;
        std::vector<std::string> fields;
    };
    std::vector<score> scores;
    // Never a FIFO or a device, and a bounded part of a huge file.
    std::string text;
    bool cut = false;
    const int error = kit::read_regular(scoresFile.c_str(), kScoresLimit, &text, &cut);
    // A missing file is no error: the text stays empty and the answer is "No games yet."
    if (error != 0 && error != -ENOENT) {
        fprintf(stderr, "Drekmor: cannot read the scores %s: %s\n", scoresFile.c_str(),
            error == -EINVAL ? "not a regular file" : strerror(-error));
        return 1;
    }
    if (cut) {
        // The line the limit cut through is not a score.
        const size_t end = text.rfind('\n');
        text.resize(end == std::string::npos ? 0 : end + 1);
        fprintf(stderr, "Drekmor: the scores %s are larger than %zu MB: only their start is read\n",
            scoresFile.c_str(), kScoresLimit >> 20);
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields = split_tabs(line);
        score s;
        // Seven fields are enough, as the recording in the eighth is optional. A line with fewer,
        // or with a level or turn count that is no number, is passed over and the rest still
        // count.
        if (fields.size() < 7 || !parse_int(fields[3], &s.deepest)
            || !parse_int(fields[4], &s.turns))
            continue;
        s.fields = std::move(fields);
        scores.push_back(std::move(s));
    }
    // A game left before its first turn is no score: fewest turns would
    // otherwise put it first.
    // A won game comes before every other.
    auto won = [](const score& s) { return s.fields[6].rfind("won,", 0) == 0; };
    // Played games come first, then won ones, then the deeper level, then fewer turns: level 5 in
    // 900 turns beats level 5 in 1200, and both beat level 4 in 10. The sort is stable, so equal
    // games keep the file's order. Games of no turns sink to the end but are still listed if there
    // is room.
    std::stable_sort(scores.begin(), scores.end(), [&won](const score& a, const score& b) {
        const bool aPlayed = a.turns > 0, bPlayed = b.turns > 0;
        if (aPlayed != bPlayed)
            return aPlayed;
        if (won(a) != won(b))
            return won(a);
        return a.deepest != b.deepest ? a.deepest > b.deepest : a.turns < b.turns;
    });
    if (scores.empty()) {
        fprintf(out, "No games yet.\n");
        return 0;
    }
    // The recordings lie beside the scores, in their own folder.
    const size_t slash = scoresFile.rfind('/');
    const std::string replays
        = (slash == std::string::npos ? std::string(".") : scoresFile.substr(0, slash))
        + "/replays/";
    fprintf(out, "%4s  %5s  %6s  %-20s  %-10s  %s\n", "", "level", "turns", "name", "class", "end");
    for (size_t i = 0; i < scores.size() && i < 10; i++) {
        const score& s = scores[i];
        // The limits given to printable match the precisions in the format, so printf has nothing
        // left to cut and cannot split a character that printable kept whole.
        fprintf(out, "%3d.  %5d  %6d  %-20.64s  %-10.32s  %.80s (%.32s)\n", int(i + 1),
            int(s.deepest), int(s.turns), printable(s.fields[1], 64).c_str(),
            printable(s.fields[2], 32).c_str(), printable(s.fields[6], 80).c_str(),
            printable(s.fields[0], 32).c_str());
        // The name is checked again because it comes from the text of the scores file and is about
        // to be joined to a path.
        if (s.fields.size() > 7 && recording_name_sound(s.fields[7]))
            fprintf(out, "      recording: %s\n", printable(replays + s.fields[7], 4096).c_str());
    }
    return 0;
}
