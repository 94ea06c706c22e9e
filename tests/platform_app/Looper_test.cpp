// SPDX-License-Identifier: MIT
// BLooper and BMessenger: order, locking, quitting, tokens, replies, idling.
#include "platform/app/AppDefs.h"
#include "platform/app/Handler.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/kernel/OS.h"
#include "platform/support/Autolock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Exercises looper threads from the outside, mostly through messengers, and checks delivery order,
// locking, shutdown, replies and idling. A typical test allocates a looper, calls Run, sends it
// messages, waits until it is idle and only then compares what the handlers recorded. Results
// cross threads through atomics, a mutex-guarded list or the idle wait itself. The usual ending is
// Lock followed by Quit, after which the looper has deleted itself and its pointer must not be
// used. Tests that look past that point keep a messenger, a thread id or a counter that outlives
// the object.
constexpr bigtime_t kWait = 10 * 1000 * 1000; // generous: only a hang reaches it

// Records (sender, sequence) of every 'item' message, and replies when asked.
class Collector : public BLooper {
public:
    // The counter belongs to the test and must outlive the looper, because the destructor writes
    // to it. Null means the test does not care about deletion.
    explicit Collector(std::atomic<int>* deleted = nullptr)
        : BLooper("collector"), fDeleted(deleted)
    {
    }
    // Counts instead of setting a flag, so a test expecting exactly 1 notices both a missing and a
    // repeated deletion.
    ~Collector() override
    {
        if (fDeleted)
            (*fDeleted)++;
    }

    void MessageReceived(BMessage* message) override
    {
        // Runs on the looper's thread; the branches publish their results for the test thread to
        // read later.
        if (message->what == 'item') {
            std::lock_guard<std::mutex> guard(fMutex);
            fItems.emplace_back(message->GetInt32("sender", -1), message->GetInt32("seq", -1));
            // Once false it stays false, so a single message handled without the lock is still
            // visible after thousands of good ones.
            fLockedWhileHandling = fLockedWhileHandling && IsLocked();
        } else if (message->what == 'ping') {
            BMessage reply('pong');
            reply.AddInt32("seq", message->GetInt32("seq", -1));
            // Kept because the reply is sent on the looper's thread, where the test cannot see the
            // return value directly.
            fReplyStatus = message->SendReply(&reply);
        } else if (message->what == 'drop') {
            // Handled without a reply: a waiting sender gets B_NO_REPLY.
        } else {
            BLooper::MessageReceived(message);
        }
    }

    // Consulted when a quit request arrives: false keeps the looper running, true lets it end and
    // delete itself.
    bool QuitRequested() override { return fAllowQuit; }

    std::vector<std::pair<int32, int32>> Items()
    {
        // Returns a copy taken under fMutex, so the caller can walk it while the looper goes on
        // recording.
        std::lock_guard<std::mutex> guard(fMutex);
        return fItems;
    }

    // Atomic because tests flip it from their own thread while the looper is running.
    std::atomic<bool> fAllowQuit {true};
    std::atomic<bool> fLockedWhileHandling {true};
    // Starts as an error, so a ping that was never handled cannot pass for a successful reply.
    std::atomic<status_t> fReplyStatus {B_ERROR};

private:
    // Guards fItems alone and is separate from the looper's lock, so recording and reading do not
    // depend on who holds the looper.
    std::mutex fMutex;
    std::vector<std::pair<int32, int32>> fItems;
    std::atomic<int>* fDeleted;
};

// A handler to attach to a looper: it tallies 'cnt ' messages and keeps the sequence number of
// each genuine reply. A 'pong' that is not a reply goes to the base class.
class Counter : public BHandler {
public:
    Counter() : BHandler("counter") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'cnt ')
            count++;
        else if (message->what == 'pong' && message->IsReply())
            replies.push_back(message->GetInt32("seq", -1));
        else
            BHandler::MessageReceived(message);
    }
    std::atomic<int> count {0};
    // Has no lock of its own, so read it only once the looper that runs this handler is idle.
    std::vector<int32> replies;
};

