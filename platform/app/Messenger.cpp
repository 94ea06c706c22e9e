// SPDX-License-Identifier: MIT
#include "platform/app/Messenger.h"

#include "platform/app/AppDefs.h"
#include "platform/app/Handler.h"
#include "platform/app/KitInternal.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/kernel/OS.h"

#include <chrono>

// Turns pointers to loopers and handlers into tokens once, then works from the tokens: each later
// lookup goes through the kit's registry under its mutex. The asynchronous sends copy the message,
// stamp the copy with target and return address, and hand it to `kit::post_to`. The synchronous
// send attaches a reply token instead of a return address and sleeps on a shared channel until
// that token is answered or dropped.
BMessenger be_app_messenger;

namespace {

// The return address of a send: `replyTo`, or the application when null.
void reply_tokens(const BHandler* replyTo, int32* looperToken, int32* handlerToken)
{
    *looperToken = -1;
    *handlerToken = -1;
    if (!replyTo) {
        *looperToken = be_app_messenger.LooperToken();
        *handlerToken = be_app_messenger.HandlerToken();
        return;
    }
    // A handler without a looper leaves both tokens at -1: the message still goes out, but without
    // a return address.
    BMessenger address(replyTo);
    *looperToken = address.LooperToken();
    *handlerToken = address.HandlerToken();
}

} // namespace

BMessenger::BMessenger() = default;

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
    status_t status = SetTo(handler, looper);
    if (result)
        *result = status;
}

BMessenger::~BMessenger() = default;

status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
    // Cleared first, so each error return below leaves an empty messenger rather than the previous
    // target.
    Unset();
    if (!handler && !looper)
        return B_BAD_VALUE;
    if (handler) {
        const BLooper* owner = handler->Looper();
        if (!owner)
            return B_BAD_HANDLER;
        // With a handler given, `looper` is only a cross-check; the token comes from the handler's
        // owner.
        if (looper && looper != owner)
            return B_MISMATCHED_VALUES;
        fLooperToken = owner->Token();
        fHandlerToken = handler->Token();
        return B_OK;
    }
    fLooperToken = looper->Token();
    fHandlerToken = -1;
    return B_OK;
}

void BMessenger::Unset()
{
    fLooperToken = -1;
    fHandlerToken = -1;
}

BMessenger BMessenger::FromTokens(int32 looperToken, int32 handlerToken)
{
    BMessenger messenger;
    messenger.fLooperToken = looperToken;
    // A handler token means nothing without a looper: (-1, 7) becomes (-1, -1), which compares
    // equal to an empty messenger.
    messenger.fHandlerToken = looperToken < 0 ? -1 : handlerToken;
    return messenger;
}

bool BMessenger::IsValid() const
{
    if (fLooperToken < 0)
        return false;
    std::lock_guard<std::mutex> guard(kit::registry_mutex());
    auto state = kit::state_for_token_locked(fLooperToken);
    // A snapshot: the looper may end once the guard is released, so a send after true can still
    // fail.
    return state && state->alive;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
    if (looper)
        *looper = nullptr;
    if (fLooperToken < 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(kit::registry_mutex());
    auto state = kit::state_for_token_locked(fLooperToken);
    if (!state || !state->alive)
        return nullptr;
    if (looper)
        *looper = state->looper;
    // With a live looper, null means either the preferred handler or a handler token no longer
    // registered; HandlerToken() tells them apart.
    return fHandlerToken < 0 ? nullptr : kit::handler_for_token_locked(fHandlerToken);
}

bool BMessenger::LockTarget() const
{
    return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
    status_t status = B_OK;
    // The returned state can be dropped because ownership is recorded by thread inside it. On B_OK
    // the lock stays held and the caller must release it.
    kit::lock_looper_token(fLooperToken, timeout, &status);
    return status;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
    BMessage message(command);
    return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
    (void)timeout;
    if (!message)
        return B_BAD_VALUE;
    if (fLooperToken < 0)
        return B_BAD_PORT_ID;
    int32 replyLooper, replyHandler;
    reply_tokens(replyTo, &replyLooper, &replyHandler);
    BMessage* copy = new BMessage(*message);
    kit::MessageAccess::Token(copy).reset();
    kit::address_copy(copy, fHandlerToken, replyLooper, replyHandler);
    // `post_to` owns the copy from here, also when it fails, so it must not be deleted or read
    // afterwards.
    return kit::post_to(fLooperToken, copy);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
    (void)timeout;
    if (!message)
        return B_BAD_VALUE;
    if (fLooperToken < 0)
        return B_BAD_PORT_ID;
    BMessage* copy = new BMessage(*message);
    kit::MessageAccess::Token(copy).reset();
    // The tokens are taken as they are: an empty `replyTo` gives no return address, with no
    // fallback to the application.
    kit::address_copy(copy, fHandlerToken, replyTo.fLooperToken, replyTo.fHandlerToken);
    return kit::post_to(fLooperToken, copy);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
    BMessage message(command);
    return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(
    BMessage* message, BMessage* reply, bigtime_t deliveryTimeout, bigtime_t replyTimeout) const
{
    (void)deliveryTimeout;
    if (!message || !reply)
        return B_BAD_VALUE;
    if (fLooperToken < 0)
        return B_BAD_PORT_ID;
    {
        // This scope must close before `post_to`, which locks the same non-recursive registry
        // mutex.
        std::lock_guard<std::mutex> guard(kit::registry_mutex());
        auto state = kit::state_for_token_locked(fLooperToken);
        if (!state || !state->alive)
            return B_BAD_PORT_ID;
        std::lock_guard<std::mutex> queueGuard(state->queueMutex);
        if (state->thread == find_thread(nullptr))
            return B_WOULD_BLOCK;
    }
    auto channel = std::make_shared<kit::ReplyChannel>();
    BMessage* copy = new BMessage(*message);
    // The channel is shared, not on the stack, so a reply that comes after a time-out still has
    // somewhere to be written.
    kit::MessageAccess::Token(copy) = std::make_shared<kit::ReplyToken>(channel);
    kit::address_copy(copy, fHandlerToken, -1, -1);
    status_t status = kit::post_to(fLooperToken, copy);
    if (status != B_OK)
        return status;

    // What this thread drew is on screen while it waits.
    kit::before_blocking();
    std::unique_lock<std::mutex> guard(channel->mutex);
    // Checked under the channel's mutex, so a reply that arrived before the wait began is not
    // missed.
    auto done = [&] { return channel->done; };
    // Infinite has its own branch because adding so large a value to the clock could overflow. A
    // negative time-out counts as 0, which succeeds only if the reply is already there.
    if (replyTimeout == B_INFINITE_TIMEOUT) {
        channel->arrived.wait(guard, done);
    } else if (!channel->arrived.wait_for(
                   guard, std::chrono::microseconds(std::max<bigtime_t>(0, replyTimeout)), done)) {
        return B_TIMED_OUT;
    }
    *reply = channel->reply;
    // B_OK also covers a message dropped unanswered; the caller must look at the reply's `what`.
    return B_OK;
}

bool BMessenger::operator==(const BMessenger& other) const
{
    return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

bool BMessenger::operator<(const BMessenger& other) const
{
    // Looper first, then handler: (3, -1) < (3, 9) < (4, -1). This agrees with ==, so messengers
    // can be keys in ordered containers.
    if (fLooperToken != other.fLooperToken)
        return fLooperToken < other.fLooperToken;
    return fHandlerToken < other.fHandlerToken;
}
