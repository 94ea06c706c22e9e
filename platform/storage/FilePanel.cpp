#include "platform/storage/FilePanel.h"

#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"
#include "platform/storage/StorageDefs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace kit::look;

namespace {

enum : uint32 { kConfirm = 'fpOK', kCancel = 'fpCN', kParent = 'fpUP', kReplaceAnswer = 'fpRP' };

constexpr float kPanelWidth = 480;
constexpr float kPanelHeight = 360;
constexpr bigtime_t kDoubleClickTime = 450000;

std::string home_folder()
{
    if (const char* home = getenv("HOME"); home && *home && fs::is_directory(home))
        return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && fs::is_directory(pw->pw_dir))
        return pw->pw_dir;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : cwd.string();
}

std::string tidy(const std::string& path)
{
    std::string out = fs::path(path).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out.empty() ? std::string("/") : out;
}

std::string parent_of(const std::string& folder)
{
    if (folder == "/")
        return folder;
    std::string parent = fs::path(folder).parent_path().string();
    return parent.empty() ? std::string("/") : parent;
}

std::string join(const std::string& folder, const std::string& leaf)
{
    return folder == "/" ? "/" + leaf : folder + "/" + leaf;
}

struct Entry {
    std::string name;
    bool folder;
};

// The folder's entries: folders first, then files, each by name without
// regard to case. Hidden entries are left out.
bool list_folder(const std::string& folder, std::vector<Entry>* out)
{
    out->clear();
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kind;
        bool folderEntry = it->is_directory(kind);
        out->push_back({name, folderEntry && !kind});
    }
    std::sort(out->begin(), out->end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        int c = strcasecmp(a.name.c_str(), b.name.c_str());
        return c != 0 ? c < 0 : a.name < b.name;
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
        float room = width - view->StringWidth(kEllipsis);
        while (from < length && view->StringWidth(text + from) > room) {
            from++;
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
    bool home = name == "~" || name.compare(0, 2, "~/") == 0;
    if (name.find('/') == std::string::npos && !home) {
        *outFolder = folder;
        *leaf = name;
        struct stat st;
        return stat(join(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)
            ? typed_name::folder
            : typed_name::file;
    }
    std::string path = home ? home_folder() + name.substr(1)
        : name[0] == '/'    ? name
                            : join(folder, name);
    std::string whole = tidy(path);
    struct stat st;
    if (stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *outFolder = whole;
        leaf->clear();
        return typed_name::folder;
    }
    if (name.back() == '/' || whole == "/")
        return typed_name::refused;
    std::string parent = parent_of(whole);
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
    if (a.empty() || b.empty())
        return false;
    char ra[PATH_MAX];
    char rb[PATH_MAX];
    const char* pa = realpath(a.c_str(), ra) ? ra : a.c_str();
    const char* pb = realpath(b.c_str(), rb) ? rb : b.c_str();
    return strcmp(pa, pb) == 0;
}

} // namespace

namespace kit {

// The list of the folder's entries.
class EntryList : public BView {
public:
    EntryList(BRect frame, FilePanelWindow* owner)
        : BView(frame, "entries", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE), fOwner(owner)
    {
        SetViewColor(kPanel);
    }

    void SetEntries(std::vector<Entry> entries, bool readable)
    {
        fEntries = std::move(entries);
        fReadable = readable;
        fSelected = -1;
        fTop = 0;
        Invalidate();
    }
    const std::vector<Entry>& Entries() const { return fEntries; }
    const Entry* Selected() const
    {
        return fSelected >= 0 && fSelected < int32(fEntries.size()) ? &fEntries[size_t(fSelected)]
                                                                    : nullptr;
    }
    void Select(int32 index);

    void Draw(BRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override;
    void MouseUp(BPoint) override { fDraggingBar = false; }
    void KeyDown(const char* bytes, int32 numBytes) override;
    void MessageReceived(BMessage* message) override;
    void MakeFocus(bool focus) override
    {
        BView::MakeFocus(focus);
        Invalidate();
    }

private:
    float RowHeight() const
    {
        font_height fh;
        GetFontHeight(&fh);
        return std::ceil(fh.ascent) + std::ceil(fh.descent) + 7;
    }
    BRect Inner() const { return Bounds().InsetByCopy(2, 2); }
    int32 VisibleRows() const
    {
        return std::max(int32(1), int32((Inner().Height() + 1) / RowHeight()));
    }
    bool HasBar() const { return int32(fEntries.size()) > VisibleRows(); }
    BRect Bar() const
    {
        BRect in = Inner();
        return BRect(in.right - 9, in.top, in.right, in.bottom);
    }
    void ScrollTo(int32 top)
    {
        int32 most = std::max(int32(0), int32(fEntries.size()) - VisibleRows());
        top = std::clamp(top, int32(0), most);
        if (top != fTop) {
            fTop = top;
            Invalidate();
        }
    }
    void KeepSelectedVisible()
    {
        if (fSelected < 0)
            return;
        if (fSelected < fTop)
            ScrollTo(fSelected);
        else if (fSelected >= fTop + VisibleRows())
            ScrollTo(fSelected - VisibleRows() + 1);
    }
    void BarTo(float y)
    {
        BRect bar = Bar();
        float f = (y - bar.top) / std::max(1.0f, bar.Height());
        ScrollTo(int32(std::lround(f * float(fEntries.size()) - VisibleRows() / 2.0f)));
    }
    void DrawIcon(BRect r, bool folder, bool lit);

    FilePanelWindow* fOwner;
    std::vector<Entry> fEntries;
    bool fReadable = true;
    int32 fSelected = -1;
    int32 fTop = 0;
    bool fDraggingBar = false;
    int32 fLastClickRow = -1;
    bigtime_t fLastClickTime = 0;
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
    bool fConfirmReplace = false;
    std::string fCurrentFile;
    // The answer waiting for the replace question.
    std::string fPendingFolder;
    std::string fPendingLeaf;

    BView* fBack;
    BButton* fParentButton;
    LocationView* fLocation;
    EntryList* fList;
    BTextControl* fName = nullptr;
    NoteView* fNote;
    BButton* fCancelButton;
    BButton* fDefaultButton;
};

void EntryList::Select(int32 index)
{
    if (index < -1 || index >= int32(fEntries.size()) || index == fSelected)
        return;
    fSelected = index;
    KeepSelectedVisible();
    Invalidate();
    fOwner->SelectionChanged();
}

void EntryList::DrawIcon(BRect r, bool folder, bool lit)
{
    if (folder) {
        rgb_color body = lit ? rgb_color {255, 255, 255, 255} : rgb_color {226, 170, 60, 255};
        SetHighColor(body);
        FillRect(BRect(r.left, r.top + 1, r.left + 5, r.top + 2));
        FillRect(BRect(r.left, r.top + 3, r.right, r.bottom));
    } else {
        rgb_color edge = lit ? rgb_color {255, 255, 255, 255} : kBorderDark;
        SetHighColor(lit ? kAccent : kField);
        FillRect(BRect(r.left + 1, r.top, r.right - 2, r.bottom));
        SetHighColor(edge);
        StrokeRect(BRect(r.left + 1, r.top, r.right - 2, r.bottom));
        FillRect(BRect(r.left + 3, r.top + 3, r.right - 4, r.top + 3));
        FillRect(BRect(r.left + 3, r.top + 6, r.right - 4, r.top + 6));
        FillRect(BRect(r.left + 3, r.top + 9, r.right - 5, r.top + 9));
    }
}

void EntryList::Draw(BRect)
{
    BRect b = Bounds();
    fill_box(this, b, kField);
    stroke_box(this, b, IsFocus() ? kAccent : kBorder, IsFocus() ? 2 : 1);

    BRect in = Inner();
    float row = RowHeight();
    float right = HasBar() ? Bar().left - 2 : in.right;
    if (fEntries.empty()) {
        const char* note = fReadable ? "This folder is empty." : "This folder cannot be read.";
        draw_label(this, note,
            BPoint(
                in.left + 8, baseline_in(this, BRect(in.left, in.top, in.right, in.top + row - 1))),
            in.Width() - 16, kTextDisabled);
        return;
    }
    int32 last = std::min(int32(fEntries.size()), fTop + VisibleRows());
    for (int32 i = fTop; i < last; i++) {
        BRect r(in.left, in.top + (i - fTop) * row, right, in.top + (i - fTop + 1) * row - 1);
        bool lit = i == fSelected;
        if (lit) {
            rgb_color fill = IsFocus() ? kAccent : rgb_color {206, 222, 246, 255};
            SetHighColor(fill);
            FillRect(r);
        }
        const Entry& e = fEntries[size_t(i)];
        float iconTop = std::floor(r.top + (r.Height() - 12) / 2);
        DrawIcon(BRect(r.left + 6, iconTop, r.left + 19, iconTop + 12), e.folder, lit && IsFocus());
        rgb_color text = lit && IsFocus() ? kAccentText : kText;
        draw_label(
            this, e.name.c_str(), BPoint(r.left + 26, baseline_in(this, r)), r.Width() - 32, text);
    }
    if (HasBar()) {
        BRect bar = Bar();
        SetHighColor(236, 236, 238);
        FillRect(bar);
        float n = float(fEntries.size());
        float h = bar.Height() + 1;
        float thumbTop = bar.top + std::floor(h * float(fTop) / n);
        float thumbBottom = bar.top + std::ceil(h * float(fTop + VisibleRows()) / n) - 1;
        fill_box(this,
            BRect(bar.left + 2, thumbTop, bar.right - 1, std::min(thumbBottom, bar.bottom)),
            rgb_color {178, 178, 184, 255});
    }
}

void EntryList::MouseDown(BPoint where)
{
    if (!IsFocus())
        MakeFocus(true);
    if (HasBar() && Bar().Contains(where)) {
        fDraggingBar = true;
        BarTo(where.y);
        return;
    }
    BRect in = Inner();
    if (!in.Contains(where))
        return;
    int32 index = fTop + int32((where.y - in.top) / RowHeight());
    if (index >= int32(fEntries.size())) {
        Select(-1);
        return;
    }
    int32 clicks = 1;
    if (Window() && Window()->CurrentMessage())
        Window()->CurrentMessage()->FindInt32("clicks", &clicks);
    bigtime_t now = system_time();
    bool twice = clicks >= 2 || (index == fLastClickRow && now - fLastClickTime < kDoubleClickTime);
    fLastClickRow = twice ? -1 : index;
    fLastClickTime = now;
    Select(index);
    fOwner->EntryChosen(index, twice);
}

void EntryList::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (fDraggingBar)
        BarTo(where.y);
}

void EntryList::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0)
        return;
    int32 count = int32(fEntries.size());
    switch (uint8(bytes[0])) {
    case B_UP_ARROW:
        Select(fSelected < 0 ? count - 1 : std::max(0, fSelected - 1));
        return;
    case B_DOWN_ARROW:
        Select(std::min(count - 1, fSelected + 1));
        return;
    case B_PAGE_UP:
        Select(std::max(0, fSelected - VisibleRows()));
        return;
    case B_PAGE_DOWN:
        Select(std::min(count - 1, std::max(0, fSelected + VisibleRows())));
        return;
    case B_HOME:
        Select(count ? 0 : -1);
        return;
    case B_END:
        Select(count - 1);
        return;
    case B_BACKSPACE:
        fOwner->EnterFolder(parent_of(fOwner->fFolder));
        return;
    default:
        break;
    }
    // A typed character jumps to the next entry that starts with it.
    if (numBytes == 1 && uint8(bytes[0]) > 0x20 && uint8(bytes[0]) < 0x7f) {
        for (int32 k = 1; k <= count; k++) {
            int32 i = (std::max(fSelected, int32(-1)) + k) % count;
            if (strncasecmp(fEntries[size_t(i)].name.c_str(), bytes, 1) == 0) {
                Select(i);
                return;
            }
        }
    }
    BView::KeyDown(bytes, numBytes);
}

