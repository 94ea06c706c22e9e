// SPDX-License-Identifier: MIT
// BHandler: something a message can be addressed to.
//
// Every handler has a token in the kit's registry from construction to
// destruction; messengers and queued messages name handlers by token, never
// by pointer, so a message for a handler that is gone is dropped.
#pragma once

#include "platform/support/SupportDefs.h"

class BLooper;
class BMessage;

class BHandler {
public:
    explicit BHandler(const char* name = nullptr);
    virtual ~BHandler();

    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

    // The default passes the message to the next handler; at the end of the
    // chain a sender that waits gets B_MESSAGE_NOT_UNDERSTOOD.
    virtual void MessageReceived(BMessage* message);

    // The looper this handler belongs to (a looper belongs to itself).
    BLooper* Looper() const { return fLooper; }

    void SetName(const char* name);
    const char* Name() const { return fName; }

    // Where MessageReceived passes what it does not handle; AddHandler sets it
    // to the looper.
    virtual void SetNextHandler(BHandler* handler);
    BHandler* NextHandler() const { return fNextHandler; }

    // Locks the handler's looper; false when it has none or it is gone.
    bool LockLooper();
    status_t LockLooperWithTimeout(bigtime_t timeout);
    void UnlockLooper();

    // Kit-internal: the handler's registry token.
    int32 Token() const { return fToken; }

private:
    friend class BLooper;

    char* fName = nullptr;
    int32 fToken;
    BLooper* fLooper = nullptr;
    BHandler* fNextHandler = nullptr;
};
