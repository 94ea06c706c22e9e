// SPDX-License-Identifier: MIT
// The file panels: what they answer (save: "directory" and "name"; open:
// "refs"), when they refuse, folders entered, and hiding when done.
#include "tests/platform_interface/KitFixture.h"

#include "platform/display/Display.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/interface/GamePad.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/WindowList.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FilePanel.h"
#include "platform/storage/Path.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class FilePanelTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        char pattern[] = "/tmp/drekmor-panel-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directory(dir / "sub");
        for (const char* name : {"b.save", "a.save", ".hidden"})
            std::ofstream(dir / name) << "x";
        std::ofstream(dir / "sub" / "inner.save") << "y";
        recorder = NewRecorder();
    }
    void TearDown() override
    {
        delete panel;
        ControlsTest::TearDown();
        fs::remove_all(dir);
    }

    void Open(file_panel_mode mode, uint32 what)
    {
        BMessenger target(recorder);
        BMessage message(what);
        panel = new BFilePanel(mode, &target, nullptr, 0, false, &message);
        panel->SetPanelDirectory(dir.c_str());
        panel->Show();
        ASSERT_TRUE(headless::wait_idle());
        ASSERT_TRUE(panel->IsShowing());
    }

    void Press(int32 raw, const char* bytes) { Key(panel->Window(), raw, bytes); }

    std::string PanelFolder()
    {
        entry_ref ref;
        if (panel->GetPanelDirectory(&ref) != B_OK)
            return "";
        BPath path(&ref);
        return path.Path() ? path.Path() : "";
    }

    std::string NameField()
    {
        std::string text;
        if (panel->Window()->Lock()) {
            if (auto* name = dynamic_cast<BTextControl*>(panel->Window()->FindView("name")))
                text = name->Text();
            panel->Window()->Unlock();
        }
        return text;
    }

    fs::path dir;
    RecordingLooper* recorder = nullptr;
    BFilePanel* panel = nullptr;
};

TEST_F(FilePanelTest, SaveAnswersFolderAndNameAndHides)
{
    Open(B_SAVE_PANEL, 'rgSV');
    panel->SetSaveText("game one");
    Press(RAW_KEY_ENTER, "\n");

    ASSERT_EQ(recorder->Received().size(), 1u);
    BMessage answer = recorder->Received()[0];
    EXPECT_EQ(answer.what, uint32('rgSV'));
    EXPECT_STREQ(answer.GetString("name", ""), "game one");
    entry_ref folder;
    ASSERT_EQ(answer.FindRef("directory", &folder), B_OK);
    EXPECT_EQ(BPath(&folder), BPath(dir.c_str()));
    EXPECT_FALSE(panel->IsShowing());

    // Shown again, it answers again; the name shown is selected, so typing
    // replaces it.
    panel->Show();
    ASSERT_TRUE(headless::wait_idle());
    headless::type(panel->Window(), "game two");
    Press(RAW_KEY_ENTER, "\n");
    ASSERT_EQ(recorder->Received().size(), 2u);
    EXPECT_STREQ(recorder->Received()[1].GetString("name", ""), "game two");
}

TEST_F(FilePanelTest, SaveRefusesNamesThatLeaveTheFolder)
{
    Open(B_SAVE_PANEL, 'rgSV');
    for (const char* bad : {"", "../no-such-folder/x", "a/b", ".", ".."}) {
        SCOPED_TRACE(bad);
        panel->SetSaveText(bad);
        Press(RAW_KEY_ENTER, "\n");
        EXPECT_TRUE(panel->IsShowing());
    }
    EXPECT_TRUE(recorder->Received().empty());
}

// Choosing a file in the list offers its name, so saving over it is easy.
TEST_F(FilePanelTest, ChoosingAFileOffersItsName)
{
    Open(B_SAVE_PANEL, 'rgSV');
    Key(panel->Window(), RAW_KEY_TAB, "\t", B_SHIFT_KEY); // from the name up to the list
    Press(RAW_KEY_END, "\x04"); // b.save, the last entry
    Press(RAW_KEY_ENTER, "\n");
    ASSERT_EQ(recorder->Received().size(), 1u);
    EXPECT_STREQ(recorder->Received()[0].GetString("name", ""), "b.save");
}

// Typing the name of a folder and confirming goes into it.
TEST_F(FilePanelTest, SaveIntoAFolderByName)
{
    Open(B_SAVE_PANEL, 'rgSV');
    panel->SetSaveText("sub");
    Press(RAW_KEY_ENTER, "\n");
    EXPECT_TRUE(recorder->Received().empty());
    EXPECT_EQ(PanelFolder(), (dir / "sub").string());
    panel->SetSaveText("deep");
    Press(RAW_KEY_ENTER, "\n");
    ASSERT_EQ(recorder->Received().size(), 1u);
    entry_ref folder;
    ASSERT_EQ(recorder->Received()[0].FindRef("directory", &folder), B_OK);
    EXPECT_EQ(BPath(&folder), BPath((dir / "sub").c_str()));
}

