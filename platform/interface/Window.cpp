// SPDX-License-Identifier: MIT
#include "platform/interface/Window.h"

#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/display/Scaling.h"
#include "platform/interface/Button.h"
#include "platform/interface/GamePad.h"
#include "platform/interface/ListView.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/View.h"
#include "platform/interface/WindowList.h"
#include "platform/kernel/OS.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A fresh window shows the panel grey until its views have drawn.
constexpr uint32 kFreshPixel = 0xFFD8D8D8u;
// Content sizes are cut to this, so a wild frame cannot ask for gigabytes.
constexpr double kMaxSide = 4096;
// Command is left out because _HandleKeyDown demands it before it looks for a shortcut. Passing it
// to AddShortcut or RemoveShortcut changes nothing, as the mask drops it.
constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY;
// The longest a frame waits for the window's queue to empty.
constexpr bigtime_t kLongestHold = 50000;

// The lists are never destroyed: a window thread may still be ending while
// the process exits (the application joins them; a program without one may not).
std::mutex& list_lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Callers hold list_lock for as long as they use the returned reference; windows are added and
// removed under that lock from different threads.
std::vector<BWindow*>& list()
{
    static auto* windows = new std::vector<BWindow*>;
    return *windows;
}

// Threads whose window is being destroyed on them, for the application to
// join at its end.
std::vector<thread_id>& ended_threads()
{
    static auto* threads = new std::vector<thread_id>;
    return *threads;
}

// Turns a rectangle's extent into a count of pixels. Edges are inclusive, so the count is one more
// than the rounded extent: 99 gives 100, 99.4 gives 100 and 99.6 gives 101. Results stop at 4096.
int32 side(float extent)
{
    // The self-comparison catches NaN, which must not reach the integer cast. NaN and negative
    // extents become one pixel, so the frame buffer is never empty.
    if (!(extent == extent) || extent < 0)
        return 1;
    double v = std::floor(double(extent) + 0.5) + 1;
    return int32(std::min(v, kMaxSide));
}

} // namespace

