// SPDX-License-Identifier: MIT
#include "platform/interface/Alert.h"

#include "platform/interface/GamePad.h"

#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/Button.h"
#include "platform/interface/Control.h"
#include "platform/kernel/OS.h"
#include "platform/support/String.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kit::look;

namespace {

enum : uint32 { kButtonPressed = '_ALB' };

constexpr float kWidth = 360;
// A text with form feeds is laid in columns side by side, this far apart.
constexpr float kColumnGap = 24;
constexpr float kMargin = 14;
constexpr float kIconSize = 32;
// 14 + 32 + 14 = 60: margin, icon, and a gap before the text.
constexpr float kTextLeft = kMargin + kIconSize + 14;
constexpr float kButtonHeight = 28;
constexpr float kButtonGap = 8;

// Breaks `text` into lines no wider than `width` (words first, characters
// when a single word is too long); "\n" starts a new line.
std::vector<std::string> wrap(const BFont& font, const char* text, float width)
{
    std::vector<std::string> lines;
    std::string para;
    auto flush_paragraph = [&](const std::string& p) {
        std::string line;
        size_t i = 0;
        // The test is <= so that an empty paragraph still makes one pass and yields one empty
        // line; blank lines in the text survive that way.
        while (i <= p.size()) {
            size_t end = p.find(' ', i);
            if (end == std::string::npos)
                end = p.size();
            std::string word = p.substr(i, end - i);
            // A run of spaces gives empty words. Inside a line they put the spaces back; at its
            // start they vanish, because an empty line takes the next word without a space.
            std::string candidate = line.empty() ? word : line + " " + word;
            if (font.StringWidth(candidate.c_str()) <= width) {
                line = candidate;
            } else {
                if (!line.empty())
                    lines.push_back(line);
                line.clear();
                // A word wider than the line is cut between characters.
                while (font.StringWidth(word.c_str()) > width && word.size() > 1) {
                    // Shortens the piece until it fits. A byte of the form 10xxxxxx continues a
                    // UTF-8 character, so the cut backs up past it to the character's first byte.
                    // The cut stays at 1 or more, so each round removes something and the loop
                    // ends even when nothing fits.
                    size_t cut = word.size();
                    while (cut > 1 && font.StringWidth(word.c_str(), int32(cut)) > width) {
                        cut--;
                        while (cut > 1 && (uint8(word[cut]) & 0xC0) == 0x80)
                            cut--;
                    }
                    lines.push_back(word.substr(0, cut));
                    word = word.substr(cut);
                }
                // What is left of the word opens the next line, and later words may still join it.
                line = word;
            }
            i = end + 1;
        }
        lines.push_back(line);
    };
    // The closing zero ends a paragraph just as "\n" does, so null or empty text gives one empty
    // line, and "a\n" gives two lines.
    for (const char* p = text ? text : "";; p++) {
        if (*p == '\n' || *p == '\0') {
            flush_paragraph(para);
            para.clear();
            if (*p == '\0')
                break;
        } else {
            para += *p;
        }
    }
    return lines;
}

} // namespace

// Where Go waits: the alert's thread fills it in and wakes the caller.
struct BAlert::Waiter {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    // Stays -1 when the alert is destroyed without an answer, and Go returns it as it is.
    int32 result = -1;
};