// A folder that is not there is not shown; the panel stays where it was.
TEST_F(FilePanelTest, MissingFolderKeepsThePanelWhereItWas)
{
    Open(B_OPEN_PANEL, 'rgLO');
    panel->SetPanelDirectory((dir / "gone").c_str());
    panel->SetPanelDirectory((dir / "a.save").c_str());
    EXPECT_EQ(PanelFolder(), dir.string());
    panel->SetPanelDirectory((dir / "sub" / "..").c_str());
    EXPECT_EQ(PanelFolder(), dir.string());
    Press(RAW_KEY_BACKSPACE, "\x08"); // up one folder
    EXPECT_EQ(PanelFolder(), dir.parent_path().string());
}

// Folders come first, then files by name; hidden entries are not listed.
TEST_F(FilePanelTest, OpenAnswersTheChosenFile)
{
    Open(B_OPEN_PANEL, 'rgLO');
    Press(RAW_KEY_DOWN, "\x1f"); // sub
    Press(RAW_KEY_DOWN, "\x1f"); // a.save (not .hidden)
    Press(RAW_KEY_ENTER, "\n");
    ASSERT_EQ(recorder->Received().size(), 1u);
    BMessage answer = recorder->Received()[0];
    EXPECT_EQ(answer.what, uint32('rgLO'));
    entry_ref ref;
    ASSERT_EQ(answer.FindRef("refs", &ref), B_OK);
    EXPECT_STREQ(ref.name, "a.save");
    EXPECT_EQ(BPath(ref.directory), BPath(dir.c_str()));
    EXPECT_FALSE(panel->IsShowing());
}

TEST_F(FilePanelTest, DoubleClickEntersAFolderAndOpensAFile)
{
    Open(B_OPEN_PANEL, 'rgLO');
    BView* list = panel->Window()->FindView("entries");
    ASSERT_NE(list, nullptr);
    BPoint first = list->ConvertToWindow(BPoint(40, 8));
    headless::mouse_down(panel->Window(), first, B_PRIMARY_MOUSE_BUTTON, 2);
    headless::mouse_up(panel->Window(), first);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(PanelFolder(), (dir / "sub").string());
    EXPECT_TRUE(recorder->Received().empty());

    headless::mouse_down(panel->Window(), first, B_PRIMARY_MOUSE_BUTTON, 2);
    headless::mouse_up(panel->Window(), first);
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_EQ(recorder->Received().size(), 1u);
    entry_ref ref;
    ASSERT_EQ(recorder->Received()[0].FindRef("refs", &ref), B_OK);
    EXPECT_STREQ(ref.name, "inner.save");
}

// A link to a folder is listed among the folders and entered like one; a
// link to nothing is listed as a file.
TEST_F(FilePanelTest, LinksToFoldersAreFolders)
{
    fs::create_directory_symlink(dir / "sub", dir / "link");
    fs::create_symlink(dir / "gone", dir / "dangling");
    Open(B_OPEN_PANEL, 'rgLO');
    Press(RAW_KEY_DOWN, "\x1f"); // link, before sub
    Press(RAW_KEY_ENTER, "\n");
    EXPECT_EQ(PanelFolder(), (dir / "link").string());
    Press(RAW_KEY_DOWN, "\x1f"); // inner.save, through the link
    Press(RAW_KEY_ENTER, "\n");
    ASSERT_EQ(recorder->Received().size(), 1u);
    entry_ref ref;
    ASSERT_EQ(recorder->Received()[0].FindRef("refs", &ref), B_OK);
    EXPECT_STREQ(ref.name, "inner.save");

    panel->SetPanelDirectory(dir.c_str());
    panel->Show();
    ASSERT_TRUE(headless::wait_idle());
    Press(RAW_KEY_END, "\x04"); // dangling, after a.save and b.save
    Press(RAW_KEY_ENTER, "\n");
    ASSERT_EQ(recorder->Received().size(), 2u);
    ASSERT_EQ(recorder->Received()[1].FindRef("refs", &ref), B_OK);
    EXPECT_STREQ(ref.name, "dangling");
}

TEST_F(FilePanelTest, CancelAndEscapeHideWithoutAnswer)
{
    Open(B_OPEN_PANEL, 'rgLO');
    Press(RAW_KEY_ESCAPE, "\x1b");
    EXPECT_FALSE(panel->IsShowing());
    panel->Show();
    ASSERT_TRUE(headless::wait_idle());
    BView* cancel = panel->Window()->FindView("cancel");
    ASSERT_NE(cancel, nullptr);
    headless::click(panel->Window(), Center(cancel, cancel->Bounds()));
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(panel->IsShowing());
    EXPECT_TRUE(recorder->Received().empty());
}

