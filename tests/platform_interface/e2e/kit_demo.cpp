// SPDX-License-Identifier: MIT
// A small program for the end-to-end test of the kit on a real display: a
// window with a text field and a button. Pressing the button prints the field's
// text; the test drives it with real X input and looks at a screenshot.
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"

#include "platform/interface/Bitmap.h"

#include <cstdio>

namespace {

// A square that starts a drag of a yellow picture when pressed, and prints
// the reply its drop gets.
class DragSource : public BView {
public:
    DragSource(BRect frame) : BView(frame, "source", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(220, 40, 40);
    }
    void MouseDown(BPoint where) override
    {
        BMessage drag('doMG');
        drag.AddInt32("type", 1);
        BBitmap* picture = new BBitmap(BRect(0, 0, 19, 19), B_RGBA32);
        uint32* p = static_cast<uint32*>(picture->Bits());
        for (int32 i = 0; i < 400; i++)
            p[i] = 0xFFFFE000u; // opaque yellow
        DragMessage(&drag, picture, B_OP_ALPHA, BPoint(10, 10), this);
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->IsReply()) {
            printf("reply: %d\n", int(message->GetInt32("type", -1)));
            fflush(stdout);
            return;
        }
        BView::MessageReceived(message);
    }
};

// Prints what is dropped on it, and answers.
class DropTarget : public BView {
public:
    DropTarget(BRect frame) : BView(frame, "target", B_FOLLOW_NONE, B_WILL_DRAW)
    {
        SetViewColor(40, 160, 40);
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->WasDropped()) {
            printf("dropped: %d\n", int(message->GetInt32("type", -1)));
            fflush(stdout);
            BMessage reply('doMG');
            reply.AddInt32("type", 2);
            message->SendReply(&reply);
            return;
        }
        BView::MessageReceived(message);
    }
};

// A second window with one default button that hides it: it takes the
// keyboard when shown and hands it back when hidden.
class PanelWindow : public BWindow {
public:
    PanelWindow()
        : BWindow(BRect(500, 400, 659, 459), "Kit panel", B_TITLED_WINDOW, B_NOT_RESIZABLE)
    {
        BButton* close
            = new BButton(BRect(10, 10, 110, 40), "close", "Close", new BMessage('clos'));
        AddChild(close);
        close->MakeDefault(true);
    }
    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'clos') {
            printf("panel closed\n");
            fflush(stdout);
            Hide();
            return;
        }
        BWindow::MessageReceived(message);
    }
};

class DemoWindow : public BWindow {
public:
    DemoWindow() : BWindow(BRect(50, 50, 369, 169), "Kit test", B_TITLED_WINDOW, B_NOT_RESIZABLE)
    {
        BView* back = new BView(Bounds(), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        back->SetViewColor(40, 90, 160);
        AddChild(back);
        fName = new BTextControl(BRect(10, 10, 300, 35), "name", "Name", "", nullptr);
        back->AddChild(fName);
        BButton* ok = new BButton(BRect(10, 60, 110, 90), "ok", "OK", new BMessage('okay'));
        back->AddChild(ok);
        ok->MakeDefault(true);
        back->AddChild(new DragSource(BRect(150, 60, 181, 91)));
        back->AddChild(new DropTarget(BRect(250, 60, 299, 109)));
        fName->MakeFocus(true);
        AddShortcut('p', 0, new BMessage('panl'));
        AddShortcut('a', 0, new BMessage('alrt'));
        fPanel = new PanelWindow();
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'okay') {
            printf("pressed: %s\n", fName->Text());
            fflush(stdout);
            return;
        }
        if (message->what == 'alrt') {
            // No title of its own: the title bar names the program.
            BAlert* alert = new BAlert(
                "", "Waiting for you", "Ok", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
            alert->Go(new BInvoker(new BMessage('aans'), this));
            return;
        }
        if (message->what == 'aans') {
            printf("alert answered\n");
            fflush(stdout);
            return;
        }
        if (message->what == 'panl') {
            if (fPanel->Lock()) {
                if (fPanel->IsHidden())
                    fPanel->Show();
                fPanel->Unlock();
            }
            return;
        }
        BWindow::MessageReceived(message);
    }

    bool QuitRequested() override
    {
        be_app_messenger.SendMessage(B_QUIT_REQUESTED);
        return true;
    }

private:
    BTextControl* fName;
    PanelWindow* fPanel;
};

} // namespace

int main()
{
    BApplication app("application/x-vnd.drekmor-kit-demo");
    // A 16 × 16 icon of four coloured quarters.
    BBitmap icon(BRect(0, 0, 15, 15), B_RGBA32);
    uint32* p = static_cast<uint32*>(icon.Bits());
    for (int32 i = 0; i < 256; i++)
        p[i] = (i % 16 < 8) == (i / 16 < 8) ? 0xFFC02020u : 0xFF2040C0u;
    kit::display()->SetIcon(&icon);
    (new DemoWindow())->Show();
    app.Run();
    printf("quit\n");
    return 0;
}
