// Saving and loading the whole game.
//
// Both sides go through memory. Saving spools every record into one buffer
// and hands it to the file in a single write, so a slow or failing disk is
// noticed once and the record writers never see it. Loading reads the whole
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
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/MainWindow.h"
#include "platform/app/Message.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"
#include "platform/storage/NodeInfo.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Far more than the largest game: 19 levels are 22.4 MB, the sets a few MB.
constexpr size_t kMaxSaveFileSize = 256u << 20;

const char kMagic[16]
    = {0x01, 'D', 'r', 'e', 'k', 'm', 'o', 'r', '.', 'S', 'a', 'v', 'e', '.', '0', '2'};

// A file held in memory, for the record writers and readers, which all take
// a BFile. The buffer is never cleared before use: every byte is written
// before it is read, and a whole game is tens of megabytes.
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
    ssize_t Write(const void* buffer, size_t size) override
    {
        ssize_t n = WriteAt(fPosition, buffer, size);
        if (n > 0)
            fPosition += n;
        return n;
    }
    ssize_t ReadAt(off_t position, void* buffer, size_t size) override
    {
        if (position < 0)
            return B_BAD_VALUE;
        if ((size_t)position >= fSize)
            return 0;
        size_t n = std::min(size, fSize - (size_t)position);
        memcpy(buffer, fBuffer.get() + position, n);
        return (ssize_t)n;
    }
    ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
    {
        if (position < 0)
            return B_BAD_VALUE;
        size_t end = (size_t)position + size;
        if (!Reserve(end > fCapacity ? std::max(end, fCapacity * 2) : 0))
            return B_NO_MEMORY;
        if ((size_t)position > fSize)
            memset(fBuffer.get() + fSize, 0, (size_t)position - fSize);
        memcpy(fBuffer.get() + position, buffer, size);
        fSize = std::max(fSize, end);
        return (ssize_t)size;
    }
    off_t Seek(off_t position, uint32 mode) override
    {
        off_t base = mode == SEEK_CUR ? fPosition : mode == SEEK_END ? (off_t)fSize : 0;
        if (base + position < 0)
            return B_BAD_VALUE;
        fPosition = base + position;
        return fPosition;
    }
    off_t Position() const override { return fPosition; }
    status_t SetSize(off_t size) override
    {
        if (size < 0)
            return B_BAD_VALUE;
        if (!Reserve((size_t)size))
            return B_NO_MEMORY;
        if ((size_t)size > fSize)
            memset(fBuffer.get() + fSize, 0, (size_t)size - fSize);
        fSize = (size_t)size;
        return B_OK;
    }
    status_t GetSize(off_t* size) const override
    {
        *size = (off_t)fSize;
        return B_OK;
    }

    const uint8* Data() const { return fBuffer.get(); }
    size_t Size() const { return fSize; }
    size_t Remaining() const { return (size_t)fPosition < fSize ? fSize - (size_t)fPosition : 0; }
    // Room for `bytes` in all, keeping what is there; false when memory is short.
    bool Reserve(size_t bytes)
    {
        if (bytes <= fCapacity)
            return true;
        std::unique_ptr<uint8[]> bigger(new (std::nothrow) uint8[bytes]);
        if (bigger == nullptr)
            return false;
        if (fSize > 0)
            memcpy(bigger.get(), fBuffer.get(), fSize);
        fBuffer = std::move(bigger);
        fCapacity = bytes;
        return true;
    }

    // Takes a whole stream of at most `limit` bytes in; false on a read
    // error, or when it is longer or does not fit in memory.
    bool ReadFrom(BFile* file, size_t limit)
    {
        off_t size = 0;
        if (file->GetSize(&size) != B_OK || size < 0)
            size = 0;
        if ((uint64)size > limit)
            return false;
        // One byte more than the size, so a file that grew is still read to its end.
        if (!Reserve((size_t)size + 1))
            return false;
        for (;;) {
            if (fSize == fCapacity) {
                if (fSize > limit || !Reserve(std::min(fCapacity * 2, limit + 1)))
                    return false;
            }
            ssize_t n = file->Read(fBuffer.get() + fSize, fCapacity - fSize);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            fSize += (size_t)n;
        }
    }

