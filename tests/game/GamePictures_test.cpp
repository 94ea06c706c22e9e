// SPDX-License-Identifier: MIT
// Picture names as a loaded game brings them, seen through the real window:
// a missing picture is looked for once, however often the view is drawn, and
// a name that leaves the game's folders is never opened.
#include "GameFixture.h"

#include "platform/translation/PngWriter.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

class GamePicturesTest : public GameTest {};

TEST_F(GamePicturesTest, MissingAndForeignNamesAreTriedOnce)
{
    // A real picture at an absolute path short enough for a tile's name.
    char tmpl[] = "/tmp/dkpXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string outside = std::string(tmpl) + "/p";
    std::vector<uint8_t> pixels(32 * 32 * 3, 200);
    ASSERT_TRUE(kit::write_png(outside.c_str(), pixels.data(), 32, 32, false));

    NewGame(1);
    ASSERT_TRUE(window->Lock());
    Pos at = Player()->pos;
    snprintf(Level()->TileAt(at)->picture, sizeof(Tile::picture), "%s", "gfx/no_such_floor");
    Pos east(at.x + 1, at.y, at.level);
    snprintf(Level()->TileAt(east)->picture, sizeof(Tile::picture), "%s", outside.c_str());
    window->Unlock();

    // Each scroll draws the whole view again.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 30; i++)
        Key(i % 2 ? RAW_KEY_LEFT : RAW_KEY_RIGHT);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(printed, "load bitmap fail: gfx/no_such_floor\n"), 1) << printed;
    EXPECT_EQ(count_of(printed, "loaded bitmap: " + outside), 0) << printed;
    EXPECT_EQ(count_of(printed, "picture name refused: " + outside + "\n"), 1) << printed;
    fs::remove_all(tmpl);
}

} // namespace
