// SPDX-License-Identifier: MIT
#include "platform/app/Application.h"

#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/Font.h"
#include "platform/interface/Window.h"
#include "platform/interface/WindowList.h"
#include "platform/kernel/AppPath.h"
#include "platform/kernel/OS.h"
#include "platform/support/Autolock.h"
#include "platform/translation/Prefetch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature) : BLooper("application")
{
    _Init(signature, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper("application")
{
    _Init(signature, error);
}

void BApplication::_Init(const char* signature, status_t* error)
{
    snprintf(fSignature, sizeof(fSignature), "%s", signature ? signature : "");
    be_app = this;
    be_app_messenger = BMessenger(this);

    std::string reason;
    if (!kit::open_display(&reason)) {
        fInitStatus = B_ERROR;
        if (error) {
            *error = fInitStatus;
            return;
        }
        fprintf(stderr, "cannot open a display: %s\n", reason.c_str());
        // Not while pictures or fonts are still read ahead.
        kit::finish_prefetch();
        exit(1);
    }
    // The fonts are checked once the display is open (FinishStart).
    if (kit::display_opens_later() && !kit::display()->IsHeadless()) {
        fInitStatus = B_OK;
        if (error)
            *error = B_OK;
        return;
    }
    char why[512] = {};
    if (!check_system_fonts(why, sizeof(why))) {
        fInitStatus = B_ERROR;
        if (error) {
            *error = fInitStatus;
            return;
        }
        fprintf(stderr, "no usable font: %s\n", why);
        kit::finish_prefetch();
        exit(1);
    }
    fInitStatus = B_OK;
    if (error)
        *error = B_OK;
}

bool BApplication::FinishStart()
{
    std::string reason;
    if (!kit::finish_display(&reason)) {
        fprintf(stderr, "cannot open a display: %s\n", reason.c_str());
        return false;
    }
    char why[512] = {};
    if (!check_system_fonts(why, sizeof(why))) {
        fprintf(stderr, "no usable font: %s\n", why);
        return false;
    }
    return true;
}

BApplication::~BApplication()
{
    // An orderly end: every window is told to quit, the display runs until
    // each is gone (an alert may need it to end), each window's thread is
    // joined so that no window destructor still runs, and only then does the
    // display go. A window that was never run is deleted here.
    std::set<int32> asked;
    for (;;) {
        std::vector<BMessenger> windows = kit::window_messengers();
        std::vector<thread_id> ended = kit::take_ended_window_threads();
        if (windows.empty() && ended.empty())
            break;
        for (BMessenger& m : windows) {
            if (!asked.insert(m.LooperToken()).second)
                continue;
            if (!_QuitIfNeverRun(m))
                m.SendMessage(B_QUIT_NOW);
        }
        _WaitForWindows(windows);
        for (thread_id thread : ended)
            wait_for_thread(thread, nullptr);
        if (!windows.empty() && ended.empty())
            kit::display()->Pump(1000);
    }
    kit::display()->Pump(0);
    if (be_app == this) {
        be_app = nullptr;
        be_app_messenger.Unset();
    }
    kit::close_display();
}

bool BApplication::_QuitIfNeverRun(const BMessenger& window)
{
    BAutolock hold(window);
    if (!hold.IsLocked())
        return false;
    BLooper* looper = nullptr;
    window.Target(&looper);
    if (!looper || looper->IsRunning())
        return false;
    // Quit with the lock still held: its owner (a file panel, say) may be
    // ending it from another thread, and would delete it the moment the lock
    // went. Quit takes the lock again and releases it with the looper.
    looper->Quit();
    return true;
}

void BApplication::_WaitForWindows(const std::vector<BMessenger>& windows)
{
    // The display keeps running meanwhile: a window may still need it to end
    // (an alert waiting for its button, say).
    bool onMain = find_thread(nullptr) == thread_id(getpid());
    for (;;) {
        bool alive = false;
        for (const BMessenger& m : windows)
            alive = alive || m.IsValid();
        if (!alive)
            return;
        if (onMain)
            kit::display()->Pump(10000);
        else
            snooze(10000);
    }
}

thread_id BApplication::Run()
{
    AttachToCurrentThread();
    ReadyToRun();
    kit::Display* display = kit::display();
    // The display sleeps until there is input, or until a message for the
    // application or a window's frame wakes it (MessageQueued, Changed).
    while (HandlePendingMessages(0))
        display->Pump(B_INFINITE_TIMEOUT);
    return find_thread(nullptr);
}

void BApplication::Quit()
{
    BLooper::Quit();
}

bool BApplication::QuitRequested()
{
    // Every window is asked, in the order they were made, and one that agrees
    // ends at once, in its own thread; one that refuses keeps the application
    // running. A window busy with a message (waiting for an alert, say) is
    // asked once it is free; the display runs meanwhile, so the alert can be
    // answered, or end too.
    bool onMain = find_thread(nullptr) == thread_id(getpid());
    std::vector<BMessenger> pending = kit::window_messengers();
    std::vector<BMessenger> agreed;
    while (!pending.empty()) {
        for (auto it = pending.begin(); it != pending.end();) {
            if (!it->IsValid()) {
                it = pending.erase(it);
                continue;
            }
            if (it->LockTargetWithTimeout(onMain ? 2000 : 50000) != B_OK) {
                ++it;
                continue;
            }
            BLooper* looper = nullptr;
            it->Target(&looper);
            BWindow* window = dynamic_cast<BWindow*>(looper);
            bool yes = !window || window->QuitRequested();
            if (looper)
                looper->Unlock();
            if (!yes) {
                _WaitForWindows(agreed);
                return false;
            }
            // A window that was never run has no thread to take the message:
            // it is deleted here instead of being waited for.
            if (!_QuitIfNeverRun(*it))
                it->SendMessage(B_QUIT_NOW);
            agreed.push_back(*it);
            it = pending.erase(it);
        }
        if (!pending.empty() && onMain)
            kit::display()->Pump(10000);
    }
    _WaitForWindows(agreed);
    return true;
}

void BApplication::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32, char**)
{
}

void BApplication::MessageQueued()
{
    kit::display()->Wake();
}

status_t BApplication::GetAppInfo(app_info* info) const
{
    if (!info)
        return B_BAD_VALUE;
    char path[4096];
    status_t status = get_app_path(path, sizeof(path));
    if (status != B_OK)
        return status;
    status = get_ref_for_path(path, &info->ref);
    if (status != B_OK)
        return status;
    info->thread = Thread();
    info->team = int32(getpid());
    info->flags = 0;
    snprintf(info->signature, sizeof(info->signature), "%s", fSignature);
    return B_OK;
}

int32 BApplication::CountWindows() const
{
    return kit::count_windows();
}

BWindow* BApplication::WindowAt(int32 index) const
{
    return kit::window_at(index);
}
