// SPDX-License-Identifier: MIT
// The token registry: every handler's token, every live looper's state.
#include "platform/app/KitInternal.h"

#include "platform/app/AppDefs.h"
#include "platform/app/Handler.h"
#include "platform/app/Looper.h"
#include "platform/kernel/OS.h"

#include <chrono>

namespace kit {

namespace {

// Maps tokens to handlers and to shared looper states under one mutex, and implements posting,
// looper locking and reply delivery. Functions ending in `_locked` expect the caller to hold
// `registry_mutex()`; the registering, listing and posting functions take it themselves and must
// not be called with it held. Each looper state has separate mutexes for its lock and its queue.
// Posting takes the queue's mutex inside the registry's, while waiting for a looper's lock happens
// with the registry released.
struct Registry {
    std::mutex mutex;
    // Starts at 1, since negative tokens stand for no target.
    int32 nextToken = 1;
    std::unordered_map<int32, BHandler*> handlers;
    // Loopers are found by token only: an address may be reused by the next
    // looper, a token never is.
    std::unordered_map<int32, std::shared_ptr<LooperState>> looperTokens;
};

Registry& registry()
{
    // Never destroyed: loopers may still end while the process exits.
    static Registry* r = new Registry;
    return *r;
}

} // namespace

// Goes up by one for each message queued by `post_to`; failed posts leave it alone.
std::atomic<uint64> post_epoch {0};

std::mutex& registry_mutex()
{
    return registry().mutex;
}

int32 register_handler(BHandler* handler)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    int32 token = r.nextToken++;
    if (r.nextToken <= 0)
        r.nextToken = 1;
    r.handlers[token] = handler;
    return token;
}

void register_looper(int32 token, std::shared_ptr<LooperState> state)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.looperTokens[token] = std::move(state);
}

// Serves plain handlers and loopers alike: a token without a looper state just misses in the
// second map, and an unknown token does nothing.
void unregister_token_locked(int32 token)
{
    Registry& r = registry();
    r.handlers.erase(token);
    auto it = r.looperTokens.find(token);
    if (it != r.looperTokens.end()) {
        // Must be set as well as erased: a thread that fetched the state earlier may be waiting
        // for its lock, and this flag is how `lock_state` learns that the looper is gone.
        it->second->alive = false;
        r.looperTokens.erase(it);
    }
}

BHandler* handler_for_token_locked(int32 token)
{
    Registry& r = registry();
    auto it = r.handlers.find(token);
    return it == r.handlers.end() ? nullptr : it->second;
}

// The shared pointer keeps the state's memory valid after the registry is released, though not the
// looper it describes.
std::shared_ptr<LooperState> state_for_token_locked(int32 token)
{
    Registry& r = registry();
    auto it = r.looperTokens.find(token);
    return it == r.looperTokens.end() ? nullptr : it->second;
}

status_t lock_state(LooperState& state, bigtime_t timeout)
{
    status_t status = state.Lock(timeout);
    if (status != B_OK)
        return status;
    // A lock newly taken has count 1, so a dead looper is refused. A dying thread that already
    // holds it once reaches 2 here and gets B_OK.
    if (!state.alive && state.count == 1) {
        // It died while we waited. (Its own thread, dying, holds it already
        // and may lock again from the destructors.)
        state.Unlock();
        return B_BAD_PORT_ID;
    }
    return B_OK;
}

std::shared_ptr<LooperState> lock_looper_token(
    int32 looperToken, bigtime_t timeout, status_t* status)
{
    status_t dummy;
    // Lets the code below write the result without testing for a null `status`.
    status_t& result = status ? *status : dummy;
    if (looperToken < 0) {
        result = B_BAD_VALUE;
        return nullptr;
    }
    std::shared_ptr<LooperState> state;
    {
        std::lock_guard<std::mutex> guard(registry().mutex);
        state = state_for_token_locked(looperToken);
    }
    if (!state) {
        result = B_BAD_PORT_ID;
        return nullptr;
    }
    // Waited for outside the registry: the looper may need the registry to
    // finish the message it handles.
    result = lock_state(*state, timeout);
    return result == B_OK ? state : nullptr;
}

int32 count_live_loopers()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    return static_cast<int32>(r.looperTokens.size());
}

