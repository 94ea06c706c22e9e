// SPDX-License-Identifier: MIT
// A recording of one game: the file format and the game state it holds.
//
// Terms. An event is one input as the game handled it, at the level where it
// changes the game (a step, a turn in place, a level change, an item use, what
// the player holds after an item move, a load). The state is the bytes a save
// of the game would write, in sections: section 0 is the save header and the
// two sets, section i the record of level i. From format 3 on a keyframe
// holds one more, last: the live state, what the rules use that a save leaves
// out (the paths being walked, a kind's own memory), so that a game played
// on from a keyframe goes as it went. A keyframe holds the turn, the
// random generator's state and the sections that changed since the keyframe
// before it, each deflated on its own: whole, or as changes against the
// section at the last keyframe that held it. Changes are a prediction (pieces
// of the old bytes laid end to end: a set's records matched by content, so a
// creature gone early shifts nothing after it; a level's tiles in place) and
// the runs where the new bytes differ from it. A section is held whole at the
// first keyframe and again after kWholeEvery changes, so any keyframe is
// rebuilt from at most that many changes a section.
//
// Layout. A header record, then records back to back. Every record is framed
// as kind (1 byte), payload length (4), payload, FNV-1a 32 of kind and payload
// (4), little-endian, so a reader finds a cut or a flipped bit at the record
// it hits and can play everything before it.
#pragma once

#include "platform/support/SupportDefs.h"

#include <string>
#include <vector>

class Game;