// Builds the message Collector records; both numbers are read back there with -1 as the sign of a
// missing field.
BMessage item(int32 sender, int32 seq)
{
    BMessage m('item');
    m.AddInt32("sender", sender);
    m.AddInt32("seq", seq);
    return m;
}

TEST(LooperTest, MessagesFromEachSenderArriveInOrder)
{
    // Allocated with new because Quit ends in the looper deleting itself; a looper on the stack
    // would be destroyed twice.
    auto* looper = new Collector;
    ASSERT_GT(looper->Run(), 0);
    BMessenger messenger(nullptr, looper);
    constexpr int kSenders = 4, kEach = 500;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; s++) {
        // The sender number is captured by value since the loop changes it while threads are
        // starting. Everything else is shared by reference and stays alive until the joins below.
        senders.emplace_back([&, s] {
            for (int i = 0; i < kEach; i++) {
                BMessage m = item(s, i);
                ASSERT_EQ(messenger.SendMessage(&m), B_OK);
            }
        });
    }
    for (auto& t : senders)
        t.join();
    // Waiting comes after the joins: by then all 2000 messages are queued, so idle means all were
    // handled.
    ASSERT_TRUE(looper->WaitForIdle(kWait));

    auto items = looper->Items();
    ASSERT_EQ(items.size(), size_t(kSenders * kEach));
    // Holds the next expected number per sender. The order (0,0), (1,0), (0,1) passes because
    // senders may interleave, but (0,1) arriving first fails since next[0] is still 0.
    std::vector<int32> next(kSenders, 0);
    for (auto [sender, seq] : items) {
        ASSERT_EQ(seq, next[sender]) << "sender " << sender;
        next[sender]++;
    }
    EXPECT_TRUE(looper->fLockedWhileHandling);
    // Quit is called with the lock held and gives it up itself, so no Unlock follows.
    looper->Lock();
    looper->Quit();
}

// Level generation holds the main window's lock while it posts progress lines.
TEST(LooperTest, MessagesPostedWhileAnotherThreadHoldsTheLockWaitAndKeepTheirOrder)
{
    auto* looper = new Collector;
    looper->Run();
    // Taken before the first post, so the looper cannot drain anything and the count of 20 below
    // is exact, not a matter of timing.
    ASSERT_TRUE(looper->Lock());
    for (int i = 0; i < 20; i++) {
        BMessage m = item(0, i);
        ASSERT_EQ(looper->PostMessage(&m), B_OK);
    }
    // Held by us, the looper cannot get to any of them (and waiting for it
    // to be idle answers at once instead of hanging).
    EXPECT_FALSE(looper->WaitForIdle());
    EXPECT_FALSE(be_wait_all_idle());
    EXPECT_EQ(looper->CountMessages(), 20);
    EXPECT_TRUE(looper->Items().empty());
    looper->Unlock();

    ASSERT_TRUE(looper->WaitForIdle(kWait));
    auto items = looper->Items();
    ASSERT_EQ(items.size(), 20u);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(items[i].second, i);
    looper->Lock();
    looper->Quit();
}

TEST(LooperTest, LockIsRecursiveForItsHolderAndExclusiveForOthers)
{
    auto* looper = new Collector;
    looper->Run();
    ASSERT_TRUE(looper->Lock());
    // The second Lock by the same thread must return at once; a plain mutex would deadlock here.
    ASSERT_TRUE(looper->Lock());
    EXPECT_TRUE(looper->IsLocked());
    EXPECT_EQ(looper->CountLocks(), 2);
    EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

    status_t other = B_OK;
    // Joined in the same statement, so we still hold the lock for the whole 50 ms attempt and its
    // result is complete before it is read.
    std::thread([&] { other = looper->LockWithTimeout(50 * 1000); }).join();
    EXPECT_EQ(other, B_TIMED_OUT);

    // Two locks need two unlocks: this one takes the count from 2 to 1 and leaves us the holder.
    looper->Unlock();
    EXPECT_TRUE(looper->IsLocked());
    looper->Unlock();
    EXPECT_FALSE(looper->IsLocked());
    // With no holder the thread id is -1, which cannot be mistaken for a real thread.
    EXPECT_EQ(looper->LockingThread(), -1);

    bool gotIt = false;
    std::thread([&] {
        // The thread must unlock before it ends, or the Lock that follows the join would wait for
        // a holder that no longer exists.
        gotIt = looper->Lock();
        looper->Unlock();
    }).join();
    EXPECT_TRUE(gotIt);
    looper->Lock();
    looper->Quit();
}