private:
    std::unique_ptr<uint8[]> fBuffer;
    size_t fSize = 0;
    size_t fCapacity = 0;
    off_t fPosition = 0;
};

void log_line(const char* text)
{
    game_message(Pos(0, 0, 0), text, TextMode::plain, std_txt);
}

// The level record as it lies in the file, looked at before the level reads
// it: a damaged size can neither exhaust memory nor overrun the file, and a
// damaged tile is refused rather than quietly mended. Every creature standing
// on a square must exist.
bool level_record_sound(
    const MemoryFile& file, int32 levelNumber, const std::unordered_set<uint32>& creatureIds)
{
    if (file.Remaining() < 24)
        return false;
    const uint8* record = file.Data() + file.Position();
    int32 head[6];
    memcpy(head, record, sizeof(head));
    int64 width = head[3];
    int64 height = head[4];
    if (width <= 0 || height <= 0 || head[5] != levelNumber)
        return false;
    int64 count = width * height;
    if (count * (int64)sizeof(Tile) > (int64)file.Remaining() - 24)
        return false;
    // A zero byte among the picture's 24 is found a word at a time.
    static_assert(offsetof(Tile, picture) == 0 && sizeof(Tile::picture) == 24);
    const uint64 ones = 0x0101010101010101ull;
    const uint64 highs = 0x8080808080808080ull;
    const uint8* tile = record + 24;
    for (int64 i = 0; i < count; i++, tile += sizeof(Tile)) {
        uint64 w[3];
        memcpy(w, tile, sizeof(w));
        uint64 zero = ((w[0] - ones) & ~w[0]) | ((w[1] - ones) & ~w[1]) | ((w[2] - ones) & ~w[2]);
        if ((zero & highs) == 0)
            return false;
        int8 items = (int8)tile[offsetof(Tile, num_items)];
        if (items < 0 || items > 9)
            return false;
        uint32 creature;
        memcpy(&creature, tile + offsetof(Tile, creature), sizeof(creature));
        if (creature != 0 && creatureIds.count(creature) == 0)
            return false;
    }
    return true;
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

// Hands the contents of one set to another, whose own are destroyed.
void move_set(CreatureSet& from, CreatureSet& to)
{
    to.Clear();
    for (int32 i = 0; i < from.NumCreatures(); i++)
        to.creatures += from.CreatureAt(i);
    to.next_id = from.next_id;
    from.creatures.Clear(false);
}

void move_set(ObjectSet& from, ObjectSet& to)
{
    to.Clear();
    for (int32 i = 0; i < from.NumObjects(); i++)
        to.objects += from.ObjectAt(i);
    to.next_id = from.next_id;
    from.objects.Clear(false);
}

// The item slots are filled only by drops, so after a load they would still
// show the old game's items (by ids that now name other objects). They are
// dealt out again from the loaded player: worn items to the first free slot
// that fits them, carried ones to the pack in order.
void refill_player_slots(MainWindow* window)
{
    if (window->player_view == nullptr || window->player_view->inventory_page == nullptr)
        return;
    InventoryView* page = window->player_view->inventory_page;
    for (IconView* slot : page->equipment)
        slot->SetObject(object_pack());
    for (IconView* slot : page->inventory)
        slot->SetObject(object_pack());
    Creature* player = window->creatures.Find(1);
    if (player == nullptr)
        return;

    auto worn = [&](uint32 id) {
        for (int i = 0; player->equipment.ID(i) != 0; i++)
            if (player->equipment.ID(i) == id)
                return true;
        return false;
    };
    size_t carried = 0;
    for (int i = 0; player->inventory.ID(i) != 0; i++) {
        Object* object = window->objects.Find(player->inventory.ID(i));
        if (object == nullptr)
            continue;
        object_pack pack;
        pack.id = object->id;
        pack.bitmap = inventory_picture(object);
        IconView* home = nullptr;
        if (worn(object->id)) {
            for (IconView* slot : page->equipment)
                if (home == nullptr && slot->pack.id == 0 && (slot->mask & object->slots))
                    home = slot;
        }
        if (home == nullptr && carried < std::size(page->inventory))
            home = page->inventory[carried++];
        if (home != nullptr)
            home->SetObject(pack);
    }
}

} // namespace

