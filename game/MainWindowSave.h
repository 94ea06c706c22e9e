// SPDX-License-Identifier: MIT
// The saved game as a whole: its header and the two panel answers.
//
// A save file is the 296-byte header, then the creature set, the object set
// and one record per level, back to back. Writing goes to a new file beside
// the target that replaces it only once it is complete and on disk; reading
// builds a whole fresh game beside the running one and swaps it in only when
// every record has been read and checked.
#pragma once

#include "platform/support/SupportDefs.h"

#include <memory>
#include <string>

class BFile;
class BMessage;
class CreatureInfoSet;
class Game;
class Graphics;
class MainWindow;
class ObjectInfoSet;

inline constexpr const char* kSaveFileType = "application/x-vnd.q_varlo.Drekmor.save";
// The start of the header's magic area, which the file type is known by; the
// rest of the 32 bytes is zero.
inline constexpr char kSaveMagic[16]
    = {0x01, 'D', 'r', 'e', 'k', 'm', 'o', 'r', '.', 'S', 'a', 'v', 'e', '.', '0', '2'};
inline constexpr int32 kMaxLevels = 19;

struct save_header {
    char magic[32];
    int32 level_count;
    int32 current_level;
    uint8 reserved[256];
};
static_assert(sizeof(save_header) == 296, "the header is 296 bytes");

save_header make_save_header(int32 levelCount, int32 currentLevel);
// The magic, a level count of 1 to kMaxLevels and a current index inside it.
bool check_save_header(const save_header& header);

// Writes the whole game; true when every byte reached the file. Sends the
// progress lines, and "Save complete" or the failure line at the end.
bool write_game(Game& game, BFile* file);
// Reads a whole game, its levels set up with the cache and the registries;
// null, after the failure line, unless the file and every record are sound.
// Sends the progress lines but not the last one; after the failure line, one
// more saying why, which `why` also gets (empty on success). The running game
// is left as it was.
std::unique_ptr<Game> read_game(BFile* file, Graphics* graphics, CreatureInfoSet* creatureInfos,
    ObjectInfoSet* objectInfos, std::string* why = nullptr);

// Saves into folder/name as SaveWriter.h describes, with the progress lines
// and the last one; a refusal's reason also goes to standard error and to
// `why` ("permission denied"). The game's record goes beside the file
// (NAME.record, ContinueFile.h).
bool save_game_into(
    Game& game, const std::string& folder, const std::string& name, std::string* why = nullptr);
// 'rgSV': save_game_into the folder and name of the answer. A failure is
// also shown in an alert with the path and the reason: the log alone is
// easily missed by a player about to quit.
void save_game_as(MainWindow* window, BMessage* message);
// 'rgLO': the first of "refs".
void load_game_from(MainWindow* window, BMessage* message);