namespace kit {

std::vector<BMessenger> window_messengers()
{
    std::lock_guard<std::mutex> lock(list_lock());
    std::vector<BMessenger> out;
    // The messengers are made while the lock is held: a window's destructor needs the same lock to
    // leave the list, so it cannot get past that step while its messenger is being built.
    for (BWindow* w : list())
        out.emplace_back(w);
    return out;
}

int32 count_windows()
{
    std::lock_guard<std::mutex> lock(list_lock());
    return int32(list().size());
}

BWindow* window_at(int32 index)
{
    std::lock_guard<std::mutex> lock(list_lock());
    if (index < 0 || index >= int32(list().size()))
        return nullptr;
    return list()[size_t(index)];
}

std::vector<thread_id> take_ended_window_threads()
{
    std::lock_guard<std::mutex> lock(list_lock());
    std::vector<thread_id> threads;
    // The swap empties the shared list in the same locked step, so a thread id is handed out once
    // and is not joined a second time.
    threads.swap(ended_threads());
    return threads;
}

} // namespace kit

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title), fType(type), fFlags(flags), fWorkspaces(workspace), fFrame(frame)
{
    fTitle = strdup(title ? title : "");
    fWidth = side(frame.Width());
    fHeight = side(frame.Height());
    // The frame is rebuilt from the pixel counts so that it agrees with the buffer even when
    // side() rounded or cut the request. A requested width of 5000 becomes 4096 pixels, and right
    // ends up at left + 4095.
    fFrame.right = fFrame.left + float(fWidth - 1);
    fFrame.bottom = fFrame.top + float(fHeight - 1);
    fPixels.assign(size_t(fWidth) * size_t(fHeight), kFreshPixel);

    fTop = new BView(Bounds(), "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    fTop->fIsTop = true;
    fTop->SetViewColor(216, 216, 216);
    fTop->_SetWindowOrigin();
    fTop->_Attach(this);

    fPeer = std::make_unique<kit::DisplayWindow>(this, fFrame, fTitle);

    // The desktop's usual key: command + Q quits the application.
    fShortcuts.push_back(Shortcut {'q', 0, new BMessage(B_QUIT_REQUESTED), nullptr, true});

    // Joining the list comes last, so a thread that walks it does not meet a BWindow whose root
    // view, pixels or peer are still unset.
    std::lock_guard<std::mutex> lock(list_lock());
    list().push_back(this);
}

BWindow::~BWindow()
{
    {
        std::lock_guard<std::mutex> lock(list_lock());
        list().erase(std::remove(list().begin(), list().end(), this), list().end());
        // In the same step, so the application never sees the window in
        // neither list while its thread still runs.
        if (Thread() == find_thread(nullptr))
            ended_threads().push_back(Thread());
    }
    if (fPeer)
        fPeer->SetShown(false);
    // Views are told they leave the window before they are destroyed.
    while (fTop->CountChildren() > 0) {
        // The last child is looked up afresh on every turn, because the hooks run by RemoveChild
        // may themselves change the list. RemoveChild detaches but does not destroy, hence the
        // separate delete.
        BView* child = fTop->fChildren.back();
        fTop->RemoveChild(child);
        delete child;
    }
    fTop->_Detach();
    delete fTop;
    fTop = nullptr;
    for (Shortcut& s : fShortcuts)
        delete s.message;
    fPeer.reset();
    free(fTitle);
}

// Showing --------------------------------------------------------------------

void BWindow::Show()
{
    if (!IsRunning())
        Run();
    // The level counts nested hides, and the window is on screen only when a call brings it to
    // exactly 0. At level 2 the first Show leaves it hidden at 1 and the second reveals it. The
    // whole area is marked for repaint before the peer shows it.
    if (--fShowLevel == 0) {
        _Invalidate(Bounds());
        fPeer->SetShown(true);
    }
}

// Only the step from 0 to 1 reaches the peer; further calls just raise the level, and each one
// needs its own Show to undo it.
void BWindow::Hide()
{
    if (fShowLevel++ == 0)
        fPeer->SetShown(false);
}

bool BWindow::IsHidden() const
{
    return fShowLevel.load() > 0;
}

void BWindow::Minimize(bool minimize)
{
    if (minimize)
        Hide();
    else
        Show();
}

// Deactivating is not something a window does by itself here, so false is ignored. A hidden window
// gets a single Show, which reveals it only if its level was 1. fActive is left alone: it changes
// when B_WINDOW_ACTIVATED arrives.
void BWindow::Activate(bool active)
{
    if (!active)
        return;
    if (IsHidden())
        Show();
    // Without a window manager nobody else would hand the keyboard over.
    if (fPeer)
        fPeer->Activate();
}

bool BWindow::IsActive() const
{
    return fActive;
}

// The tree ---------------------------------------------------------------------

void BWindow::AddChild(BView* child, BView* before)
{
    fTop->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
    return fTop->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
    return fTop->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
    return fTop->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
    return fTop->FindView(name);
}

// Takes window coordinates. A hit on the root view counts as no hit, so callers get null over bare
// window area and never see the root.
BView* BWindow::FindView(BPoint where) const
{
    BView* hit = fTop->_ViewAt(where);
    return hit == fTop ? nullptr : hit;
}

// fFocus changes before the old view hears of it, so code in its MakeFocus(false) already finds
// the new focus. The new view is not notified here.
void BWindow::_SetFocus(BView* view)
{
    BView* old = fFocus;
    fFocus = view;
    if (old && old != view)
        old->MakeFocus(false);
}

// Every pointer through which the window routes input must be dropped here, or later keys and
// mouse messages would go to a view that has left. _HandleMouse also relies on fHoverView being
// cleared while it is calling handlers.
void BWindow::_ViewDetached(BView* view)
{
    if (fFocus == view)
        _SetFocus(nullptr);
    if (fMouseView == view)
        fMouseView = nullptr;
    if (fHoverView == view)
        fHoverView = nullptr;
    if (fDefaultButtonView == view) {
        fDefaultButtonView = nullptr;
        fDefaultButton = nullptr;
    }
}

void BWindow::_SetDefaultButton(BButton* button, BView* view)
{
    BView* old = fDefaultButtonView;
    fDefaultButton = button;
    fDefaultButtonView = view;
    // Both buttons redraw: the default one wears a frame.
    if (old && old != view)
        old->Invalidate();
    if (view)
        view->Invalidate();
}

bool BWindow::_IsAttached(BHandler* handler) const
{
    return handler == this || (handler && handler->Looper() == this);
}

// Shortcuts ---------------------------------------------------------------------

void BWindow::AddShortcut(uint32 key, uint32 mods, BMessage* message, BHandler* target)
{
    if (!message)
        return;
    key = uint32(tolower(int(key & 0xFF)));
    mods &= kShortcutModifiers;
    RemoveShortcut(key, mods);
    fShortcuts.push_back(Shortcut {key, mods, message, target, false});
}

void BWindow::RemoveShortcut(uint32 key, uint32 mods)
{
    key = uint32(tolower(int(key & 0xFF)));
    mods &= kShortcutModifiers;
    for (auto it = fShortcuts.begin(); it != fShortcuts.end(); ++it) {
        if (it->key == key && it->modifiers == mods) {
            delete it->message;
            fShortcuts.erase(it);
            return;
        }
    }
}

bool BWindow::HasShortcut(uint32 key, uint32 mods) const
{
    key = uint32(tolower(int(key & 0xFF)));
    mods &= kShortcutModifiers;
    for (const Shortcut& s : fShortcuts) {
        if (s.key == key && s.modifiers == mods)
            return true;
    }
    return false;
}

// Returns true when the key was consumed. Modifiers have to match exactly: command + shift + Q
// becomes 'q' with B_SHIFT_KEY, so the built-in entry, which has no extra modifiers, does not
// answer it.
bool BWindow::_HandleShortcut(BMessage* message)
{
    int32 mods = 0;
    message->FindInt32("modifiers", &mods);
    const char* bytes = "";
    message->FindString("bytes", &bytes);
    int32 rawChar = 0;
    uint32 key = uint8(bytes[0]);
    if (message->FindInt32("raw_char", &rawChar) == B_OK && rawChar > 0 && rawChar < 128)
        key = uint32(rawChar);
    // Only plain ASCII can be a shortcut. An empty string leaves key at 0, and bytes from 128 up
    // belong to multi-byte characters.
    if (key == 0 || key >= 128)
        return false;
    key = uint32(tolower(int(key)));
    uint32 extra = uint32(mods) & kShortcutModifiers;
    // The newest shortcut of a key wins over the built-in ones.
    for (auto it = fShortcuts.rbegin(); it != fShortcuts.rend(); ++it) {
        if (it->key != key || it->modifiers != extra)
            continue;
        if (it->toApplication)
            be_app_messenger.SendMessage(it->message);
        else if (!it->target || it->target == this)
            PostMessage(it->message, this);
        else if (_IsAttached(it->target))
            PostMessage(it->message, it->target);
        // A match counts as handled even if its target is no longer attached to this window:
        // nothing is sent then, and the key does not go on to the focus view.
        return true;
    }
    return false;
}

// Messages -----------------------------------------------------------------------

void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
    if (!message)
        return;
    bool mine = target == nullptr || target == this;
    if (mine && message->WasDropped()) {
        _HandleDrop(message);
    } else if (mine) {
        switch (message->what) {
        case B_KEY_DOWN:
            _HandleKeyDown(message);
            break;
        case B_KEY_UP:
            _HandleKeyUp(message);
            break;
        case B_UNMAPPED_KEY_DOWN:
        case B_UNMAPPED_KEY_UP:
        case B_MODIFIERS_CHANGED:
            if (fFocus)
                fFocus->MessageReceived(message);
            else
                MessageReceived(message);
            break;
        case B_MOUSE_DOWN:
        case B_MOUSE_UP:
        case B_MOUSE_MOVED:
            _HandleMouse(message);
            break;
        case B_PAD_DOWN:
            _HandlePad(message);
            break;
        case B_PAD_UP:
        case B_PAD_CONNECTED:
        case B_PAD_DISCONNECTED:
            break;
        case B_MOUSE_WHEEL_CHANGED: {
            BView* view = fHoverView ? fHoverView : fFocus;
            if (view)
                view->MessageReceived(message);
            break;
        }
        case B_VIEW_UPDATE:
            _Update();
            break;
        case B_QUIT_NOW:
            Quit();
            break;
        case B_WINDOW_ACTIVATED: {
            bool active = false;
            message->FindBool("active", &active);
            if (active != fActive) {
                fActive = active;
                WindowActivated(active);
            }
            break;
        }
        case B_WINDOW_MOVED: {
            BPoint where;
            if (message->FindPoint("where", &where) == B_OK && where != fFrame.LeftTop()) {
                fFrame.OffsetTo(where);
                fPeer->SetFrame(fFrame);
                FrameMoved(where);
            }
            break;
        }
        case B_ZOOM: {
            BPoint origin = fFrame.LeftTop();
            float w = fFrame.Width(), h = fFrame.Height();
            message->FindPoint("origin", &origin);
            message->FindFloat("width", &w);
            message->FindFloat("height", &h);
            Zoom(origin, w, h);
            break;
        }
        default:
            BLooper::DispatchMessage(message, target);
            break;
        }
    } else {
        BLooper::DispatchMessage(message, target);
    }
    // What a handler drew outside an update goes out with the rest of the turn.
    if (!fChanged.IsEmpty())
        Flush();
}

