// SPDX-License-Identifier: MIT
#include "game/LoadFailure.h"

#include "core/RecordStatus.h"
#include "dungeon/Dungeon.h"
#include "game/MainWindowSave.h"

#include <cstdio>
#include <cstring>

namespace {

// The part of the magic every version shares: the last two characters are
// the version's number.
constexpr size_t kMagicStem = 14;
// The largest side the level reader takes.
constexpr int32 kMaxSide = 4096;

std::string level_words(int32 number, int32 count, const char* what)
{
    char line[96];
    snprintf(line, sizeof(line), "level %d of %d %s", int(number), int(count), what);
    return line;
}

} // namespace

// Works by exclusion on the text itself: any other non-empty reason gives true, "made by a newer
// version" included.
bool a_damaged_save(const std::string& failure)
{
    return !failure.empty() && failure != kNotASavedGame && failure != kCouldNotOpen
        && failure != kCouldNotRead;
}

std::string header_failure(const void* bytes, size_t got)
{
    const char* magic = static_cast<const char*>(bytes);
    // The length is tested first, so memcmp never reads past the bytes that arrived.
    if (got < kMagicStem || memcmp(magic, kSaveMagic, kMagicStem) != 0)
        return kNotASavedGame;
    // Two version characters compare as bytes, so "10" ranks above "09". This comes before the
    // length test: a short file with a higher number is called newer, not cut short.
    if (got >= sizeof(kSaveMagic) && memcmp(magic + kMagicStem, kSaveMagic + kMagicStem, 2) > 0)
        return "made by a newer version";
    if (got < sizeof(save_header))
        return "the file is cut short";
    // Copied out, since the raw bytes need not be aligned for a save_header.
    save_header header;
    memcpy(&header, bytes, sizeof(header));
    // Higher numbers have returned above, so a difference left here means a lower one.
    if (memcmp(magic, kSaveMagic, sizeof(kSaveMagic)) != 0)
        return "made by an older version";
    if (header.level_count < 1 || header.level_count > kMaxLevels) {
        char line[96];
        snprintf(line, sizeof(line), "it says it has %d levels; a game has 1 to %d",
            int(header.level_count), int(kMaxLevels));
        return line;
    }
    // Reached when magic, length and level count all pass, so the fault lies in some other field.
    return "its header is damaged";
}

std::string set_failure(const char* what, size_t left)
{
    // Nothing unread means the reader ran out of bytes; otherwise it stopped at content it
    // refused.
    if (left == 0)
        return std::string("the ") + what + " are cut short";
    return std::string("the ") + what + " are damaged or of a kind that is not installed";
}

std::string level_failure(int32 number, int32 count, int32 status, const uint8* record, size_t left)
{
    Dungeon::DungeonInfo info {Version(0, 0), 0, 0, 0};
    const size_t head = sizeof(uint32) + sizeof(info);
    // Also keeps the unsigned left - head below from wrapping around.
    if (left < head)
        return level_words(number, count, "is cut short");
    memcpy(&info, record + sizeof(uint32), sizeof(info));
    if (status == record_wrong_version)
        return level_words(number, count,
            Version(1, 0) < info.version ? "was made by a newer version"
                                         : "was made by an older version");
    // A size no level can have is damage, not a file that ends early.
    if (status == record_bad_data && info.width > 0 && info.height > 0 && info.width <= kMaxSide
        && info.height <= kMaxSide
        && uint64(info.width) * uint64(info.height) * sizeof(Tile) > left - head)
        return level_words(number, count, "is cut short");
    return level_words(number, count, "is damaged");
}

std::string kind_field_before(const uint8* data, size_t end)
{
    constexpr size_t kField = 64;
    // Keeps data + end - kField inside the buffer: with end 100 the field is bytes 36 to 99.
    if (data == nullptr || end < kField)
        return {};
    const uint8* field = data + end - kField;
    size_t length = 0;
    while (length < kField && field[length] != 0) {
        // Only printable ASCII counts as a name, so arbitrary record bytes are seldom taken for
        // one.
        if (field[length] < 0x20 || field[length] > 0x7e)
            return {};
        length++;
    }
    // A length of 64 means no terminating zero was found.
    if (length == 0 || length == kField)
        return {};
    // For "orc", bytes 3 to 63 must all be zero.
    for (size_t i = length; i < kField; i++)
        if (field[i] != 0)
            return {};
    return std::string(reinterpret_cast<const char*>(field), length);
}