// A typed path names its own folder and leaf, as long as that folder exists.
TEST_F(FilePanelTest, TypedPathsAnswerTheirFolderAndName)
{
    std::string home = (dir / "sub").string();
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    struct Case {
        std::string typed;
        fs::path folder;
        const char* name;
    } cases[] = {
        {"sub/run1", dir / "sub", "run1"},
        {"../run2", dir.parent_path(), "run2"},
        {"~/games", dir / "sub", "games"},
        {(dir / "run3").string(), dir, "run3"},
    };
    Open(B_SAVE_PANEL, 'rgSV');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        size_t before = recorder->Received().size();
        panel->SetPanelDirectory(dir.c_str());
        panel->SetSaveText(c.typed.c_str());
        panel->Show();
        ASSERT_TRUE(headless::wait_idle());
        Press(RAW_KEY_ENTER, "\n");
        ASSERT_EQ(recorder->Received().size(), before + 1);
        BMessage answer = recorder->Received().back();
        EXPECT_STREQ(answer.GetString("name", ""), c.name);
        entry_ref folder;
        ASSERT_EQ(answer.FindRef("directory", &folder), B_OK);
        EXPECT_EQ(BPath(&folder), BPath(c.folder.c_str()));
        // Taken once: shown again, the panel names the same file, not one
        // more step along the typed path.
        EXPECT_EQ(NameField(), c.name);
        EXPECT_EQ(BPath(PanelFolder().c_str()), BPath(c.folder.c_str()));
    }
    setenv("HOME", oldHome.c_str(), 1);
}

// The alert shown now, or null.
BAlert* shown_alert()
{
    for (int i = 0; i < 200; i++) {
        for (int32 w = 0; w < kit::count_windows(); w++)
            if (BAlert* alert = dynamic_cast<BAlert*>(kit::window_at(w));
                alert && !alert->IsHidden())
                return alert;
        snooze(10000);
    }
    return nullptr;
}

// Replacing a file asks first, unless it is the panel's own file or a new name.
TEST_F(FilePanelTest, ReplacingAnotherFileAsksFirst)
{
    Open(B_SAVE_PANEL, 'rgSV');
    panel->SetConfirmReplace(true, (dir / "b.save").c_str());

    // Escape cancels: nothing is answered, the file is untouched, the panel stays.
    panel->SetSaveText("a.save");
    Press(RAW_KEY_ENTER, "\n");
    BAlert* alert = shown_alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_STREQ(alert->Text(), "Replace \"a.save\"?");
    ASSERT_EQ(alert->CountButtons(), 2);
    EXPECT_STREQ(alert->ButtonAt(0)->Label(), "Replace");
    EXPECT_STREQ(alert->ButtonAt(1)->Label(), "Cancel");
    EXPECT_TRUE(alert->ButtonAt(1)->IsDefault());
    Key(alert, RAW_KEY_ESCAPE, "\x1b");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_TRUE(recorder->Received().empty());
    EXPECT_TRUE(panel->IsShowing());

    // Enter, pressed once more after the one that asked, cancels too: it
    // once replaced the other file.
    Press(RAW_KEY_ENTER, "\n");
    alert = shown_alert();
    ASSERT_NE(alert, nullptr);
    Key(alert, RAW_KEY_ENTER, "\n");
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_TRUE(recorder->Received().empty());
    EXPECT_TRUE(panel->IsShowing());
    std::ifstream in(dir / "a.save");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");

    // Only Replace itself replaces.
    Press(RAW_KEY_ENTER, "\n");
    alert = shown_alert();
    ASSERT_NE(alert, nullptr);
    BRect replace = alert->ButtonAt(0)->Frame();
    headless::click(
        alert, BPoint((replace.left + replace.right) / 2, (replace.top + replace.bottom) / 2));
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_EQ(recorder->Received().size(), 1u);
    EXPECT_STREQ(recorder->Received()[0].GetString("name", ""), "a.save");
    EXPECT_FALSE(panel->IsShowing());

    // The panel's own file and a new name go without a question.
    for (const char* name : {"b.save", "new.save"}) {
        SCOPED_TRACE(name);
        size_t before = recorder->Received().size();
        panel->Show();
        ASSERT_TRUE(headless::wait_idle());
        panel->SetSaveText(name);
        Press(RAW_KEY_ENTER, "\n");
        ASSERT_EQ(recorder->Received().size(), before + 1);
        for (int32 w = 0; w < kit::count_windows(); w++) {
            BAlert* open = dynamic_cast<BAlert*>(kit::window_at(w));
            EXPECT_TRUE(open == nullptr || open->IsHidden());
        }
    }
}

