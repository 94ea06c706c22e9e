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
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/GameCheck.h"
#include "game/LoadFailure.h"
#include "game/MainWindow.h"
#include "game/MainWindowPanels.h"
#include "game/Morgue.h"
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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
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

// A file held in memory, for the record writers and readers, which all take
// a BFile.
class MemoryFile : public BFile {
public:
    MemoryFile() { SetPathAndStatus(nullptr, B_OK); }
    ~MemoryFile() override {}

    ssize_t Read(void* buffer, size_t size) override { return fData.Read(buffer, size); }
    ssize_t Write(const void* buffer, size_t size) override { return fData.Write(buffer, size); }
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override
    {
        return fData.ReadAt(position, buffer, size);
    }
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
    {
        return fData.WriteAt(position, buffer, size);
    }
    off_t Seek(off_t position, uint32 mode) override { return fData.Seek(position, mode); }
    off_t Position() const override { return fData.Position(); }
    status_t SetSize(off_t size) override { return fData.SetSize(size); }
    status_t GetSize(off_t* size) const override { return fData.GetSize(size); }

    const void* Data() const { return fData.Buffer(); }
    size_t Size() const { return fData.BufferLength(); }
    void SetBlockSize(size_t blockSize) { fData.SetBlockSize(blockSize); }

    // Takes a whole stream of at most `limit` bytes in and starts at its
    // beginning; false on a read error, or when it is longer or does not fit
    // in memory.
    bool ReadFrom(BFile* file, size_t limit)
    {
        off_t size = 0;
        // A size the file tells is believed only to refuse it early.
        if (file->GetSize(&size) == B_OK && size > 0 && (uint64)size > limit)
            return false;
        // One byte more than the size, so a file that grew is still read to its end.
        SetBlockSize((size_t)std::max<off_t>(size, 0) + 1);
        std::unique_ptr<uint8[]> chunk(new (std::nothrow) uint8[kChunk]);
        if (chunk == nullptr)
            return false;
        for (;;) {
            ssize_t n = file->Read(chunk.get(), kChunk);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (Size() + (size_t)n > limit || Write(chunk.get(), (size_t)n) != n)
                return false;
        }
        return Seek(0, SEEK_SET) == 0;
    }

private:
    static constexpr size_t kChunk = 1u << 20;
    BMallocIO fData;
};

void log_line(const char* text)
{
    game_message(Pos(0, 0, 0), text, TextMode::plain, std_txt);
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
std::string read_records(Game& game, MemoryFile& input)
{
    auto left
        = [&input] { return input.Size() - std::min<size_t>(input.Size(), input.Position()); };
    log_line("Loading creatures..");
    if (game.creatures.Load(&input, game.creature_infos) != B_OK)
        return set_failure("creatures", left());
    log_line("Loading objects..");
    if (game.objects.Load(&input, game.object_infos) != B_OK)
        return set_failure("items", left());
    printf("numlev %ld currlev: %ld\n", (long)game.level_count(), (long)game.current_level);
    fflush(stdout);
    std::vector<uint32> creatureIds;
    for (int32 i = 0; i < game.creatures.NumCreatures(); i++)
        creatureIds.push_back(game.creatures.CreatureAt(i)->id);
    std::sort(creatureIds.begin(), creatureIds.end());
    for (int32 i = 0; i < game.level_count(); i++) {
        char line[64];
        snprintf(line, sizeof(line), "Loading dungeon level %d", (int)(i + 1));
        log_line(line);
        size_t start = input.Size() - left();
        int32 status = game.levels[i].LoadStrict(&input, i + 1, creatureIds);
        if (status != record_ok)
            return level_failure(i + 1, game.level_count(), status,
                static_cast<const uint8*>(input.Data()) + start, input.Size() - start);
    }
    if (!sets_sound(game.creatures, game.objects))
        return "a name in the game is damaged";
    // The player stands where its record says, on the current level.
    Creature* player = game.creatures.Find(1);
    Tile* tile = player != nullptr ? game.levels[game.current_level].TileAt(player->pos) : nullptr;
    if (tile == nullptr || player->pos.level != game.current_level + 1 || tile->creature != 1)
        return player == nullptr ? "the player is missing"
                                 : "the player is not on the current level";
    return game_fault(game);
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
        failure = read_records(*game, input);
        if (!failure.empty())
            game.reset();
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
    std::unique_ptr<Game> loaded
        = read_game(file, game->graphics, game->creature_infos, game->object_infos, &load_failure);
    if (loaded == nullptr)
        return;

    // The old game goes while no level is current: nothing it runs on its way
    // out can reach the new one.
    current_dungeon = nullptr;
    game.swap(loaded);
    loaded.reset();
    current_dungeon = &game->levels[game->current_level];
    // The new game is its file's, turn for turn.
    saved_turns = 0;

    log_line("Load complete");
    replay::game_loaded(*game);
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
    save_outcome outcome = save_atomically(folder, name, [&game](BufferedFile& file) {
        bool ok = write_records(game, &file);
        BNodeInfo(&file).SetType(kSaveFileType);
        return ok;
    });
    if (outcome.result == save_result::not_created) {
        printf("attempting save...\n");
        fflush(stdout);
    }
    if (outcome.result != save_result::saved)
        fprintf(stderr, "save: %s: %s\n", name.c_str(), outcome.reason.c_str());
    if (why != nullptr)
        *why = outcome.reason;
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
        window->saved_turns = current_record().turns;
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
    const Game* before = window->game.get();
    window->Load(&file);
    if (window->game.get() != before && entry.Path() != nullptr)
        game_file_used(window, entry.Path());
}
