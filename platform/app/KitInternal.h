// SPDX-License-Identifier: MIT
// Kit-internal: the token registry, the shared state of a looper and the
// reply channel of synchronous sends. Not for use outside platform/app.
//
// Locking order: the registry's mutex may be held while taking a looper's
// queue mutex, never the other way round, and nobody waits for a looper's
// lock while holding the registry's mutex.
#pragma once

#include "platform/app/Message.h"
#include "platform/support/SupportDefs.h"
#include "platform/support/Wakeup.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class BHandler;
class BLooper;

namespace kit {

// One waiting sender's mailbox.
struct ReplyChannel {
    std::mutex mutex;
    Wakeup arrived;
    bool done = false;
    BMessage reply;
};

// Carried by the queued copies of a synchronous message. When the last copy
// goes without a reply, the sender gets B_NO_REPLY.
struct ReplyToken {
    explicit ReplyToken(std::shared_ptr<ReplyChannel> c) : channel(std::move(c)) {}
    ~ReplyToken();
    // Hands `reply` to the sender; false when it was answered before.
    bool Deliver(const BMessage& reply);

    std::shared_ptr<ReplyChannel> channel;
    std::atomic<bool> replied {false};
};

// What outlives a looper: its lock, its queue and whether it is alive.
struct LooperState {
    BLooper* looper = nullptr;
    std::atomic<bool> alive {true};

    // The looper's recursive lock.
    std::mutex lockMutex;
    Wakeup lockFree;
    thread_id owner = -1;
    int32 count = 0;

    status_t Lock(bigtime_t timeout);
    void Unlock();
    // Gives up every level the calling thread holds; answers how many.
    int32 UnlockAll();

    // The queue.
    std::mutex queueMutex;
    Wakeup queued;
    Wakeup idle;
    std::deque<BMessage*> queue;
    int32 busy = 0; // batches being handled (nested loops count twice)
    std::atomic<int32> inBatch {0}; // taken from the queue, not yet handled
    bool quitting = false;
    bool running = false;
    bool adopted = false;
    thread_id thread = -1;

    // Takes `message` over.
    void Enqueue(BMessage* message);
    bool IsIdle() const { return queue.empty() && busy == 0; }
};

// Access to BMessage's delivery fields.
class MessageAccess {
public:
    static int32& TargetToken(BMessage* m) { return m->fTargetToken; }
    static int32& ReplyLooperToken(BMessage* m) { return m->fReplyLooperToken; }
    static int32& ReplyHandlerToken(BMessage* m) { return m->fReplyHandlerToken; }
    static bool& IsReply(BMessage* m) { return m->fIsReply; }
    static std::shared_ptr<ReplyToken>& Token(BMessage* m) { return m->fReplyToken; }
};

class LooperAccess {
public:
    static std::shared_ptr<LooperState> State(const BLooper* looper);
    // Calls the looper's MessageQueued hook.
    static void NotifyQueued(BLooper* looper);
};

// The registry ---------------------------------------------------------------

std::mutex& registry_mutex();
// A new token for `handler` (and the state, for a looper).
int32 register_handler(BHandler* handler);
void register_looper(int32 token, std::shared_ptr<LooperState> state);
// Forgets the token (and the looper's messenger address); under the mutex.
void unregister_token_locked(int32 token);
// Under the registry mutex.
BHandler* handler_for_token_locked(int32 token);
std::shared_ptr<LooperState> state_for_token_locked(int32 token);
int32 count_live_loopers();
// Every live looper's state.
std::vector<std::shared_ptr<LooperState>> live_looper_states();

// Locks the looper with `looperToken`, found by token so a looper that is
// gone is never touched. Answers its state, locked, or null with the reason in
// `status` (B_BAD_VALUE for no token, B_BAD_PORT_ID for a looper that is gone,
// or the lock's time-out).
std::shared_ptr<LooperState> lock_looper_token(
    int32 looperToken, bigtime_t timeout, status_t* status);
// Locks a state already in hand; false (and not locked) when its looper died.
status_t lock_state(LooperState& state, bigtime_t timeout);

// Bumped on every post, so waiting for idle can tell when work moved on.
extern std::atomic<uint64> post_epoch;

// Queues `message` (taken over) for the looper with `looperToken`. On failure
// the message is deleted and B_BAD_PORT_ID answered.
status_t post_to(int32 looperToken, BMessage* message);

// Fills a copy's delivery fields for a send to (looper, handler) with replies
// to `replyTo` (no return address when it is null and there is no application).
void address_copy(BMessage* copy, int32 handlerToken, int32 replyLooper, int32 replyHandler);

} // namespace kit