// The alert's background: the icon and the wrapped text.
class BAlert::Content : public BView {
public:
    Content(BRect frame, const char* text, alert_type type)
        : BView(frame, "alert content", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fText(text), fType(type)
    {
        SetViewColor(kPanel);
    }

    // The columns of the text ('\f' between them).
    static std::vector<std::string> Columns(const char* text)
    {
        std::vector<std::string> columns(1);
        for (const char* c = text ? text : ""; *c; c++) {
            if (*c == '\f')
                columns.emplace_back();
            else
                columns.back() += *c;
        }
        return columns;
    }

    void Lay(float width)
    {
        BFont font;
        GetFont(&font);
        const std::vector<std::string> columns = Columns(fText.String());
        const float n = float(columns.size());
        fColumnWidth = std::floor((width - TextLeft() - kMargin - (n - 1) * kColumnGap) / n);
        fLines.clear();
        for (const std::string& column : columns)
            fLines.push_back(wrap(font, column.c_str(), fColumnWidth));
        font_height fh;
        font.GetHeight(&fh);
        fLineHeight = std::ceil(fh.ascent + fh.descent + fh.leading) + 3;
        fAscent = std::ceil(fh.ascent);
    }

    float TextLeft() const { return fType == B_EMPTY_ALERT ? kMargin : kTextLeft; }

    float TextBottom() const
    {
        size_t rows = 0;
        for (const std::vector<std::string>& column : fLines)
            rows = std::max(rows, column.size());
        float text = kMargin + 2 + rows * fLineHeight;
        float icon = fType == B_EMPTY_ALERT ? 0 : kMargin + kIconSize;
        return std::max(text, icon);
    }

    void Draw(BRect) override
    {
        if (fType != B_EMPTY_ALERT)
            DrawIcon(BRect(kMargin, kMargin, kMargin + kIconSize - 1, kMargin + kIconSize - 1));
        SetHighColor(kText);
        SetDrawingMode(B_OP_OVER);
        float x = TextLeft();
        for (const std::vector<std::string>& column : fLines) {
            float y = kMargin + 2 + fAscent;
            for (const std::string& line : column) {
                DrawString(line.c_str(), BPoint(x, y));
                y += fLineHeight;
            }
            x += fColumnWidth + kColumnGap;
        }
        SetDrawingMode(B_OP_COPY);
    }

    const char* Text() const { return fText.String(); }

private:
    void DrawIcon(BRect r)
    {
        rgb_color disc = kAccent;
        if (fType == B_WARNING_ALERT)
            disc = rgb_color {222, 150, 20, 255};
        else if (fType == B_STOP_ALERT)
            disc = rgb_color {204, 52, 44, 255};
        else if (fType == B_IDEA_ALERT)
            disc = rgb_color {60, 160, 90, 255};
        SetHighColor(disc);
        FillEllipse(r);
        SetHighColor(255, 255, 255);
        // Rounded down to a whole pixel: an icon from 14 to 45 has its middle at 29.5, and 29 is
        // used.
        float cx = std::floor(r.left + r.Width() / 2);
        bool info = fType == B_INFO_ALERT || fType == B_IDEA_ALERT;
        if (info) {
            // "i": a dot above a stem.
            FillEllipse(BRect(cx - 2, r.top + 6, cx + 2, r.top + 10));
            FillRect(BRect(cx - 2, r.top + 13, cx + 1, r.bottom - 6));
        } else {
            // "!": a stem above a dot.
            FillRect(BRect(cx - 2, r.top + 6, cx + 1, r.bottom - 13));
            FillEllipse(BRect(cx - 2, r.bottom - 10, cx + 2, r.bottom - 6));
        }
    }

    BString fText;
    alert_type fType;
    std::vector<std::vector<std::string>> fLines; // by column
    float fColumnWidth = 0;
    float fLineHeight = 16;
    float fAscent = 12;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
    const char* button2, button_width width, alert_type type)
    : BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type)
{
}

// The height here is provisional; Init sets the real size once the text is wrapped. fType is set
// before Init runs, which hands it to the content view.
BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
    const char* button2, button_width width, button_spacing spacing, alert_type type)
    : BWindow(BRect(0, 0, kWidth - 1, 99), title ? title : "", B_MODAL_WINDOW,
        B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_CLOSABLE
            | B_ASYNCHRONOUS_CONTROLS),
      fType(type)
{
    const char* labels[3] = {button0, button1, button2};
    Init(text, labels, width, spacing);
}

BAlert::~BAlert()
{
    // An alert that goes away unanswered still releases whoever waits.
    if (fWaiter) {
        // Answer clears fWaiter, so this is reached only while Go still waits. The result is left
        // at -1.
        std::lock_guard<std::mutex> hold(fWaiter->lock);
        fWaiter->done = true;
        fWaiter->answered.notify_all();
    }
    delete fInvoker;
}

