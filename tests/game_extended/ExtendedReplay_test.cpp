// SPDX-License-Identifier: MIT
// An Extended game's recording names the Extended plug-ins and plays back
// the same with them: the class's start, its own turns, teleports and kills.
#include "../game/GameFixture.h"

#include "game/DungeonKind.h"
#include "game/replay/Recorder.h"
#include "game/replay/Recording.h"
#include "game/replay/Replayer.h"
#include "ui/IconView.h"
#include "ui/PlayerView.h"

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace game_test;

namespace {

// Plays an Extended game with made-up keys, closes its window, then reads the recording from disk
// and plays it in a second window. The creature and object sets are shared with other tests, so
// TearDown puts the Classic kinds back once the base class is done.
class ExtendedReplayTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        set_extended_addon_folder(DREKMOR_BUILD_DIR "/test-addons/extended-fixture");
    }
    void TearDown() override
    {
        GameTest::TearDown();
        use_dungeon(dungeon_kind::classic, &shared->creatures, &shared->objects);
        set_extended_addon_folder("");
    }
};

TEST_F(ExtendedReplayTest, AnExtendedGamePlaysBackTheSameWithItsPlugins)
{
    ASSERT_TRUE(use_dungeon(dungeon_kind::extended, &shared->creatures, &shared->objects));
    NewGame(2, 99);
    const std::string path = replay::current_path();
    ASSERT_NE(path, "");
    static const int32 keys[] = {RAW_KEY_KP_1, RAW_KEY_KP_2, RAW_KEY_KP_3, RAW_KEY_KP_4,
        RAW_KEY_KP_5, RAW_KEY_KP_6, RAW_KEY_KP_7, RAW_KEY_KP_8, RAW_KEY_KP_9};
    // A fixed start value gives the same keys in every run. The first step makes 1222621274, whose
    // upper half is 18655; modulo 9 that is 7, so the first key is RAW_KEY_KP_8. The upper bits
    // are used because the low bits of such a generator repeat quickly.
    uint32 seed = 5;
    for (int i = 0; i < 120 && !window->game->finished; i++) {
        seed = seed * 1103515245u + 12345u;
        headless::key(window, keys[(seed >> 16) % 9]);
        wait_idle_answering();
        // The scroll of teleport its first turn found, read once.
        if (i == 30) {
            window->Lock();
            // A negative x means that no slot held the scroll. Slots with id 0 are empty and are
            // not looked up.
            BPoint at(-1, -1);
            for (IconView* slot : window->player_view->inventory_page->inventory)
                if (Object* item = slot->pack.id ? Level()->FindObject(slot->pack.id) : nullptr;
                    item && strcmp(item->kind, "fx_scroll") == 0)
                    at = slot->ConvertToWindow(BPoint(5, 5));
            window->Unlock();
            ASSERT_GE(at.x, 0) << "no scroll in the pack";
            headless::click(window, at, B_SECONDARY_MOUSE_BUTTON);
            wait_idle_answering();
            window->Lock();
            bool kept = false;
            // Searches all the game's objects and not just the pack, so a scroll that was merely
            // dropped would still count as kept.
            for (int32 k = 0; k < window->game->objects.NumObjects(); k++)
                kept = kept || strcmp(window->game->objects.ObjectAt(k)->kind, "fx_scroll") == 0;
            window->Unlock();
            EXPECT_FALSE(kept) << "the scroll was not read";
        }
    }
    wait_idle_answering();
    // The lock succeeds only while the window still exists. Its thread must have ended before the
    // file is read below, and the global level pointer is cleared because that game is gone.
    if (window_messenger.LockTarget())
        window->Quit();
    EndOfWindowThread();
    current_dungeon = nullptr;

    std::ifstream in(path, std::ios::binary);
    const replay::bytes file(std::istreambuf_iterator<char>(in), {});
    replay::reading r = replay::read_recording(file.data(), file.size());
    // The checks that follow use the parsed head, so a refused recording stops the test here.
    ASSERT_EQ(r.refused, "");
    ASSERT_TRUE(replay::lists_extended(r.head));
    EXPECT_TRUE(std::any_of(r.head.plugins.begin(), r.head.plugins.end(),
        [](const replay::plugin_stamp& s) { return s.file == "extended/libextended_fixture.so"; }));

    // Played back where the dialog was left on Classic, as --verify-replay
    // does: the recording's plug-ins decide.
    use_dungeon(dungeon_kind::classic, &shared->creatures, &shared->objects);
    if (replay::lists_extended(r.head))
        use_dungeon(dungeon_kind::extended, &shared->creatures, &shared->objects);
    // Off during the playback, so that the replayed game does not start a recording of its own; on
    // again afterwards for later tests.
    replay::set_recording_enabled(false);
    MainWindow* player = new MainWindow(BRect(50, 50, 849, 649));
    // Kept apart from the pointer, so that the Quit below can find out whether the playback left
    // the window alive.
    BMessenger token(player);
    player->Lock();
    player->Show();
    player->Setup(&shared->graphics, &shared->creatures, &shared->objects);
    player->Unlock();
    replay::verdict v = replay::verify(player, r);
    wait_idle_answering();
    if (token.LockTarget())
        player->Quit();
    replay::set_recording_enabled(true);
    EXPECT_FALSE(v.differs) << v.what;
    // A playback that stopped early could also report no difference. The count shows that most of
    // the 120 or so turns were really compared.
    EXPECT_GE(v.turns, 100);
}

} // namespace
