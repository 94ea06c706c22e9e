#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "dungeon/Dungeon.h"
#include "game/GameMessage.h"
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
        std::lock_guard<std::mutex> hold(mutex);
        received.push_back(*message);
    }

    std::vector<BMessage> Take()
    {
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
        level.TileAt(Pos(1, 1, 1))->flags |= tile_lit;
        current_dungeon = &level;
    }

    void TearDown() override
    {
        current_dungeon = nullptr;
        game_messenger = BMessenger();
        window->Lock();
        window->Quit();
    }

    Window* window;
    Dungeon level;
};

TEST_F(GameMessages, SightFilter)
{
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
        current_dungeon = c.noLevel ? nullptr : &level;
        game_message(c.where, c.what, TextMode::plain, std_txt);
        animation(c.where, "gfx/blood_splash");
        std::vector<BMessage> got = window->Take();
        ASSERT_EQ(got.size(), c.shown ? 2u : 0u);
        if (c.shown) {
            EXPECT_EQ(got[0].what, uint32('rgMS'));
            EXPECT_EQ(got[1].what, uint32('rgAN'));
        }
    }
}

TEST_F(GameMessages, Fields)
{
    char text[32];
    strcpy(text, "The orc hits you");
    const rgb_color red = {255, 0, 0, 255};
    game_message(Pos(1, 1, 1), text, TextMode::bold, red);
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
    ASSERT_EQ(line.FindData("color", 'RAWT', &data, &size), B_OK);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(0, memcmp(data, &red, 4));
    type_code type = 0;
    bool fixed = false;
    ASSERT_EQ(line.GetInfo("color", &type, &fixed), B_OK);
    EXPECT_TRUE(fixed);
    EXPECT_EQ(line.CountNames(), 3);

    const BMessage& splash = got[1];
    EXPECT_EQ(splash.what, uint32(MSG_ANIMATION));
    EXPECT_STREQ(splash.GetString("bitmap", ""), "gfx/blood_splash");
    EXPECT_EQ(splash.GetInt32("x", -1), 1);
    EXPECT_EQ(splash.GetInt32("y", -1), 1);
    EXPECT_EQ(splash.CountNames(), 3) << "the level is not carried";

    EXPECT_EQ(std_txt, (rgb_color {255, 255, 255, 255}));
}

TEST_F(GameMessages, ArriveInOrder)
{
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
    ASSERT_EQ(got.size(), 1u);
    EXPECT_STREQ(got[0].GetString("msg", ""), "kept");

    Window* gone = new Window;
    gone->Run();
    game_messenger = BMessenger(gone);
    gone->Lock();
    gone->Quit();
    game_message(Pos(0, 0, 0), "to nobody", TextMode::plain, std_txt);
}

// While another thread holds the window, lines wait and come in order after it lets go.
TEST_F(GameMessages, HeldWhileTheWindowIsLocked)
{
    ASSERT_TRUE(window->Lock());
    for (int i = 0; i < 5; i++)
        game_message(Pos(0, 0, 0), std::to_string(i).c_str(), TextMode::plain, std_txt);
    EXPECT_EQ(window->CountMessages(), 5);
    window->Unlock();
    std::vector<BMessage> got = window->Take();
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(got[size_t(i)].GetString("msg", ""), std::to_string(i));
}

} // namespace
