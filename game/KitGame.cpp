// SPDX-License-Identifier: MIT
#include "game/KitGame.h"

#include "game/DungeonKind.h"
#include "game/ScreenCheck.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "core/IdSet.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/DungeonView.h"
#include "game/Game.h"
#include "game/GameCheck.h"
#include "game/MainWindow.h"
#include "game/TravelWalk.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"
#include "ui/GroundView.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Counts population's questions to a kind, level by level; answers as the
// kind does.
class CountedCreature : public CreatureInfo {
public:
    // Name and flags are plain fields that no override can pass on, so they are copied. Without
    // the flags the search for a player class among the proxies would find none.
    CountedCreature(CreatureInfo* inner, kit_placement* count) : inner(inner), count(count)
    {
        name = inner->name;
        flags = inner->flags;
    }
    Creature* Create() override { return inner->Create(); }
    bool ShouldPlace(int level) override
    {
        // The kind is asked once and that same answer is counted and returned, so counting puts no
        // extra question to it.
        bool yes = inner->ShouldPlace(level);
        Tally(count, level, yes);
        return yes;
    }
    static void Tally(kit_placement* count, int level, bool yes)
    {
        // Levels outside 1 to 64 are not counted, which also keeps level - 1 a valid index. The
        // caller still gets the kind's answer.
        if (level < 1 || level > 64)
            return;
        // Both vectors grow together to the deepest level asked about. A first question for level
        // 3 makes three entries, with zeros for levels 1 and 2.
        if (count->asked.size() < size_t(level)) {
            count->asked.resize(level);
            count->placed.resize(level);
        }
        count->asked[level - 1]++;
        count->placed[level - 1] += yes;
    }

private:
    // Neither pointer is owned: the kind belongs to the session's registry, and count points into
    // the game's placement vector, which must not grow while proxies exist.
    CreatureInfo* inner;
    kit_placement* count;
};

// The same counter for object kinds. It shares CountedCreature's Tally, so both sorts are counted
// by one rule.
class CountedObject : public ObjectInfo {
public:
    CountedObject(ObjectInfo* inner, kit_placement* count) : inner(inner), count(count)
    {
        name = inner->name;
    }
    Object* Create() override { return inner->Create(); }
    bool ShouldPlace(int level) override
    {
        bool yes = inner->ShouldPlace(level);
        CountedCreature::Tally(count, level, yes);
        return yes;
    }

private:
    ObjectInfo* inner;
    kit_placement* count;
};

// The folder of the game's library: its own plug-ins lie in add-ons/ there,
// in the build tree and installed alike.
std::string library_folder()
{
    // dladdr finds the file that holds check_plugin, wherever the program that uses it was started
    // from.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&check_plugin), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    std::error_code error;
    // Resolves symbolic links, so the folder is where the library really lies. If that fails, the
    // path is used as dladdr gave it.
    fs::path path = fs::canonical(info.dli_fname, error);
    return error ? fs::path(info.dli_fname).parent_path().string() : path.parent_path().string();
}

