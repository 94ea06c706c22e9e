// SPDX-License-Identifier: MIT
// A small modal window with a message, an icon and one to three buttons.
//
// Go() shows the alert and blocks the calling thread until a button is
// pressed (by a click, by Enter for the default button, which is the last
// one, by Escape when there is a single button, or by a button's shortcut
// key), then answers the button's index and deletes the alert. It may be
// called from any thread:
// - from a window's own thread (the usual case: a game window reporting
//   something). That window handles nothing meanwhile, but what it last drew
//   stays on screen, because the application's main thread puts frames on
//   screen and keeps running;
// - from the main thread, in set-up code or in the application's own
//   handlers. The main thread is the one that pumps the display, so Go keeps
//   pumping it while it waits.
// Go(BInvoker*) shows the alert without waiting; the invoker's message is sent
// with "which" (the button index) when a button is pressed.
#pragma once

#include "platform/interface/Window.h"

class BButton;
class BInvoker;
class BView;

enum alert_type { B_EMPTY_ALERT = 0, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };

enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FROM_WIDEST, B_WIDTH_FROM_LABEL };

enum button_spacing { B_EVEN_SPACING, B_OFFSET_SPACING };

class BAlert : public BWindow {
public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
        const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
        alert_type type = B_INFO_ALERT);
    BAlert(const char* title, const char* text, const char* button0, const char* button1,
        const char* button2, button_width width, button_spacing spacing,
        alert_type type = B_INFO_ALERT);
    ~BAlert() override;

    // See above. The alert is deleted before Go returns.
    int32 Go();
    status_t Go(BInvoker* invoker);

    int32 CountButtons() const { return fButtonCount; }
    BButton* ButtonAt(int32 index) const;
    // A key (a character) that presses button `index`.
    void SetShortcut(int32 index, char key);
    char Shortcut(int32 index) const;

    const char* Text() const;
    alert_type Type() const { return fType; }

    void DispatchMessage(BMessage* message, BHandler* handler) override;
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

private:
    struct Waiter;
    class Content;

    void Init(
        const char* text, const char* const* labels, button_width width, button_spacing spacing);
    void Answer(int32 index);
    void PlaceForCaller();

    Content* fContent = nullptr;
    BButton* fButtons[3] = {};
    char fShortcuts[3] = {};
    int32 fButtonCount = 0;
    alert_type fType;
    Waiter* fWaiter = nullptr;
    BInvoker* fInvoker = nullptr;
    bool fAnswered = false;
};
