// SPDX-License-Identifier: MIT
// Saving and loading the whole game.
//
// Saving streams the records through a buffer into the file (SaveWriter.h:
// a part file, flushed, renamed, the folder flushed); the first failing write
// is remembered and reported at the end. Loading reads the whole
// file first and builds a complete second game from it (fresh sets, fresh
// levels) while the running one stays untouched; only when the header and
// every record have been read and checked does the new game replace the old.
// A damaged file therefore costs nothing but the line "Error reading file".
// Only the game's own work runs beside the reading, on threads of its own:
// the levels' tiles copied and checked ahead, the file's hash.
//
// The creature kinds' constructors run while the creature set is read. No
// level is current meanwhile, so they cannot put anything (an orc's potion)
// into the running game.
#include "game/MainWindowSave.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/GameMessage.h"
#include "core/RecordStatus.h"
#include "dungeon/Dungeon.h"
#include "game/ContinueFile.h"
#include "game/DungeonKind.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/GameCheck.h"
#include "game/LoadFailure.h"
#include "game/MainWindow.h"
#include "game/MainWindowPanels.h"
#include "game/Morgue.h"
#include "game/SaveBytes.h"
#include "game/SaveWriter.h"
#include "game/replay/Recorder.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/NodeInfo.h"
#include "platform/storage/Path.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <pthread.h>
#include <span>
#include <string>
#include <sys/stat.h>
#include <typeinfo>
#include <vector>