void BAlert::Init(
    const char* text, const char* const* labels, button_width width, button_spacing spacing)
{
    // Buttons are taken in order up to the first missing label; an alert has
    // at least one.
    const char* names[3] = {};
    for (int32 i = 0; i < 3 && labels[i]; i++)
        names[fButtonCount++] = labels[i];
    if (fButtonCount == 0)
        names[fButtonCount++] = "OK";

    fContent = new Content(Bounds(), text, fType);
    AddChild(fContent);

    BFont font;
    float widths[3];
    float widest = 0;
    for (int32 i = 0; i < fButtonCount; i++) {
        float label = std::ceil(font.StringWidth(names[i])) + 24;
        widths[i] = width == B_WIDTH_FROM_LABEL ? label : std::max(75.0f, label);
        widest = std::max(widest, widths[i]);
    }
    if (width == B_WIDTH_FROM_WIDEST)
        for (int32 i = 0; i < fButtonCount; i++)
            widths[i] = widest;

    float total = 0;
    for (int32 i = 0; i < fButtonCount; i++)
        total += widths[i] + (i ? kButtonGap : 0);
    if (spacing == B_OFFSET_SPACING && fButtonCount > 1)
        total += 2 * kButtonGap;
    float windowWidth = std::max(kWidth, total + 2 * kMargin + kTextLeft - kMargin);
    // Each column of the text as wide as an alert's one.
    const float columns = float(Content::Columns(text).size());
    if (columns > 1)
        windowWidth = std::max(windowWidth,
            kTextLeft + columns * (kWidth - kTextLeft - kMargin) + (columns - 1) * kColumnGap
                + kMargin);

    fContent->ResizeTo(windowWidth - 1, 99);
    fContent->Lay(windowWidth);
    float buttonTop = std::ceil(fContent->TextBottom()) + 16;
    float windowHeight = buttonTop + kButtonHeight + kMargin;
    ResizeTo(windowWidth - 1, windowHeight - 1);
    fContent->ResizeTo(windowWidth - 1, windowHeight - 1);

    // Right-aligned, the last (default) button rightmost; with offset spacing
    // the first button stands apart on the left.
    float x = windowWidth - kMargin;
    for (int32 i = fButtonCount - 1; i >= 0; i--) {
        BRect frame(x - widths[i], buttonTop, x - 1, buttonTop + kButtonHeight - 1);
        if (spacing == B_OFFSET_SPACING && i == 0 && fButtonCount > 1)
            frame.OffsetTo(kMargin, buttonTop);
        BMessage* message = new BMessage(kButtonPressed);
        message->AddInt32("which", i);
        fButtons[i] = new BButton(frame, "", names[i], message);
        fButtons[i]->SetTarget(this);
        fContent->AddChild(fButtons[i]);
        x -= widths[i] + kButtonGap;
    }
    fButtons[fButtonCount - 1]->MakeDefault(true);
}

BButton* BAlert::ButtonAt(int32 index) const
{
    return index >= 0 && index < fButtonCount ? fButtons[index] : nullptr;
}

void BAlert::SetShortcut(int32 index, char key)
{
    // An index without a button is ignored. A key of 0 removes the shortcut, since DispatchMessage
    // skips zeros.
    if (index >= 0 && index < fButtonCount)
        fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
    return index >= 0 && index < fButtonCount ? fShortcuts[index] : 0;
}

const char* BAlert::Text() const
{
    return fContent->Text();
}

void BAlert::PlaceForCaller()
{
    // Over the window whose thread asks, else over a window of the program.
    BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
    MoveTo(kit::dialog_position(Frame(), caller ? BMessenger(caller) : BMessenger(), this));
}

int32 BAlert::Go()
{
    // Lives on this stack and is reached through fWaiter. It is set before Show, because the alert
    // may be answered from its own thread as soon as it is up.
    Waiter waiter;
    fWaiter = &waiter;
    PlaceForCaller();
    BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
    Show();

    // What the caller drew is on screen while it waits.
    kit::before_blocking();
    // The main thread drives the display; any other thread simply waits.
    bool pump = find_thread(nullptr) == thread_id(getpid()) && !kit::display()->IsHeadless();
    // Declared after waiter, so on return the lock is released before the mutex inside waiter is
    // destroyed.
    std::unique_lock<std::mutex> hold(waiter.lock);
    while (!waiter.done) {
        // The lock is let go during Pump, or Answer could not store its result. The timeout is in
        // microseconds (20 ms); done is read again under the lock after each turn.
        if (pump) {
            hold.unlock();
            kit::display()->Pump(20000);
            hold.lock();
        } else {
            // Waiting releases the lock, and the loop tests done again, so a wake-up without an
            // answer does no harm.
            waiter.answered.wait(hold);
        }
    }
    // The keyboard goes back to the window that asked.
    if (caller && !caller->IsHidden())
        caller->Activate();
    return waiter.result;
}

// Returns at once, before any answer. The alert owns the invoker from here on and deletes it in
// its destructor; with a null one, an answer just closes the alert.
status_t BAlert::Go(BInvoker* invoker)
{
    delete fInvoker;
    fInvoker = invoker;
    PlaceForCaller();
    Show();
    return B_OK;
}

