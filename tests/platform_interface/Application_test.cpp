// SPDX-License-Identifier: MIT
// The application object: its loop on the calling thread, quitting with its
// windows, and the executable it reports.
#include "KitFixture.h"

#include "platform/app/Application.h"
#include "platform/storage/Entry.h"

#include <cstring>

namespace {

// A window that refuses to quit the first time it is asked.
class StubbornWindow : public BWindow {
public:
    StubbornWindow() : BWindow(BRect(0, 0, 49, 49), "stubborn", B_TITLED_WINDOW, 0) {}
    bool QuitRequested() override { return ++asked > 1; }
    int asked = 0;
};

} // namespace

TEST(ApplicationTest, RunHandlesMessagesAndQuitsWithItsWindows)
{
    headless::start();
    BApplication app("application/x-vnd.drekmor-test");
    ASSERT_EQ(app.InitCheck(), B_OK);
    EXPECT_EQ(be_app, &app);

    app_info info;
    ASSERT_EQ(app.GetAppInfo(&info), B_OK);
    EXPECT_STREQ(info.ref.name, "test_platform_interface");
    EXPECT_STREQ(info.signature, "application/x-vnd.drekmor-test");

    StubbornWindow* stubborn = new StubbornWindow();
    stubborn->Show();
    BMessenger window(stubborn);
    // The first quit is refused by the window, so the loop goes on; the
    // second one ends the window and then the loop.
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    app.Run();
    EXPECT_FALSE(window.IsValid());
}

// A window made but never shown has no thread to take the quit: it used to be
// waited for forever, so Ctrl+Q hung with a file panel that was never opened.
TEST(ApplicationTest, QuitDeletesAWindowThatWasNeverShown)
{
    headless::start();
    BApplication app("application/x-vnd.drekmor-test");
    ASSERT_EQ(app.InitCheck(), B_OK);

    BWindow* shown = new BWindow(BRect(0, 0, 49, 49), "shown", B_TITLED_WINDOW, 0);
    shown->Show();
    BMessenger never(new BWindow(BRect(0, 0, 49, 49), "never", B_TITLED_WINDOW, 0));
    BMessenger window(shown);
    ASSERT_TRUE(never.IsValid());
    be_app_messenger.SendMessage(B_QUIT_REQUESTED);
    app.Run();
    EXPECT_FALSE(never.IsValid());
    EXPECT_FALSE(window.IsValid());
}