namespace {

void show_save_failure(const std::string& path, const std::string& why)
{
    std::string text = "The game was not saved.\n\nCould not write " + path + ": "
        + (why.empty() ? std::string("it could not be written") : why) + ".";
    BAlert* alert = new BAlert(
        "Save failed", text.c_str(), "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    alert->Go();
}

// Far more than the largest game: 19 levels are 22.4 MB, the sets a few MB.
constexpr size_t kMaxSaveFileSize = 256u << 20;

// A saved game held in memory for the record readers, which all take a
// BFile: read once, whole, straight from the file.
class MemoryFile : public BFile {
public:
    MemoryFile() { SetPathAndStatus(nullptr, B_OK); }
    ~MemoryFile() override {}

    ssize_t Read(void* buffer, size_t size) override
    {
        ssize_t n = ReadAt(fPosition, buffer, size);
        if (n > 0)
            fPosition += n;
        return n;
    }
    ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override
    {
        if (position < 0 || (!buffer && size))
            return B_BAD_VALUE;
        if ((size_t)position >= Size())
            return 0;
        size_t n = std::min(size, Size() - (size_t)position);
        memcpy(buffer, fBytes->Data() + position, n);
        return (ssize_t)n;
    }
    ssize_t WriteAt(off_t, const void*, size_t) override { return B_NOT_ALLOWED; }
    off_t Seek(off_t position, uint32 mode) override
    {
        off_t base = mode == SEEK_CUR ? fPosition : mode == SEEK_END ? (off_t)Size() : 0;
        if (mode != SEEK_SET && mode != SEEK_CUR && mode != SEEK_END)
            return B_BAD_VALUE;
        if (base + position < 0)
            return B_BAD_VALUE;
        fPosition = base + position;
        return fPosition;
    }
    off_t Position() const override { return fPosition; }
    status_t SetSize(off_t) override { return B_NOT_ALLOWED; }
    status_t GetSize(off_t* size) const override
    {
        if (size == nullptr)
            return B_BAD_VALUE;
        *size = (off_t)Size();
        return B_OK;
    }

    const void* Data() const { return fBytes != nullptr ? fBytes->Data() : nullptr; }
    size_t Size() const { return fBytes != nullptr ? fBytes->size : 0; }
    // The bytes, for whoever goes on using them after the reading.
    const std::shared_ptr<save_bytes>& Bytes() const { return fBytes; }

    // Takes a whole stream of at most `limit` bytes in and starts at its
    // beginning; false on a read error, or when it is longer or does not fit
    // in memory.
    bool ReadFrom(BFile* file, size_t limit)
    {
        off_t size = 0;
        // A size the file tells is believed only to refuse it early.
        if (file->GetSize(&size) == B_OK && size > 0 && (uint64)size > limit)
            return false;
        // One byte more than the size, so a file that grew is still read to
        // its end; the buffer is not cleared first, every byte used is read.
        size_t room = (size_t)std::max<off_t>(size, 0) + 1;
        auto data = std::make_shared<save_bytes>(room);
        size_t got = data->Data() != nullptr ? ReadInPieces(file, size_t(size), data->Data()) : 0;
        for (;;) {
            if (data->Data() == nullptr)
                return false;
            room = data->Capacity();
            if (got == room) {
                if (room > limit)
                    return false;
                size_t larger = std::min(limit + 1, std::max(room * 2, kChunk));
                auto grown = std::make_shared<save_bytes>(larger);
                if (grown->Data() != nullptr)
                    memcpy(grown->Data(), data->Data(), got);
                data = std::move(grown);
                continue;
            }
            ssize_t n = file->Read(data->Data() + got, room - got);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += (size_t)n;
        }
        if (got > limit)
            return false;
        data->size = got;
        fBytes = std::move(data);
        fPosition = 0;
        return true;
    }

private:
    // A large plain file is read in a few pieces at once: copying it out of
    // the system's cache is bound by memory, which one thread does not fill.
    // Only a plain file, whose reads at a place may run side by side; the
    // stream is left after the bytes read. The count of bytes read, 0 when
    // it was not done or a piece came short (a file that shrank).
    static size_t ReadInPieces(BFile* file, size_t size, uint8* to)
    {
        constexpr size_t kPieces = 4;
        const BFile& plain = *file;
        if (size < 2 * kChunk || typeid(plain) != typeid(BFile) || file->Position() != 0)
            return 0;
        struct piece {
            BFile* file;
            off_t at;
            size_t size;
            uint8* to;
            bool whole;
            pthread_t thread;
            bool started;
            static void* Run(void* self)
            {
                piece* p = static_cast<piece*>(self);
                p->whole = p->file->ReadAt(p->at, p->to, p->size) == ssize_t(p->size);
                return nullptr;
            }
        } pieces[kPieces];
        for (size_t i = 0; i < kPieces; i++) {
            const size_t from = size / kPieces * i;
            const size_t end = i + 1 == kPieces ? size : size / kPieces * (i + 1);
            pieces[i] = {file, off_t(from), end - from, to + from, false, {}, false};
            if (i > 0)
                pieces[i].started
                    = pthread_create(&pieces[i].thread, nullptr, &piece::Run, &pieces[i]) == 0;
        }
        for (piece& p : pieces)
            if (!p.started)
                piece::Run(&p);
        bool whole = true;
        for (piece& p : pieces) {
            if (p.started)
                pthread_join(p.thread, nullptr);
            whole = whole && p.whole;
        }
        return whole && file->Seek(off_t(size), SEEK_SET) == off_t(size) ? size : 0;
    }

    static constexpr size_t kChunk = 1u << 20;
    std::shared_ptr<save_bytes> fBytes;
    off_t fPosition = 0;
};

// Hands every write on and keeps the size and hash of what went through,
// which the record file beside the save names.
class StampingFile : public BFile {
public:
    explicit StampingFile(BFile* to) : fTo(to) { SetPathAndStatus(nullptr, B_OK); }
    ~StampingFile() override {}

    ssize_t Write(const void* buffer, size_t size) override
    {
        ssize_t n = fTo->Write(buffer, size);
        if (n > 0) {
            fHasher.Add(buffer, size_t(n));
            fStamp.size += uint64(n);
        }
        return n;
    }
    ssize_t Read(void*, size_t) override { return B_NOT_ALLOWED; }
    ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
    ssize_t WriteAt(off_t, const void*, size_t) override { return B_NOT_ALLOWED; }
    off_t Seek(off_t, uint32) override { return B_NOT_ALLOWED; }
    off_t Position() const override { return off_t(fStamp.size); }
    status_t SetSize(off_t) override { return B_NOT_ALLOWED; }
    status_t GetSize(off_t* size) const override
    {
        if (size == nullptr)
            return B_BAD_VALUE;
        *size = off_t(fStamp.size);
        return B_OK;
    }

    record_stamp Stamp() const { return {fStamp.size, fHasher.Value()}; }

private:
    BFile* fTo;
    record_stamp fStamp;
    record_hasher fHasher;
};

// The deepest level the player has seen a square of, at least the current one:
// what a save tells of how deep its game went. The reading found which levels
// have an explored square.
int32 deepest_seen(const Game& game, const std::vector<char>& seen)
{
    const int32 deepest = game.current_level + 1;
    for (int32 i = game.level_count() - 1; i >= deepest; i--)
        if (size_t(i) < seen.size() && seen[size_t(i)])
            return i + 1;
    return deepest;
}

constexpr const char* kExtendedMissing = "made for the Extended dungeon, which is not installed";

// While a load is tried with one dungeon's kinds that may fail and be tried
// with the other's, its lines wait here: the log shows one attempt only.
std::vector<std::string>* held_lines = nullptr;

void log_line(const char* text)
{
    if (held_lines != nullptr) {
        held_lines->push_back(text != nullptr ? text : "");
        return;
    }
    game_message(Pos(0, 0, 0), text, TextMode::plain, std_txt);
}

void log_lines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        log_line(line.c_str());
}

// Names and pictures are C strings everywhere they are used.
bool sets_sound(const CreatureSet& creatures, const ObjectSet& objects)
{
    for (int32 i = 0; i < creatures.NumCreatures(); i++) {
        const Creature* c = creatures.CreatureAt(i);
        if (memchr(c->name, 0, sizeof(c->name)) == nullptr
            || memchr(c->picture, 0, sizeof(c->picture)) == nullptr)
            return false;
    }
    for (int32 i = 0; i < objects.NumObjects(); i++) {
        const Object* o = objects.ObjectAt(i);
        if (memchr(o->picture, 0, sizeof(o->picture)) == nullptr)
            return false;
    }
    return true;
}

} // namespace