void EntryList::MessageReceived(BMessage* message)
{
    if (message->what == B_MOUSE_WHEEL_CHANGED) {
        float dy = 0;
        message->FindFloat("be:wheel_delta_y", &dy);
        if (dy != 0)
            ScrollTo(fTop + (dy > 0 ? 3 : -3));
        return;
    }
    BView::MessageReceived(message);
}

FilePanelWindow::FilePanelWindow(BFilePanel* panel, file_panel_mode mode)
    : BWindow(BRect(100, 100, 100 + kPanelWidth - 1, 100 + kPanelHeight - 1),
        mode == B_SAVE_PANEL ? "Save" : "Open", B_TITLED_WINDOW,
        B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
      fPanel(panel), fMode(mode), fTarget(be_app_messenger),
      fMessage(mode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED),
      fFolder(tidy(home_folder()))
{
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
        fName->SetMaxBytes(B_FILE_NAME_LENGTH - 1);
        fBack->AddChild(fName);
    }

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
    fDefaultButton->MakeDefault(true);
}

void FilePanelWindow::Reload()
{
    std::vector<Entry> entries;
    bool readable = list_folder(fFolder, &entries);
    fList->SetEntries(std::move(entries), readable);
    fLocation->SetText(fFolder);
    fParentButton->SetEnabled(fFolder != "/");
    fNote->SetText("");
}

