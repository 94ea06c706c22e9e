// SPDX-License-Identifier: MIT
// The application object: the program's looper on the main thread.
//
// Run() runs on the thread that calls it (the main thread): it handles the
// application's messages and pumps the display back end, which must only be
// driven from that thread. It returns when the application quits ('_QRQ'
// posted to it, answered true by QuitRequested, or Quit()).
//
// Construction opens the display: the headless back end when the environment
// has DREKMOR_HEADLESS=1 (or a test asked for it), SDL otherwise. Without a
// display the program says "cannot open a display" with SDL's reason on
// standard error and exits with status 1; without a usable font it says so and
// exits with status 1 as well. Losing the display later (the X server going
// away) ends the program at once: it says "lost the connection to the
// display" with the display's name and the reason, and exits with status 1
// without running static destructors, as the window threads may still run.
// After kit::open_display_later() the constructor only chooses the display;
// FinishStart opens it, so windows can be made while it opens.
#pragma once

#include "platform/app/Looper.h"
#include "platform/app/Messenger.h"
#include "platform/storage/Entry.h"

#include <vector>

struct app_info {
    thread_id thread = -1;
    int32 team = -1;
    entry_ref ref; // the executable
    uint32 flags = 0;
    char signature[256] = {};
};

class BApplication : public BLooper {
public:
    explicit BApplication(const char* signature);
    BApplication(const char* signature, status_t* error);
    ~BApplication() override;

    // After kit::open_display_later(), on the main thread: opens the display
    // and checks the fonts, which the constructor does otherwise. False, said
    // on standard error as the constructor says it, when either fails; the
    // program then ends (with _exit when windows were made meanwhile).
    bool FinishStart();

    // The message loop on the calling thread; returns the loop thread's id.
    thread_id Run() override;
    void Quit() override;
    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;
    virtual void ReadyToRun();
    virtual void ArgvReceived(int32 argc, char** argv);

    status_t InitCheck() const { return fInitStatus; }
    const char* Signature() const { return fSignature; }
    // The executable (from /proc/self/exe) and the application's signature.
    status_t GetAppInfo(app_info* info) const;

    // Windows of the program, in the order they were created.
    int32 CountWindows() const;
    class BWindow* WindowAt(int32 index) const;

protected:
    // Wakes the loop on the main thread when a message arrives.
    void MessageQueued() override;

private:
    void _Init(const char* signature, status_t* error);
    // Waits until those windows are gone, pumping the display on the main thread.
    void _WaitForWindows(const std::vector<BMessenger>& windows);
    // Deletes a window whose thread never started; false for any other.
    bool _QuitIfNeverRun(const BMessenger& window);

    char fSignature[256] = {};
    status_t fInitStatus = B_NO_INIT;
    bool fQuitting = false;
};

extern BApplication* be_app;