void BAlert::Answer(int32 index)
{
    // Clicks, shortcuts, Enter, Escape and the close box all end up here; the first valid answer
    // counts and later ones do nothing.
    if (fAnswered || index < 0 || index >= fButtonCount)
        return;
    fAnswered = true;
    if (fInvoker) {
        // "which" goes into a copy, so the invoker's own message stays as it was given. An invoker
        // without a message sends nothing.
        BMessage copy(fInvoker->Message() ? *fInvoker->Message() : BMessage());
        copy.AddInt32("which", index);
        if (fInvoker->Message())
            fInvoker->Invoke(&copy);
    }
    // Comes before the waiter is released, so Go hands the keyboard back only after the alert was
    // told to hide.
    Hide();
    if (Waiter* waiter = fWaiter) {
        // Cleared so that the destructor does not reach for a waiter whose Go has already
        // returned.
        fWaiter = nullptr;
        std::lock_guard<std::mutex> hold(waiter->lock);
        waiter->result = index;
        waiter->done = true;
        waiter->answered.notify_all();
        // From here on the waiter may be gone: it is not touched again.
    }
    // Go on the main thread may be inside Pump, which the condition variable does not wake; this
    // does, without sitting out the timeout.
    kit::display()->Wake();
    // Stays last: it ends the window, so no member is to be used after it, and callers return
    // without touching the alert.
    Quit();
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
    // B on a pad takes the way out: the button Escape stands for, else the
    // default one, which is the safe one in this program's questions.
    if (message->what == B_PAD_DOWN && message->GetInt32("button", -1) == B_PAD_B && !fAnswered) {
        int32 which = fButtonCount - 1;
        for (int32 i = 0; i < fButtonCount; i++) {
            if (fShortcuts[i] == B_ESCAPE)
                which = i;
        }
        Answer(which);
        return;
    }
    // Left and right go between the buttons as they stand, from the default
    // one (the last) when none has the focus yet.
    if (message->what == B_PAD_DOWN && message->GetInt32("button", -1) == B_PAD_MOVE && !fAnswered
        && fButtonCount > 0) {
        const int32 dir = message->GetInt32("direction", -1);
        if (dir == 2 || dir == 6) {
            int32 at = fButtonCount - 1;
            for (int32 i = 0; i < fButtonCount; i++)
                if (CurrentFocus() == fButtons[i])
                    at = i;
            at = dir == 6 ? std::max(int32(0), at - 1) : std::min(fButtonCount - 1, at + 1);
            fButtons[at]->MakeFocus(true);
            return;
        }
    }
    if (message->what == B_KEY_DOWN && !fAnswered) {
        const char* bytes = nullptr;
        int32 mods = 0;
        message->FindInt32("modifiers", &mods);
        if (message->FindString("bytes", &bytes) == B_OK && bytes && bytes[0] && !bytes[1]
            && (mods & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
            char c = bytes[0];
            for (int32 i = 0; i < fButtonCount; i++) {
                if (fShortcuts[i] && fShortcuts[i] == c) {
                    Answer(i);
                    return;
                }
            }
            if (c == B_ENTER) {
                // The default button, unless the focus is on another button.
                int32 which = fButtonCount - 1;
                for (int32 i = 0; i < fButtonCount; i++)
                    if (CurrentFocus() == fButtons[i])
                        which = i;
                Answer(which);
                return;
            }
            if (c == B_ESCAPE && fButtonCount == 1) {
                Answer(0);
                return;
            }
        }
    }
    BWindow::DispatchMessage(message, handler);
}

void BAlert::MessageReceived(BMessage* message)
{
    if (message->what == kButtonPressed) {
        // Without a "which" the index stays -1, which Answer turns down.
        int32 which = -1;
        message->FindInt32("which", &which);
        Answer(which);
        return;
    }
    BWindow::MessageReceived(message);
}

bool BAlert::QuitRequested()
{
    // The close box (a request handled in the alert's own thread) answers
    // like Escape when there is only one button, and is ignored otherwise.
    // The application quitting asks from its own thread: the alert goes, and
    // a waiting Go answers -1.
    if (find_thread(nullptr) != Thread())
        return true;
    if (fButtonCount == 1 && !fAnswered)
        Answer(0);
    // Refused even after an answer, because Answer has already called Quit itself.
    return false;
}
