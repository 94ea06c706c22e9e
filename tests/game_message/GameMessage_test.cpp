// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameMessage.h"
#include "dungeon/Dungeon.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

namespace {

// Stands in for the main window: keeps a copy of every message it gets.
class Window : public BLooper {
public:
    Window() : BLooper("window") {}

    void MessageReceived(BMessage* message) override
    {
        // Messages arrive on the looper's thread while Take() runs on the test's, so both guard
        // the list with this mutex.
        std::lock_guard<std::mutex> hold(mutex);
        // Stores a copy, because the looper deletes the message once this handler returns.
        received.push_back(*message);
    }

    // Hands over what has arrived since the last call and leaves the list empty, so each case of a
    // table sees only its own messages.
    std::vector<BMessage> Take()
    {
        // Must come before the mutex is taken. Holding it here would block MessageReceived(), and
        // the looper would never become idle.
        WaitForIdle();
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<BMessage> taken;
        taken.swap(received);
        return taken;
    }

private:
    std::mutex mutex;
    std::vector<BMessage> received;
};

// Puts a small level and a recording looper behind the two globals that game_message() and
// animation() depend on: current_dungeon decides what is in sight, game_messenger where the
// messages go. Tests call the functions and collect the results with Take(), which waits for
// delivery first.
class GameMessages : public testing::Test {
protected:
    void SetUp() override
    {
        window = new Window;
        window->Run();
        game_messenger = BMessenger(window);
        // A level with one square in view.
        level.info.width = 4;
        level.info.height = 4;
        level.info.level = 1;
        level.tiles = new Tile[16];
        for (int i = 0; i < 16; i++)
            level.tiles[i].flags = tile_room | tile_seen;
        // All 16 squares are marked as seen but only (1, 1) is lit, which keeps "seen before" and
        // "in view now" apart.
        level.TileAt(Pos(1, 1, 1))->flags |= tile_lit;
        current_dungeon = &level;
    }

    void TearDown() override
    {
        // Both globals are cleared before the level and the window they refer to go away.
        current_dungeon = nullptr;
        game_messenger = BMessenger();
        window->Lock();
        // Quit() is called with the lock held and destroys the looper, so there is no delete.
        window->Quit();
    }