save_header make_save_header(int32 levelCount, int32 currentLevel)
{
    save_header header;
    memset(&header, 0, sizeof(header));
    memcpy(header.magic, kMagic, sizeof(kMagic));
    header.level_count = levelCount;
    header.current_level = currentLevel;
    return header;
}

bool check_save_header(const save_header& header)
{
    static const char zeros[16] = {};
    if (memcmp(header.magic, kMagic, sizeof(kMagic)) != 0
        || memcmp(header.magic + 16, zeros, 16) != 0)
        return false;
    if (header.level_count < 1 || header.level_count > kMaxLevels)
        return false;
    return header.current_level >= 0 && header.current_level < header.level_count;
}

namespace {

// Every line of a save but the last; true when every byte reached the file.
bool write_records(MainWindow* window, BFile* file)
{
    printf("attempting save...\n");
    fflush(stdout);

    MemoryFile spool;
    // A 128 x 128 level is 1.2 MB; the sets are small beside the levels.
    spool.Reserve(
        sizeof(save_header) + (size_t)std::max(window->level_count, 0) * 1179672 + (4 << 20));
    bool ok = true;

    log_line("Initiating save, writing header");
    save_header header = make_save_header(window->level_count, window->current_level);
    ok = spool.Write(&header, sizeof(header)) == (ssize_t)sizeof(header);

    log_line("Saving creatures..");
    ok = ok && window->creatures.Save(&spool) == B_OK;
    log_line("Saving objects..");
    ok = ok && window->objects.Save(&spool) == B_OK;
    for (int32 i = 0; i < window->level_count; i++) {
        char line[64];
        snprintf(line, sizeof(line), "Saving dungeon level %d", (int)(i + 1));
        log_line(line);
        ok = ok && window->levels[i].Save(&spool) == 0;
    }

    return ok && file->Write(spool.Data(), spool.Size()) == (ssize_t)spool.Size();
}

} // namespace

bool write_game(MainWindow* window, BFile* file)
{
    if (file == nullptr || file->InitCheck() != B_OK) {
        printf("attempting save...\n");
        fflush(stdout);
        log_line("Save fail, couldn't create file");
        return false;
    }
    bool ok = write_records(window, file);
    log_line(ok ? "Save complete" : "Save fail, couldn't write file");
    return ok;
}

void MainWindow::Save(BFile* file)
{
    write_game(this, file);
}