// Publishes directly instead of through Flush, which could hold the frame back again although no
// further message is there to release it.
void BWindow::QueueDrained()
{
    _Publish();
}

void BWindow::WillBlock()
{
    // Whatever way the message took to its handler (a subclass may hand it
    // on itself), what was drawn is seen while the thread sleeps.
    _Publish();
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

bool BWindow::QuitRequested()
{
    return BLooper::QuitRequested();
}

void BWindow::Quit()
{
    if (fPeer)
        fPeer->SetShown(false);
    BLooper::Quit();
}

void BWindow::Zoom(BPoint origin, float width, float height)
{
    MoveTo(origin);
    ResizeTo(width, height);
}

void BWindow::FrameMoved(BPoint)
{
}
void BWindow::FrameResized(float, float)
{
}

// Reaches every view below the root with an explicit stack. A view's children are read after its
// own hook has run, so children added in the hook are told as well. An override that does not call
// this version keeps the news from the views.
void BWindow::WindowActivated(bool active)
{
    std::vector<BView*> stack(fTop->fChildren.begin(), fTop->fChildren.end());
    while (!stack.empty()) {
        BView* v = stack.back();
        stack.pop_back();
        v->WindowActivated(active);
        stack.insert(stack.end(), v->fChildren.begin(), v->fChildren.end());
    }
}

// The order decides who gets a key: shortcuts first, then Tab navigation, then the default button,
// and the focus view last. A command key that matches no shortcut falls through to the later
// steps.
void BWindow::_HandleKeyDown(BMessage* message)
{
    int32 mods = int32(modifiers());
    message->FindInt32("modifiers", &mods);
    const char* bytes = "";
    message->FindString("bytes", &bytes);
    int32 length = int32(strlen(bytes));
    if ((uint32(mods) & B_COMMAND_KEY) && _HandleShortcut(message))
        return;
    if (bytes[0] == B_TAB && !(uint32(mods) & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
        && _HandleTab(uint32(mods)))
        return;
    // Enter presses the default button wherever the focus is, except in an
    // open menu, where it chooses the item.
    bool focusTakesEnter = dynamic_cast<BMenu*>(fFocus) != nullptr;
    if (bytes[0] == B_ENTER && length == 1 && fDefaultButtonView && !fDefaultButtonView->IsHidden()
        && !focusTakesEnter) {
        fDefaultButtonView->KeyDown(bytes, length);
        return;
    }
    if (fFocus)
        fFocus->KeyDown(bytes, length);
}

void BWindow::_HandleKeyUp(BMessage* message)
{
    const char* bytes = "";
    message->FindString("bytes", &bytes);
    if (fFocus)
        fFocus->KeyUp(bytes, int32(strlen(bytes)));
}

bool BWindow::_HandleTab(uint32 mods)
{
    std::vector<BView*> order;
    std::vector<BView*> stack(fTop->fChildren.rbegin(), fTop->fChildren.rend());
    while (!stack.empty()) {
        BView* v = stack.back();
        stack.pop_back();
        if (v->fHideLevel > 0)
            continue;
        if (v->Flags() & B_NAVIGABLE)
            order.push_back(v);
        stack.insert(stack.end(), v->fChildren.rbegin(), v->fChildren.rend());
    }
    if (order.empty())
        return false;
    auto it = std::find(order.begin(), order.end(), fFocus);
    const size_t n = order.size();
    const bool back = (mods & B_SHIFT_KEY) != 0;
    size_t next;
    if (it == order.end())
        next = back ? n - 1 : 0;
    else
        next = (size_t(it - order.begin()) + (back ? n - 1 : 1)) % n;
    // A disabled control refuses the focus: the one after it takes it.
    for (size_t tried = 0; tried < n; tried++) {
        order[next]->MakeFocus(true);
        if (fFocus == order[next])
            break;
        next = (next + (back ? n - 1 : 1)) % n;
    }
    return true;
}

void BWindow::_DispatchKey(int32 raw, char byte)
{
    const char bytes[2] = {byte, 0};
    BMessage key(B_KEY_DOWN);
    key.AddInt64("when", system_time());
    key.AddInt32("key", raw);
    key.AddInt32("modifiers", 0);
    key.AddString("bytes", bytes);
    key.AddInt32("raw_char", uint8(byte));
    key.AddInt8("byte", int8(byte));
    // The window's own DispatchMessage: an alert or a panel answers its keys there.
    DispatchMessage(&key, nullptr);
}

void BWindow::_HandlePad(BMessage* message)
{
    int32 button = -1;
    message->FindInt32("button", &button);
    BMenu* openMenu = dynamic_cast<BMenu*>(fFocus);
    if (openMenu && !openMenu->IsOpen())
        openMenu = nullptr;
    switch (button) {
    case B_PAD_MOVE: {
        int32 dir = -1;
        message->FindInt32("direction", &dir);
        // Diagonals count as their up or down part: lists and fields go by rows.
        const bool upward = dir == 0 || dir == 1 || dir == 7;
        const bool downward = dir == 3 || dir == 4 || dir == 5;
        if (upward || downward) {
            // A list, an open menu or a view that is no stop of the focus (a
            // text to scroll) takes the rows; elsewhere they go from control
            // to control, as on a console's settings screen.
            const bool rows = fFocus
                && (openMenu || dynamic_cast<kit::ListView*>(fFocus)
                    || !(fFocus->Flags() & B_NAVIGABLE));
            if (rows)
                _DispatchKey(
                    upward ? RAW_KEY_UP : RAW_KEY_DOWN, char(upward ? B_UP_ARROW : B_DOWN_ARROW));
            else
                _HandleTab(upward ? uint32(B_SHIFT_KEY) : 0u);
        } else if (dir == 2 || dir == 6) {
            if (openMenu)
                return;
            // Left and right change a field's choice, elsewhere the focus.
            if (dynamic_cast<BMenuField*>(fFocus))
                _DispatchKey(dir == 6 ? RAW_KEY_UP : RAW_KEY_DOWN,
                    char(dir == 6 ? B_UP_ARROW : B_DOWN_ARROW));
            else if (!_HandleTab(dir == 6 ? uint32(B_SHIFT_KEY) : 0u) && fFocus)
                _DispatchKey(dir == 6 ? RAW_KEY_LEFT : RAW_KEY_RIGHT,
                    char(dir == 6 ? B_LEFT_ARROW : B_RIGHT_ARROW));
        }
        break;
    }
    case B_PAD_A:
        // A presses what has the focus: a button, a field's list; else Enter.
        if (!openMenu && fFocus
            && (dynamic_cast<BButton*>(fFocus) || dynamic_cast<BMenuField*>(fFocus))) {
            const char space[2] = {char(B_SPACE), 0};
            fFocus->KeyDown(space, 1);
        } else {
            _DispatchKey(RAW_KEY_ENTER, char(B_ENTER));
        }
        break;
    case B_PAD_B:
        _DispatchKey(RAW_KEY_ESCAPE, char(B_ESCAPE));
        break;
    case B_PAD_START:
        _DispatchKey(RAW_KEY_ENTER, char(B_ENTER));
        break;
    default:
        break;
    }
}

void BWindow::_HandleMouse(BMessage* message)
{
    BPoint where;
    message->FindPoint("where", &where);
    int32 buttons = 0;
    message->FindInt32("buttons", &buttons);
    fLastWhere = where;
    fLastButtons = uint32(buttons);
    // Points at the message being handled and is valid only during this call, so it must be
    // cleared before returning.
    fCurrentMouse = message;
    switch (message->what) {
    case B_MOUSE_DOWN: {
        BView* view = FindView(where);
        fMouseView = view;
        if (view)
            view->MouseDown(view->ConvertFromWindow(where));
        break;
    }
    case B_MOUSE_UP: {
        // The release goes to the view that took the press, even if the pointer has since left it,
        // so presses and releases stay paired. fMouseView is cleared before the call, so the
        // handler already finds the press finished.
        BView* view = fMouseView ? fMouseView : FindView(where);
        fMouseView = nullptr;
        if (view)
            view->MouseUp(view->ConvertFromWindow(where));
        break;
    }
    default: {
        BMessage dragged;
        const BMessage* drag
            = message->FindMessage("be:drag_message", &dragged) == B_OK ? &dragged : nullptr;
        BView* hover = FindView(where);
        if (hover != fHoverView) {
            BView* old = fHoverView;
            fHoverView = hover;
            if (old)
                old->MouseMoved(old->ConvertFromWindow(where), B_EXITED_VIEW, drag);
            // The old view's handler may have removed the new one from the window. _ViewDetached
            // then clears fHoverView, and this second comparison prevents a call to the departed
            // view.
            if (hover && hover == fHoverView)
                hover->MouseMoved(hover->ConvertFromWindow(where), B_ENTERED_VIEW, drag);
        } else if (hover) {
            hover->MouseMoved(hover->ConvertFromWindow(where), B_INSIDE_VIEW, drag);
        }
        // The view that took the press follows the pointer wherever it goes.
        if (fMouseView && fMouseView != fHoverView && buttons) {
            BPoint local = fMouseView->ConvertFromWindow(where);
            fMouseView->MouseMoved(
                local, fMouseView->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, drag);
        }
        break;
    }
    }
    fCurrentMouse = nullptr;
}

void BWindow::_HandleDrop(BMessage* message)
{
    // The drop point is in screen coordinates: with the frame at (100, 50), a drop at (130, 90) is
    // (30, 40) in the window. The message itself is passed on unconverted.
    BPoint where = message->DropPoint() - fFrame.LeftTop();
    if (BView* view = FindView(where))
        view->MessageReceived(message);
    else
        MessageReceived(message);
}

// Geometry ----------------------------------------------------------------------

BRect BWindow::Frame() const
{
    return fFrame;
}

BRect BWindow::Bounds() const
{
    return BRect(0, 0, float(fWidth - 1), float(fHeight - 1));
}

void BWindow::MoveTo(BPoint where)
{
    if (where == fFrame.LeftTop())
        return;
    fFrame.OffsetTo(where);
    fPeer->SetFrame(fFrame);
    FrameMoved(where);
}

void BWindow::MoveBy(float dx, float dy)
{
    MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

// Replaces the buffer, then resizes the view tree, then repaints everything. The new size must be
// in place before fTop is resized, since invalidations made on the way are cut to Bounds().
// FrameResized comes last and sees the finished state.
void BWindow::ResizeTo(float width, float height)
{
    int32 w = side(width), h = side(height);
    if (w == fWidth && h == fHeight)
        return;
    _BeginDrawing();
    std::vector<uint32> pixels(size_t(w) * size_t(h), kFreshPixel);
    // Rows are copied one by one because the two buffers differ in row length. Going from 100x50
    // to 120x40 copies 40 rows of 100 pixels at 4 bytes each, and the 20 new columns stay grey
    // until drawn.
    for (int32 y = 0; y < std::min(h, fHeight); y++)
        memcpy(pixels.data() + size_t(y) * size_t(w), fPixels.data() + size_t(y) * size_t(fWidth),
            size_t(std::min(w, fWidth)) * 4);
    fPixels.swap(pixels);
    fWidth = w;
    fHeight = h;
    fFrame.right = fFrame.left + float(w - 1);
    fFrame.bottom = fFrame.top + float(h - 1);
    fTop->ResizeTo(float(w - 1), float(h - 1));
    {
        std::lock_guard<std::mutex> lock(fDirtyLock);
        fDirty.ClipTo(Bounds());
    }
    _Invalidate(Bounds());
    fPeer->SetFrame(fFrame);
    FrameResized(float(w - 1), float(h - 1));
}

void BWindow::ResizeBy(float dw, float dh)
{
    ResizeTo(fFrame.Width() + dw, fFrame.Height() + dh);
}

void BWindow::SetSizeLimits(float, float, float, float)
{
}

void BWindow::SetOpeningSize(int32 width, int32 height)
{
    if (kit::asked_factor() > 0 || width <= 0 || height <= 0)
        return;
    BRect screen = kit::display()->ScreenFrame();
    // Never larger than the screen holds now: the last one may have been larger.
    width = std::min(width, int32(screen.Width()) + 1);
    height = std::min(height, int32(screen.Height()) + 1);
    kit::FramePlacement shown = kit::place_frame(fWidth, fHeight, width, height);
    fPeer->SetOpeningSize(width, height);
    kit::display()->SetFactor(shown.Factor());
}

bool BWindow::OwnSize(int32* width, int32* height) const
{
    return fPeer->OwnSize(width, height);
}

void BWindow::CenterOnScreen()
{
    // Centred as it is shown: at the factor every window opens at.
    BRect screen = kit::display()->ScreenFrame();
    double factor = kit::display()->Factor();
    float w = float(kit::scaled_side(fWidth, factor)), h = float(kit::scaled_side(fHeight, factor));
    float x = screen.left + std::floor((screen.Width() + 1 - w) / 2);
    float y = screen.top + std::floor((screen.Height() + 1 - h) / 2);
    MoveTo(std::max(screen.left, x), std::max(screen.top, y));
}

const char* BWindow::Title() const
{
    return fTitle;
}

void BWindow::SetTitle(const char* title)
{
    free(fTitle);
    fTitle = strdup(title ? title : "");
    SetName(fTitle);
    fPeer->SetTitle(fTitle);
}

// Updates -----------------------------------------------------------------------

void BWindow::_Invalidate(BRect rect)
{
    rect = rect & Bounds();
    if (!rect.IsValid())
        return;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(fDirtyLock);
        fDirty.Add(rect);
        if (!fUpdatePosted && fUpdatesDisabled == 0) {
            fUpdatePosted = true;
            post = true;
        }
    }
    if (post)
        PostMessage(B_VIEW_UPDATE, this);
}

void BWindow::DisableUpdates()
{
    std::lock_guard<std::mutex> lock(fDirtyLock);
    fUpdatesDisabled++;
}

void BWindow::EnableUpdates()
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(fDirtyLock);
        // Disabling nests, and only the call that lifts the last level may post. A surplus call at
        // 0 is ignored, so the count cannot go negative.
        if (fUpdatesDisabled > 0 && --fUpdatesDisabled == 0 && !fDirty.IsEmpty()
            && !fUpdatePosted) {
            fUpdatePosted = true;
            post = true;
        }
    }
    if (post)
        PostMessage(B_VIEW_UPDATE, this);
}

