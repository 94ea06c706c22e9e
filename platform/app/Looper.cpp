// SPDX-License-Identifier: MIT
#include "platform/app/Looper.h"

#include "platform/app/AppDefs.h"
#include "platform/app/KitInternal.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"

#include <algorithm>
#include <chrono>

namespace {

// Asks the loop to end; queued behind what is already pending.
constexpr uint32 kQuitMessage = '_QIT';

// Turns a relative wait in microseconds into a point on the steady clock. A negative timeout
// counts as 0, so its deadline is now. Above 2^50 microseconds, about 35 years, the answer is the
// largest time point, which keeps the addition below from overflowing and which wait_idle takes to
// mean no deadline.
std::chrono::steady_clock::time_point deadline_after(bigtime_t timeout)
{
    if (timeout == B_INFINITE_TIMEOUT || timeout > bigtime_t(1) << 50)
        return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now()
        + std::chrono::microseconds(std::max<bigtime_t>(0, timeout));
}

} // namespace

namespace kit {

// Hands out a shared pointer, so the caller's state stays valid even when the looper is deleted
// afterwards.
std::shared_ptr<LooperState> LooperAccess::State(const BLooper* looper)
{
    return looper ? looper->fState : nullptr;
}

void LooperAccess::NotifyQueued(BLooper* looper)
{
    if (looper)
        looper->MessageQueued();
}

} // namespace kit

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name), fState(std::make_shared<kit::LooperState>()), fPriority(priority)
{
    (void)portCapacity;
    // Set before register_looper makes the state findable, since LooperForThread answers this
    // pointer straight from the state.
    fState->looper = this;
    // A looper belongs to itself.
    BHandler::fLooper = this;
    kit::register_looper(Token(), fState);
}

// Unregisters first so that no new post finds the looper by its token, then empties the queue,
// then lets go of the handlers. Loop has already unregistered a looper that ran on its own thread;
// for adopted and never-run loopers this is the only place.
BLooper::~BLooper()
{
    {
        std::lock_guard<std::mutex> guard(kit::registry_mutex());
        kit::unregister_token_locked(Token());
    }

    std::deque<BMessage*> pending;
    {
        std::lock_guard<std::mutex> guard(fState->queueMutex);
        // Swapped out under the mutex but deleted after it is released: deleting a message can
        // drop the last copy of a synchronous send, whose ReplyToken then has to answer the
        // waiting sender.
        pending.swap(fState->queue);
        fState->busy = 0;
        fState->inBatch = 0;
        fState->idle.notify_all();
    }
    for (BMessage* message : pending)
        delete message;
    // Handlers are detached, not deleted. A next handler other than this looper is left in place.
    for (BHandler* handler : fHandlers) {
        handler->fLooper = nullptr;
        if (handler->fNextHandler == this)
            handler->fNextHandler = nullptr;
    }
    fHandlers.clear();
    BHandler::fLooper = nullptr;
}

// Running --------------------------------------------------------------------

thread_id BLooper::Run()
{
    {
        std::lock_guard<std::mutex> guard(fState->queueMutex);
        if (fState->running || fState->adopted)
            return B_ALREADY_RUNNING;
    }
    thread_id thread = spawn_thread(ThreadEntry, Name() ? Name() : "looper", fPriority, this);
    if (thread < 0)
        return thread;
    {
        std::lock_guard<std::mutex> guard(fState->queueMutex);
        // Both fields are set while the new thread is still suspended, because HandleOne compares
        // them with the current thread to tell whether the looper is dying.
        fState->thread = thread;
        fState->running = true;
    }
    resume_thread(thread);
    // The local id is answered, not the field: once resumed, the looper may already have quit and
    // deleted itself.
    return thread;
}

status_t BLooper::ThreadEntry(void* data)
{
    // Loop deletes the looper, so `data` dangles once this call returns.
    static_cast<BLooper*>(data)->Loop();
    return B_OK;
}

void BLooper::Loop()
{
    // This reference keeps the lock and the queue state alive past `delete this`, which destroys
    // fState.
    std::shared_ptr<kit::LooperState> state = fState;
    while (HandleBatch(B_INFINITE_TIMEOUT)) {}
    // Die holding the lock: whoever waits for it finds a dead looper once it
    // gets it, and never a half-destroyed one.
    state->Lock(B_INFINITE_TIMEOUT);
    {
        // Derived destructors run before ~BLooper, so its own unregistering would come too late: a
        // post could still find a partly destroyed object and call its MessageQueued.
        std::lock_guard<std::mutex> guard(kit::registry_mutex());
        kit::unregister_token_locked(Token());
    }
    delete this;
    {
        std::lock_guard<std::mutex> guard(state->queueMutex);
        state->running = false;
        state->idle.notify_all();
    }
    // Releases the level taken above together with the one HandleOne kept when it saw that the
    // looper was dying.
    state->UnlockAll();
}

