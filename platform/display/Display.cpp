// SPDX-License-Identifier: MIT
// The parts of the display shared by both back ends: the window records, the
// choice of back end, and the drag under way.
//
// Lock order. The display's locks are taken in this one order, never the
// other way round:
//   1. the choice of back end (choice_lock: opening and closing only),
//   2. the back end's window registry (Display::fRegistryLock),
//   3. one window record (DisplayWindow::Lock) or the drag (fDragLock),
//   4. the kit's looper registry, then a looper's queue (posting input).
// Posting calls the application's MessageQueued hook, which wakes the display:
// so display() must not take lock 1 once a display exists. It reads the
// display through an atomic pointer; only opening one takes the lock.
#include "platform/display/Display.h"

#include "platform/display/Scaling.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/RectList.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kit {

namespace {

std::mutex& choice_lock()
{
    static std::mutex lock;
    return lock;
}

// Never destroyed by the exit: a window thread may still be ending then. The
// application closes it once it has joined every window.
std::atomic<Display*> gDisplay {nullptr};

// Under choice_lock.
Display* install(std::unique_ptr<Display> display)
{
    Display* d = display.release();
    gDisplay.store(d);
    return d;
}

bool gHeadlessRequested = false;
bool gOpenLater = false;

std::atomic<int32> gNextWindowId {1};

// Copies the rows of `r` from one frame to another of the same width.
void copy_rect(uint32* to, const uint32* from, int32 width, BRect r)
{
    int32 x0 = int32(r.left), x1 = int32(r.right);
    for (int32 y = int32(r.top); y <= int32(r.bottom); y++) {
        size_t at = size_t(y) * size_t(width) + size_t(x0);
        memcpy(to + at, from + at, size_t(x1 - x0 + 1) * 4);
    }
}

bool env_headless()
{
    const char* value = getenv("DREKMOR_HEADLESS");
    return value && strcmp(value, "1") == 0;
}

bool is_program(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// SDL looks for the session bus as it starts. Where none is named and no
// user bus is there, the D-Bus library forks to run dbus-launch, which finds
// one from the X display; without that program the fork can only fail, at a
// cost the first frame waits for. Then SDL is told that there is none (it
// goes on without one, as after the failed search).
void name_unreachable_session_bus()
{
    // The library's own folder first, as it looks there first.
    std::vector<std::string> folders {"/usr/bin"};
    const char* path = getenv("PATH");
    for (std::string dirs = path ? path : ""; !dirs.empty();) {
        size_t end = dirs.find(':');
        if (end != 0)
            folders.push_back(dirs.substr(0, end));
        dirs = end == std::string::npos ? std::string() : dirs.substr(end + 1);
    }
    if (session_bus_unreachable(folders))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace

DisplayWindow::DisplayWindow(BWindow* window, BRect frame, const char* title)
    : title(title ? title : ""), screenFrame(frame),
      dialog(window && window->Type() == B_MODAL_WINDOW), fShared(display()->SharesFrames()),
      fMessenger(window), fId(gNextWindowId.fetch_add(1))
{
    display()->Register(this);
}

DisplayWindow::~DisplayWindow()
{
    display()->Unregister(this);
}

void DisplayWindow::Publish(const uint32* pixels, int32 w, int32 h, BRect changed)
{
    Publish(pixels, w, h, std::vector<BRect> {changed});
}

void DisplayWindow::Publish(
    const uint32* pixels, int32 w, int32 h, const std::vector<BRect>& changed)
{
    bool directDone = false; // on screen already: the back end has nothing to do
    {
        std::lock_guard<std::mutex> lock(fLock);
        BRect all(0, 0, float(w - 1), float(h - 1));
        RectList copied;
        bool whole = w != width || h != height || !published;
        if (whole) {
            copied.Add(all);
        } else {
            for (const BRect& c : changed) {
                BRect r = c & all;
                if (r.IsValid())
                    copied.Add(r);
            }
        }
        if (fShared) {
            fLive = pixels;
            fDrawing = false;
            fKept = false;
            width = w;
            height = h;
        } else if (whole) {
            width = w;
            height = h;
            frame.assign(pixels, pixels + size_t(w) * size_t(h));
        } else {
            for (const BRect& r : copied.Rects())
                copy_rect(frame.data(), pixels, w, r);
        }
        if (!copied.IsEmpty() && direct && !whole && direct->Put(pixels, w, h, copied.Rects())) {
            published = true;
            publishCount++;
            directPut = true;
            directDone = true;
        } else if (!copied.IsEmpty()) {
            published = true;
            publishCount++;
            BRect box = copied.Frame();
            pendingChange = pendingChange.IsValid() ? (pendingChange | box) : box;
            RectList pending;
            for (const BRect& r : pendingRects)
                pending.Add(r);
            pending.Add(copied);
            pendingRects = pending.Rects();
        }
        if (copied.IsEmpty() && !fShared)
            return;
    }
    if (fShared)
        fDrawn.notify_all();
    if (!directDone)
        display()->Changed(this);
}

void DisplayWindow::BeginDrawing()
{
    if (!fShared)
        return;
    std::lock_guard<std::mutex> lock(fLock);
    if (fDrawing)
        return;
    if (!fKept && fLive && !pendingRects.empty())
        KeepPending();
    fDrawing = true;
    fDrawer = std::this_thread::get_id();
}

void DisplayWindow::EndDrawing()
{
    if (!fShared)
        return;
    bool wanted = true;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fDrawing)
            return;
        // Nothing was published: the buffer still holds the last frame.
        fDrawing = false;
        // A back end that gave the window a presenter waits for nothing.
        wanted = !direct || !pendingRects.empty();
    }
    fDrawn.notify_all();
    // The back end may have put off reading the whole frame meanwhile.
    if (wanted)
        display()->Changed(this);
}

// Under fLock, before the window writes over what the back end has not taken.
void DisplayWindow::KeepPending()
{
    frame.resize(size_t(width) * size_t(height));
    BRect all(0, 0, float(width - 1), float(height - 1));
    for (const BRect& c : pendingRects) {
        BRect r = c & all;
        if (r.IsValid())
            copy_rect(frame.data(), fLive, width, r);
    }
    fKept = true;
}

const uint32* DisplayWindow::PendingPixels() const
{
    if (!published)
        return nullptr;
    if (!fShared)
        return frame.data();
    return fKept ? frame.data() : (fDrawing ? nullptr : fLive);
}

const uint32* DisplayWindow::AllPixels() const
{
    if (!published)
        return nullptr;
    if (!fShared)
        return frame.data();
    return fDrawing ? nullptr : fLive;
}

// Under fLock: whether the whole frame can be read now.
bool DisplayWindow::Readable() const
{
    return !fShared || !fDrawing || fDrawer == std::this_thread::get_id();
}

void DisplayWindow::SetShown(bool value)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (shown == value)
            return;
        shown = value;
        stateChanged = true;
    }
    display()->Changed(this);
}

