// SPDX-License-Identifier: MIT
// BLooper: a thread with a message queue.
//
// Design note.
// - One queue per looper, one thread per queue. Any thread may post; the
//   message is copied into the queue and the poster goes on at once. The queue
//   is unbounded, so a poster never waits for room: a thread that holds a
//   window's lock and posts to it (level generation does) cannot deadlock.
// - The looper's thread takes every pending message under the queue's lock and
//   handles them, in order, after releasing it. Each message is handled while
//   the thread holds the looper's lock, a recursive lock that any thread may
//   take too: a thread that holds it stops the looper between two messages,
//   and everything posted meanwhile waits, in order, until it unlocks.
// - Targets are tokens. A queued message names its handler by token, so a
//   message for a handler destroyed meanwhile is dropped; a BMessenger names
//   the looper by token, so sending to a looper that is gone fails quietly.
// - Dispatch. For each message the loop calls DispatchMessage(message,
//   handler), which is virtual: BWindow overrides it to turn input into view
//   hooks and calls the base for everything else. The base answers
//   B_QUIT_REQUESTED ('_QRQ') addressed to the looper with QuitRequested()
//   and, when that answers true, Quit(); every other message goes to
//   handler->MessageReceived(). The loop deletes the message afterwards unless
//   DetachCurrentMessage() took it.
// - Life. A looper is created unlocked and idle; Run() starts its thread.
//   Quit() ends it: called from the looper's own thread (while it handles a
//   message) it takes effect when that handling returns; called from another
//   thread it lets go of the caller's hold on the lock, queues the request
//   behind what is already pending and waits until the thread has ended. In
//   both cases the looper deletes itself (its destructor runs on the looper's
//   own thread); a looper that was never run is deleted at once. Never delete
//   a running looper directly. Once a looper is gone, locking it answers
//   false: a pointer that may outlive the looper is never used for that;
//   keep a BMessenger (LockTarget, or a BAutolock on it), which finds the
//   looper by token and never touches the freed object. A looper that dies
//   while Lock() waits on it answers false too.
// - A looper whose loop runs on a thread it did not start (the application on
//   the main thread) calls AttachToCurrentThread() and then
//   HandlePendingMessages() in its own loop; Quit() then only makes that
//   answer false, and the owner deletes the object.
// - Idle. WaitForIdle() waits until the queue is empty and the thread is not
//   handling anything; be_wait_all_idle() does that for every running looper
//   until none has work, so a test can post input and then look at the result.
//   A looper that has handled what was waiting hears QueueDrained() before it
//   counts as idle.
// - Blocking. While the loop hands a message on, the thread's before-blocking
//   hook (kernel/OS.h) calls WillBlock(): the loop installs it, not the
//   dispatch, so a subclass that handles a message itself, without the base's
//   DispatchMessage, still hears it before it sleeps or waits.
#pragma once

#include "platform/app/Handler.h"
#include "platform/kernel/OS.h"
#include "platform/support/SupportDefs.h"

#include <memory>
#include <vector>

class BMessage;

namespace kit {
struct LooperState;
class LooperAccess;
} // namespace kit

class BLooper : public BHandler {
public:
    explicit BLooper(
        const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY, int32 portCapacity = 200);
    ~BLooper() override;

    // Starts the looper's thread and answers its id (B_ALREADY_RUNNING when it
    // runs already, another negative status when no thread could be made).
    virtual thread_id Run();
    // See the design note above.
    virtual void Quit();
    // Asked on '_QRQ'; the default answers true.
    virtual bool QuitRequested();

    // Queue a copy of `message` for `handler` (the preferred handler when null;
    // it must belong to this looper: B_MISMATCHED_VALUES otherwise). Replies go
    // to `replyTo`. The caller keeps `message`.
    status_t PostMessage(uint32 command);
    status_t PostMessage(BMessage* message);
    status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
    status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

    // Hands one message to its handler; see the design note.
    virtual void DispatchMessage(BMessage* message, BHandler* handler);
    void MessageReceived(BMessage* message) override;
    // The message being handled, or null between messages.
    BMessage* CurrentMessage() const { return fCurrentMessage; }
    // Takes the current message over: the loop will not delete it.
    BMessage* DetachCurrentMessage();

    // Handlers other than the looper itself. AddHandler makes the looper the
    // handler's next handler; a handler belongs to one looper at a time.
    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);
    int32 CountHandlers() const;
    BHandler* HandlerAt(int32 index) const;
    int32 IndexOf(BHandler* handler) const;
    // Where messages without an explicit handler go (the looper when null);
    // B_QUIT_REQUESTED always goes to the looper itself.
    BHandler* PreferredHandler() const { return fPreferred; }
    void SetPreferredHandler(BHandler* handler);

    // The looper's lock; see the design note. Lock answers false for a looper
    // that is gone.
    bool Lock();
    status_t LockWithTimeout(bigtime_t timeout);
    void Unlock();
    bool IsLocked() const;
    thread_id LockingThread() const;
    int32 CountLocks() const;

    // The looper's thread, or -1 before Run().
    thread_id Thread() const;
    bool IsRunning() const;
    // Messages waiting to be handled (not counting the one being handled).
    int32 CountMessages() const;

    // Waits until the queue is empty and no message is being handled. Answers
    // false on time-out, and at once (unless idle already) for a call from the
    // looper's own thread or from a thread that holds its lock. A looper that
    // is not running counts as idle; one that is quitting, once it has ended.
    bool WaitForIdle(bigtime_t timeout = B_INFINITE_TIMEOUT);

    // The looper whose thread this is, or null.
    static BLooper* LooperForThread(thread_id thread);

protected:
    // For a loop on a thread the looper did not start: see the design note.
    void AttachToCurrentThread();
    // Waits up to `timeout` for the first message, then handles every pending
    // one. Answers false once the looper has been asked to quit.
    bool HandlePendingMessages(bigtime_t timeout);
    bool IsQuitting() const;
    // Called on the posting thread after a message was queued, while the kit's
    // registry lock is held (so the looper stays alive during the call). Keep
    // it short and thread-safe, and take no lock that anyone holds while
    // posting or locking a looper; the default does nothing. The application
    // uses it to wake its display loop.
    virtual void MessageQueued();
    // Called on the looper's thread, with its lock held, when it has handled
    // a batch and no other message waits. Windows publish their frame here.
    virtual void QueueDrained();
    // Called on the looper's thread, while it handles a message, just before
    // the thread sleeps or waits for another (snooze, an alert, a synchronous
    // send). Windows publish their frame here; the default does nothing.
    virtual void WillBlock();

private:
    friend class kit::LooperAccess;

    static status_t ThreadEntry(void* looper);
    static void BeforeBlocking(void* looper);
    void Loop();
    bool HandleBatch(bigtime_t timeout);
    // Answers whether the looper is now quitting.
    bool HandleOne(BMessage* message);

    std::shared_ptr<kit::LooperState> fState;
    std::vector<BHandler*> fHandlers;
    BHandler* fPreferred = nullptr;
    BMessage* fCurrentMessage = nullptr;
    int32 fPriority;
};

// Waits until every running looper is idle at the same time (a message handled
// by one may post to another), up to `timeout`. Loopers whose thread is the
// caller's are skipped. Answers false on time-out.
bool be_wait_all_idle(bigtime_t timeout = B_INFINITE_TIMEOUT);
// Live loopers (for tests).
int32 be_count_loopers();
