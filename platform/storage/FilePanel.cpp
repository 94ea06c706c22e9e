// SPDX-License-Identifier: MIT
#include "platform/storage/FilePanel.h"

#include "platform/interface/GamePad.h"

#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/interface/ListView.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "platform/storage/PathUtil.h"
#include "platform/storage/StorageDefs.h"
#include "platform/support/Autolock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kit::look;

namespace {

// Shows a window in which the user picks a file to open, or a folder and name to save under, and
// sends the choice as a message to a target. BFilePanel is the caller's handle and, once built,
// reaches the window's fields through PanelLock. FilePanelWindow handles clicks, keys and button
// messages, and its Confirm decides between entering a folder, sending a file and saving. The
// folder shown, fFolder, is the state both sides share: list labels are joined to it to form
// paths, and EnterFolder changes it and reloads the list.
enum : uint32 { kConfirm = 'fpOK', kCancel = 'fpCN', kParent = 'fpUP', kReplaceAnswer = 'fpRP' };

constexpr float kPanelWidth = 480;
constexpr float kPanelHeight = 360;

// Whether `path` is a folder, or a link to one.
bool is_folder_path(const std::string& path)
{
    BEntry entry(path.c_str(), true);
    return entry.IsDirectory();
}

// Tries HOME, then the user database, then the current folder, and settles for "/", so the result
// is never empty. The first two count only if they name an existing folder, since HOME may be
// unset or out of date.
std::string home_folder()
{
    if (const char* home = getenv("HOME"); home && *home && is_folder_path(home))
        return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && is_folder_path(pw->pw_dir))
        return pw->pw_dir;
    std::string cwd = kit::absolute_path(".");
    return cwd.empty() ? std::string("/") : cwd;
}

// When no absolute path can be made the answer is "/", so callers always get a path they can join
// to.
std::string tidy(const std::string& path)
{
    std::string out = kit::absolute_path(path.c_str());
    return out.empty() ? std::string("/") : out;
}

// The icon doubles as the row's type. A folder row given another icon would be sorted,
// double-clicked and confirmed as a file.
bool is_folder(const kit::ListItem& item)
{
    return item.icon == kit::LIST_FOLDER_ICON;
}

// The folder's entries: folders first, then files, each by name without
// regard to case. Hidden entries are left out.
bool list_folder(const std::string& folder, std::vector<kit::ListItem>* out)
{
    // Cleared before the folder is opened, so a failure leaves an empty list and not the rows of
    // the last folder.
    out->clear();
    BDirectory dir(folder.c_str());
    if (dir.InitCheck() != B_OK)
        return false;
    BEntry entry;
    while (dir.GetNextEntry(&entry) == B_OK) {
        char name[B_FILE_NAME_LENGTH];
        // The leading dot test also drops "." and "..", should they be returned.
        if (entry.GetName(name) != B_OK || name[0] == '.')
            continue;
        out->push_back(
            {name, is_folder_path(entry.Path()) ? kit::LIST_FOLDER_ICON : kit::LIST_FILE_ICON});
    }
    std::sort(out->begin(), out->end(), [](const kit::ListItem& a, const kit::ListItem& b) {
        if (is_folder(a) != is_folder(b))
            return is_folder(a);
        int c = strcasecmp(a.label.c_str(), b.label.c_str());
        // Names that differ only in case are ordered by their bytes, so "Read" comes before "read"
        // and the order does not vary between reloads.
        return c != 0 ? c < 0 : a.label < b.label;
    });
    return true;
}

// A line of text that keeps its end in view: a long path loses its start.
void draw_tail(BView* view, const char* text, BPoint where, float width, rgb_color color)
{
    int32 length = int32(strlen(text));
    int32 from = 0;
    static const char kEllipsis[] = "\xE2\x80\xA6";
    if (view->StringWidth(text) > width) {
        // The ellipsis takes its share of the width first; the tail has to fit in what is left.
        float room = width - view->StringWidth(kEllipsis);
        while (from < length && view->StringWidth(text + from) > room) {
            from++;
            // Skips UTF-8 continuation bytes so the cut never falls inside a character: for C3 A9,
            // stepping past C3 also steps past A9.
            while (from < length && (uint8(text[from]) & 0xC0) == 0x80)
                from++;
        }
        BString shown(kEllipsis);
        shown.Append(text + from);
        draw_label(view, shown.String(), where, width + 1, color);
        return;
    }
    draw_label(view, text, where, width + 1, color);
}