TEST(LooperTest, QuitFromAnotherThreadHandlesPendingMessagesThenDeletes)
{
    std::atomic<int> deleted {0};
    auto* looper = new Collector(&deleted);
    thread_id thread = looper->Run();
    BMessenger messenger(looper);
    // Holding the lock keeps the five messages queued, so Quit really starts with work pending.
    looper->Lock();
    for (int i = 0; i < 5; i++) {
        BMessage m = item(0, i);
        looper->PostMessage(&m);
    }
    looper->Quit(); // lets go of our lock, waits for the end
    // Checked without any waiting: the object must already be gone when Quit returns to another
    // thread.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);

    // Everything addressed to it now fails quietly.
    EXPECT_FALSE(messenger.IsValid());
    EXPECT_EQ(messenger.SendMessage('item'), B_BAD_PORT_ID);
    EXPECT_FALSE(messenger.LockTarget());
    // A deliberately bogus non-null pointer, never dereferenced; it shows that Target overwrites
    // its argument with null instead of leaving it alone.
    BLooper* target = reinterpret_cast<BLooper*>(1);
    EXPECT_EQ(messenger.Target(&target), nullptr);
    EXPECT_EQ(target, nullptr);
    // Locking it by token is refused, without touching the freed object.
    BAutolock stale(messenger);
    EXPECT_FALSE(stale.IsLocked());
}

TEST(LooperTest, QuitRequestedDecidesOnQuitRequestedMessage)
{
    std::atomic<int> deleted {0};
    auto* looper = new Collector(&deleted);
    thread_id thread = looper->Run();
    BMessenger messenger(nullptr, looper);

    // The first request is refused. It must be consumed and the looper must go on, so its target
    // stays valid.
    looper->fAllowQuit = false;
    ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
    ASSERT_TRUE(looper->WaitForIdle(kWait));
    EXPECT_TRUE(messenger.IsValid());

    // A preferred handler (a window's focus view) does not swallow the request.
    Counter focus;
    // Handlers are changed under the looper's lock because its thread is already running.
    looper->Lock();
    looper->AddHandler(&focus);
    looper->SetPreferredHandler(&focus);
    looper->Unlock();
    looper->fAllowQuit = true;
    ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
    // A request lost to the focus handler would leave this wait blocked. It also ensures the
    // looper's thread has ended before focus, a local, goes out of scope.
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(messenger.IsValid());
}

TEST(LooperTest, LooperThatNeverRanIsDeletedByQuit)
{
    std::atomic<int> deleted {0};
    auto* looper = new Collector(&deleted);
    BMessenger messenger(looper);
    BMessage m = item(0, 0);
    EXPECT_EQ(messenger.SendMessage(&m), B_OK); // queued, never handled
    // A zero time-out makes this a pure query; the queued message does not count as outstanding
    // work.
    EXPECT_TRUE(looper->WaitForIdle(0)); // not running counts as idle
    // There is no thread to wait for, so the object is deleted before Quit returns.
    looper->Quit();
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(messenger.IsValid());
}