namespace replay {

inline constexpr char kMagic[8] = {'D', 'K', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr uint32 kFormatVersion = 3;
// Turns between two keyframes.
inline constexpr int32 kKeyframeInterval = 500;
// Changes of a section before it is held whole again.
inline constexpr int32 kWholeEvery = 16;
// The spacing new recordings use: the above, closer in tests that need many
// keyframes from a short game.
struct spacing {
    int32 interval = kKeyframeInterval;
    int32 whole_every = kWholeEvery;
};
spacing& keyframe_spacing();
// No recording of ours comes near these; a larger claim is damage.
inline constexpr uint32 kMaxRecord = 64u << 20;
inline constexpr uint32 kMaxSections = 64;

enum record_kind : uint8 {
    kind_header = 'R',
    kind_keyframe = 'K',
    kind_step = 'S', // dir: 0-7, 8 a wait
    kind_turn = 'T', // turn in place toward dir
    kind_level = 'L', // the level index the player arrived on
    kind_use = 'U', // an item used by the player
    kind_holdings = 'H', // the player's pack, worn items and square after an item move
    kind_hitpoints = 'P', // hit points set from outside the rules (the soak bot's healing)
    kind_load = 'O', // a game loaded: a whole keyframe follows
    kind_end = 'E', // the end and the final state's hash
};

enum end_reason : uint8 { end_died = 1, end_left = 2, end_quit = 3, end_kept = 4 };

struct plugin_stamp {
    std::string file; // "libstock_goods.so"
    int64 stamp = 0; // modification time, seconds
    uint64 hash = 0; // FNV-1a 64 of the file's bytes
};

struct header {
    uint32 format = kFormatVersion;
    std::string program; // "Drekmor 1.0.0"
    std::vector<plugin_stamp> plugins;
    uint32 seed = 0;
    bool seed_known = false;
    int32 levels = 0;
    std::string player_class, name;
};

using bytes = std::vector<uint8>;
using sections = std::vector<bytes>;

uint64 hash64(const void* data, size_t size, uint64 hash = 0xcbf29ce484222325ull);
uint32 hash32(const void* data, size_t size, uint32 hash = 0x811c9dc5u);

// The random generator's whole state, read and put back without a draw.
struct rng_state {
    uint8 words[128];
};
rng_state capture_rng();
void restore_rng(const rng_state& state);

// The save bytes of `game`, section by section; only the sections `which`
// marks (all when null), the others left empty. False if a record failed.
bool capture_state(Game& game, sections* out, const std::vector<bool>* which = nullptr);
// The live state of `game`: for each creature with a path or state of its
// kind's own (Creature::SaveLiveState), its id, the path and those bytes; the
// same of the items (Object::SaveLiveState). Never empty.
bool capture_live(Game& game, bytes* out);
// Puts it back into a game just loaded from the save bytes of the same
// keyframe; false, with the reason, when it does not fit that game.
bool restore_live(Game& game, const bytes& live, std::string* why);
// What a keyframe of this format holds: the save's sections (those `which`
// marks, as capture_state), then the live state.
bool capture_keyframe(Game& game, sections* out, const std::vector<bool>* which = nullptr);
// FNV-1a 64 of the sections back to back: of the save file's bytes.
uint64 state_hash(const sections& state);

// The plug-ins in `folder` ("*.so"), by file name.
std::vector<plugin_stamp> plugin_stamps(const std::string& folder);
// The folder a test or the bot set, else the game's add-ons folder.
std::string plugin_folder();
// Every folder the game loads plug-ins from (the user's too), in its order;
// only the one set, when one is.
std::vector<std::string> plugin_folders();
// The plug-ins of all those folders.
std::vector<plugin_stamp> loaded_plugin_stamps();
// Those of the Extended dungeon's folder, named "extended/FILE", which an
// Extended game's recording lists after the others.
std::vector<plugin_stamp> extended_plugin_stamps();
// Whether a recording lists plug-ins of the Extended dungeon: its game is
// played back with them.
bool lists_extended(const header& h);
void set_plugin_folder(const std::string& folder);

// The pieces a set's bytes were cut into, by hash: kept by the writer from
// one keyframe to the next, so the old bytes are not cut again.
struct piece_index {
    const uint8* data = nullptr;
    size_t size = 0;
    struct slot {
        uint64 key;
        uint32 where, length; // where: offset + 1, 0 for an empty slot
    };
    std::vector<slot> slots;
};

// Appending framed records.
class Writer {
public:
    void Header(const header& h);
    // A keyframe of `now` against `before`: only the sections `which` marks
    // (section 0 always) that differ from `before`, whole where `whole` marks
    // them or `before` has none. Which sections it holds.
    std::vector<bool> Keyframe(int32 turn, int32 level, const rng_state& rng,
        const sections& before, const sections& now, const std::vector<bool>& which,
        const std::vector<bool>* whole = nullptr);
    void Event(record_kind kind, int32 turn, const void* payload = nullptr, size_t size = 0);
    void End(int32 turn, end_reason why, uint64 hash);
    bytes& Buffer() { return out; }

private:
    void Record(record_kind kind, const bytes& payload);
    bytes out;
    std::vector<piece_index> indexes;
    // Kept from one keyframe to the next: a set's bytes are megabytes.
    bytes scratch_raw, scratch_was;
};

// One record as read.
struct record {
    record_kind kind;
    int32 turn = 0;
    bytes payload; // after the turn
};

struct keyframe {
    int32 turn = 0, level = 0;
    rng_state rng;
    uint32 count = 0; // sections in all
    // Format 3 on: the last section is the live state, not save bytes.
    bool live = false;
    uint32 saved() const { return live ? count - 1 : count; }
    // A piece of the old bytes, `length` of them from `from` (zeros past
    // their end), laid after the one before.
    struct piece {
        uint32 length, from;
    };
    struct run {
        uint32 offset;
        bytes data;
    };
    struct section {
        uint32 index = 0, size = 0;
        bool whole = false;
        // Format 1: the old bytes in place, their last `suffix` at the end.
        bool in_place = false;
        uint32 suffix = 0;
        std::vector<piece> pieces;
        std::vector<run> runs;
    };
    std::vector<section> changed;
};
// Reads a keyframe of a recording of `format`; only the sections `only`
// marks, when given (the others are left out of `changed`).
bool parse_keyframe(const record& r, keyframe* out, uint32 format = kFormatVersion,
    const std::vector<bool>* only = nullptr);
// The sections a keyframe holds and which of them whole, without inflating
// them; false when its table is damaged. Format 2 on.
bool keyframe_table(const record& r, uint32* count, std::vector<std::pair<uint32, bool>>* held);
// Applies a keyframe to the sections it changes; false when it does not fit.
bool apply_keyframe(const keyframe& k, sections* state);
// The state at keyframe `at` (records[at] is one) of a recording of
// `format`: each section from the last keyframe that held it whole, then its
// changes after. False when a keyframe on the way is damaged.
bool rebuild_state(const std::vector<record>& records, size_t at, uint32 format, sections* state,
    keyframe* last = nullptr);

struct reading {
    header head;
    std::vector<record> records;
    // Empty when the file ends cleanly after its last record; else why and
    // where the reading stopped (a cut, a bad checksum, a lying length).
    std::string damage;
    size_t damage_offset = 0;
    // Set when the header could not be read at all.
    std::string refused;
};
// Reads a whole recording from memory. Never fails hard: what cannot be read
// ends the list with the damage said.
reading read_recording(const uint8* data, size_t size);
// Reads a file: at most kMaxFile bytes of a regular file.
inline constexpr size_t kMaxFile = 512u << 20;
bool read_file(const std::string& path, bytes* out, std::string* why);

// Why this program cannot play `h`, or empty: a newer format, another
// build of a plug-in, a plug-in missing or extra.
std::string refusal(const header& h, const std::vector<plugin_stamp>& loaded);

} // namespace replay