// What a typed save name stands for, taken against the folder shown.
enum class typed_name { refused, folder, file };

// A name with a "/" in it, or starting with "~", is a path: "~" is the home
// folder, anything else is taken from `folder`. It names a file when its
// folder exists; "." and ".." alone are refused.
typed_name resolve_typed_name(
    const std::string& folder, const std::string& name, std::string* outFolder, std::string* leaf)
{
    if (name.empty() || name == "." || name == "..")
        return typed_name::refused;
    // Only "~" itself or a name starting with "~/" means the home folder; "~notes" is an ordinary
    // file name. The first test is needed because "~" is too short to match "~/".
    bool home = name == "~" || name.compare(0, 2, "~/") == 0;
    if (name.find('/') == std::string::npos && !home) {
        *outFolder = folder;
        *leaf = name;
        struct stat st;
        // stat follows links, so a link to a folder counts as a folder. A name that does not exist
        // yet is a file to be created. Either way the leaf keeps the name, and the caller joins it
        // to the folder.
        return stat(kit::join_path(folder, name.c_str()).c_str(), &st) == 0 && S_ISDIR(st.st_mode)
            ? typed_name::folder
            : typed_name::file;
    }
    // Dropping the "~" keeps the slash after it: "~/a.txt" becomes the home folder plus "/a.txt",
    // and "~" becomes the home folder alone.
    std::string path = home ? home_folder() + name.substr(1)
        : name[0] == '/'    ? name
                            : kit::join_path(folder, name.c_str());
    std::string whole = tidy(path);
    struct stat st;
    if (stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *outFolder = whole;
        // An empty leaf tells the caller that outFolder is itself the folder to enter.
        leaf->clear();
        return typed_name::folder;
    }
    // A trailing slash asks for a folder, and the stat above found none; "/" has no leaf to save
    // under.
    if (name.back() == '/' || whole == "/")
        return typed_name::refused;
    // With "/home/u" shown, "docs/a.txt" gives the parent "/home/u/docs" and the leaf "a.txt". The
    // parent must already be a folder, as none is created here.
    std::string parent = kit::parent_of(whole);
    std::string last = whole.substr(whole.rfind('/') + 1);
    if (last.empty() || last == "." || last == ".." || stat(parent.c_str(), &st) != 0
        || !S_ISDIR(st.st_mode))
        return typed_name::refused;
    *outFolder = parent;
    *leaf = last;
    return typed_name::file;
}

// The same file, links followed; a missing one is compared by its path.
bool same_file(const std::string& a, const std::string& b)
{
    // An empty path stands for no file and so matches nothing, not even another empty path.
    if (a.empty() || b.empty())
        return false;
    char ra[PATH_MAX];
    char rb[PATH_MAX];
    // realpath fails for a file that does not exist; the path as given is then compared.
    const char* pa = realpath(a.c_str(), ra) ? ra : a.c_str();
    const char* pb = realpath(b.c_str(), rb) ? rb : b.c_str();
    return strcmp(pa, pb) == 0;
}

} // namespace

namespace kit {

// The list of the folder's entries.
class EntryList : public ListView {
public:
    EntryList(BRect frame, FilePanelWindow* owner) : ListView(frame, "entries"), fOwner(owner) {}

    void SelectionChanged() override;
    void ItemClicked(int32 index, bool twice) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    // Points back to the window that holds this list; selection, clicks and Backspace are passed
    // on to it.
    FilePanelWindow* fOwner;
};

// The path of the folder shown.
class LocationView : public BView {
public:
    explicit LocationView(BRect frame)
        : BView(frame, "location", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW)
    {
        SetViewColor(kPanel);
    }
    void SetText(const std::string& text)
    {
        fText = text;
        // The text is only painted in Draw, so a change shows once the view is invalidated.
        Invalidate();
    }
    void Draw(BRect) override
    {
        BRect b = Bounds();
        draw_tail(this, fText.c_str(), BPoint(b.left, baseline_in(this, b)), b.Width(), kText);
    }

private:
    std::string fText;
};

// A short note under the list: why a name was refused.
class NoteView : public BView {
public:
    explicit NoteView(BRect frame)
        : BView(frame, "note", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW)
    {
        SetViewColor(kPanel);
    }
    void SetText(const char* text)
    {
        fText = text;
        Invalidate();
    }
    void Draw(BRect) override
    {
        BRect b = Bounds();
        draw_label(this, fText.String(), BPoint(b.left, baseline_in(this, b)), b.Width(),
            rgb_color {176, 40, 34, 255});
    }

private:
    BString fText;
};

class FilePanelWindow : public BWindow {
public:
    FilePanelWindow(BFilePanel* panel, file_panel_mode mode);

