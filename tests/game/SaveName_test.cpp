// SPDX-License-Identifier: MIT
// Save names as users type them: spaces, UTF-8, and names as long as the
// file system allows. Each is saved beside a hidden part file first, which
// must fit the same limit.
#include "GameFixture.h"

#include "core/GameMessage.h"
#include "game/MainWindowSave.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"

#include <filesystem>
#include <string>

using namespace game_test;
namespace fs = std::filesystem;

namespace {

class SaveNameTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        char tmpl[] = "/tmp/drekmor-names-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override
    {
        GameTest::TearDown();
        fs::remove_all(folder);
    }

    void Post(BMessage* message)
    {
        window->PostMessage(message);
        ASSERT_TRUE(headless::wait_idle());
    }

    std::string folder;
};

TEST_F(SaveNameTest, AnyNameTheFileSystemTakesIsSavedAndLoaded)
{
    NewGame(1);
    std::string umlauts;
    for (int i = 0; i < 127; i++)
        umlauts += "\xc3\xa4"; // 254 bytes, a cut would fall inside a character
    const std::string names[] = {
        "Spielstand \xc3\xa4\xc3\xb6\xc3\xbc",
        std::string(200, 'n'),
        std::string(250, 'x'),
        std::string(255, 'y'),
        umlauts,
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        entry_ref dir;
        ASSERT_EQ(get_ref_for_path(folder.c_str(), &dir), B_OK);
        BMessage save(MSG_SAVE_GAME);
        save.AddRef("directory", &dir);
        save.AddString("name", name.c_str());
        Post(&save);
        EXPECT_EQ(Log(1).at(0), "Save complete");
        std::string path = folder + "/" + name;
        ASSERT_TRUE(fs::exists(path));

        entry_ref ref;
        ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
        BMessage load(MSG_LOAD_GAME);
        load.AddRef("refs", &ref);
        Post(&load);
        EXPECT_EQ(Log(1).at(0), "Load complete");
    }
    // Nothing but the saves and their records is left behind (a name with
    // no room for ".record" after it has none).
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string leaf = entry.path().filename().string();
        EXPECT_NE(leaf[0], '.');
        const bool record = leaf.size() > 7 && leaf.compare(leaf.size() - 7, 7, ".record") == 0;
        count += record ? 0 : 1;
    }
    EXPECT_EQ(count, (int)std::size(names));
}

} // namespace