// A snapshot that can be walked without the registry. A looper may end meanwhile, so `alive` can
// turn false in an entry.
std::vector<std::shared_ptr<LooperState>> live_looper_states()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    std::vector<std::shared_ptr<LooperState>> states;
    states.reserve(r.looperTokens.size());
    for (auto& [token, state] : r.looperTokens)
        states.push_back(state);
    return states;
}

status_t post_to(int32 looperToken, BMessage* message)
{
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        auto it = r.looperTokens.find(looperToken);
        // Check and enqueue share one hold of the registry, so the looper cannot be unregistered
        // between them.
        if (it != r.looperTokens.end() && it->second->alive) {
            LooperState* state = it->second.get();
            state->Enqueue(message);
            post_epoch.fetch_add(1);
            // The looper cannot be deleted while the registry is held.
            LooperAccess::NotifyQueued(state->looper);
            return B_OK;
        }
    }
    // Ownership was taken on entry, so a failed post frees the message. This runs after the
    // registry is released, as a reply token destroyed with it locks its channel.
    delete message;
    return B_BAD_PORT_ID;
}

void address_copy(BMessage* copy, int32 handlerToken, int32 replyLooper, int32 replyHandler)
{
    MessageAccess::TargetToken(copy) = handlerToken;
    MessageAccess::ReplyLooperToken(copy) = replyLooper;
    MessageAccess::ReplyHandlerToken(copy) = replyHandler;
}

// LooperState ----------------------------------------------------------------

status_t LooperState::Lock(bigtime_t timeout)
{
    thread_id me = find_thread(nullptr);
    std::unique_lock<std::mutex> guard(lockMutex);
    // Re-entry by the owner never waits, whatever the time-out, and each level needs its own
    // Unlock.
    if (owner == me) {
        count++;
        return B_OK;
    }
    if (owner != -1) {
        auto free = [this] { return owner == -1; };
        // Zero or less makes this a try-lock: B_WOULD_BLOCK when another thread holds it, B_OK
        // when it is free.
        if (timeout <= 0)
            return B_WOULD_BLOCK;
        if (timeout == B_INFINITE_TIMEOUT)
            lockFree.wait(guard, free);
        else if (!lockFree.wait_for(guard, std::chrono::microseconds(timeout), free))
            return B_TIMED_OUT;
    }
    owner = me;
    count = 1;
    return B_OK;
}

void LooperState::Unlock()
{
    std::lock_guard<std::mutex> guard(lockMutex);
    if (owner != find_thread(nullptr))
        return;
    // After two Locks the first Unlock only brings the count from 2 to 1; the second frees the
    // lock and wakes the waiters.
    if (--count == 0) {
        owner = -1;
        lockFree.notify_all();
    }
}

// Gives up the lock whatever its nesting and returns the depth, so three Locks return 3. A thread
// that is not the owner gets 0 and changes nothing.
int32 LooperState::UnlockAll()
{
    std::lock_guard<std::mutex> guard(lockMutex);
    if (owner != find_thread(nullptr))
        return 0;
    int32 levels = count;
    count = 0;
    owner = -1;
    lockFree.notify_all();
    return levels;
}

void LooperState::Enqueue(BMessage* message)
{
    bool wake;
    {
        std::lock_guard<std::mutex> guard(queueMutex);
        // The loop only ever sleeps on an empty queue and then takes it all.
        wake = queue.empty();
        queue.push_back(message);
    }
    // Told once the lock is free: woken under it, the loop would only wake
    // to wait for it again.
    if (wake)
        queued.notify_all();
}

// Replies --------------------------------------------------------------------

ReplyToken::~ReplyToken()
{
    // The atomic exchange lets one answer through: after a successful Deliver this does nothing,
    // otherwise it releases the waiting sender with B_NO_REPLY.
    if (!replied.exchange(true)) {
        std::lock_guard<std::mutex> guard(channel->mutex);
        channel->reply = BMessage(B_NO_REPLY);
        channel->done = true;
        channel->arrived.notify_all();
    }
}

bool ReplyToken::Deliver(const BMessage& reply)
{
    // A second reply is refused with false and leaves the first in the channel.
    if (replied.exchange(true))
        return false;
    // Reply and `done` change under one lock, so a woken sender cannot see the flag without the
    // complete message. True means stored, even if the sender has already timed out.
    std::lock_guard<std::mutex> guard(channel->mutex);
    channel->reply = reply;
    channel->done = true;
    channel->arrived.notify_all();
    return true;
}

} // namespace kit