save_header make_save_header(int32 levelCount, int32 currentLevel)
{
    save_header header;
    memset(&header, 0, sizeof(header));
    memcpy(header.magic, kSaveMagic, sizeof(kSaveMagic));
    header.level_count = levelCount;
    header.current_level = currentLevel;
    return header;
}

bool check_save_header(const save_header& header)
{
    static const char zeros[16] = {};
    if (memcmp(header.magic, kSaveMagic, sizeof(kSaveMagic)) != 0
        || memcmp(header.magic + 16, zeros, 16) != 0)
        return false;
    if (header.level_count < 1 || header.level_count > kMaxLevels)
        return false;
    return header.current_level >= 0 && header.current_level < header.level_count;
}

namespace {

// The levels' tile arrays copied and checked on a few threads of their own
// (only the game's own code runs there) while the reading goes on: from a
// place in the file on, as far as a game's level records stand there one
// after the other. The reading then takes them level by level, with its
// every line and check.
class tiles_ahead {
public:
    tiles_ahead(const MemoryFile& input, size_t first, int32 count)
        : fFirst(first), fAhead(size_t(count))
    {
        const uint8* data = static_cast<const uint8*>(input.Data());
        for (size_t at = first; fRecords.size() < fAhead.size() && at < input.Size();) {
            const size_t length = Dungeon::StrictRecordLength(
                data + at, input.Size() - at, int32(fRecords.size() + 1));
            if (length == 0)
                break;
            // The tiles are allocated here, not by the helpers: memory a
            // thread allocates stays with its own pool when it is freed.
            const size_t count = (length - Dungeon::kRecordHead) / sizeof(Tile);
            fAhead[fRecords.size()].tiles = Dungeon::AllocateTiles(count, false);
            fAhead[fRecords.size()].count = count;
            fRecords.push_back(data + at);
            at += length;
        }
        // Copying is bound by memory, which a few threads fill.
        while (fStarted < kHelpers && fStarted < fRecords.size()
            && pthread_create(&fHelpers[fStarted], nullptr, &tiles_ahead::Run, this) == 0)
            fStarted++;
    }
    ~tiles_ahead() { Join(); }
    tiles_ahead(const tiles_ahead&) = delete;
    tiles_ahead& operator=(const tiles_ahead&) = delete;