// A window that shows an alert from its own thread, as the game does.
class AlertingWindow : public BWindow {
public:
    explicit AlertingWindow(BRect frame) : BWindow(frame, "host", B_TITLED_WINDOW, 0) {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'alrt')
            (new BAlert("", "Over the game", "Ok"))->Go(new BInvoker(new BMessage('done'), this));
        else
            BWindow::MessageReceived(message);
    }
};

// Fault: in full screen, panels and alerts opened at the screen's corner,
// over where the window's frame was said to be, not where the game is shown.
TEST_F(FilePanelTest, PanelsAndAlertsOpenCentredOverTheWindowInFullScreen)
{
    BWindow* host = new AlertingWindow(BRect(50, 50, 849, 649));
    fLoopers.push_back(host);
    ShowAndWait(host);
    BMessenger target(host);
    panel = new BFilePanel(B_SAVE_PANEL, &target);
    const BRect screen = kit::display()->ScreenFrame();
    auto frame_of = [](BWindow* w) {
        BRect r;
        if (w->Lock()) {
            r = w->Frame();
            w->Unlock();
        }
        return r;
    };
    // Centred across, in the upper half of what it opens over.
    auto expect_over = [](BRect shown, BRect over) {
        EXPECT_NEAR((shown.left + shown.right) / 2, (over.left + over.right) / 2, 1)
            << shown.left << " in " << over.left << ".." << over.right;
        EXPECT_GT(shown.top, over.top);
        EXPECT_LT((shown.top + shown.bottom) / 2, (over.top + over.bottom) / 2);
    };
    for (bool full : {false, true, false}) {
        SCOPED_TRACE(full ? "full screen" : "in a window");
        headless::full_screen(host, full);
        ASSERT_TRUE(headless::wait_idle());
        const BRect over = full ? screen : BRect(50, 50, 849, 649);

        panel->Show();
        ASSERT_TRUE(headless::wait_idle());
        expect_over(frame_of(panel->Window()), over);
        panel->Hide();

        host->PostMessage('alrt');
        BAlert* alert = shown_alert();
        ASSERT_NE(alert, nullptr);
        expect_over(frame_of(alert), over);
        Key(alert, RAW_KEY_ENTER, "\n");
        ASSERT_TRUE(headless::wait_idle());
    }
}

} // namespace

// With a pad: up and down go through the list wherever the focus is, A
// enters a folder and opens a file, Y goes up, B cancels; in a save panel A
// saves under the name it offers.
TEST_F(FilePanelTest, APadGoesThroughTheListOpensAndCancels)
{
    Open(B_OPEN_PANEL, 'rgLO');
    BWindow* w = panel->Window();
    headless::pad(w, B_PAD_MOVE, 4); // sub
    headless::pad(w, B_PAD_A);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(BPath(PanelFolder().c_str()), BPath((dir / "sub").c_str()));
    headless::pad(w, B_PAD_Y);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(BPath(PanelFolder().c_str()), BPath(dir.c_str()));
    headless::pad(w, B_PAD_MOVE, 4); // sub
    headless::pad(w, B_PAD_MOVE, 4); // a.save
    headless::pad(w, B_PAD_MOVE, 0); // sub again
    headless::pad(w, B_PAD_MOVE, 4); // a.save
    headless::pad(w, B_PAD_A);
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_EQ(recorder->Received().size(), 1u);
    entry_ref ref;
    ASSERT_EQ(recorder->Received()[0].FindRef("refs", &ref), B_OK);
    EXPECT_STREQ(ref.name, "a.save");

    panel->Show();
    ASSERT_TRUE(headless::wait_idle());
    headless::pad(w, B_PAD_B);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_FALSE(panel->IsShowing());
    EXPECT_EQ(recorder->Received().size(), 1u);
}

TEST_F(FilePanelTest, APadSavesUnderTheOfferedName)
{
    Open(B_SAVE_PANEL, 'rgSV');
    panel->SetSaveText("offered");
    // The name field has the focus; down goes through the list all the same.
    headless::pad(panel->Window(), B_PAD_MOVE, 4);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_EQ(NameField(), "offered") << "a folder chosen keeps the name";
    // A on the folder goes into it; there nothing is chosen, and A saves.
    headless::pad(panel->Window(), B_PAD_A);
    ASSERT_TRUE(headless::wait_idle());
    EXPECT_TRUE(recorder->Received().empty());
    headless::pad(panel->Window(), B_PAD_A);
    ASSERT_TRUE(headless::wait_idle());
    ASSERT_EQ(recorder->Received().size(), 1u);
    EXPECT_STREQ(recorder->Received()[0].GetString("name", ""), "offered");
    entry_ref folder;
    ASSERT_EQ(recorder->Received()[0].FindRef("directory", &folder), B_OK);
    EXPECT_EQ(BPath(&folder), BPath((dir / "sub").c_str()));
}
