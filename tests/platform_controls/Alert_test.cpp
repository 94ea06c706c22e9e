// SPDX-License-Identifier: MIT
// The modal alert: Go blocks its caller until a button is pressed, answers
// that button's index, and the alert is gone afterwards; it works from a
// plain thread and from a window's own thread.
#include "tests/platform_interface/KitFixture.h"

#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"

#include <atomic>
#include <future>
#include <thread>

namespace {

using AlertTest = ControlsTest;

// Waits until the alert is on screen (it cannot be answered before).
bool wait_shown(BAlert* alert)
{
    for (int i = 0; i < 500; i++) {
        // Only the alert is waited for: the caller may be a window that is
        // busy in Go.
        if (!alert->IsHidden() && alert->WaitForIdle(1000000))
            return true;
        snooze(10000);
    }
    return false;
}

BPoint button_center(BAlert* alert, int32 index)
{
    BPoint c;
    if (alert->Lock()) {
        BButton* b = alert->ButtonAt(index);
        BRect r = b->ConvertToWindow(b->Bounds());
        c = BPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
        alert->Unlock();
    }
    return c;
}

TEST_F(AlertTest, GoReturnsAfterAPostedClick)
{
    int32 loopers = be_count_loopers();
    BAlert* alert = new BAlert("Exit dungeon", "You exit the dungeon", "Ok", nullptr, nullptr,
        B_WIDTH_AS_USUAL, B_INFO_ALERT);
    EXPECT_EQ(alert->CountButtons(), 1);
    EXPECT_STREQ(alert->Text(), "You exit the dungeon");
    std::atomic<bool> returned {false};
    std::future<int32> answer = std::async(std::launch::async, [&] {
        int32 r = alert->Go();
        returned = true;
        return r;
    });
    ASSERT_TRUE(wait_shown(alert));
    snooze(50000);
    EXPECT_FALSE(returned.load()); // still waiting for the user

    headless::click(alert, button_center(alert, 0));
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), 0);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(be_count_loopers(), loopers); // the alert deleted itself
}

TEST_F(AlertTest, KeysPickButtons)
{
    struct Case {
        const char* name;
        int32 raw;
        const char* bytes;
        int32 buttons;
        int32 want;
    } cases[] = {{"Enter presses the last (default) button", RAW_KEY_ENTER, "\n", 3, 2},
        {"Enter with one button", RAW_KEY_ENTER, "\n", 1, 0},
        {"Escape with one button", RAW_KEY_ESCAPE, "\x1b", 1, 0},
        {"a shortcut", RAW_KEY_A + 1, "s", 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BAlert* alert = new BAlert("", "Choose", "One", c.buttons > 1 ? "Two" : nullptr,
            c.buttons > 2 ? "Three" : nullptr);
        alert->SetShortcut(1, 's');
        std::future<int32> answer = std::async(std::launch::async, [alert] { return alert->Go(); });
        ASSERT_TRUE(wait_shown(alert));
        headless::key(alert, c.raw, c.bytes);
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.want);
        ASSERT_TRUE(headless::wait_idle());
    }
}

// The application quitting closes an open alert: the caller is released with
// -1 instead of waiting forever.
TEST_F(AlertTest, QuittingReleasesTheCaller)
{
    BAlert* alert = new BAlert("", "Choose", "One", "Two");
    std::future<int32> answer = std::async(std::launch::async, [alert] { return alert->Go(); });
    ASSERT_TRUE(wait_shown(alert));
    // As BApplication::QuitRequested asks every window, from its own thread.
    ASSERT_TRUE(alert->Lock());
    ASSERT_TRUE(alert->QuitRequested());
    alert->Quit();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), -1);
}

// A window that shows an alert from its own thread while handling a message,
// as the game does: the window handles nothing else until the alert is
// answered, and what it drew stays on screen.
class Reporter : public RecordingWindow {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'show') {
            BAlert* alert = nullptr;
            message->FindPointer("alert", reinterpret_cast<void**>(&alert));
            answer = alert->Go();
            done = true;
            return;
        }
        RecordingWindow::MessageReceived(message);
    }
    std::atomic<int32> answer {-1};
    std::atomic<bool> done {false};
};

TEST_F(AlertTest, GoFromAWindowThreadBlocksOnlyThatWindow)
{
    Reporter* w = new Reporter;
    fLoopers.push_back(w);
    w->Back()->SetViewColor(30, 120, 60);
    ShowAndWait(w);

    BAlert* alert = new BAlert("YOU DIED", "Bad news, you just died!", "Ok");
    BMessage show('show');
    show.AddPointer("alert", alert);
    w->PostMessage(&show);
    ASSERT_TRUE(wait_shown(alert));
    w->PostMessage('late');
    snooze(50000);
    EXPECT_FALSE(w->done.load());
    EXPECT_EQ(w->Count('late'), 0); // queued behind the alert
    EXPECT_TRUE(same_rgb(headless::pixel(w, 5, 5), rgb_color {30, 120, 60, 255}, 0));

    headless::key(alert, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_TRUE(w->done.load());
    EXPECT_EQ(w->answer.load(), 0);
    EXPECT_EQ(w->Count('late'), 1);
}

} // namespace

// A form feed lays the text in columns side by side: the keys' list and the
// pad's layout beside them fit a 600-pixel screen.
TEST_F(AlertTest, AFormFeedMakesColumnsSideBySide)
{
    std::string lines;
    for (int i = 0; i < 12; i++)
        lines += "line\n";
    BAlert* one = new BAlert("", (lines + lines).c_str(), "Ok", nullptr, nullptr);
    BAlert* two = new BAlert("", (lines + "\f" + lines).c_str(), "Ok", nullptr, nullptr);
    const BRect a = one->Frame(), b = two->Frame();
    EXPECT_GT(b.Width(), a.Width() * 1.5f);
    EXPECT_LT(b.Height(), a.Height() * 0.75f);
    for (BAlert* alert : {one, two})
        if (alert->Lock())
            alert->Quit();
}