    size_t First() const { return fFirst; }

    // The levels read ahead, their creatures checked against `creatureIds`;
    // a level not read ahead has no tiles.
    std::vector<Dungeon::TilesAhead>& Take(std::span<const uint32> creatureIds)
    {
        Join();
        for (size_t i = 0; i < fRecords.size(); i++)
            Dungeon::CheckTilesAhead(creatureIds, &fAhead[i]);
        return fAhead;
    }

private:
    static void* Run(void* self)
    {
        tiles_ahead* me = static_cast<tiles_ahead*>(self);
        for (size_t i; (i = me->fNext.fetch_add(1)) < me->fRecords.size();)
            Dungeon::ReadTilesAhead(me->fRecords[i], &me->fAhead[i]);
        return nullptr;
    }

    void Join()
    {
        // Without a thread, here.
        if (fStarted == 0)
            Run(this);
        for (size_t i = 0; i < fStarted; i++)
            pthread_join(fHelpers[i], nullptr);
        fStarted = 0;
    }

    static constexpr size_t kHelpers = 4;
    size_t fFirst;
    std::vector<const uint8*> fRecords;
    std::vector<Dungeon::TilesAhead> fAhead;
    std::atomic<size_t> fNext {0};
    pthread_t fHelpers[kHelpers];
    size_t fStarted = 0;
};

// Where a game's level records would start, were they all of the size the
// program makes its levels, so that reading them ahead need not wait for the
// sets before them; the reading checks it was so.
size_t levels_guessed(const MemoryFile& input, int32 count)
{
    constexpr size_t kSide = 128;
    constexpr size_t kRecord = Dungeon::kRecordHead + kSide * kSide * sizeof(Tile);
    const size_t all = size_t(count) * kRecord;
    return input.Size() >= all + size_t(input.Position()) ? input.Size() - all : SIZE_MAX;
}

// Every line of a save but the last; true when every record was written.
// The records go straight to `file`, which gathers them into large writes.
bool write_records(Game& game, BFile* file)
{
    printf("attempting save...\n");
    fflush(stdout);

    log_line("Initiating save, writing header");
    save_header header = make_save_header(game.level_count(), game.current_level);
    bool ok = file->Write(&header, sizeof(header)) == (ssize_t)sizeof(header);

    log_line("Saving creatures..");
    ok = ok && game.creatures.Save(file) == B_OK;
    log_line("Saving objects..");
    ok = ok && game.objects.Save(file) == B_OK;
    for (int32 i = 0; i < game.level_count(); i++) {
        char line[64];
        snprintf(line, sizeof(line), "Saving dungeon level %d", (int)(i + 1));
        log_line(line);
        ok = ok && game.levels[i].Save(file) == record_ok;
    }
    return ok;
}

// The records after the header, each read and checked, into a fresh game.
// Empty, or what was wrong.
std::string read_records(Game& game, MemoryFile& input, std::vector<char>* seen)
{
    auto left
        = [&input] { return input.Size() - std::min<size_t>(input.Size(), input.Position()); };
    std::optional<tiles_ahead> ahead;
    if (size_t guess = levels_guessed(input, game.level_count()); guess != SIZE_MAX)
        ahead.emplace(input, guess, game.level_count());
    log_line("Loading creatures..");
    auto data = static_cast<const uint8*>(input.Data());
    if (game.creatures.Load(&input, game.creature_infos) != B_OK)
        return kind_failure("creatures", data, input.Size() - left(), left(),
            [&game](const char* kind) { return game.creature_infos->FindCreature(kind); });
    log_line("Loading objects..");
    if (game.objects.Load(&input, game.object_infos) != B_OK)
        return kind_failure("items", data, input.Size() - left(), left(),
            [&game](const char* kind) { return game.object_infos->FindObject(kind); });
    printf("numlev %ld currlev: %ld\n", (long)game.level_count(), (long)game.current_level);
    fflush(stdout);
    std::vector<uint32> creatureIds;
    for (int32 i = 0; i < game.creatures.NumCreatures(); i++)
        creatureIds.push_back(game.creatures.CreatureAt(i)->id);
    std::sort(creatureIds.begin(), creatureIds.end());
    // The reading finds the occupied squares, so the check need not walk the tiles again.
    occupied_squares occupied(size_t(game.level_count()));
    seen->assign(size_t(game.level_count()), 0);
    input.Bytes()->levels.clear();
    // Guessed wrong: read ahead from where the levels are.
    if (ahead.has_value() && ahead->First() != size_t(input.Position()))
        ahead.reset();
    if (!ahead.has_value())
        ahead.emplace(input, size_t(input.Position()), game.level_count());
    std::vector<Dungeon::TilesAhead>& tiles = ahead->Take(creatureIds);
    for (int32 i = 0; i < game.level_count(); i++) {
        char line[64];
        snprintf(line, sizeof(line), "Loading dungeon level %d", (int)(i + 1));
        log_line(line);
        size_t start = input.Size() - left();
        bool explored = false;
        int32 status = game.levels[i].LoadStrict(
            &input, i + 1, creatureIds, &occupied[size_t(i)], &explored, &tiles[size_t(i)]);
        (*seen)[size_t(i)] = explored;
        if (status != record_ok)
            return level_failure(i + 1, game.level_count(), status,
                static_cast<const uint8*>(input.Data()) + start, input.Size() - start);
        input.Bytes()->levels.emplace_back(start, input.Size() - left() - start);
    }
    if (!sets_sound(game.creatures, game.objects))
        return "a name in the game is damaged";
    // The player stands where its record says, on the current level.
    Creature* player = game.creatures.Find(1);
    Tile* tile = player != nullptr ? game.levels[game.current_level].TileAt(player->pos) : nullptr;
    if (tile == nullptr || player->pos.level != game.current_level + 1 || tile->creature != 1)
        return player == nullptr ? "the player is missing"
                                 : "the player is not on the current level";
    return game_fault(game, &occupied);
}

} // namespace