void MainWindow::Load(BFile* file)
{
    if (file == nullptr || file->InitCheck() != B_OK) {
        log_line("Load fail, couldn't open file");
        return;
    }
    log_line("Initiating load");

    MemoryFile input;
    if (!input.ReadFrom(file, kMaxSaveFileSize)) {
        log_line("Error reading file");
        return;
    }

    save_header header;
    if (input.Read(&header, sizeof(header)) != (ssize_t)sizeof(header)
        || !check_save_header(header)) {
        log_line("Error reading file");
        return;
    }

    CreatureSet freshCreatures;
    ObjectSet freshObjects;
    Dungeon* freshLevels = nullptr;
    int32 count = header.level_count;
    int32 current = header.current_level;

    Dungeon* running = current_dungeon;
    current_dungeon = nullptr;
    bool ok = true;

    log_line("Loading creatures..");
    ok = freshCreatures.Load(&input, creature_infos) == B_OK;
    if (ok) {
        log_line("Loading objects..");
        ok = freshObjects.Load(&input, object_infos) == B_OK;
    }
    if (ok) {
        printf("numlev %ld currlev: %ld\n", (long)count, (long)current);
        fflush(stdout);
        std::unordered_set<uint32> creatureIds;
        for (int32 i = 0; i < freshCreatures.NumCreatures(); i++)
            creatureIds.insert(freshCreatures.CreatureAt(i)->id);
        freshLevels = new Dungeon[count];
        for (int32 i = 0; ok && i < count; i++) {
            char line[64];
            snprintf(line, sizeof(line), "Loading dungeon level %d", (int)(i + 1));
            log_line(line);
            freshLevels[i].Setup(
                graphics, creature_infos, object_infos, &freshCreatures, &freshObjects);
            ok = level_record_sound(input, i + 1, creatureIds) && freshLevels[i].Load(&input) == 0;
        }
    }
    if (ok)
        ok = sets_sound(freshCreatures, freshObjects);
    if (ok) {
        // The player stands where its record says, on the current level.
        Creature* player = freshCreatures.Find(1);
        Tile* tile = player != nullptr ? freshLevels[current].TileAt(player->pos) : nullptr;
        ok = tile != nullptr && player->pos.level == current + 1 && tile->creature == 1;
    }

    if (!ok) {
        delete[] freshLevels;
        freshObjects.Clear();
        freshCreatures.Clear();
        current_dungeon = running;
        log_line("Error reading file");
        return;
    }

    // The new game takes the window's sets, so the levels point there too.
    move_set(freshObjects, objects);
    move_set(freshCreatures, creatures);
    for (int32 i = 0; i < count; i++)
        freshLevels[i].Setup(graphics, creature_infos, object_infos, &creatures, &objects);
    delete[] levels;
    levels = freshLevels;
    level_count = count;
    current_level = current;
    current_dungeon = &levels[current];

    log_line("Load complete");
    if (dungeon_view != nullptr) {
        dungeon_view->ScrollToPlayer();
        dungeon_view->UpdateMap();
        dungeon_view->Invalidate();
    }
    // The panels still show the old game's items; refresh them now.
    refill_player_slots(this);
    PostMessage(MSG_UPDATE);
}

namespace {

// The name the new file is written under until it is complete: hidden, beside
// the target, and never longer than a name may be, so any name that can be
// saved at all can also be saved through it (a long stem is cut, never in the
// middle of a character).
std::string part_name(const char* name)
{
    constexpr size_t kNameMax = 255;
    constexpr size_t kExtra = sizeof(".") - 1 + sizeof(".part") - 1;
    std::string stem(name);
    if (stem.size() > kNameMax - kExtra) {
        size_t length = kNameMax - kExtra;
        while (length > 0 && ((unsigned char)stem[length] & 0xC0) == 0x80)
            length--;
        stem.resize(length);
    }
    return "." + stem + ".part";
}

} // namespace

void save_game_as(MainWindow* window, BMessage* message)
{
    // Before the first game there is nothing to save.
    if (window->levels == nullptr)
        return;
    entry_ref ref;
    const char* name = nullptr;
    if (message->FindRef("directory", &ref) != B_OK || message->FindString("name", &name) != B_OK
        || name == nullptr || name[0] == '\0')
        return;
    BDirectory dir(&ref);
    if (dir.InitCheck() != B_OK) {
        log_line("Save fail, couldn't create file");
        return;
    }

    // The old file stays until the new one is complete and on disk.
    std::string target = dir.Resolve(name);
    std::string part = dir.Resolve(part_name(name).c_str());
    BFile file;
    if (dir.CreateFile(part.c_str(), &file, false) != B_OK) {
        log_line("Save fail, couldn't create file");
        return;
    }
    bool ok = write_records(window, &file);
    if (ok) {
        BNodeInfo info(&file);
        info.SetType(kSaveFileType);
        ok = file.Sync() == B_OK;
    }
    file.Unset();
    BEntry partEntry(part.c_str());
    if (ok)
        ok = partEntry.Rename(target.c_str(), true) == B_OK;
    if (!ok)
        partEntry.Remove();
    log_line(ok ? "Save complete" : "Save fail, couldn't write file");
}

void load_game_from(MainWindow* window, BMessage* message)
{
    entry_ref ref;
    if (message->FindRef("refs", &ref) != B_OK)
        return;
    BEntry entry(&ref, true);
    BFile file(&entry, B_READ_ONLY);
    window->Load(&file);
}