void DisplayWindow::SetTitle(const char* value)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        title = value ? value : "";
        stateChanged = true;
    }
    display()->Changed(this);
}

void DisplayWindow::SetFrame(BRect value)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (screenFrame == value)
            return;
        screenFrame = value;
        stateChanged = true;
    }
    display()->Changed(this);
}

void DisplayWindow::SetShownArea(BRect area)
{
    std::lock_guard<std::mutex> lock(fLock);
    shownArea = area;
}

BRect DisplayWindow::ShownArea() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return shownArea.IsValid() ? shownArea : screenFrame;
}

double Display::Factor() const
{
    AwaitScreen();
    std::lock_guard<std::mutex> lock(fRegistryLock);
    return FactorLocked();
}

double Display::FactorLocked() const
{
    double asked = asked_factor();
    BRect screen = fScreen;
    int32 w = int32(screen.Width()) + 1, h = int32(screen.Height()) + 1;
    if (asked > 0)
        return window_factor(w, h, asked);
    double set = fFactor.load();
    return set > 0 ? std::clamp(set, 1.0, kMaxFactor) : window_factor(w, h, 0);
}

void Display::SetScreenPending(bool pending)
{
    {
        std::lock_guard<std::mutex> lock(fScreenWait);
        fScreenPending = pending;
    }
    if (!pending)
        fScreenKnown.notify_all();
}

void Display::AwaitScreen() const
{
    std::unique_lock<std::mutex> lock(fScreenWait);
    fScreenKnown.wait(lock, [this] { return !fScreenPending; });
}

void Display::SetFactor(double factor)
{
    fFactor.store(factor);
}