std::string read_text(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<char> file_bytes(const std::string& path)
{
    // A missing file gives an empty vector, which SaveAndLoad reports as a failed save.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// One slot as it was when looked at: its point in window coordinates, where clicks are aimed, and
// the item's id, 0 when empty. It does not follow later changes.
struct Slot {
    IconView* view;
    BPoint at;
    uint32 id;
};

Slot slot_of(IconView* view)
{
    // A point inside the icon, 15 by 15 from its origin, turned into the window's coordinates.
    return Slot {view, view->ConvertToWindow(BPoint(15, 15)), view->pack.id};
}

} // namespace

// The registries given to the window. The sets hold plain pointers to proxies that the two vectors
// own; a growing vector moves its unique_ptrs but not the proxies, so those pointers stay good.
// The whole struct has to outlive the window that uses the sets.
struct KitKinds {
    CreatureInfoSet creatures;
    ObjectInfoSet objects;
    // Held as what they are: the kind bases have no virtual destructor.
    std::vector<std::unique_ptr<CountedCreature>> creature_proxies;
    std::vector<std::unique_ptr<CountedObject>> object_proxies;
};

// Makes the program's one session, or returns the one already made when the path and the mode are
// the same. Each failure returns null and puts its reason in why, if given. The session is
// remembered only at the very end, so a failed start is never handed out later.
KitSession* KitSession::Start(const std::string& plugins, std::string* why, bool extended)
{
    static KitSession* session = nullptr;
    auto fail = [why](const std::string& what) -> KitSession* {
        if (why)
            *why = what;
        return nullptr;
    };
    std::error_code error;
    // Made absolute before the chdir further down, after which a relative path would lead
    // elsewhere.
    fs::path given = fs::absolute(plugins, error);
    if (session != nullptr) {
        if (session->plugins != given.string() || session->extended != extended)
            return fail("the kit runs one set of plug-ins per program; it has " + session->plugins
                + (session->extended ? " as the Extended dungeon" : ""));
        return session;
    }
    struct stat info;
    // No path: the game's own plug-ins alone.
    const bool none = plugins.empty();
    if (none)
        given.clear();
    // Testing none first matters here and below: without a path, stat is not called and info holds
    // nothing to read.
    if (!none && stat(given.c_str(), &info) != 0)
        return fail("there is no file or folder " + given.string());
    if (!none && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return fail(given.string() + " is neither a plug-in nor a folder");

    KitSession* made = new KitSession;
    made->plugins = given.string();
    made->extended = extended && !none;
    char folder[] = "/tmp/drekmor-kit-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why folder is an array and not a
    // constant string.
    if (mkdtemp(folder) == nullptr) {
        delete made;
        return fail("no scratch folder could be made in /tmp");
    }
    made->scratch = folder;
    // The scratch folder goes with the program.
    static std::string scratch;
    // The exit handler can capture nothing, so it reads the folder's name from a static.
    scratch = folder;
    atexit([] {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    });
    // Nothing the game writes reaches the user's own folders.
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_STATE_HOME", folder, 1);
    std::string theirs = given.string();
    if (!none && S_ISREG(info.st_mode)) {
        // One file: a folder of its own, so nothing beside it is loaded.
        fs::create_directories(made->scratch + "/plug-in", error);
        // The link keeps the plug-in's own file name, and its target is absolute, so it holds from
        // the new folder too.
        fs::create_symlink(given, made->scratch + "/plug-in/" + given.filename().string(), error);
        theirs = made->scratch + "/plug-in";
    }

    // As the game does: its pictures are found from its own folder.
    if (chdir(library_folder().c_str()) != 0)
        printf("couldn't enter %s\n", library_folder().c_str());
    // The display is started before the application object, and both stand before any window is
    // made.
    headless::start();
    new BApplication("application/x-vnd.drekmor-testkit");
    made->creature_kinds = new CreatureInfoSet;
    made->object_kinds = new ObjectInfoSet;
    made->graphics = new Graphics;
    g_graphics = made->graphics;
    travel_step_delay = 0;
    animation_pause = 0;

    // The loaders' lines are kept, not shown: they are for a fault.
    made->game_folder = library_folder();
    std::string own = made->game_folder + "/add-ons", lines = made->scratch + "/loading";
    // Text already waiting in stdout's buffer goes to the real output before descriptor 1 is
    // turned to the file.
    fflush(stdout);
    int out = dup(1), file = open(lines.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // If the file cannot be opened, the loaders' lines simply go to the normal output.
    if (file >= 0) {
        dup2(file, 1);
        close(file);
    }
    made->object_kinds->LoadAddons(own.c_str());
    int32 objectsBefore = made->object_kinds->NumObjects();
    // The game's own kinds are remembered by address, so a plug-in's kind counts as theirs even
    // when it bears the name of one of the game's.
    std::vector<const void*> ownKinds;
    for (int32 i = 0; i < objectsBefore; i++)
        ownKinds.push_back(made->object_kinds->ObjectAt(i));
    if (made->extended) {
        set_extended_addon_folder(theirs);
        made->object_kinds->UseFolder(theirs.c_str(), true);
    } else if (!none)
        made->object_kinds->LoadAddons(theirs.c_str());
    made->creature_kinds->LoadAddons(own.c_str());
    int32 creaturesBefore = made->creature_kinds->NumCreatures();
    for (int32 i = 0; i < creaturesBefore; i++)
        ownKinds.push_back(made->creature_kinds->CreatureAt(i));
    if (made->extended)
        made->creature_kinds->UseFolder(theirs.c_str(), true);
    else if (!none)
        made->creature_kinds->LoadAddons(theirs.c_str());
    // The loaders' last lines may still be in the buffer; without this flush they would come out
    // on the real output after the switch back.
    fflush(stdout);
    dup2(out, 1);
    close(out);
    made->loaded = read_text(lines);

    // Theirs: every kind that is not one of the game's own (an Extended
    // kind may stand in the place of one).
    auto own_kind = [&ownKinds](const void* kind) {
        return std::find(ownKinds.begin(), ownKinds.end(), kind) != ownKinds.end();
    };
    for (int32 i = 0; i < made->creature_kinds->NumCreatures(); i++)
        if (!own_kind(made->creature_kinds->CreatureAt(i)))
            made->their_creatures.push_back(made->creature_kinds->CreatureAt(i)->name);
    for (int32 i = 0; i < made->object_kinds->NumObjects(); i++)
        if (!own_kind(made->object_kinds->ObjectAt(i)))
            made->their_objects.push_back(made->object_kinds->ObjectAt(i)->name);
    // Tested before the next check, so a broken installation is not blamed on the plug-in that was
    // given.
    if (creaturesBefore == 0 || objectsBefore == 0)
        return fail("the game's own plug-ins are not in " + own + "\n" + made->loaded);
    if (!none && made->their_creatures.empty() && made->their_objects.empty())
        return fail("no kind was registered from it; the loaders said:\n" + made->loaded);
    session = made;
    return session;
}

// Sets up one game behind counting proxies and generates its levels. What goes wrong is kept in
// failure, not thrown. The kit's own numbers start from a mix of the seed: seed 0 gives the added
// constant and not 0, a state that xorshift never leaves.
KitGame::KitGame(KitSession* session, uint32 seed, int32 levels, const std::string& playerClass)
    : session(session), kinds(std::make_unique<KitKinds>()),
      state(uint64(seed) * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
{
    // Creatures come first in placement and objects after them, and every entry is added before a
    // proxy takes an address in it. A later push_back could move the entries and leave the
    // proxies' count pointers dangling.
    for (int32 i = 0; i < session->creature_kinds->NumCreatures(); i++) {
        CreatureInfo* info = session->creature_kinds->CreatureAt(i);
        placement.push_back(
            {info->name, true, false, (info->flags & CREATURE_PLAYER_CLASS) != 0, {}, {}});
    }
    for (int32 i = 0; i < session->object_kinds->NumObjects(); i++)
        placement.push_back(
            {session->object_kinds->ObjectAt(i)->name, false, false, false, {}, {}});
    for (kit_placement& kind : placement) {
        const std::vector<std::string>& theirs
            = kind.creature ? session->their_creatures : session->their_objects;
        kind.theirs = std::find(theirs.begin(), theirs.end(), kind.kind) != theirs.end();
    }
    for (int32 i = 0; i < session->creature_kinds->NumCreatures(); i++) {
        kinds->creature_proxies.push_back(std::make_unique<CountedCreature>(
            session->creature_kinds->CreatureAt(i), &placement[i]));
        kinds->creatures.infos += kinds->creature_proxies.back().get();
    }
    // Objects start after the creatures: with 5 creature kinds, object 0 is counted in
    // placement[5].
    const int32 creatureKinds = session->creature_kinds->NumCreatures();
    for (int32 i = 0; i < session->object_kinds->NumObjects(); i++) {
        kinds->object_proxies.push_back(std::make_unique<CountedObject>(
            session->object_kinds->ObjectAt(i), &placement[creatureKinds + i]));
        kinds->objects.infos += kinds->object_proxies.back().get();
    }

    CreatureInfo* info = nullptr;
    // Takes the first kind flagged as a player class, or the first such kind with the name asked
    // for. If there is none, the constructor returns before a window exists, which is why the
    // other methods test for null.
    for (int32 i = 0; i < kinds->creatures.NumCreatures() && info == nullptr; i++) {
        CreatureInfo* candidate = kinds->creatures.CreatureAt(i);
        if ((candidate->flags & CREATURE_PLAYER_CLASS)
            && (playerClass.empty() || playerClass == candidate->name))
            info = candidate;
    }
    if (info == nullptr) {
        failure = playerClass.empty() ? "no kind is offered as a player class"
                                      : "no player class is called " + playerClass;
        return;
    }
    // Seeded before the window is made, so whatever setup and generation draw from random() starts
    // at the same place for the same seed.
    srandom(seed);
    window = new MainWindow(BRect(50, 50, 849, 649));
    // Held from before Show until the levels are made, so the window's thread handles no message
    // on a half-built game.
    window->Lock();
    window->Show();
    window->Setup(session->graphics, &kinds->creatures, &kinds->objects);
    Creature* player = info->Create();
    // A plug-in may return null. The failure is noted and the code runs on to the Unlock, so the
    // window is not left locked.
    if (player == nullptr) {
        failure = std::string("the player class ") + info->name + " made no creature";
    } else {
        // The number of levels is held to 1 to 19: 0 becomes 1 and 50 becomes 19.
        window->Generate(player, std::clamp<int32>(levels, 1, 19), 128);
        // Its kinds stand behind counters, not the folder the game knows.
        window->game->record.extended = session->extended;
    }
    window->Unlock();
    // Waits only after the Unlock, since the window's thread needs the lock to work off its
    // messages.
    headless::wait_idle(30000000);
    // An earlier failure is kept; otherwise the fresh game's first check decides.
    if (failure.empty())
        failure = Check();
}

KitGame::~KitGame()
{
    if (window != nullptr) {
        headless::wait_idle(10000000);
        if (window->Lock()) {
            // A tried game is not kept to continue: nobody comes back to it.
            if (window->HasGame())
                window->game->finished = true;
            // Quit is called with the lock held and ends the window itself, so no Unlock follows;
            // the pointer must not be used after it.
            window->Quit();
        }
        // The levels went with the window, so the global must not keep pointing at one.
        current_dungeon = nullptr;
        headless::wait_idle(10000000);
    }
    // The game is gone: its registries (the member) may go too.
}

bool KitGame::Lock()
{
    // False when the constructor made no window; the caller then has nothing to unlock.
    return window != nullptr && window->Lock();
}

void KitGame::Unlock()
{
    if (window != nullptr)
        window->Unlock();
}

Game& KitGame::State()
{
    // Needs a window, which is not tested here, and the game should be read under Lock.
    return *window->game;
}

uint32 KitGame::Draw(uint32 below)
{
    // xorshift64*: the inputs' own numbers, apart from the game's.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The shift leaves 31 bits, reduced to 0 to below - 1: Draw(100) gives 0 to 99. Draw(0) gives
    // 0 but still moves the state on.
    return below == 0 ? 0 : uint32((state * 0x2545F4914F6CDD1Dull) >> 33) % below;
}

void KitGame::Key(int32 raw, const char* bytes)
{
    // Callers release the window's lock before this, because the wait lasts until the window's
    // thread has dealt with the key.
    headless::key(window, raw, bytes);
    headless::wait_idle(10000000);
}

std::string KitGame::Turn()
{
    if (window == nullptr)
        return failure;
    // The order is shared with TowardItem, which returns an index into this array. Keypad 5 is
    // left out because it waits instead of stepping.
    static const int32 steps[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
        RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
    turns++;
    // Comes before the move, so the player starts each turn with enough hitpoints for a long run.
    Heal();
    uint32 roll = Draw(100);
    window->Lock();
    Creature* player = current_dungeon ? current_dungeon->FindCreature(1) : nullptr;
    // On a square with items, rolls 0 to 49 are moved into the item range below: 32 becomes 85 + 2
    // = 87.
    bool underfoot = player && current_dungeon->TileAt(player->pos)->num_items > 0;
    window->Unlock();
    if (player == nullptr)
        return "the player is gone";
    // Standing on items, a player mostly does something with them.
    if (roll < 50 && underfoot)
        roll = 85 + roll % 15;
    // The roll shares out the turn: 0 to 69 step, 70 and 71 walk far, 72 to 79 wait, 80 to 84
    // stairs, 85 to 99 items.
    if (roll < 70) {
        // Half the steps head for an item in sight; the others, and those with no item to head
        // for, go in a random direction.
        int32 toward = Draw(2) ? TowardItem() : -1;
        Key(toward >= 0 ? steps[toward] : steps[Draw(8)]);
    } else if (roll < 72) {
        Walk();
    } else if (roll < 80) {
        Key(RAW_KEY_KP_5);
    } else if (roll < 85) {
        Stairs();
    } else {
        ItemAction();
        // Moving an item takes no turn: the wait makes this one a turn too.
        Key(RAW_KEY_KP_5);
    }
    return Check();
}

std::string KitGame::Play(int32 count, int32 saveEvery)
{
    if (!failure.empty())
        return failure;
    for (int32 i = 1; i <= count; i++) {
        std::string fault = Turn();
        // With saveEvery 4 and a count of 10, the game is saved and loaded after turns 4 and 8 of
        // this call; 0 or less never does it. A turn that found a fault is not followed by a save.
        if (fault.empty() && saveEvery > 0 && i % saveEvery == 0)
            fault = SaveAndLoad();
        if (!fault.empty())
            return "turn " + std::to_string(turns) + ": " + fault;
    }
    return {};
}

std::string KitGame::SaveAndLoad()
{
    if (window == nullptr)
        return failure;
    std::string first = session->scratch + "/first", second = session->scratch + "/second";
    // One lock spans both saves and the load, so no message can change the game in between and
    // make the files differ.
    window->Lock();
    {
        // The inner blocks close each file before it is opened again or read back.
        BFile file(first.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        window->Save(&file);
    }
    {
        BFile file(first.c_str(), B_READ_ONLY);
        window->Load(&file);
    }
    // Copied under the lock, right after the load it belongs to.
    std::string why = window->load_failure;
    {
        BFile file(second.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
        window->Save(&file);
    }
    window->Unlock();
    headless::wait_idle(10000000);
    // Reported ahead of the comparison, so a failed load is not described as a mere difference in
    // bytes.
    if (!why.empty())
        return "the saved game did not load: " + why;
    std::vector<char> a = file_bytes(first), b = file_bytes(second);
    if (a.empty())
        return "the game could not be saved";
    if (a != b) {
        // This form of mismatch stops at the end of the shorter file. If the second is a 90-byte
        // beginning of a first of 100, the difference is reported at byte 90.
        size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
        return "the loaded game saves differently, from byte " + std::to_string(at) + " of "
            + std::to_string(a.size());
    }
    return Check();
}

std::string KitGame::Check()
{
    if (window == nullptr)
        return failure;
    window->Lock();
    // The game's state is checked first; the panels are compared only when it has no fault.
    std::string fault = play_fault(*window->game);
    if (fault.empty())
        fault = PanelFault();
    window->Unlock();
    return fault;
}

void KitGame::Heal()
{
    window->Lock();
    Creature* player = window->game->creatures.Find(1);
    // Refills below half the maximum plus 10, and raises a maximum under 40 to 40. With 24 of 30,
    // 24 is below 25, so the player gets 40 of 40; with a maximum of 60 it acts below 40.
    if (player && player->hitpoints.current < player->hitpoints.max / 2 + 10) {
        player->hitpoints.max = std::max(player->hitpoints.max, 40);
        player->hitpoints.current = player->hitpoints.max;
    }
    window->Unlock();
}

// Only stairs that lead somewhere: up from the first level ends the game,
// down from the last shows an alert.
void KitGame::Stairs()
{
    window->Lock();
    Game& game = *window->game;
    Creature* player = game.creatures.Find(1);
    Tile* tile = player ? current_dungeon->TileAt(player->pos) : nullptr;
    // Levels count from 0: in a game of three, stairs down are taken on levels 0 and 1, stairs up
    // on 1 and 2.
    bool go = tile != nullptr
        && (((tile->flags & tile_stairs_up) && game.current_level > 0)
            || ((tile->flags & tile_stairs_down) && game.current_level + 1 < game.level_count()));
    window->Unlock();
    // Off usable stairs the player waits instead. The key is sent after the Unlock, as Key waits
    // for the window's thread.
    Key(go ? RAW_KEY_F2 : RAW_KEY_KP_5);
}

// A walk of many turns: exploring, to known stairs, or to a clicked square.
void KitGame::Walk()
{
    uint32 how = Draw(4);
    if (how < 3) {
        // 0 types 'o' to explore, 1 '<' and 2 '>' for the stairs; 3 goes on to click a square.
        char bytes[2] = {"o<>"[how], '\0'};
        Key(0, bytes);
        return;
    }
    window->Lock();
    BRect bounds = window->dungeon_view->Bounds();
    // Edges of a BRect are inclusive, so a width of 99 covers 100 columns; the added 1 lets the
    // last one be drawn.
    BPoint square = window->dungeon_view->ConvertToWindow(
        BPoint(bounds.left + Draw(uint32(bounds.Width() + 1)),
            bounds.top + Draw(uint32(bounds.Height() + 1))));
    window->Unlock();
    headless::click(window, square);
    headless::wait_idle(60000000);
}

// The step toward the nearest item in sight (an index into Turn's steps),
// or -1.
int32 KitGame::TowardItem()
{
    window->Lock();
    Dungeon* level = current_dungeon;
    // The player is not tested for null here; Turn has already found it.
    Pos at = level->FindCreature(1)->pos;
    int32 best = -1, nearest = 1 << 30;
    for (int32 dy = -8; dy <= 8; dy++) {
        for (int32 dx = -8; dx <= 8; dx++) {
            Tile* tile = level->TileAt(Pos(at.x + dx, at.y + dy, at.level));
            // A diagonal step counts as one, so the distance is the larger of the two offsets.
            // Among equally near items the first one scanned stays, from the top row down and left
            // to right.
            int32 distance = std::max(std::abs(dx), std::abs(dy));
            if (tile == nullptr || distance == 0 || distance >= nearest || tile->num_items == 0
                || (tile->flags & tile_lit) == 0)
                continue;
            nearest = distance;
            int32 sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
            // Rows are up, level and down, columns left, middle and right. An item at dx 3, dy -2
            // has signs 1 and -1 and gives index[0][2] = 7, which is keypad 9. The -1 in the
            // middle is never picked, as distance 0 is skipped.
            static const int32 index[3][3] = {{5, 6, 7}, {3, -1, 4}, {0, 1, 2}};
            best = index[sy + 1][sx + 1];
        }
    }
    window->Unlock();
    return best;
}

// What a player does with items: the item keys, drags between the slots and
// onto the dungeon view, secondary clicks.
void KitGame::ItemAction()
{
    struct Panels {
        std::vector<Slot> pack, worn, ground;
        BPoint floor, inventory_tab, information_tab;
        bool pack_shown = false;
    };
    // Takes a fresh picture of all slots under the lock. It also draws a random floor point, so
    // each call moves the kit's own numbers on.
    auto look = [this] {
        Panels panels;
        window->Lock();
        InventoryView* page = window->player_view->inventory_page;
        for (IconView* view : page->inventory)
            panels.pack.push_back(slot_of(view));
        for (IconView* view : page->equipment)
            panels.worn.push_back(slot_of(view));
        for (IconView* view : window->ground_view->slots)
            panels.ground.push_back(slot_of(view));
        BRect bounds = window->dungeon_view->Bounds();
        panels.floor = window->dungeon_view->ConvertToWindow(
            BPoint(bounds.left + Draw(uint32(bounds.Width() + 1)),
                bounds.top + Draw(uint32(bounds.Height() + 1))));
        panels.inventory_tab = window->player_view->ConvertToWindow(BPoint(100, 7));
        panels.information_tab = window->player_view->ConvertToWindow(BPoint(200, 7));
        panels.pack_shown = window->player_view->page == page;
        window->Unlock();
        return panels;
    };
    // Mostly a slot that holds something (or, with `empty`, one that does not).
    auto pick = [this](const std::vector<Slot>& slots, bool empty = false) -> const Slot& {
        // Returns a reference into the vector passed in, which must outlive it and must not be
        // empty. One time in ten, or when nothing fits, it takes any slot at all, so moves without
        // an item or onto a full slot are tried too.
        std::vector<const Slot*> fitting;
        for (const Slot& slot : slots)
            if ((slot.id == 0) == empty)
                fitting.push_back(&slot);
        if (fitting.empty() || Draw(10) == 0)
            return slots[Draw(uint32(slots.size()))];
        return *fitting[Draw(uint32(fitting.size()))];
    };
    auto type = [this](char c) {
        char bytes[2] = {c, '\0'};
        Key(0, bytes);
    };
    auto drag = [this](BPoint from, BPoint to) {
        headless::drag_and_drop(window, from, window, to);
        headless::wait_idle(10000000);
    };
    Panels panels = look();
    uint32 what = Draw(12);
    // Cases 6 to 10 use the pack and worn slots, so the inventory page is brought up first. The
    // picture is then taken again, since the old one was made with another page showing.
    if (what >= 6 && what <= 10 && !panels.pack_shown) {
        headless::click(window, panels.inventory_tab);
        headless::wait_idle(10000000);
        panels = look();
    }
    switch (what) {
    case 0:
        type(Draw(2) ? 'g' : ',');
        break;
    case 1: {
        type('d');
        // pick returned an element of panels.pack, so the difference of the addresses is the
        // slot's number from 0.
        int32 slot = int32(&pick(panels.pack) - panels.pack.data());
        static const int32 keypad[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
            RAW_KEY_KP_5, RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
        // Slot 3 is typed as '4', half the time with keypad 4's raw code, which is also bound to a
        // step.
        Key(Draw(2) ? keypad[slot] : 0, std::to_string(slot + 1).c_str());
        break;
    }
    case 2:
        type('q');
        break;
    case 3:
        type('w');
        break;
    case 4:
    case 5: {
        const Slot& from = pick(panels.ground);
        // Case 4 carries a ground item to the pack, case 5 to the worn slots, mostly aiming at an
        // empty one.
        drag(from.at, what == 4 ? pick(panels.pack, true).at : pick(panels.worn, true).at);
        break;
    }
    case 6:
        drag(pick(panels.pack).at, pick(panels.worn, true).at);
        break;
    case 7:
        drag(pick(panels.worn).at, pick(panels.pack, true).at);
        break;
    case 8: {
        // Two times in three the item comes from the pack, otherwise from what is worn. It lands
        // on a ground slot or on a random point of the dungeon view.
        const Slot& from = Draw(3) ? pick(panels.pack) : pick(panels.worn);
        drag(from.at, Draw(2) ? pick(panels.ground, true).at : panels.floor);
        break;
    }
    case 9:
    case 10: {
        const std::vector<Slot>& place
            = what == 9 ? panels.pack : (Draw(2) ? panels.worn : panels.ground);
        // Case 9 clicks in the pack, case 10 among the worn or the ground slots.
        headless::click(window, pick(place).at, B_SECONDARY_MOUSE_BUTTON);
        headless::wait_idle(10000000);
        break;
    }
    default:
        // Only 11 gets here. Changing the page leaves the pack hidden at times, which the test
        // above the switch then has to deal with.
        headless::click(window, Draw(2) ? panels.information_tab : panels.inventory_tab);
        headless::wait_idle(10000000);
        break;
    }
}

// The slots show what the player has, each item once.
std::string KitGame::PanelFault()
{
    // Called by Check with the window locked, so it takes no lock itself.
    return panel_fault(window);
}