// A thread blocked in LockTarget while the looper dies gets false, not a crash.
class SlowQuitter : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'slow')
            return BLooper::MessageReceived(message);
        // Signals from inside the handler, when the looper's lock is certainly held. The 50 ms
        // sleep then gives the test time to block on that lock.
        started->store(true);
        snooze(50 * 1000);
        // Must stay the last statement: quitting from its own thread ends the looper, so no member
        // may be touched afterwards.
        Quit();
    }
    // Outlives the looper: the test may look after it has deleted itself.
    std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
};

TEST(LooperTest, LockTargetWaitingForADyingLooperFails)
{
    auto* looper = new SlowQuitter;
    thread_id thread = looper->Run();
    BMessenger messenger(looper);
    // Copied before 'slow' is posted, since from then on the looper may delete itself at any
    // moment.
    std::shared_ptr<std::atomic<bool>> started = looper->started;
    looper->PostMessage('slow');
    while (!*started)
        snooze(100);
    // The looper holds its lock while it handles 'slow' and quits.
    EXPECT_FALSE(messenger.LockTarget());
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
    EXPECT_FALSE(messenger.IsValid());
}

TEST(LooperTest, MessagesForAHandlerThatIsGoneAreDropped)
{
    auto* looper = new Collector;
    looper->Run();
    auto* counter = new Counter;
    looper->Lock();
    looper->AddHandler(counter);
    EXPECT_EQ(counter->Looper(), looper);
    // A newly added handler passes on what it does not handle to its looper.
    EXPECT_EQ(counter->NextHandler(), looper);
    looper->Unlock();

    BMessenger toCounter(counter);
    ASSERT_EQ(toCounter.SendMessage('cnt '), B_OK);
    ASSERT_TRUE(looper->WaitForIdle(kWait));
    EXPECT_EQ(counter->count, 1);

    // Removed while a message for it waits behind the lock: the message is dropped.
    looper->Lock();
    ASSERT_EQ(toCounter.SendMessage('cnt '), B_OK);
    // Detached before it is deleted, both under the lock, so the looper cannot pick the handler as
    // a target in between.
    looper->RemoveHandler(counter);
    delete counter;
    looper->Unlock();
    // A dropped message must still count as finished, or the looper would not become idle.
    ASSERT_TRUE(looper->WaitForIdle(kWait));

    // Posting for a handler of another looper is refused.
    Counter stranger;
    // This handler has no looper at all, which is treated as a mismatch too.
    EXPECT_EQ(looper->PostMessage('cnt ', &stranger), B_MISMATCHED_VALUES);
    looper->Lock();
    looper->Quit();
}

TEST(LooperTest, ReplyReachesTheReplyTarget)
{
    auto* server = new Collector;
    auto* client = new Collector;
    server->Run();
    client->Run();
    auto* counter = new Counter;
    client->Lock();
    client->AddHandler(counter);
    client->Unlock();

    BMessage ping('ping');
    ping.AddInt32("seq", 42);
    // The ping is handled on the server's thread, while its reply is addressed to the counter and
    // so is handled on the client's thread.
    ASSERT_EQ(BMessenger(server).SendMessage(&ping, counter), B_OK);
    // Waiting for the server alone would not do, because the reply may still be queued at the
    // client.
    ASSERT_TRUE(be_wait_all_idle(kWait));
    EXPECT_EQ(server->fReplyStatus, B_OK);
    ASSERT_EQ(counter->replies.size(), 1u);
    EXPECT_EQ(counter->replies[0], 42);

    client->Lock();
    // The test owns the counter, so it is taken out and deleted before the client goes away.
    client->RemoveHandler(counter);
    delete counter;
    client->Quit();
    server->Lock();
    server->Quit();
}