bool write_game(Game& game, BFile* file)
{
    if (file == nullptr || file->InitCheck() != B_OK) {
        printf("attempting save...\n");
        fflush(stdout);
        log_line("Save fail, couldn't create file");
        return false;
    }
    BufferedFile buffered([file](const void* buffer, size_t size) -> ssize_t {
        ssize_t n = file->Write(buffer, size);
        return n < 0 ? -EIO : n;
    });
    bool ok = write_records(game, &buffered);
    ok = buffered.Flush() && ok;
    log_line(ok ? "Save complete" : "Save fail, couldn't write file");
    return ok;
}

std::unique_ptr<Game> read_game(BFile* file, Graphics* graphics, CreatureInfoSet* creatureInfos,
    ObjectInfoSet* objectInfos, std::string* why)
{
    if (file == nullptr || file->InitCheck() != B_OK) {
        log_line("Load fail, couldn't open file");
        if (why != nullptr)
            *why = kCouldNotOpen;
        return nullptr;
    }
    log_line("Initiating load");

    MemoryFile input;
    save_header header;
    std::string failure;
    if (!input.ReadFrom(file, kMaxSaveFileSize))
        failure = kCouldNotRead;
    else if (input.Read(&header, sizeof(header)) != (ssize_t)sizeof(header)
        || !check_save_header(header))
        failure = header_failure(input.Data(), input.Size());

    std::unique_ptr<Game> game;
    if (failure.empty()) {
        Dungeon* running = current_dungeon;
        current_dungeon = nullptr;
        game = std::make_unique<Game>(graphics, creatureInfos, objectInfos);
        game->AddLevels(header.level_count);
        game->current_level = header.current_level;
        std::vector<char> seen;
        // The file's stamp is wanted only if it loads and its record file is
        // read, but costs a pass over every byte: it is taken beside the
        // reading and after it, on a thread of its own.
        game->loaded_hash = std::make_unique<save_hash>(input.Bytes());
        failure = read_records(*game, input, &seen);
        if (!failure.empty())
            game.reset();
        else {
            // Its record, from what the save holds, until its record file says more.
            game->loaded_stamp.size = uint64(input.Size());
            game->read_from = input.Bytes();
            start_record(&game->record, *game->creatures.Find(1), game->level_count(),
                deepest_seen(*game, seen), true);
        }
        current_dungeon = running;
    }
    if (game == nullptr) {
        log_line("Error reading file");
        log_line(failure.c_str());
    }
    if (why != nullptr)
        *why = failure;
    return game;
}