void DisplayWindow::SetOpeningSize(int32 w, int32 h)
{
    std::lock_guard<std::mutex> lock(fLock);
    openingWidth = std::max<int32>(0, w);
    openingHeight = std::max<int32>(0, h);
}

bool DisplayWindow::OwnSize(int32* w, int32* h) const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (ownWidth <= 0 || ownHeight <= 0)
        return false;
    *w = ownWidth;
    *h = ownHeight;
    return true;
}

void DisplayWindow::Activate()
{
    display()->Activate(this);
}

void DisplayWindow::SetDialog(bool value)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        dialog = value;
        stateChanged = true;
    }
    display()->Changed(this);
}

void Display::SetIcon(const BBitmap* icon)
{
    if (!icon || !icon->IsValid()
        || (icon->ColorSpace() != B_RGBA32 && icon->ColorSpace() != B_RGB32))
        return;
    int32 w = icon->Width(), h = icon->Height();
    const uint32* bits = static_cast<const uint32*>(icon->Bits());
    {
        std::lock_guard<std::mutex> lock(fIconLock);
        fIcon.assign(bits, bits + size_t(w) * size_t(h));
        // B_RGB32 leaves alpha undefined: the icon is opaque.
        if (icon->ColorSpace() == B_RGB32)
            for (uint32& p : fIcon)
                p |= 0xFF000000u;
        fIconWidth = w;
        fIconHeight = h;
        fIconSerial++;
    }
    Wake();
}

bool Display::CopyIcon(
    std::vector<uint32>* pixels, int32* width, int32* height, int32* serial) const
{
    std::lock_guard<std::mutex> lock(fIconLock);
    if (fIcon.empty())
        return false;
    *pixels = fIcon;
    *width = fIconWidth;
    *height = fIconHeight;
    *serial = fIconSerial;
    return true;
}

bool DisplayWindow::IsShown() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return shown;
}

BRect DisplayWindow::Frame() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return screenFrame;
}

std::string DisplayWindow::Title() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return title;
}

bool DisplayWindow::CopyFrame(std::vector<uint32>* pixels, int32* w, int32* h) const
{
    std::unique_lock<std::mutex> lock(fLock);
    fDrawn.wait(lock, [this] { return Readable(); });
    if (!published)
        return false;
    const uint32* from = fShared ? fLive : frame.data();
    pixels->assign(from, from + size_t(width) * size_t(height));
    *w = width;
    *h = height;
    return true;
}

uint32 DisplayWindow::PixelAt(int32 x, int32 y) const
{
    std::unique_lock<std::mutex> lock(fLock);
    fDrawn.wait(lock, [this] { return Readable(); });
    if (!published || x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint32* from = fShared ? fLive : frame.data();
    return from[size_t(y) * size_t(width) + size_t(x)];
}

status_t DisplayWindow::Post(BMessage* message, const BMessenger& replyTo) const
{
    return fMessenger.SendMessage(message, replyTo);
}

Display::~Display() = default;

void Display::Register(DisplayWindow* window)
{
    std::lock_guard<std::mutex> lock(fRegistryLock);
    fWindows.push_back(window);
}

void Display::Unregister(DisplayWindow* window)
{
    {
        std::lock_guard<std::mutex> lock(fRegistryLock);
        int32 id = window->Id();
        fKeyWindow.compare_exchange_strong(id, -1);
        fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), window), fWindows.end());
    }
    Wake();
}

void Display::Activate(DisplayWindow* window)
{
    int32 id = window->Id();
    int32 old = fKeyWindow.exchange(id);
    if (old == id)
        return;
    BMessage off(B_WINDOW_ACTIVATED);
    off.AddInt64("when", system_time());
    off.AddBool("active", false);
    {
        std::lock_guard<std::mutex> lock(fRegistryLock);
        if (DisplayWindow* previous = FindLocked(old))
            previous->Post(&off);
    }
    BMessage on(B_WINDOW_ACTIVATED);
    on.AddInt64("when", system_time());
    on.AddBool("active", true);
    window->Post(&on);
}

void Display::Changed(DisplayWindow*)
{
    Wake();
}

void Display::Wake()
{
}

void Display::Pump(bigtime_t)
{
}