TEST(LooperTest, SynchronousSendWaitsForTheReply)
{
    auto* server = new Collector;
    server->Run();
    BMessenger messenger(server);

    BMessage ping('ping');
    ping.AddInt32("seq", 7);
    BMessage reply;
    // Blocks until the reply is filled in, so no idle wait is needed before reading it.
    ASSERT_EQ(messenger.SendMessage(&ping, &reply), B_OK);
    EXPECT_EQ(reply.what, static_cast<uint32>('pong'));
    EXPECT_TRUE(reply.IsReply());
    EXPECT_EQ(reply.GetInt32("seq", 0), 7);

    // Handled without an answer: the sender is told so instead of hanging.
    BMessage drop('drop');
    // B_OK says only that the message was delivered and dealt with; the absence of an answer shows
    // in the reply's what, replacing the earlier 'pong'.
    ASSERT_EQ(messenger.SendMessage(&drop, &reply), B_OK);
    EXPECT_EQ(reply.what, static_cast<uint32>(B_NO_REPLY));

    server->Lock();
    server->Quit();
}

// Catches a lost wake-up: every wait of the kit sleeps without a time-out, so
// a wake-up lost between a check and a sleep hangs this test. Threads that
// hand messages, replies and the looper's lock to each other as fast as they
// can meet that window many thousand times.
TEST(LooperTest, WakeUpsAreNeverLostUnderContention)
{
    auto* server = new Collector;
    server->Run();
    BMessenger messenger(server);
    std::atomic<bool> stop {false};
    std::thread locker([&] {
        while (!stop.load()) {
            // Taken and released on each pass, so the server keeps competing for its own lock.
            BAutolock hold(messenger);
            EXPECT_TRUE(hold.IsLocked());
        }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; t++) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < 3000; i++) {
                BMessage ping('ping');
                // Unique per request because i stays below 10000: thread 2 at step 5 sends 20005.
                // A reply handed to the wrong sender therefore fails the comparison.
                ping.AddInt32("seq", t * 10000 + i);
                BMessage reply;
                ASSERT_EQ(messenger.SendMessage(&ping, &reply), B_OK);
                ASSERT_EQ(reply.GetInt32("seq", -1), t * 10000 + i);
            }
        });
    }
    for (std::thread& s : senders)
        s.join();
    // Stopped only after the senders finish, to keep up the contention, and before Quit, since the
    // locker expects each lock to succeed.
    stop = true;
    locker.join();
    EXPECT_TRUE(server->WaitForIdle());
    server->Lock();
    server->Quit();
}

// A looper sending synchronously to itself could never answer.
class SelfSender : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'self') {
            BMessage reply;
            // This thread is the one that would have to answer, so the send must return an error
            // instead of waiting.
            result = BMessenger(this).SendMessage('x', &reply);
        }
    }
    // Starts as B_OK, the opposite of the expected result, so a handler that never ran fails the
    // test.
    std::atomic<status_t> result {B_OK};
};

TEST(LooperTest, SynchronousSendToOwnLooperWouldBlock)
{
    auto* looper = new SelfSender;
    looper->Run();
    looper->PostMessage('self');
    ASSERT_TRUE(looper->WaitForIdle(kWait));
    EXPECT_EQ(looper->result, B_WOULD_BLOCK);
    looper->Lock();
    looper->Quit();
}

TEST(LooperTest, EmptyMessengerFailsQuietly)
{
    BMessenger empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.SendMessage('item'), B_BAD_PORT_ID);
    BMessage m('item');
    EXPECT_NE(empty.SendMessage(&m), B_OK);
    EXPECT_FALSE(empty.LockTarget());
    status_t result = B_OK;
    BMessenger bad(static_cast<BHandler*>(nullptr), nullptr, &result);
    EXPECT_EQ(result, B_BAD_VALUE);
    Counter orphan;
    // A handler that was never added to a looper has nowhere to receive messages; this gets a
    // different error from the null handler above.
    BMessenger toOrphan(&orphan, nullptr, &result);
    EXPECT_EQ(result, B_BAD_HANDLER);
}

// Two loopers bounce a counter: idle means both queues are drained.
class Bouncer : public BLooper {
public:
    void MessageReceived(BMessage* message) override
    {
        if (message->what != 'bnce')
            return BLooper::MessageReceived(message);
        int32 left = message->GetInt32("left", 0);
        handled++;
        if (left > 0) {
            BMessage next('bnce');
            next.AddInt32("left", left - 1);
            // Sent before this handler returns, so the next message is queued while this looper is
            // still busy and no gap appears in which both look idle.
            peer.SendMessage(&next);
        }
    }
    BMessenger peer;
    std::atomic<int> handled {0};
};