void MainWindow::Save(BFile* file)
{
    write_game(*game, file);
}

void MainWindow::Load(BFile* file)
{
    Load(file, dungeon_in_use(game->creature_infos));
}

void MainWindow::Load(BFile* file, dungeon_kind first)
{
    // A game of the other dungeon loads with that one's kinds: tried first
    // as `first` says (its record), then the other way; what the log and
    // load_failure tell is the successful attempt, or the first.
    CreatureInfoSet* creatureInfos = game->creature_infos;
    ObjectInfoSet* objectInfos = game->object_infos;
    const dungeon_kind before = dungeon_in_use(creatureInfos);
    const dungeon_kind second
        = first == dungeon_kind::extended ? dungeon_kind::classic : dungeon_kind::extended;
    std::vector<std::string> firstLines, secondLines;
    // A game its record calls Extended, where no Extended plug-in is.
    const bool extendedMissing
        = !use_dungeon(first, creatureInfos, objectInfos) && first == dungeon_kind::extended;
    held_lines = &firstLines;
    std::unique_ptr<Game> loaded
        = read_game(file, game->graphics, creatureInfos, objectInfos, &load_failure);
    held_lines = nullptr;
    dungeon_kind used = first;
    // The other way round only when it may help: a save whose header is
    // sound, back to the classic kinds always, to the Extended ones when they
    // are installed. A name both dungeons use (a class) reads as damage, not
    // as a missing kind, in the other one.
    struct stat folder;
    const std::string extended = extended_addon_folder();
    save_header header;
    const bool sound = loaded == nullptr && file != nullptr && file->InitCheck() == B_OK
        && file->Seek(0, SEEK_SET) == 0
        && file->Read(&header, sizeof(header)) == ssize_t(sizeof(header))
        && check_save_header(header);
    const bool worth = second == dungeon_kind::classic
        || (!extended.empty() && stat(extended.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode));
    if (sound && worth && file->Seek(0, SEEK_SET) == 0) {
        use_dungeon(second, creatureInfos, objectInfos);
        std::string why;
        held_lines = &secondLines;
        loaded = read_game(file, game->graphics, creatureInfos, objectInfos, &why);
        held_lines = nullptr;
        if (loaded != nullptr) {
            used = second;
            load_failure = why;
        }
    }
    if (loaded == nullptr && extendedMissing) {
        load_failure = kExtendedMissing;
        if (!firstLines.empty())
            firstLines.back() = load_failure;
    }
    log_lines(loaded != nullptr && used == second ? secondLines : firstLines);
    if (loaded == nullptr) {
        // The running game goes on with the kinds it was made with.
        use_dungeon(before, creatureInfos, objectInfos);
        return;
    }
    use_dungeon(used, creatureInfos, objectInfos);
    loaded->record.extended = used == dungeon_kind::extended;

    // The old game goes while no level is current: nothing it runs on its way
    // out can reach the new one.
    current_dungeon = nullptr;
    game.swap(loaded);
    loaded.reset();
    current_dungeon = &game->levels[game->current_level];
    set_dungeon_depth(game->level_count());
    // The new game is its file's, turn for turn.
    saved_turns = game->record.turns;
    watch_record(&game->record);

    log_line("Load complete");
    // The recording's keyframe of the load is taken from the bytes read;
    // the game holds them no longer than that.
    replay::game_loaded(*game, std::move(game->read_from));
    game->read_from.reset();
    if (dungeon_view != nullptr) {
        dungeon_view->ScrollToPlayer();
        dungeon_view->UpdateMap();
        dungeon_view->Invalidate();
    }
    // The panels still show the old game's items; refresh them now.
    if (player_view != nullptr)
        player_view->Refill();
    PostMessage(MSG_UPDATE);
}