DisplayWindow* Display::FindLocked(int32 id)
{
    for (DisplayWindow* w : fWindows) {
        if (w->Id() == id)
            return w;
    }
    return nullptr;
}

void Display::StartDrag(std::unique_ptr<DragState> drag)
{
    std::lock_guard<std::mutex> lock(fDragLock);
    // A new drag replaces one whose release was never seen.
    fDrag = std::move(drag);
}

bool Display::IsDragging() const
{
    std::lock_guard<std::mutex> lock(fDragLock);
    return fDrag != nullptr;
}

void Display::AddDragTo(BMessage* motion) const
{
    std::lock_guard<std::mutex> lock(fDragLock);
    if (fDrag)
        motion->AddMessage("be:drag_message", &fDrag->message);
}

bool Display::EndDrag(DisplayWindow* target, BPoint where)
{
    std::unique_ptr<DragState> drag;
    {
        std::lock_guard<std::mutex> lock(fDragLock);
        drag = std::move(fDrag);
    }
    if (!drag)
        return false;
    if (target) {
        BRect frame = target->Frame();
        BPoint screen(frame.left + std::floor(where.x), frame.top + std::floor(where.y));
        drag->message.SetDropInfo(screen, drag->offset);
        target->Post(&drag->message, drag->replyTo);
    }
    Wake();
    return true;
}

Display* display()
{
    if (Display* d = gDisplay.load())
        return d;
    std::lock_guard<std::mutex> lock(choice_lock());
    if (Display* d = gDisplay.load())
        return d;
    return install(make_headless_display());
}

bool open_display(std::string* reason)
{
    std::lock_guard<std::mutex> lock(choice_lock());
    if (gDisplay.load())
        return true;
    if (gHeadlessRequested || env_headless()) {
        install(make_headless_display());
        return true;
    }
    std::unique_ptr<Display> d
        = gOpenLater ? make_unopened_sdl_display() : make_sdl_display(reason);
    if (!d)
        return false;
    install(std::move(d));
    return true;
}

bool session_bus_unreachable(const std::vector<std::string>& folders)
{
    if (getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
        return false;
    if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st;
        if (stat((std::string(runtime) + "/bus").c_str(), &st) == 0)
            return false;
    }
    for (const std::string& folder : folders)
        if (is_program(folder + "/dbus-launch"))
            return false;
    return true;
}

void open_display_later()
{
    std::lock_guard<std::mutex> lock(choice_lock());
    gOpenLater = true;
    if (!gHeadlessRequested && !env_headless()) {
        name_unreachable_session_bus();
        hold_sdl_pixel_formats();
    }
}

bool display_opens_later()
{
    std::lock_guard<std::mutex> lock(choice_lock());
    return gOpenLater;
}

bool finish_display(std::string* reason)
{
    Display* d = gDisplay.load();
    if (d == nullptr) {
        if (reason)
            *reason = "no display was chosen";
        return false;
    }
    return d->IsHeadless() || open_sdl_display(d, reason);
}

void use_headless_display()
{
    std::lock_guard<std::mutex> lock(choice_lock());
    gHeadlessRequested = true;
    if (!gDisplay.load())
        install(make_headless_display());
}

bool headless_requested()
{
    std::lock_guard<std::mutex> lock(choice_lock());
    return gHeadlessRequested || env_headless();
}

void close_display()
{
    std::unique_ptr<Display> d;
    {
        std::lock_guard<std::mutex> lock(choice_lock());
        d.reset(gDisplay.exchange(nullptr));
    }
}

} // namespace kit

uint32 modifiers()
{
    // While a window handles a key or mouse message, the answer is the state
    // that came with it: a quick release cannot change what the press meant.
    if (BLooper* looper = BLooper::LooperForThread(find_thread(nullptr))) {
        if (BMessage* message = looper->CurrentMessage()) {
            switch (message->what) {
            case B_KEY_DOWN:
            case B_KEY_UP:
            case B_UNMAPPED_KEY_DOWN:
            case B_UNMAPPED_KEY_UP:
            case B_MOUSE_DOWN:
            case B_MOUSE_UP:
            case B_MOUSE_MOVED: {
                int32 mods = 0;
                if (message->FindInt32("modifiers", &mods) == B_OK)
                    return uint32(mods);
                break;
            }
            default:
                break;
            }
        }
    }
    return kit::display()->Modifiers();
}