// Sets `adopted` but not `running`. That is why HandleOne never keeps the lock for such a looper
// and Quit does not wait for its thread to end.
void BLooper::AttachToCurrentThread()
{
    std::lock_guard<std::mutex> guard(fState->queueMutex);
    fState->thread = find_thread(nullptr);
    fState->adopted = true;
}

bool BLooper::HandlePendingMessages(bigtime_t timeout)
{
    return HandleBatch(timeout);
}

// Takes the whole queue in one swap and handles it without holding queueMutex, so posts go on
// meanwhile and land in the next batch. Answers false once the looper is quitting, which ends
// Loop.
bool BLooper::HandleBatch(bigtime_t timeout)
{
    kit::LooperState& state = *fState;
    std::deque<BMessage*> batch;
    {
        std::unique_lock<std::mutex> guard(state.queueMutex);
        if (state.quitting)
            return false;
        auto ready = [&] { return !state.queue.empty(); };
        // With a timeout of 0 or less neither wait runs, and the call just handles what is there
        // already.
        if (timeout == B_INFINITE_TIMEOUT)
            state.queued.wait(guard, ready);
        else if (timeout > 0)
            state.queued.wait_until(guard, deadline_after(timeout), ready);
        batch.swap(state.queue);
        if (!batch.empty())
            state.busy++;
        // CountMessages adds this to the queue's size. With three messages taken and the first
        // being handled it still reports 2, plus whatever was posted since.
        state.inBatch += static_cast<int32>(batch.size());
    }

    bool handled = !batch.empty();
    bool quitting = false;
    while (!batch.empty()) {
        BMessage* message = batch.front();
        batch.pop_front();
        // What follows the quit in the same batch is deleted unhandled. Of A, quit, B, only A
        // reaches a handler.
        if (quitting) {
            state.inBatch--;
            delete message;
            continue;
        }
        quitting = HandleOne(message);
    }

    // The hook runs while `busy` still counts this batch, so nobody sees the looper idle before
    // QueueDrained has returned. A message posted after the check goes into a later batch, which
    // brings its own call.
    if (handled && !quitting && !IsQuitting()) {
        bool drained;
        {
            std::lock_guard<std::mutex> guard(state.queueMutex);
            drained = state.queue.empty();
        }
        if (drained) {
            state.Lock(B_INFINITE_TIMEOUT);
            QueueDrained();
            state.Unlock();
        }
    }

    std::lock_guard<std::mutex> guard(state.queueMutex);
    if (handled)
        state.busy--;
    // In a nested loop the outer batch keeps `busy` at 1 or more, so the inner one cannot report
    // the looper idle.
    if (state.IsIdle())
        state.idle.notify_all();
    return !state.quitting;
}

// Handles one message under the looper's lock and deletes it afterwards. The lock is released on
// return, except on the looper's own thread once it is quitting; Loop gives it up then.
bool BLooper::HandleOne(BMessage* message)
{
    kit::LooperState& state = *fState;
    state.Lock(B_INFINITE_TIMEOUT);
    // Waiting for the lock it still counted as pending.
    state.inBatch--;
    if (message->what == kQuitMessage) {
        delete message;
        std::lock_guard<std::mutex> guard(state.queueMutex);
        state.quitting = true;
    } else {
        BHandler* handler = nullptr;
        // A negative token means that no handler was named.
        int32 token = kit::MessageAccess::TargetToken(message);
        if (token < 0) {
            // A quit request is for the looper, whatever view has the focus.
            bool forLooper = message->what == B_QUIT_REQUESTED || !fPreferred;
            handler = forLooper ? static_cast<BHandler*>(this) : fPreferred;
        } else {
            std::lock_guard<std::mutex> guard(kit::registry_mutex());
            handler = kit::handler_for_token_locked(token);
        }
        // A message for a handler that is gone, or moved away, is dropped.
        if (handler && handler->Looper() == this) {
            // Saved and restored: a handler may run a nested loop.
            BMessage* outer = fCurrentMessage;
            fCurrentMessage = message;
            kit::BeforeBlocking outerHook
                = kit::set_before_blocking(kit::BeforeBlocking {&BLooper::BeforeBlocking, this});
            DispatchMessage(message, handler);
            kit::set_before_blocking(outerHook);
            // Read back because DetachCurrentMessage may have set it to null, in which case the
            // delete below does nothing and the message belongs to whoever detached it.
            message = fCurrentMessage;
            fCurrentMessage = outer;
        }
        delete message;
    }
    // A looper thread that is about to die keeps the lock from here to its
    // end, so no one can slip in between and find it half gone.
    bool quitting, dying;
    {
        std::lock_guard<std::mutex> guard(state.queueMutex);
        quitting = state.quitting;
        // `running` is false for an adopted looper, so its lock is released even when it quits.
        dying = quitting && state.running && state.thread == find_thread(nullptr);
    }
    if (!dying)
        state.Unlock();
    return quitting;
}