bool save_game_into(
    Game& game, const std::string& folder, const std::string& name, std::string* why)
{
    record_stamp stamp;
    save_outcome outcome = save_atomically(folder, name, [&game, &stamp](BufferedFile& file) {
        StampingFile stamping(&file);
        bool ok = write_records(game, &stamping);
        stamp = stamping.Stamp();
        BNodeInfo(&file).SetType(kSaveFileType);
        return ok;
    });
    if (why != nullptr)
        *why = outcome.reason;
    if (outcome.result == save_result::not_created) {
        printf("attempting save...\n");
        fflush(stdout);
    }
    if (outcome.result != save_result::saved)
        fprintf(stderr, "save: %s: %s\n", name.c_str(), outcome.reason.c_str());
    if (why != nullptr)
        *why = outcome.reason;
    if (outcome.result == save_result::saved) {
        // The record goes beside the file the save reached, links followed,
        // where the loader looks for it.
        char real[PATH_MAX];
        const std::string saved = folder + "/" + name;
        const std::string path = realpath(saved.c_str(), real) != nullptr ? real : saved;
        const size_t slash = path.rfind('/');
        const std::string text = record_file_text(game.record, stamp);
        save_outcome recorded = save_atomically(path.substr(0, slash == 0 ? 1 : slash),
            path.substr(slash + 1) + kRecordSuffix, [&text](BufferedFile& file) {
                return file.Write(text.data(), text.size()) == ssize_t(text.size());
            });
        // The game itself is saved: without its record it loads with a new one.
        if (recorded.result != save_result::saved)
            fprintf(
                stderr, "save: %s%s: %s\n", name.c_str(), kRecordSuffix, recorded.reason.c_str());
    }
    log_line(outcome.result == save_result::saved        ? "Save complete"
            : outcome.result == save_result::not_created ? "Save fail, couldn't create file"
                                                         : "Save fail, couldn't write file");
    return outcome.result == save_result::saved;
}

void save_game_as(MainWindow* window, BMessage* message)
{
    // Before the first game there is nothing to save.
    if (!window->HasGame())
        return;
    entry_ref ref;
    const char* name = nullptr;
    if (message->FindRef("directory", &ref) != B_OK || message->FindString("name", &name) != B_OK
        || name == nullptr || name[0] == '\0')
        return;
    BDirectory dir(&ref);
    if (dir.InitCheck() != B_OK) {
        fprintf(stderr, "save: %s: no such folder\n", name);
        log_line("Save fail, couldn't create file");
        BPath gone(&ref);
        std::string path = gone.Path() != nullptr ? gone.Path() : "";
        show_save_failure(path + "/" + name, "there is no such folder");
        return;
    }
    std::string why;
    if (save_game_into(*window->game, dir.Path(), name, &why)) {
        game_file_used(window, dir.Resolve(name).c_str());
        window->saved_turns = window->game->record.turns;
        return;
    }
    // The panel opens where the player tried, so another name or folder is
    // one step away.
    window->panel_folder = dir.Path();
    show_save_failure(dir.Resolve(name), why);
}

void load_game_from(MainWindow* window, BMessage* message)
{
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return;
    BEntry entry(&ref, true);
    BFile file(&entry, B_READ_ONLY);
    const std::string path = entry.Path() != nullptr ? entry.Path() : "";
    const file_identity read = identity_of_path(path);
    const Game* before = window->game.get();
    // The record beside the save says which dungeon it is.
    dungeon_kind kind = dungeon_in_use(window->game->creature_infos);
    if (!path.empty())
        record_dungeon_beside(path, &kind);
    window->Load(&file, kind);
    if (window->game.get() == before)
        return;
    // The file it came from, by what it is, not by its name; one that
    // changed while it was read is none.
    if (read == identity_of_path(path))
        window->game->origin = read;
    if (!path.empty()) {
        read_record_beside(*window->game, entry.Path());
        game_file_used(window, entry.Path());
    }
    replay::game_resumed(*window->game);
    // The turns of earlier sittings are in the file: none is unsaved yet.
    window->saved_turns = window->game->record.turns;
}