TEST(LooperTest, WaitAllIdleWaitsForWorkThatMovesBetweenLoopers)
{
    auto* a = new Bouncer;
    auto* b = new Bouncer;
    // Both peers are set before either thread starts, so the plain messenger members need no lock.
    a->peer = BMessenger(b);
    b->peer = BMessenger(a);
    a->Run();
    b->Run();
    BMessage start('bnce');
    start.AddInt32("left", 999);
    a->PostMessage(&start);
    ASSERT_TRUE(be_wait_all_idle(kWait));
    // Values 999 down to 0 make 1000 messages, 500 for each looper.
    EXPECT_EQ(a->handled + b->handled, 1000);
    a->Lock();
    a->Quit();
    b->Lock();
    b->Quit();
}

// Senders, lockers and a quitting looper race; nothing may touch freed memory.
TEST(LooperTest, MessengersSurviveLoopersQuittingUnderThem)
{
    // Each round hits the shutdown at a different moment, which gives the race many chances to
    // show.
    for (int round = 0; round < 20; round++) {
        auto* looper = new Collector;
        looper->Run();
        BMessenger messenger(looper);
        std::atomic<bool> stop {false};
        std::vector<std::thread> users;
        for (int t = 0; t < 3; t++) {
            users.emplace_back([&, t] {
                while (!stop) {
                    BMessage m = item(t, 0);
                    // The result is ignored because failure is legitimate once the looper has
                    // gone.
                    messenger.SendMessage(&m);
                    if (messenger.LockTarget()) {
                        BLooper* target = nullptr;
                        messenger.Target(&target);
                        // Held by us, it cannot die under us.
                        if (target) {
                            target->CountMessages();
                            // LockTarget left us holding the lock, so it is released through the
                            // looper pointer just fetched.
                            target->Unlock();
                        } else {
                            ADD_FAILURE() << "locked target without a looper";
                        }
                    }
                }
            });
        }
        snooze(2000);
        // The request queues behind the items already sent, so quitting happens while the users
        // are still sending and locking.
        messenger.SendMessage(B_QUIT_REQUESTED);
        // Polls the messenger, not the looper pointer, which may already be dangling.
        while (messenger.IsValid())
            snooze(100);
        // Set only after the target is gone, so the users also get to run against a dead looper.
        stop = true;
        for (auto& u : users)
            u.join();
        EXPECT_FALSE(messenger.IsValid());
    }
}

TEST(KernelTest, SpawnedThreadsHandBackTheirStatus)
{
    // Static because the thread function captures nothing; it is reset below so that a repeated
    // run starts from zero.
    static std::atomic<int> ran;
    static int32 result = 1234;
    ran = 0;
    thread_id thread = spawn_thread(
        [](void* data) -> status_t {
            ran++;
            return *static_cast<int32*>(data);
        },
        "worker", B_NORMAL_PRIORITY, &result);
    ASSERT_GT(thread, 0);
    EXPECT_EQ(ran, 0); // suspended until resumed
    EXPECT_EQ(resume_thread(thread), B_OK);
    status_t exitValue = 0;
    EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(exitValue, 1234);
    EXPECT_EQ(ran, 1);
    // A thread waiting for its own end could never return, so this is refused.
    EXPECT_EQ(wait_for_thread(find_thread(nullptr), nullptr), B_WOULD_BLOCK);
    EXPECT_EQ(wait_for_thread(-5, nullptr), B_BAD_THREAD_ID);
    EXPECT_EQ(snooze(-1), B_BAD_VALUE);
    bigtime_t before = system_time();
    snooze(1000);
    // Only the lower bound is checked, as a sleep may last longer than asked.
    EXPECT_GE(system_time() - before, 1000);
}

} // namespace