    void Confirm();
    void Cancel();
    void EnterFolder(const std::string& folder);
    void Reload();
    void EntryChosen(int32 index, bool twice);
    void SelectionChanged();

    // Save panels: answers with folder and name, or asks first whether an
    // existing file may be replaced.
    void ConfirmSave(const std::string& folder, const std::string& leaf);
    void SendSave(const std::string& folder, const std::string& leaf);

    void Hide() override;
    bool QuitRequested() override;
    void MessageReceived(BMessage* message) override;
    void DispatchMessage(BMessage* message, BHandler* handler) override;

    BFilePanel* fPanel;
    file_panel_mode fMode;
    BMessenger fTarget;
    BMessage fMessage;
    std::string fFolder;
    bool fHideWhenDone = true;
    bool fShownOnce = false;
    // Where the window it was placed over was on the screen then.
    BRect fPlacedOver;
    bool fConfirmReplace = false;
    // The file that may be saved over without a question, even when fConfirmReplace is set.
    std::string fCurrentFile;
    // The answer waiting for the replace question.
    std::string fPendingFolder;
    // Valid from the moment ConfirmSave asks until kReplaceAnswer arrives.
    std::string fPendingLeaf;

    BView* fBack;
    BButton* fParentButton;
    LocationView* fLocation;
    EntryList* fList;
    // Stays null in an open panel, so a null test also tells the two kinds of panel apart.
    BTextControl* fName = nullptr;
    NoteView* fNote;
    BButton* fCancelButton;
    BButton* fDefaultButton;
};

void EntryList::SelectionChanged()
{
    fOwner->SelectionChanged();
}

void EntryList::ItemClicked(int32 index, bool twice)
{
    fOwner->EntryChosen(index, twice);
}

void EntryList::KeyDown(const char* bytes, int32 numBytes)
{
    // The length is tested before the first byte is read. Backspace is used up here and does not
    // reach ListView.
    if (numBytes > 0 && uint8(bytes[0]) == B_BACKSPACE) {
        fOwner->EnterFolder(kit::parent_of(fOwner->fFolder));
        return;
    }
    ListView::KeyDown(bytes, numBytes);
}

// Builds the whole window for one mode, with the application as target and the home folder shown
// until the caller sets others. The list stays empty until Reload runs. BRect edges are inclusive,
// hence the - 1: a width of 480 runs from 100 to 579.
FilePanelWindow::FilePanelWindow(BFilePanel* panel, file_panel_mode mode)
    : BWindow(BRect(100, 100, 100 + kPanelWidth - 1, 100 + kPanelHeight - 1),
        mode == B_SAVE_PANEL ? "Save" : "Open", B_TITLED_WINDOW,
        B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
      fPanel(panel), fMode(mode), fTarget(be_app_messenger),
      fMessage(mode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED),
      fFolder(tidy(home_folder()))
{
    // Stays above the window it was opened from.
    DisplayPeer()->SetDialog(true);
    BRect b = Bounds();
    fBack = new BView(b, "file panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    fBack->SetViewColor(kPanel);
    AddChild(fBack);

    float m = 12;
    fParentButton
        = new BButton(BRect(m, m, m + 69, m + 25), "parent", "Parent", new BMessage(kParent));
    fParentButton->SetTarget(this);
    fBack->AddChild(fParentButton);
    fLocation = new LocationView(BRect(m + 80, m, b.right - m, m + 25));
    fBack->AddChild(fLocation);

    // With b.bottom at 359 this gives bottom 347, buttonsTop 320 and listBottom 294. The name
    // field takes 268 to 292, so it must be computed before a save panel shortens the list to 260,
    // which leaves a gap of 8 above the field.
    float bottom = b.bottom - m;
    float buttonsTop = bottom - 27;
    float listBottom = buttonsTop - 26;
    // Added top to bottom, so Tab goes through them in the order they show.
    BRect nameFrame(m, listBottom - 26, b.right - m, listBottom - 2);
    if (mode == B_SAVE_PANEL)
        listBottom -= 34;
    fList = new EntryList(BRect(m, m + 36, b.right - m, listBottom), this);
    fBack->AddChild(fList);
    if (mode == B_SAVE_PANEL) {
        fName = new BTextControl(
            nameFrame, "name", "Name:", "", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
        // B_FILE_NAME_LENGTH counts the closing zero, so the text may have one byte less.
        fName->SetMaxBytes(B_FILE_NAME_LENGTH - 1);
        fBack->AddChild(fName);
    }

    // With b.right at 479 the note ends at 277, Cancel runs from 288 to 372 and the default button
    // from 383 to 467. A change to one button's offsets has to be matched in the others.
    fNote = new NoteView(BRect(m, buttonsTop + 4, b.right - m - 190, bottom - 4));
    fBack->AddChild(fNote);
    fCancelButton = new BButton(BRect(b.right - m - 179, buttonsTop, b.right - m - 95, bottom),
        "cancel", "Cancel", new BMessage(kCancel), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    fCancelButton->SetTarget(this);
    fBack->AddChild(fCancelButton);
    fDefaultButton = new BButton(BRect(b.right - m - 84, buttonsTop, b.right - m, bottom),
        "default", mode == B_SAVE_PANEL ? "Save" : "Open", new BMessage(kConfirm),
        B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    fDefaultButton->SetTarget(this);
    fBack->AddChild(fDefaultButton);
    // Enter then acts as a press of this button, which sends kConfirm.
    fDefaultButton->MakeDefault(true);
}

void FilePanelWindow::Reload()
{
    std::vector<ListItem> entries;
    // An unreadable folder also yields an empty list; only the text shown in its place tells the
    // two apart.
    bool readable = list_folder(fFolder, &entries);
    fList->SetItems(std::move(entries));
    fList->SetEmptyText(readable ? "This folder is empty." : "This folder cannot be read.");
    fLocation->SetText(fFolder);
    fParentButton->SetEnabled(fFolder != "/");
    // The note spoke of an earlier attempt. Since this clears it, a note meant to be seen has to
    // be set after a reload, not before.
    fNote->SetText("");
}

// A path that is not a folder is ignored and the panel stays where it was, so a folder deleted
// since it was listed does no more than fail to open.
void FilePanelWindow::EnterFolder(const std::string& folder)
{
    std::string target = tidy(folder);
    if (!is_folder_path(target))
        return;
    fFolder = target;
    Reload();
}

void FilePanelWindow::EntryChosen(int32 index, bool twice)
{
    // The row is taken from the selection, not from index. A single click does nothing here, as
    // SelectionChanged handles it; a double click enters a folder or, in an open panel, confirms
    // the file.
    const ListItem* e = fList->Selected();
    if (!e || !twice)
        return;
    if (is_folder(*e))
        EnterFolder(kit::join_path(fFolder, e->label.c_str()));
    else if (fMode == B_OPEN_PANEL)
        Confirm();
}

void FilePanelWindow::SelectionChanged()
{
    // In a save panel, choosing a file (by click or key) offers its name.
    const ListItem* e = fList->Selected();
    // Folder names are not offered, so a name already typed survives while the user looks for a
    // place to save it.
    if (e && !is_folder(*e) && fName)
        fName->SetText(e->label.c_str());
    if (fPanel)
        fPanel->SelectionChanged();
}

// Acts on the selection in an open panel and on the typed name in a save panel. A folder is
// entered rather than sent in both, and input that cannot be used leaves the panel open.
void FilePanelWindow::Confirm()
{
    const ListItem* selected = fList->Selected();
    if (fMode == B_OPEN_PANEL) {
        if (!selected)
            return;
        std::string path = kit::join_path(fFolder, selected->label.c_str());
        if (is_folder(*selected)) {
            EnterFolder(path);
            return;
        }
        entry_ref ref;
        // This needs only the folder to exist, so the target may receive a ref to a file removed
        // since the list was read.
        if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
            fNote->SetText("This file cannot be opened.");
            return;
        }
        // Works on a copy: adding to fMessage itself would pile up refs from one answer to the
        // next.
        BMessage answer(fMessage);
        answer.AddRef("refs", &ref);
        fTarget.SendMessage(&answer);
    } else {
        std::string name = fName->Text();
        if (name.empty()) {
            // With no name typed, the default button enters the selected folder instead of
            // complaining.
            if (selected && is_folder(*selected))
                EnterFolder(kit::join_path(fFolder, selected->label.c_str()));
            else
                fNote->SetText("Type a name to save under.");
            return;
        }
        std::string folder;
        std::string leaf;
        // Each case returns, because SendSave does its own hiding and a save may still be waiting
        // for an answer. The Hide at the end of this method is for open panels.
        switch (resolve_typed_name(fFolder, name, &folder, &leaf)) {
        case typed_name::refused:
            fNote->SetText(name.find('/') != std::string::npos
                    ? "There is no folder of that name."
                    : "A name cannot contain \"/\" or be \".\" or \"..\".");
            return;
        case typed_name::folder:
            // The text named a folder, so it must not remain as the file name to save under.
            fName->SetText("");
            EnterFolder(leaf.empty() ? folder : kit::join_path(folder, leaf.c_str()));
            return;
        case typed_name::file:
            ConfirmSave(folder, leaf);
            return;
        }
    }
    if (fHideWhenDone)
        Hide();
}

void FilePanelWindow::ConfirmSave(const std::string& folder, const std::string& leaf)
{
    std::string path = kit::join_path(folder, leaf.c_str());
    struct stat st;
    if (!fConfirmReplace || lstat(path.c_str(), &st) != 0 || same_file(path, fCurrentFile)) {
        SendSave(folder, leaf);
        return;
    }
    fPendingFolder = folder;
    fPendingLeaf = leaf;
    std::string question = "Replace \"" + leaf + "\"?";
    // Cancel is the default (the last button): the Enter that saved under a
    // name, pressed once more, must not overwrite another file. Replace
    // stands apart on the left.
    BAlert* alert = new BAlert("", question.c_str(), "Replace", "Cancel", nullptr, B_WIDTH_AS_USUAL,
        B_OFFSET_SPACING, B_WARNING_ALERT);
    alert->SetShortcut(1, B_ESCAPE);
    alert->Go(new BInvoker(new BMessage(kReplaceAnswer), BMessenger(this)));
}

void FilePanelWindow::SendSave(const std::string& folder, const std::string& leaf)
{
    entry_ref ref;
    if (get_ref_for_path(folder.c_str(), &ref) != B_OK) {
        fNote->SetText("This folder cannot be written to.");
        return;
    }
    BMessage answer(fMessage);
    answer.AddRef("directory", &ref);
    answer.AddString("name", leaf.c_str());
    fTarget.SendMessage(&answer);
    // A typed path is taken once: the panel moves to where the file went and
    // keeps only its name, so confirming again names the same file.
    fName->SetText(leaf.c_str());
    if (tidy(folder) != fFolder)
        EnterFolder(folder);
    if (fHideWhenDone)
        Hide();
}

void FilePanelWindow::Cancel()
{
    Hide();
}

void FilePanelWindow::Hide()
{
    // Taken before the base class hides the window, so hiding it twice neither activates the owner
    // again nor repeats WasHidden.
    bool was = !IsHidden();
    BWindow::Hide();
    if (!was)
        return;
    // The keyboard goes back to the window the panel works for (without a
    // window manager nobody else would hand it back).
    if (fTarget.LockTargetWithTimeout(50000) == B_OK) {
        BLooper* looper = nullptr;
        fTarget.Target(&looper);
        // Gives null when the target is not a window, for example the application; then nothing is
        // activated. A hidden owner is left alone too.
        BWindow* owner = dynamic_cast<BWindow*>(looper);
        if (owner && owner != this && !owner->IsHidden())
            owner->Activate();
        looper->Unlock();
    }
    // Comes last, so the hook already sees the panel as hidden.
    if (fPanel)
        fPanel->WasHidden();
}

bool FilePanelWindow::QuitRequested()
{
    // The close box (handled in the panel's own thread) only hides; the
    // application quitting asks from its own thread and the panel goes.
    if (find_thread(nullptr) != Thread())
        return true;
    // Answering false keeps the window alive for the next Show.
    Cancel();
    return false;
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kConfirm:
        Confirm();
        break;
    case kCancel:
        Cancel();
        break;
    case kParent:
        EnterFolder(kit::parent_of(fFolder));
        break;
    case kReplaceAnswer: {
        // Cancel keeps the panel open for another name.
        int32 which = 1;
        message->FindInt32("which", &which);
        if (which == 0 && !IsHidden())
            SendSave(fPendingFolder, fPendingLeaf);
        break;
    }
    default:
        BWindow::MessageReceived(message);
        break;
    }
}

void FilePanelWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    // A pad goes through the list wherever the focus is (the name keeps
    // what it offers), enters a folder or confirms with A, goes up with Y;
    // the rest is the kit's (B cancels, left and right move the focus).
    if (message->what == B_PAD_DOWN) {
        const int32 button = message->GetInt32("button", -1);
        const int32 dir = message->GetInt32("direction", -1);
        if (button == B_PAD_MOVE && dir != 2 && dir != 6 && dir >= 0) {
            const char arrow[2]
                = {char(dir == 0 || dir == 1 || dir == 7 ? B_UP_ARROW : B_DOWN_ARROW), 0};
            fList->KeyDown(arrow, 1);
            return;
        }
        if (button == B_PAD_A && !dynamic_cast<BButton*>(CurrentFocus())) {
            const ListItem* e = fList->Selected();
            if (e && is_folder(*e))
                EnterFolder(kit::join_path(fFolder, e->label.c_str()));
            else
                Confirm();
            return;
        }
        if (button == B_PAD_Y) {
            EnterFolder(kit::parent_of(fFolder));
            return;
        }
    }
    if (message->what == B_KEY_DOWN) {
        const char* bytes = nullptr;
        if (message->FindString("bytes", &bytes) == B_OK && bytes && bytes[0] == B_ESCAPE
            && !bytes[1]) {
            Cancel();
            return;
        }
    }
    BWindow::DispatchMessage(message, handler);
}

} // namespace kit

// BFilePanel ------------------------------------------------------------------

namespace {

// Holds the panel's window locked for one call; false when it is gone (the
// application ends every window when it quits). Found by token, so a window
// that is gone is never touched.
class PanelLock {
public:
    explicit PanelLock(const BMessenger& window) : fHold(window) {}
    explicit operator bool() const { return fHold.IsLocked(); }

private:
    BAutolock fHold;
};

} // namespace

// Target and message are copied into the window, so the caller's objects are not needed
// afterwards. A null one keeps the window's default: the application, and the message that suits
// the mode.
BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
    uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message, BRefFilter* filter,
    bool modal, bool hideWhenDone)
    : fMode(mode), fWindow(new kit::FilePanelWindow(this, mode)), fWindowMessenger(fWindow)
{
    if (target)
        fWindow->fTarget = *target;
    if (message)
        fWindow->fMessage = *message;
    fWindow->fHideWhenDone = hideWhenDone;
    if (directory)
        SetPanelDirectory(directory);
}

BFilePanel::~BFilePanel()
{
    // The panel ends its window, unless the application ended it already
    // while quitting; then the pointer is stale and only the token is used.
    PanelLock lock(fWindowMessenger);
    if (lock) {
        // Cleared before Quit, so nothing the window still does can call a hook on a panel that is
        // being destroyed.
        fWindow->fPanel = nullptr;
        fWindow->Quit();
    }
}

void BFilePanel::Show()
{
    PanelLock lock(fWindowMessenger);
    if (!lock)
        return;
    if (!fWindow->IsHidden()) {
        fWindow->Activate();
        return;
    }
    fWindow->Reload();
    // The first time over the window that gets the answer; later where the
    // user left it, unless that window has moved or gone full screen since.
    BRect host;
    BPoint where = kit::dialog_position(fWindow->Frame(), fWindow->fTarget, fWindow, &host);
    if (!fWindow->fShownOnce || host != fWindow->fPlacedOver) {
        fWindow->MoveTo(where);
        fWindow->fShownOnce = true;
        fWindow->fPlacedOver = host;
    }
    if (fWindow->fName) {
        // The name is selected: typing replaces it, an arrow key keeps it.
        fWindow->fName->MakeFocus(true);
        fWindow->fName->SelectAll();
    } else {
        fWindow->fList->MakeFocus(true);
    }
    fWindow->Show();
}

void BFilePanel::Hide()
{
    PanelLock lock(fWindowMessenger);
    if (lock)
        fWindow->Hide();
}

bool BFilePanel::IsShowing() const
{
    PanelLock lock(fWindowMessenger);
    // Also false when the window has ended, in which case fWindow is not touched.
    return lock && !fWindow->IsHidden();
}

BWindow* BFilePanel::Window() const
{
    return fWindow;
}

void BFilePanel::SetTarget(BMessenger target)
{
    PanelLock lock(fWindowMessenger);
    if (lock)
        fWindow->fTarget = target;
}

BMessenger BFilePanel::Messenger() const
{
    PanelLock lock(fWindowMessenger);
    // Once the window has ended the caller gets an empty messenger.
    return lock ? fWindow->fTarget : BMessenger();
}

void BFilePanel::SetMessage(BMessage* message)
{
    PanelLock lock(fWindowMessenger);
    if (!lock)
        return;
    // Null brings back the default message for the panel's mode.
    if (message)
        fWindow->fMessage = *message;
    else
        fWindow->fMessage = BMessage(fMode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED);
}

void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
    if (!directory || !directory->directory)
        return;
    // A ref with a name means the folder of that name: "/home" and "u" give "/home/u". Without a
    // name the containing folder is used.
    std::string path = directory->name && *directory->name
        ? kit::join_path(directory->directory, directory->name)
        : std::string(directory->directory);
    SetPanelDirectory(path.c_str());
}

