// SPDX-License-Identifier: MIT
// The record of a game, and what is left of it when the game ends.
//
// While a game runs it counts what the save file does not hold: the turns,
// the deepest level reached, the monsters the player killed (by kind) and the
// kind of the last creature that hurt the player. When the game ends (death,
// or leaving the dungeon) it becomes a morgue file,
// $XDG_DATA_HOME/drekmor/morgue/NAME-YYYYMMDD-HHMMSS.txt, whose path goes to
// standard output, and one line appended to $XDG_DATA_HOME/drekmor/scores.tsv.
//
// The record is part of the game (Game::record): a saved or kept game has
// it beside its file (NAME.record, a few text lines), so a game played over
// several sittings ends with one record of all of them. A save without one,
// or with one that belongs to another state of the file, still loads, with a
// record started from what the save holds (no seed, no counts).
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

class Creature;
class Game;

struct game_record {
    std::string name;
    std::string kind; // the player's class
    uint32 seed = 0;
    bool seed_known = true; // false for a loaded game
    int32 levels = 0;
    int32 deepest = 0;
    int32 turns = 0;
    std::map<std::string, int32> kills;
    std::string killer; // empty while nothing has hurt the player
    // What the player carried and wore when the fatal blow fell: the player
    // is gone by the time the game ends.
    std::vector<std::string> items;
    // The player's hit points after the last blow it took, which the panel
    // can no longer read from a player that died of it.
    bool hurt = false;
    int32 hitpoints = 0;
    int32 max_hitpoints = 0;
    // An Extended game (DungeonKind.h), kept in the record file.
    bool extended = false;
    // The game was won: the player left the dungeon with won_with (the
    // winning item's description). Not kept in files: a game ends once.
    bool won = false;
    std::string won_with;
    // The player's own lines (Creature::InfoLines) when it died, as items.
    std::vector<std::string> info;
    // The creatures that have hurt the player this sitting: whatever it
    // hunts or not, a player takes such a one for a foe. Not kept in files.
    std::set<uint32> foes;
    // The file name of the game's recording in the replays folder, "" for
    // none: a continued game goes on writing it.
    std::string recording;
};

// A recording's file name as a record file or a scores line may name it: a
// plain name ending in ".dkr", no folder.
bool recording_name_sound(const std::string& name);
// $XDG_DATA_HOME/drekmor/replays, where every game's recording goes; "" when
// there is no data folder.
std::string replays_folder();

// A name typed by the player, safe as one part of a file name: the morgue
// file's and the recording's.
std::string file_stem(const std::string& name);

// The player's items, one line each, worn ones marked.
std::vector<std::string> player_items(const Creature& player);

// The seed the program started with; kept across games.
void record_seed(uint32 seed);
// Prints "seed: N" for the seed recorded, once in a run: when a new game is
// made from it. A loaded game was made from a seed its file does not hold,
// so it prints none.
void announce_seed();
// A new game, or a loaded one, begins on level `level` (1 for the first).
void start_record(
    game_record* record, const Creature& player, int32 levels, int32 level, bool loaded);
// The blows the creatures deal go into `record` (the game being played), or
// nowhere for null; a game that goes stops being watched.
void watch_record(game_record* record);
void forget_record(const game_record* record);
void record_turn(game_record& record);
void record_level(game_record& record, int32 level);

// The record file of a save: the counts, and which state of the save it
// belongs to (its size and a hash of its bytes).
struct record_stamp {
    uint64 size = 0;
    uint64 hash = 0;
    bool operator==(const record_stamp&) const = default;
};
std::string record_file_text(const game_record& record, const record_stamp& stamp);
// False for a text that is not a record file.
bool parse_record_file(const std::string& text, game_record* record, record_stamp* stamp);
// The hash of a save's bytes, the same however they are cut into pieces (the
// writer hands them over record by record, the reader all at once).
class record_hasher {
public:
    void Add(const void* data, size_t size);
    uint64 Value() const;

private:
    uint64 fHash = 0xcbf29ce484222325ull;
    uint8 fPending[8] = {};
    size_t fPendingCount = 0;
};

// The morgue file's text. died: the player was killed, else it left (a
// win when the record says so).
std::string morgue_text(const game_record& record, bool died, const std::vector<std::string>& items,
    const std::vector<std::string>& lastLines);
// The scores line (no newline); tabs and line breaks of a name become spaces.
std::string score_line(const game_record& record, bool died, time_t when);

// Writes the morgue file and the scores line into `folder` (the drekmor
// data folder, made when missing) and answers the morgue file's path, or ""
// after a message on standard error. An existing file is never overwritten.
std::string write_game_end(const game_record& record, bool died,
    const std::vector<std::string>& items, const std::vector<std::string>& lastLines,
    const std::string& folder, time_t when);

// At the end of the game: what the player carries and wears and the last 30
// log lines go with the record; the path is printed.
void end_game_record(Game& game, bool died);

// Prints the best ten of a scores file (deepest level, then fewest turns;
// games ended before their first turn after every played one) and answers
// the exit status: 0, also for a missing file, which has no scores. Lines
// that are not scores are skipped.
int print_scores(FILE* out, const std::string& scoresFile);
