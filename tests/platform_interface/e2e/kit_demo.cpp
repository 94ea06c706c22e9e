// A small program for the end-to-end test of the kit on a real display: a
// window with a text field and a button. Pressing the button prints the field's
// text; the test drives it with real X input and looks at a screenshot.
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/Window.h"

#include <cstdio>

namespace {

class DemoWindow : public BWindow {
public:
    DemoWindow()
        : BWindow(BRect(50, 50, 369, 169), "Kit test", B_TITLED_WINDOW, B_NOT_RESIZABLE)
    {
        BView* back = new BView(Bounds(), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
        back->SetViewColor(40, 90, 160);
        AddChild(back);
        fName = new BTextControl(BRect(10, 10, 300, 35), "name", "Name", "", nullptr);
        back->AddChild(fName);
        BButton* ok = new BButton(BRect(10, 60, 110, 90), "ok", "OK", new BMessage('okay'));
        back->AddChild(ok);
        ok->MakeDefault(true);
        fName->MakeFocus(true);
    }

    void MessageReceived(BMessage* message) override
    {
        if (message->what == 'okay') {
            printf("pressed: %s\n", fName->Text());
            fflush(stdout);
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
};

} // namespace

int main()
{
    BApplication app("application/x-vnd.drekmor-kit-demo");
    (new DemoWindow())->Show();
    app.Run();
    printf("quit\n");
    return 0;
}