void BFilePanel::SetPanelDirectory(const BEntry* directory)
{
    if (directory && directory->Path())
        SetPanelDirectory(directory->Path());
}

void BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
    if (directory && directory->Path())
        SetPanelDirectory(directory->Path());
}

// The other overloads end here, so the lock is taken in one place. A path that is not a folder
// leaves the panel unchanged.
void BFilePanel::SetPanelDirectory(const char* directory)
{
    if (!directory || !*directory)
        return;
    PanelLock lock(fWindowMessenger);
    if (!lock)
        return;
    std::string path = kit::absolute_path(directory);
    // EnterFolder would turn an empty path into "/", so a failed conversion has to stop here.
    if (!path.empty())
        fWindow->EnterFolder(path);
}

status_t BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
    if (!directory)
        return B_BAD_VALUE;
    PanelLock lock(fWindowMessenger);
    if (!lock)
        return B_NO_INIT;
    // Describes the folder by its parent and leaf, the form in which SetPanelDirectory takes it
    // back.
    return get_ref_for_path(fWindow->fFolder.c_str(), directory);
}

void BFilePanel::SetSaveText(const char* text)
{
    PanelLock lock(fWindowMessenger);
    // Has no effect on an open panel, which has no name field.
    if (lock && fWindow->fName)
        fWindow->fName->SetText(text);
}