// Has three cases: a looper that never ran is deleted here, a call on its own thread only sets the
// flag that HandleBatch reads, and any other thread queues kQuitMessage.
void BLooper::Quit()
{
    std::shared_ptr<kit::LooperState> state = fState;
    thread_id me = find_thread(nullptr);
    bool running, adopted;
    thread_id thread;
    {
        std::lock_guard<std::mutex> guard(state->queueMutex);
        running = state->running;
        adopted = state->adopted;
        thread = state->thread;
    }

    if (!running && !adopted) {
        // Never run: nothing else can be handling it.
        state->Lock(B_INFINITE_TIMEOUT);
        delete this;
        state->UnlockAll();
        return;
    }
    if (thread == me) {
        std::lock_guard<std::mutex> guard(state->queueMutex);
        state->quitting = true;
        state->queued.notify_all();
        return;
    }
    // Another thread: let go of our hold, queue the request behind what is
    // pending and wait for the end. `this` may be gone once we let go.
    int32 token = Token();
    // The token is read before this and `state` is held locally, because nothing may go through
    // `this` from here on. Keeping the lock would stop the looper from ever reaching the request.
    state->UnlockAll();
    BMessage* request = new BMessage(kQuitMessage);
    // A failure means the looper ended in the meantime; post_to has deleted the request.
    if (kit::post_to(token, request) != B_OK)
        return;
    if (!adopted)
        wait_for_thread(thread, nullptr);
}

bool BLooper::QuitRequested()
{
    return true;
}

// Takes queueMutex, which is not recursive, so it must not be called with that mutex held.
bool BLooper::IsQuitting() const
{
    std::lock_guard<std::mutex> guard(fState->queueMutex);
    return fState->quitting;
}

void BLooper::MessageQueued()
{
}

// Plain function for the hook that HandleOne installs with `this` as its data; it leads back to
// the virtual WillBlock.
void BLooper::BeforeBlocking(void* looper)
{
    static_cast<BLooper*>(looper)->WillBlock();
}

void BLooper::WillBlock()
{
}

void BLooper::QueueDrained()
{
}

// Posting --------------------------------------------------------------------

status_t BLooper::PostMessage(uint32 command)
{
    BMessage message(command);
    return PostMessage(&message, nullptr, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
    return PostMessage(message, nullptr, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
    BMessage message(command);
    return PostMessage(&message, handler, replyTo);
}

// A null handler makes the looper itself the target, and HandleOne then picks the preferred
// handler. A handler of another looper is refused before anything is sent.
status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
    if (!message)
        return B_BAD_VALUE;
    if (handler && handler->Looper() != this)
        return B_MISMATCHED_VALUES;
    BMessenger target;
    status_t status = target.SetTo(handler ? handler : nullptr, handler ? nullptr : this);
    if (status != B_OK)
        return status;
    return target.SendMessage(message, replyTo);
}

// Dispatch -------------------------------------------------------------------

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
    if (!message || !handler)
        return;
    if (message->what == B_QUIT_REQUESTED && handler == this) {
        // On the looper's own thread Quit only sets a flag, so the object is still there when
        // control returns to HandleOne.
        if (QuitRequested())
            Quit();
        return;
    }
    handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
    BHandler::MessageReceived(message);
}

// The caller owns the result and must delete it. A second call during the same message answers
// null.
BMessage* BLooper::DetachCurrentMessage()
{
    BMessage* message = fCurrentMessage;
    fCurrentMessage = nullptr;
    return message;
}

// Handlers -------------------------------------------------------------------

void BLooper::AddHandler(BHandler* handler)
{
    if (!handler || handler == this)
        return;
    if (handler->fLooper == this)
        return;
    // Removal from the old looper also clears a next handler that pointed there, so the test below
    // links the handler to this looper. A next handler set to something else survives the move.
    if (handler->fLooper)
        handler->fLooper->RemoveHandler(handler);
    handler->fLooper = this;
    if (!handler->fNextHandler)
        handler->fNextHandler = this;
    fHandlers.push_back(handler);
}

// The handler is not deleted. Messages still queued for it are dropped, since HandleOne finds that
// its Looper() no longer matches.
bool BLooper::RemoveHandler(BHandler* handler)
{
    auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    if (it == fHandlers.end())
        return false;
    fHandlers.erase(it);
    handler->fLooper = nullptr;
    if (handler->fNextHandler == this)
        handler->fNextHandler = nullptr;
    if (fPreferred == handler)
        fPreferred = nullptr;
    return true;
}

int32 BLooper::CountHandlers() const
{
    return static_cast<int32>(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= fHandlers.size())
        return nullptr;
    return fHandlers[index];
}