void FilePanelWindow::EnterFolder(const std::string& folder)
{
    std::string target = tidy(folder);
    std::error_code ec;
    if (!fs::is_directory(target, ec))
        return;
    fFolder = target;
    Reload();
}

void FilePanelWindow::EntryChosen(int32 index, bool twice)
{
    const Entry* e = fList->Selected();
    if (!e || !twice)
        return;
    if (e->folder)
        EnterFolder(join(fFolder, e->name));
    else if (fMode == B_OPEN_PANEL)
        Confirm();
}

void FilePanelWindow::SelectionChanged()
{
    // In a save panel, choosing a file (by click or key) offers its name.
    const Entry* e = fList->Selected();
    if (e && !e->folder && fName)
        fName->SetText(e->name.c_str());
    fPanel->SelectionChanged();
}

void FilePanelWindow::Confirm()
{
    const Entry* selected = fList->Selected();
    if (fMode == B_OPEN_PANEL) {
        if (!selected)
            return;
        std::string path = join(fFolder, selected->name);
        if (selected->folder) {
            EnterFolder(path);
            return;
        }
        entry_ref ref;
        if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
            fNote->SetText("This file cannot be opened.");
            return;
        }
        BMessage answer(fMessage);
        answer.AddRef("refs", &ref);
        fTarget.SendMessage(&answer);
    } else {
        std::string name = fName->Text();
        if (name.empty()) {
            if (selected && selected->folder)
                EnterFolder(join(fFolder, selected->name));
            else
                fNote->SetText("Type a name to save under.");
            return;
        }
        std::string folder;
        std::string leaf;
        switch (resolve_typed_name(fFolder, name, &folder, &leaf)) {
        case typed_name::refused:
            fNote->SetText(name.find('/') != std::string::npos
                    ? "There is no folder of that name."
                    : "A name cannot contain \"/\" or be \".\" or \"..\".");
            return;
        case typed_name::folder:
            fName->SetText("");
            EnterFolder(leaf.empty() ? folder : join(folder, leaf));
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
    std::string path = join(folder, leaf);
    struct stat st;
    if (!fConfirmReplace || lstat(path.c_str(), &st) != 0 || same_file(path, fCurrentFile)) {
        SendSave(folder, leaf);
        return;
    }
    fPendingFolder = folder;
    fPendingLeaf = leaf;
    std::string question = "Replace \"" + leaf + "\"?";
    BAlert* alert = new BAlert(
        "", question.c_str(), "Cancel", "Replace", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    alert->SetShortcut(0, B_ESCAPE);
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
    if (fHideWhenDone)
        Hide();
}

void FilePanelWindow::Cancel()
{
    Hide();
}

void FilePanelWindow::Hide()
{
    bool was = !IsHidden();
    BWindow::Hide();
    if (!was)
        return;
    // The keyboard goes back to the window the panel works for (without a
    // window manager nobody else would hand it back).
    BLooper* looper = nullptr;
    fTarget.Target(&looper);
    if (BWindow* owner = dynamic_cast<BWindow*>(looper);
        owner && owner != this && owner->LockWithTimeout(50000) == B_OK) {
        if (!owner->IsHidden())
            owner->Activate();
        owner->Unlock();
    }
    fPanel->WasHidden();
}

bool FilePanelWindow::QuitRequested()
{
    // The close box (handled in the panel's own thread) only hides; the
    // application quitting asks from its own thread and the panel goes.
    if (find_thread(nullptr) != Thread())
        return true;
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
        EnterFolder(parent_of(fFolder));
        break;
    case kReplaceAnswer: {
        // Cancel keeps the panel open for another name.
        int32 which = 0;
        message->FindInt32("which", &which);
        if (which == 1 && !IsHidden())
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

// Holds the panel's window locked for one call; false when it is gone.
class PanelLock {
public:
    explicit PanelLock(BWindow* window) : fWindow(window), fLocked(window && window->Lock()) {}
    ~PanelLock()
    {
        if (fLocked)
            fWindow->Unlock();
    }
    explicit operator bool() const { return fLocked; }

private:
    BWindow* fWindow;
    bool fLocked;
};

} // namespace

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
    uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message, BRefFilter* filter,
    bool modal, bool hideWhenDone)
    : fMode(mode), fWindow(new kit::FilePanelWindow(this, mode))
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
    // Lock answers false once the window is gone (the application may have
    // closed it while quitting).
    if (fWindow->Lock())
        fWindow->Quit();
}

void BFilePanel::Show()
{
    PanelLock lock(fWindow);
    if (!lock)
        return;
    if (!fWindow->IsHidden()) {
        fWindow->Activate();
        return;
    }
    fWindow->Reload();
    if (!fWindow->fShownOnce) {
        // The first time over the window that gets the answer; later where
        // the user left it.
        BLooper* looper = nullptr;
        fWindow->fTarget.Target(&looper);
        fWindow->MoveTo(
            kit::dialog_position(fWindow->Frame(), dynamic_cast<BWindow*>(looper), fWindow));
        fWindow->fShownOnce = true;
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
    PanelLock lock(fWindow);
    if (lock)
        fWindow->Hide();
}

bool BFilePanel::IsShowing() const
{
    PanelLock lock(fWindow);
    return lock && !fWindow->IsHidden();
}

BWindow* BFilePanel::Window() const
{
    return fWindow;
}

void BFilePanel::SetTarget(BMessenger target)
{
    PanelLock lock(fWindow);
    if (lock)
        fWindow->fTarget = target;
}

BMessenger BFilePanel::Messenger() const
{
    PanelLock lock(fWindow);
    return lock ? fWindow->fTarget : BMessenger();
}

void BFilePanel::SetMessage(BMessage* message)
{
    PanelLock lock(fWindow);
    if (!lock)
        return;
    if (message)
        fWindow->fMessage = *message;
    else
        fWindow->fMessage = BMessage(fMode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED);
}

void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
    if (!directory || !directory->directory)
        return;
    std::string path = directory->name && *directory->name
        ? join(directory->directory, directory->name)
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

void BFilePanel::SetPanelDirectory(const char* directory)
{
    if (!directory || !*directory)
        return;
    PanelLock lock(fWindow);
    if (!lock)
        return;
    std::error_code ec;
    fs::path path = fs::absolute(directory, ec);
    if (!ec)
        fWindow->EnterFolder(path.string());
}

status_t BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
    if (!directory)
        return B_BAD_VALUE;
    PanelLock lock(fWindow);
    if (!lock)
        return B_NO_INIT;
    return get_ref_for_path(fWindow->fFolder.c_str(), directory);
}

void BFilePanel::SetSaveText(const char* text)
{
    PanelLock lock(fWindow);
    if (lock && fWindow->fName)
        fWindow->fName->SetText(text);
}

void BFilePanel::SetConfirmReplace(bool ask, const char* currentFile)
{
    PanelLock lock(fWindow);
    if (!lock)
        return;
    fWindow->fConfirmReplace = ask;
    fWindow->fCurrentFile = currentFile != nullptr ? currentFile : "";
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    PanelLock lock(fWindow);
    if (!lock)
        return;
    (button == B_CANCEL_BUTTON ? fWindow->fCancelButton : fWindow->fDefaultButton)->SetLabel(label);
}

void BFilePanel::SetHideWhenDone(bool flag)
{
    PanelLock lock(fWindow);
    if (lock)
        fWindow->fHideWhenDone = flag;
}

bool BFilePanel::HidesWhenDone() const
{
    PanelLock lock(fWindow);
    return lock && fWindow->fHideWhenDone;
}

void BFilePanel::Refresh()
{
    PanelLock lock(fWindow);
    if (lock)
        fWindow->Reload();
}

void BFilePanel::WasHidden()
{
}

void BFilePanel::SelectionChanged()
{
}