    Window* window;
    Dungeon level;
};

TEST_F(GameMessages, SightFilter)
{
    // A message is dropped only if its square lies on the current level, inside the map, and is
    // not lit. So (2, 2, 1) is dropped, while (2, 2, 2) is on another level and (4, 2, 1) is
    // outside a width of 4, and both get through.
    const struct {
        const char* what;
        Pos where;
        bool noLevel;
        bool shown;
    } cases[] = {
        {"in view", Pos(1, 1, 1), false, true},
        {"out of view", Pos(2, 2, 1), false, false},
        {"seen before but not lit", Pos(0, 0, 1), false, false},
        {"level 0", Pos(2, 2, 0), false, true},
        {"progress", Pos(0, 0, 0), false, true},
        {"the door message", Pos(-1, -1, -1), false, true},
        {"another level", Pos(2, 2, 2), false, true},
        {"off the map", Pos(4, 2, 1), false, true},
        {"off the map, negative", Pos(-1, 2, 1), false, true},
        {"no level yet", Pos(2, 2, 1), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so the case without a level does not affect the others.
        current_dungeon = c.noLevel ? nullptr : &level;
        game_message(c.where, c.what, TextMode::plain, std_txt);
        animation(c.where, "gfx/blood_splash");
        std::vector<BMessage> got = window->Take();
        // The text and the animation pass or fail together, giving two messages or none. The
        // assertion also protects the indexing below.
        ASSERT_EQ(got.size(), c.shown ? 2u : 0u);
        if (c.shown) {
            EXPECT_EQ(got[0].what, uint32('rgMS'));
            EXPECT_EQ(got[1].what, uint32('rgAN'));
        }
    }
}

// The fields in the order they were added, with their types.
void ExpectFields(
    const BMessage& message, const std::vector<std::pair<std::string, type_code>>& fields)
{
    // B_ANY_TYPE with an index walks the fields in the order they were added. Extra fields go
    // unnoticed here, so callers check CountNames() as well.
    for (size_t i = 0; i < fields.size(); i++) {
        const char* name = nullptr;
        type_code type = 0;
        int32 count = 0;
        ASSERT_EQ(message.GetInfo(B_ANY_TYPE, int32(i), &name, &type, &count), B_OK) << i;
        EXPECT_EQ(name, fields[i].first) << i;
        EXPECT_EQ(type, fields[i].second) << name;
        EXPECT_EQ(count, 1) << name;
    }
}

TEST_F(GameMessages, Fields)
{
    char text[32];
    strcpy(text, "The orc hits you");
    const rgb_color red = {255, 0, 0, 255};
    game_message(Pos(1, 1, 1), text, TextMode::bold, red);
    // The message may still be waiting in the queue at this point, so the check below holds only
    // if the text was copied during the call.
    strcpy(text, "overwritten at once");
    animation(Pos(1, 1, 1), "gfx/blood_splash");

    std::vector<BMessage> got = window->Take();
    ASSERT_EQ(got.size(), 2u);
    const BMessage& line = got[0];
    EXPECT_EQ(line.what, uint32(MSG_GAME_TEXT));
    EXPECT_STREQ(line.GetString("msg", ""), "The orc hits you");
    EXPECT_EQ(line.GetInt32("mode", -1), int32(TextMode::bold));
    const void* data = nullptr;
    ssize_t size = 0;
    // The colour travels as four raw bytes under the type 'RAWT', not as a colour field, so it is
    // compared byte for byte with the struct.
    ASSERT_EQ(line.FindData("color", 'RAWT', &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(0, memcmp(data, &red, 4));
    type_code type = 0;
    bool fixed = false;
    ASSERT_EQ(line.GetInfo("color", &type, &fixed), B_OK);
    EXPECT_EQ(type, type_code('RAWT'));
    EXPECT_TRUE(fixed);
    EXPECT_EQ(line.CountNames(), 3);
    ExpectFields(line, {{"msg", B_STRING_TYPE}, {"mode", B_INT32_TYPE}, {"color", 'RAWT'}});

    const BMessage& splash = got[1];
    EXPECT_EQ(splash.what, uint32(MSG_ANIMATION));
    EXPECT_STREQ(splash.GetString("bitmap", ""), "gfx/blood_splash");
    EXPECT_EQ(splash.GetInt32("x", -1), 1);
    EXPECT_EQ(splash.GetInt32("y", -1), 1);
    EXPECT_EQ(splash.CountNames(), 3) << "the level is not carried";
    ExpectFields(splash, {{"bitmap", B_STRING_TYPE}, {"x", B_INT32_TYPE}, {"y", B_INT32_TYPE}});

    EXPECT_EQ(std_txt, (rgb_color {255, 255, 255, 255}));
}

// Null texts are sent as empty strings rather than dropped or read.
TEST_F(GameMessages, NullTexts)
{
    // Level 0 and the lit square both pass the sight filter, so what is tested is the null text
    // alone. The default "missing" tells an absent field from an empty one.
    game_message(Pos(0, 0, 0), nullptr, TextMode::plain, std_txt);
    animation(Pos(1, 1, 1), nullptr);
    std::vector<BMessage> got = window->Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_STREQ(got[0].GetString("msg", "missing"), "");
    EXPECT_STREQ(got[1].GetString("bitmap", "missing"), "");
}

// Each code is its four characters, the first in the most significant byte.
TEST(MessageCodes, Values)
{
    // For example, 'RAWT' is 0x52, 0x41, 0x57, 0x54, giving 0x52415754. The codes 0, 1 and 2 are
    // plain numbers, and some are shared: MSG_TOGGLE_MAP and MSG_GENERATE are both 0, so only the
    // receiver can tell them apart.
    const struct {
        uint32 code, value;
    } cases[] = {
        {MSG_KEY_DOWN, 0x5F4B5944},
        {MSG_UNMAPPED_KEY_DOWN, 0x5F554B44},
        {MSG_QUIT_REQUESTED, 0x5F515251},
        {MSG_TOGGLE_MAP, 0},
        {MSG_GENERATE, 0},
        {MSG_LEVEL_UP, 1},
        {MSG_SET_LEVELS, 1},
        {MSG_LEVEL_DOWN, 2},
        {MSG_PLAYER_CLASS, 0x706C436C},
        {MSG_REDRAW, 0x72654472},
        {MSG_UPDATE, 0x75704474},
        {MSG_GAME_TEXT, 0x72674D53},
        {MSG_ANIMATION, 0x7267414E},
        {MSG_OPEN_SAVE_PANEL, 0x72674F53},
        {MSG_OPEN_LOAD_PANEL, 0x72674F4C},
        {MSG_SAVE_GAME, 0x72675356},
        {MSG_LOAD_GAME, 0x72674C4F},
        {MSG_DRAG_OBJECT, 0x646F4D47},
        {MSG_RELOAD_GRAPHICS, 0x726C6467},
        {RAW_TYPE_CODE, 0x52415754},
        {STRING_TYPE_CODE, 0x43535452},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, c.value) << std::hex << c.value;
}

TEST_F(GameMessages, ArriveInOrder)
{
    // Level 0 is never filtered by sight, so a missing line would mean a loss on the way.
    for (int i = 0; i < 200; i++)
        game_message(Pos(0, 0, 0), std::to_string(i).c_str(), TextMode::plain, std_txt);
    std::vector<BMessage> got = window->Take();
    ASSERT_EQ(got.size(), 200u);
    for (int i = 0; i < 200; i++)
        EXPECT_EQ(got[size_t(i)].GetString("msg", ""), std::to_string(i));
}

// Before the main window exists, or once it is gone, lines are lost quietly.
TEST_F(GameMessages, NoWindow)
{
    game_messenger = BMessenger();
    game_message(Pos(0, 0, 0), "lost", TextMode::plain, std_txt);
    animation(Pos(0, 0, 0), "gfx/blood_splash");
    game_messenger = BMessenger(window);
    game_message(Pos(0, 0, 0), "kept", TextMode::plain, std_txt);
    std::vector<BMessage> got = window->Take();
    // Exactly one message: the lines sent without a target are not kept back and delivered once
    // there is one.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_STREQ(got[0].GetString("msg", ""), "kept");

    Window* gone = new Window;
    gone->Run();
    // This target is valid when set and gone by the time of the send. The test passes if the call
    // simply returns; TearDown() then closes the fixture's own window.
    game_messenger = BMessenger(gone);
    gone->Lock();
    gone->Quit();
    game_message(Pos(0, 0, 0), "to nobody", TextMode::plain, std_txt);
}

// While another thread holds the window, lines wait and come in order after it lets go.
TEST_F(GameMessages, HeldWhileTheWindowIsLocked)
{
    // A looper needs its own lock to dispatch a message, so while the test's thread holds it the
    // lines stay queued. Sending does not wait for that lock.
    ASSERT_TRUE(window->Lock());
    for (int i = 0; i < 5; i++)
        game_message(Pos(0, 0, 0), std::to_string(i).c_str(), TextMode::plain, std_txt);
    EXPECT_EQ(window->CountMessages(), 5);
    // Has to come before Take(), which waits for the queue to empty and could not finish while the
    // lock is held.
    window->Unlock();
    std::vector<BMessage> got = window->Take();
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(got[size_t(i)].GetString("msg", ""), std::to_string(i));
}

} // namespace