// The looper itself is not in the list, so asking for it answers -1.
int32 BLooper::IndexOf(BHandler* handler) const
{
    auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
    return it == fHandlers.end() ? -1 : static_cast<int32>(it - fHandlers.begin());
}

// A handler of another looper is ignored without notice. The looper itself is stored as null,
// which HandleOne reads as the looper.
void BLooper::SetPreferredHandler(BHandler* handler)
{
    if (handler && handler != this && handler->Looper() != this)
        return;
    fPreferred = handler == this ? nullptr : handler;
}

// The lock -------------------------------------------------------------------

bool BLooper::Lock()
{
    return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    // The object is alive for the call (a pointer that may outlive it is
    // kept as a BMessenger, locked by token), but it may die while we wait.
    std::shared_ptr<kit::LooperState> state = fState;
    status_t status = kit::lock_state(*state, timeout);
    // Callers see a looper that died as B_BAD_VALUE; other results pass through unchanged.
    return status == B_BAD_PORT_ID ? B_BAD_VALUE : status;
}

void BLooper::Unlock()
{
    fState->Unlock();
}

// Answers whether the calling thread holds the lock, not whether some thread does.
bool BLooper::IsLocked() const
{
    std::lock_guard<std::mutex> guard(fState->lockMutex);
    return fState->owner == find_thread(nullptr);
}

thread_id BLooper::LockingThread() const
{
    std::lock_guard<std::mutex> guard(fState->lockMutex);
    return fState->owner;
}

int32 BLooper::CountLocks() const
{
    std::lock_guard<std::mutex> guard(fState->lockMutex);
    return fState->count;
}

// State ----------------------------------------------------------------------

thread_id BLooper::Thread() const
{
    std::lock_guard<std::mutex> guard(fState->queueMutex);
    return fState->thread;
}

bool BLooper::IsRunning() const
{
    std::lock_guard<std::mutex> guard(fState->queueMutex);
    return fState->running || fState->adopted;
}

int32 BLooper::CountMessages() const
{
    std::lock_guard<std::mutex> guard(fState->queueMutex);
    return static_cast<int32>(fState->queue.size()) + fState->inBatch;
}

// Shared by WaitForIdle and be_wait_all_idle. Works on the state alone, so the looper may be
// deleted during the wait.
static bool wait_idle(kit::LooperState& state, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> guard(state.queueMutex);
    if (!state.running && !state.adopted)
        return true;
    thread_id me = find_thread(nullptr);
    if (state.thread == me)
        return state.IsIdle();
    {
        // Held by the caller, the looper cannot get on: waiting would hang.
        std::lock_guard<std::mutex> lockGuard(state.lockMutex);
        if (state.owner == me)
            return state.IsIdle();
    }
    // A looper that is quitting is idle once its thread has ended (and the
    // looper is gone), not when its last message is handled.
    auto done = [&] {
        // An adopted looper's thread does not end with it, so being idle is enough there even when
        // it is quitting.
        return (state.IsIdle() && (!state.quitting || state.adopted))
            || (!state.running && !state.adopted) || !state.alive;
    };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        state.idle.wait(guard, done);
        return true;
    }
    return state.idle.wait_until(guard, deadline, done);
}

bool BLooper::WaitForIdle(bigtime_t timeout)
{
    // Held for the whole wait, since the looper and its fState may go away before it ends.
    std::shared_ptr<kit::LooperState> state = fState;
    {
        std::lock_guard<std::mutex> guard(state->queueMutex);
        if (state->thread == find_thread(nullptr) && (state->running || state->adopted))
            return false;
    }
    return wait_idle(*state, deadline_after(timeout));
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
    for (auto& state : kit::live_looper_states()) {
        std::lock_guard<std::mutex> guard(state->queueMutex);
        // The running test matters because `thread` is -1 before Run and keeps its old value after
        // the loop has ended.
        if (state->thread == thread && (state->running || state->adopted) && state->alive)
            return state->looper;
    }
    return nullptr;
}

// Waits for each looper in turn and repeats the pass if anything was posted meanwhile. If A is
// found idle and B then posts to A, the epoch has changed and A is looked at again. One deadline
// covers all passes.
bool be_wait_all_idle(bigtime_t timeout)
{
    auto deadline = deadline_after(timeout);
    thread_id me = find_thread(nullptr);
    while (true) {
        uint64 epoch = kit::post_epoch.load();
        for (auto& state : kit::live_looper_states()) {
            {
                std::lock_guard<std::mutex> guard(state->queueMutex);
                if (state->thread == me)
                    continue;
            }
            if (!wait_idle(*state, deadline))
                return false;
        }
        if (kit::post_epoch.load() == epoch)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

int32 be_count_loopers()
{
    return kit::count_live_loopers();
}