bool BWindow::NeedsUpdate() const
{
    std::lock_guard<std::mutex> lock(fDirtyLock);
    return !fDirty.IsEmpty();
}

void BWindow::UpdateIfNeeded()
{
    _Update();
}

void BWindow::_Update()
{
    kit::RectList dirty;
    {
        std::lock_guard<std::mutex> lock(fDirtyLock);
        // Cleared even when updates are disabled. This message is used up, and with the flag still
        // set neither EnableUpdates nor _Invalidate would ever post another.
        fUpdatePosted = false;
        if (fUpdatesDisabled > 0)
            return;
        // The area is taken and cleared before drawing, so whatever a view invalidates in its Draw
        // is collected for a new update and not lost.
        dirty = fDirty;
        fDirty.Clear();
    }
    if (dirty.IsEmpty())
        return;
    fInUpdate = true;
    _DrawTop(dirty);
    fInUpdate = false;
    Flush();
}

void BWindow::_DrawTop(const kit::RectList& dirty)
{
    // Only the parts the rectangles cover are painted, and only they are
    // sent: what drawing touches is noted as it is drawn.
    _DrawView(fTop, dirty);
}

// Each view is painted once, over the box of the dirty parts inside it, as one
// rectangle would be; its background only where a rectangle is.
void BWindow::_DrawView(BView* view, const kit::RectList& dirty)
{
    if (view->fHideLevel > 0)
        return;
    BRect bounds = view->Bounds().OffsetByCopy(view->fWindowOrigin.x, view->fWindowOrigin.y);
    BRect area;
    // Collects the box around all dirty parts of this view. For a view covering (10, 10) to (59,
    // 59) and dirty rectangles (0, 0, 19, 19) and (50, 50, 99, 99), the parts are (10, 10, 19, 19)
    // and (50, 50, 59, 59). The box is (10, 10, 59, 59), and Draw receives (0, 0, 49, 49).
    for (const BRect& r : dirty.Rects()) {
        BRect part = r & bounds;
        if (part.IsValid())
            area = area.IsValid() ? (area | part) : part;
    }
    if (!area.IsValid())
        return;
    // The clip is the part of the dirty area inside the view and its ancestors.
    BRect saved = fUpdateClip;
    for (const BRect& r : dirty.Rects()) {
        fUpdateClip = r & bounds;
        if (fUpdateClip.IsValid())
            view->_PaintBackground();
    }
    fUpdateClip = area;
    BRect local = area.OffsetByCopy(-view->fWindowOrigin.x, -view->fWindowOrigin.y);
    if (!view->fIsTop)
        view->Draw(local);
    // A view may add or remove children while drawing: walk a copy.
    std::vector<BView*> children = view->fChildren;
    for (BView* child : children) {
        if (child->fParent == view)
            _DrawView(child, dirty);
    }
    // Set again because the clip has to cover this view's area once more after its children have
    // been painted.
    fUpdateClip = area;
    if (!view->fIsTop)
        view->DrawAfterChildren(local);
    fUpdateClip = saved;
}