void BFilePanel::SetConfirmReplace(bool ask, const char* currentFile)
{
    PanelLock lock(fWindowMessenger);
    if (!lock)
        return;
    fWindow->fConfirmReplace = ask;
    // A null currentFile means no file is exempt from the question.
    fWindow->fCurrentFile = currentFile != nullptr ? currentFile : "";
}

// Any value other than B_CANCEL_BUTTON selects the default button.
void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    PanelLock lock(fWindowMessenger);
    if (!lock)
        return;
    (button == B_CANCEL_BUTTON ? fWindow->fCancelButton : fWindow->fDefaultButton)->SetLabel(label);
}

void BFilePanel::SetHideWhenDone(bool flag)
{
    PanelLock lock(fWindowMessenger);
    if (lock)
        fWindow->fHideWhenDone = flag;
}

bool BFilePanel::HidesWhenDone() const
{
    PanelLock lock(fWindowMessenger);
    return lock && fWindow->fHideWhenDone;
}

void BFilePanel::Refresh()
{
    PanelLock lock(fWindowMessenger);
    if (lock)
        fWindow->Reload();
}

// A hook for subclasses, called after the window goes from shown to hidden, whether by an answer,
// Cancel, the close box or BFilePanel::Hide.
void BFilePanel::WasHidden()
{
}

// A hook for subclasses, called after a save panel has copied the chosen file's name into its
// field.
void BFilePanel::SelectionChanged()
{
}
