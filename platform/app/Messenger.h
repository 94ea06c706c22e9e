// SPDX-License-Identifier: MIT
// BMessenger: an address of a looper, and optionally one of its handlers.
//
// It holds tokens, never pointers, so it can be kept past the life of its
// target: sending to a looper that is gone (or through an empty messenger)
// answers an error status and the message is lost, with no use of freed
// memory. The queue is unbounded, so the delivery time-out never expires.
#pragma once

#include "platform/support/SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
    BMessenger();
    // Addresses `handler` (in its looper), or `looper`'s preferred handler when
    // `handler` is null. `result` gets B_OK, B_BAD_VALUE (nothing given),
    // B_BAD_HANDLER (the handler has no looper) or B_MISMATCHED_VALUES.
    BMessenger(
        const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);
    BMessenger(const BMessenger& other) = default;
    BMessenger& operator=(const BMessenger& other) = default;
    ~BMessenger();

    status_t SetTo(const BHandler* handler, const BLooper* looper = nullptr);
    void Unset();

    // Whether the target looper is alive.
    bool IsValid() const;
    // Whether it addresses the looper's preferred handler rather than a handler.
    bool IsTargetLocal() const { return true; }
    // The target handler (null for the preferred handler) and, if asked, its
    // looper; both null when the target is gone. The pointers are only safe to
    // use while the looper is locked (LockTarget).
    BHandler* Target(BLooper** looper) const;
    bool LockTarget() const;
    status_t LockTargetWithTimeout(bigtime_t timeout) const;

    // Asynchronous sends: the target gets a copy, replies go to `replyTo`
    // (the application when null).
    status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
    status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
        bigtime_t timeout = B_INFINITE_TIMEOUT) const;
    status_t SendMessage(
        BMessage* message, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT) const;
    // Synchronous sends: wait up to `replyTimeout` for the reply. A message
    // dropped unanswered gives a reply with `what` B_NO_REPLY. Sending to the
    // caller's own looper answers B_WOULD_BLOCK (it could never reply).
    status_t SendMessage(uint32 command, BMessage* reply) const;
    status_t SendMessage(BMessage* message, BMessage* reply,
        bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
        bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

    bool operator==(const BMessenger& other) const;
    bool operator!=(const BMessenger& other) const { return !(*this == other); }
    bool operator<(const BMessenger& other) const;

    // Kit-internal: the tokens (-1 for none, and for the preferred handler).
    int32 LooperToken() const { return fLooperToken; }
    int32 HandlerToken() const { return fHandlerToken; }
    static BMessenger FromTokens(int32 looperToken, int32 handlerToken);

private:
    int32 fLooperToken = -1;
    int32 fHandlerToken = -1;
};

// The application's messenger; the application object sets it when it is
// created and empties it when it is destroyed. Defined by the kit
// (Messenger.cpp), so every module shares one.
extern BMessenger be_app_messenger;