void BWindow::DrawAfresh(std::vector<uint32>* pixels)
{
    // The scratch frame (the caller's vector, so a check after every turn
    // allocates nothing) stands in for the buffer: nothing drawn into it is
    // noted as changed, and the back end hears nothing of it.
    std::vector<uint32>& scratch = *pixels;
    scratch.assign(size_t(fWidth) * size_t(fHeight), kFreshPixel);
    fPixels.swap(scratch);
    const kit::RectList changed = fChanged;
    const bool drawing = fDrawing, inUpdate = fInUpdate;
    const BRect clip = fUpdateClip;
    fDrawing = true;
    fInUpdate = true;
    fAfresh = true;
    kit::RectList all;
    all.Add(Bounds());
    _DrawTop(all);
    fAfresh = false;
    fInUpdate = inUpdate;
    fUpdateClip = clip;
    fDrawing = drawing;
    fChanged = changed;
    fPixels.swap(scratch);
}

void BWindow::Flush() const
{
    if (fChanged.IsEmpty() || !fPeer || fAfresh)
        return;
    // On the window's thread, while it handles messages, the frame waits for
    // the end of the queue; but a stream of input never holds it back for
    // longer than a few frames.
    if (Thread() == find_thread(nullptr) && CurrentMessage()) {
        bigtime_t now = system_time();
        if (fHeldSince == 0)
            fHeldSince = now;
        if (now - fHeldSince < kLongestHold)
            return;
    }
    _Publish();
}

void BWindow::_Publish() const
{
    if (fAfresh)
        return;
    fHeldSince = 0;
    if (!fPeer)
        return;
    bool drew = fDrawing;
    fDrawing = false;
    if (fChanged.IsEmpty()) {
        if (drew)
            fPeer->EndDrawing();
        return;
    }
    fPeer->Publish(fPixels.data(), fWidth, fHeight, fChanged.Rects());
    fChanged.Clear();
}

// May be called before every drawing operation: the flag lets only the first call after a publish
// through to the peer.
void BWindow::_BeginDrawing() const
{
    if (fDrawing || !fPeer)
        return;
    fPeer->BeginDrawing();
    fDrawing = true;
}

void BWindow::Sync() const
{
    Flush();
}
