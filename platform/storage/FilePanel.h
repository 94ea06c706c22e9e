// SPDX-License-Identifier: MIT
// The file panels: a window for choosing a file to open, or a folder and a
// name to save under.
//
// The panel lists the entries of one folder (folders first, then files, by
// name; hidden entries left out). A click selects an entry, a double click
// enters a folder ("Parent" goes up); in an open panel a double click on a
// file opens it. A save panel has a name field below the list; choosing a
// file there copies its name into the field.
//
// When the user confirms, the panel sends a copy of its message to its target
// and, unless told otherwise, hides:
// - a save panel adds "directory" (entry_ref of the folder) and "name"
//   (string, the leaf name). A typed path ("~/games/run1", "../run2") gives
//   its own folder and leaf when that folder exists, and is refused in the
//   panel with a note otherwise; "." and ".." alone are refused; a name that
//   is an existing folder enters it instead. Once it has answered, the panel
//   shows the answer's folder and its name field holds only the leaf;
// - an open panel adds "refs" (entry_ref of the chosen file). Confirming with a
//   folder selected enters it.
// Cancel, Escape and the close box hide the panel and send nothing. The
// message defaults to B_SAVE_REQUESTED / B_REFS_RECEIVED, the target to the
// application. The folder starts as the one given, else the user's home.
//
// The panel's window has its own thread. Every call here may come from any
// thread: each locks the panel's window.
#pragma once

#include "platform/app/Messenger.h"
#include "platform/support/SupportDefs.h"

class BDirectory;
class BEntry;
class BMessage;
class BWindow;
struct entry_ref;

enum file_panel_mode { B_OPEN_PANEL, B_SAVE_PANEL };

enum file_panel_button { B_CANCEL_BUTTON, B_DEFAULT_BUTTON };

// Kept for the call's shape; the panel shows every entry that is not hidden.
class BRefFilter;

namespace kit {
class FilePanelWindow;
}

class BFilePanel {
public:
    // `target` and `message` are copied; `nodeFlavors`, multiple selection,
    // the filter and `modal` are accepted for the call's shape: the panel
    // chooses one file (open) or a folder and name (save).
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
        const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
        bool allowMultipleSelection = true, BMessage* message = nullptr,
        BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    virtual ~BFilePanel();
    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

    // Shows the panel with a fresh listing of its folder (or brings it to the
    // front when it is showing).
    void Show();
    void Hide();
    bool IsShowing() const;

    // Gone once the application has quit: lock it through a BMessenger.
    BWindow* Window() const;
    file_panel_mode PanelMode() const { return fMode; }

    void SetTarget(BMessenger target);
    BMessenger Messenger() const;
    // Copies `message`; null goes back to the default.
    void SetMessage(BMessage* message);

    void SetPanelDirectory(const entry_ref* directory);
    void SetPanelDirectory(const BEntry* directory);
    void SetPanelDirectory(const BDirectory* directory);
    void SetPanelDirectory(const char* directory);
    status_t GetPanelDirectory(entry_ref* directory) const;

    // The name field's text (save panels).
    void SetSaveText(const char* text);
    // Save panels: with `ask`, an answer naming an existing file waits for
    // "Replace "NAME"?" ("Cancel" keeps the panel open, "Replace" answers),
    // unless it is `currentFile` (links followed).
    void SetConfirmReplace(bool ask, const char* currentFile = nullptr);
    void SetButtonLabel(file_panel_button button, const char* label);
    void SetHideWhenDone(bool flag);
    bool HidesWhenDone() const;
    // Lists the folder again.
    void Refresh();

    // Called after the panel was hidden (by the user or by Hide).
    virtual void WasHidden();
    // Called in the panel's thread when the selection changed.
    virtual void SelectionChanged();

private:
    friend class kit::FilePanelWindow;

    file_panel_mode fMode;
    // The panel ends its window; the application may end it first when it
    // quits, so the pointer is used only while the window is locked by token.
    kit::FilePanelWindow* fWindow;
    BMessenger fWindowMessenger;
};
