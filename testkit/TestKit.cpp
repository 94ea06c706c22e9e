// SPDX-License-Identifier: MIT
#include "testkit/TestKit.h"

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/KitGame.h"
#include "platform/interface/InterfaceDefs.h"

#include <cstring>

namespace {

// Lets tests drive whole games through one session shared by the process. A start function must
// succeed before a TestGame is built, since the constructor takes the session to create its
// KitGame. After that the methods pass turns, keys and look-ups on to that game. Without a game
// they answer with a failure text, null, false or 0, so a test can call them in any state.
KitSession* session = nullptr;

// Null for a null kind or one with no placement entry; Asked and Placed turn that into 0.
const kit_placement* find_kind(const KitGame& game, const char* kind)
{
    for (const kit_placement& placement : game.Placement())
        if (kind != nullptr && placement.kind == kind)
            return &placement;
    return nullptr;
}

} // namespace

bool test_kit_start(const std::string& plugins, std::string* why)
{
    // A refused second start leaves the first session running.
    KitSession* started = KitSession::Start(plugins, why);
    if (started != nullptr)
        session = started;
    return started != nullptr;
}

bool test_kit_start_extended(const std::string& plugins, std::string* why)
{
    // The third argument is the only difference from test_kit_start; both set the same session.
    KitSession* started = KitSession::Start(plugins, why, true);
    if (started != nullptr)
        session = started;
    return started != nullptr;
}

std::string test_kit_loading()
{
    return session ? session->loaded : std::string();
}

std::vector<std::string> test_kit_creature_kinds()
{
    return session ? session->their_creatures : std::vector<std::string>();
}

std::vector<std::string> test_kit_object_kinds()
{
    return session ? session->their_objects : std::vector<std::string>();
}

TestGame::TestGame(uint32 seed, int32 levels, const std::string& playerClass)
{
    // Without a session the game stays null, and Failure reports why.
    if (session != nullptr)
        game = std::make_unique<KitGame>(session, seed, levels, playerClass);
}

// Defined here, where KitGame is a complete type, as unique_ptr needs in order to delete it.
TestGame::~TestGame() = default;

std::string TestGame::Failure() const
{
    return game ? game->Failure() : "test_kit_start has not been called, or failed";
}

std::string TestGame::Play(int32 turns, int32 saveEvery)
{
    return game ? game->Play(turns, saveEvery) : Failure();
}

std::string TestGame::Turn()
{
    // Once the game has failed, no further turn is run and the recorded failure is returned again.
    // SaveAndLoad and Check do the same.
    return game && game->Failure().empty() ? game->Turn() : Failure();
}

std::string TestGame::SaveAndLoad()
{
    return game && game->Failure().empty() ? game->SaveAndLoad() : Failure();
}

std::string TestGame::Check()
{
    return game && game->Failure().empty() ? game->Check() : Failure();
}

void TestGame::Step(direction where)
{
    // Indexed by direction, so the order must match that enum: clockwise from keypad 8, with 5
    // last for none. Values outside the range are sent as none.
    static const int32 keys[] = {RAW_KEY_KP_8, RAW_KEY_KP_9, RAW_KEY_KP_6, RAW_KEY_KP_3,
        RAW_KEY_KP_2, RAW_KEY_KP_1, RAW_KEY_KP_4, RAW_KEY_KP_7, RAW_KEY_KP_5};
    if (game && game->Window())
        game->Key(keys[where >= up && where <= none ? where : none]);
}

void TestGame::Type(const char* key)
{
    if (game && game->Window() && key != nullptr)
        game->Key(0, key);
}

bool TestGame::Lock()
{
    // False without a game. Call Unlock only after this has returned true.
    return game && game->Lock();
}

void TestGame::Unlock()
{
    if (game)
        game->Unlock();
}

Dungeon* TestGame::Level()
{
    return game && game->Window() ? current_dungeon : nullptr;
}

Creature* TestGame::Player()
{
    return game && game->Window() ? game->State().creatures.Find(1) : nullptr;
}

int32 TestGame::NumCreatures()
{
    return game && game->Window() ? game->State().creatures.NumCreatures() : 0;
}

Creature* TestGame::CreatureAt(int32 index)
{
    // NumCreatures is 0 without a game or window, so the range test also protects the use of game.
    return index >= 0 && index < NumCreatures() ? game->State().creatures.CreatureAt(index)
                                                : nullptr;
}

int32 TestGame::NumObjects()
{
    return game && game->Window() ? game->State().objects.NumObjects() : 0;
}

Object* TestGame::ObjectAt(int32 index)
{
    return index >= 0 && index < NumObjects() ? game->State().objects.ObjectAt(index) : nullptr;
}

int32 TestGame::Count(const char* kind)
{
    // The null test comes first, so no lock is taken that this return would leave held. A failed
    // lock also counts as 0.
    if (kind == nullptr || !Lock())
        return 0;
    int32 n = 0;
    // Each comparison adds 0 or 1; a creature without a kind is skipped before strcmp could read
    // null.
    for (int32 i = 0; i < NumCreatures(); i++)
        n += CreatureAt(i)->kind && strcmp(CreatureAt(i)->kind, kind) == 0;
    for (int32 i = 0; i < NumObjects(); i++)
        n += ObjectAt(i)->kind && strcmp(ObjectAt(i)->kind, kind) == 0;
    Unlock();
    return n;
}

int32 TestGame::Asked(const char* kind, int32 level) const
{
    const kit_placement* found = game ? find_kind(*game, kind) : nullptr;
    // Levels count from 1 and the vector from 0, so level 3 reads asked[2]; a level outside the
    // vector gives 0.
    return found && level >= 1 && level <= int32(found->asked.size()) ? found->asked[level - 1] : 0;
}

int32 TestGame::Placed(const char* kind, int32 level) const
{
    const kit_placement* found = game ? find_kind(*game, kind) : nullptr;
    // Same level numbering as in Asked, but read from the placed counts.
    return found && level >= 1 && level <= int32(found->placed.size()) ? found->placed[level - 1]
                                                                       : 0;
}

int32 TestGame::TurnsPlayed() const
{
    return game ? game->TurnsPlayed() : 0;
}
