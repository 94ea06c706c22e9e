// SPDX-License-Identifier: MIT
#include "platform/app/Handler.h"

#include "platform/app/AppDefs.h"
#include "platform/app/KitInternal.h"
#include "platform/app/Looper.h"
#include "platform/app/Message.h"

#include <cstdlib>
#include <cstring>

BHandler::BHandler(const char* name) : fToken(kit::register_handler(this))
{
    SetName(name);
}

BHandler::~BHandler()
{
    // A looper belongs to itself, so it must not ask itself for removal here.
    if (fLooper && fLooper != this)
        fLooper->RemoveHandler(this);
    {
        // The token is unregistered with the registry mutex held, and the mutex is released before
        // the name is freed.
        std::lock_guard<std::mutex> guard(kit::registry_mutex());
        kit::unregister_token_locked(fToken);
    }
    std::free(fName);
}

void BHandler::MessageReceived(BMessage* message)
{
    // A handler linked to itself would recurse without end, so it counts as the end of the chain.
    if (fNextHandler && fNextHandler != this) {
        fNextHandler->MessageReceived(message);
        return;
    }
    if (message && message->IsSourceWaiting()) {
        BMessage answer(B_MESSAGE_NOT_UNDERSTOOD);
        message->SendReply(&answer);
    }
}

void BHandler::SetName(const char* name)
{
    std::free(fName);
    fName = name ? strdup(name) : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
    fNextHandler = handler;
}

bool BHandler::LockLooper()
{
    return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
    // Keep one pointer for the whole call, since fLooper can change during the wait.
    BLooper* looper = fLooper;
    if (!looper)
        return B_BAD_VALUE;
    status_t status = looper->LockWithTimeout(timeout);
    if (status != B_OK)
        return status;
    // The handler may have moved while we waited.
    if (fLooper != looper) {
        // If the handler moved from looper A to B, A is released and B is not locked, so on
        // failure the caller holds no lock and must not call UnlockLooper.
        looper->Unlock();
        return B_MISMATCHED_VALUES;
    }
    return B_OK;
}

void BHandler::UnlockLooper()
{
    if (fLooper)
        fLooper->Unlock();
}
