// SPDX-License-Identifier: MIT
// The headless back end and the test API of Headless.h.
#include "platform/display/Headless.h"

#include "platform/interface/GamePad.h"

#include "platform/app/Looper.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/display/KeyTable.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "platform/support/Wakeup.h"
#include "platform/translation/PngWriter.h"

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace kit {

namespace {

// Runs windows without a screen: frames stay in the display records, and the test functions play
// the part of keyboard, mouse and window manager. An input function turns its window into a record
// id, builds a message and posts it to the record found under the registry lock, so the window's
// own looper handles it later. A test therefore calls wait_idle between sending input and reading
// the outcome with pixel, presents or save_png. Pump has no events to fetch here and serves only
// as a wait that Wake can end.
class HeadlessDisplay : public Display {
public:
    bool IsHeadless() const override { return true; }

    void Wake() override
    {
        std::lock_guard<std::mutex> lock(fWakeLock);
        fWoken = true;
        fWake.notify_all();
    }

    // The infinite case is tested first, so only finite values are read as microseconds. With 0 or
    // another negative value neither branch waits and the call returns at once.
    void Pump(bigtime_t timeout) override
    {
        std::unique_lock<std::mutex> lock(fWakeLock);
        auto woken = [this] { return fWoken; };
        if (timeout == B_INFINITE_TIMEOUT)
            fWake.wait(lock, woken);
        else if (timeout > 0)
            fWake.wait_for(lock, std::chrono::microseconds(timeout), woken);
        // The flag outlives the notification, so a Wake that comes before Pump still ends the next
        // wait. Clearing it under the lock merges several Wakes into one.
        fWoken = false;
    }

private:
    std::mutex fWakeLock;
    Wakeup fWake;
    bool fWoken = false;
};

} // namespace

std::unique_ptr<Display> make_headless_display()
{
    return std::make_unique<HeadlessDisplay>();
}

} // namespace kit

namespace headless {

namespace {

// Input goes to a window by the id of its display record, found again for
// each message: a window may end on the first message of a pair (an alert
// pressed on the key down), and what follows then goes nowhere.
int32 peer_id(BWindow* window)
{
    return window && window->DisplayPeer() ? window->DisplayPeer()->Id() : -1;
}

// The registry stays locked while `use` runs, so the record found is used under the same lock it
// was looked up with. The mutex is not recursive: `use` must not call anything that takes it
// again, such as ScreenFrame(). An id without a record is skipped silently.
template <class Use> void with_peer(int32 id, Use use)
{
    kit::Display* display = kit::display();
    std::lock_guard<std::mutex> lock(display->RegistryLock());
    if (kit::DisplayWindow* peer = display->FindLocked(id))
        use(peer);
}

void post(int32 window, BMessage* message)
{
    with_peer(window, [message](kit::DisplayWindow* peer) { peer->Post(message); });
}

void post_key(int32 window, bool down, int32 rawKey, const char* bytes, uint32 mods)
{
    // Null asks for the key's own bytes, while an empty string is kept and makes the key one that
    // types nothing. The default ignores `mods`: a letter key sent with B_SHIFT_KEY and no bytes
    // still types its unshifted letter.
    if (!bytes)
        bytes = key_bytes(rawKey);
    kit::display()->SetModifiers(mods);
    bool typed = bytes && *bytes;
    BMessage message(
        typed ? (down ? B_KEY_DOWN : B_KEY_UP) : (down ? B_UNMAPPED_KEY_DOWN : B_UNMAPPED_KEY_UP));
    message.AddInt64("when", system_time());
    message.AddInt32("key", rawKey);
    message.AddInt32("modifiers", int32(mods));
    if (typed) {
        message.AddString("bytes", bytes);
        // Going through uint8 keeps bytes above 127 positive: for "é" (C3 A9) raw_char is 195, not
        // -61. The loop then adds two "byte" entries, one for each byte of the sequence.
        message.AddInt32("raw_char", int32(uint8(bytes[0])));
        for (const char* b = bytes; *b; b++)
            message.AddInt8("byte", int8(*b));
    }
    post(window, &message);
}

void post_mouse(int32 window, uint32 what, BPoint where, uint32 buttons, int32 clicks, uint32 mods)
{
    // Buttons and modifiers belong to the display, not to the window, and change even when the id
    // finds no record. They are set before posting, so a handler asking the display does not see
    // the state from before this event; the message carries its own copy.
    kit::display()->SetButtons(buttons);
    kit::display()->SetModifiers(mods);
    with_peer(window, [where](kit::DisplayWindow* peer) { peer->SetMouse(where); });
    BMessage message(what);
    message.AddInt64("when", system_time());
    message.AddPoint("where", where);
    message.AddInt32("buttons", int32(buttons));
    message.AddInt32("modifiers", int32(mods));
    if (what == B_MOUSE_DOWN)
        message.AddInt32("clicks", clicks);
    // A move made while something is dragged carries the dragged message, which is why
    // drag_and_drop lets the press be handled before it sends moves.
    if (what == B_MOUSE_MOVED)
        kit::display()->AddDragTo(&message);
    post(window, &message);
}

} // namespace

void start()
{
    kit::use_headless_display();
}

bool active()
{
    // Asking has an effect: when no display is open yet, display() opens the headless one, and the
    // answer is true.
    return kit::display()->IsHeadless();
}

const char* key_bytes(int32 rawKey)
{
    return kit::raw_key_bytes(rawKey, false);
}

void key_down(BWindow* window, int32 rawKey, const char* bytes, uint32 modifiers)
{
    post_key(peer_id(window), true, rawKey, bytes, modifiers);
}

void key_up(BWindow* window, int32 rawKey, const char* bytes, uint32 modifiers)
{
    post_key(peer_id(window), false, rawKey, bytes, modifiers);
}

void key(BWindow* window, int32 rawKey, const char* bytes, uint32 modifiers)
{
    int32 id = peer_id(window);
    post_key(id, true, rawKey, bytes, modifiers);
    post_key(id, false, rawKey, bytes, modifiers);
}

void pad(BWindow* window, int32 button, int32 direction)
{
    int32 id = peer_id(window);
    for (uint32 what : {uint32(B_PAD_DOWN), uint32(B_PAD_UP)}) {
        BMessage message(what);
        message.AddInt64("when", system_time());
        message.AddInt32("button", button);
        message.AddString("label", pad_label(pad_button(button)));
        if (button == B_PAD_MOVE || button == B_PAD_LOOK)
            message.AddInt32("direction", direction);
        post(id, &message);
    }
}

void type(BWindow* window, const char* text)
{
    if (!text)
        return;
    int32 id = peer_id(window);
    int32 length = int32(strlen(text));
    int32 i = 0;
    while (i < length) {
        // One character at a time, whole UTF-8 sequences together.
        int32 n = 1;
        // The lead byte gives the length of the sequence: C3 in "é" is at least 0xC0 but below
        // 0xE0, so 2 bytes go together. A stray continuation byte (0x80 to 0xBF) goes alone.
        uint8 c = uint8(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        // A sequence cut off by the end of the text is shortened to what is left, so the copy
        // stays inside the string. At most 4 bytes are copied, and the fifth of `one` remains the
        // terminator.
        n = std::min(n, length - i);
        char one[5] = {};
        memcpy(one, text + i, size_t(n));
        post_key(id, true, 0, one, 0);
        post_key(id, false, 0, one, 0);
        i += n;
    }
}

void mouse_down(BWindow* window, BPoint where, uint32 buttons, int32 clicks, uint32 modifiers)
{
    post_mouse(peer_id(window), B_MOUSE_DOWN, where, buttons, clicks, modifiers);
}

void mouse_up(BWindow* window, BPoint where, uint32 modifiers)
{
    post_mouse(peer_id(window), B_MOUSE_UP, where, 0, 0, modifiers);
}

void mouse_moved(BWindow* window, BPoint where, uint32 buttons)
{
    // A move keeps the modifiers the display last saw, unlike click, which sets them to 0.
    post_mouse(peer_id(window), B_MOUSE_MOVED, where, buttons, 0, kit::display()->Modifiers());
}

void click(BWindow* window, BPoint where, uint32 buttons)
{
    int32 id = peer_id(window);
    post_mouse(id, B_MOUSE_DOWN, where, buttons, 1, 0);
    post_mouse(id, B_MOUSE_UP, where, 0, 0, 0);
}

bool drag_and_drop(BWindow* source, BPoint from, BWindow* target, BPoint to, uint32 buttons)
{
    // Without a target the id is -1, and the drop below is made over nothing.
    int32 from_id = peer_id(source), to_id = target ? peer_id(target) : -1;
    post_mouse(from_id, B_MOUSE_DOWN, from, buttons, 1, 0);
    // The source's view starts its drag while handling the press, in its own thread. Without this
    // wait the moves could be posted before there is a drag to attach to them.
    wait_idle();
    uint32 mods = kit::display()->Modifiers();
    if (from_id == to_id) {
        post_mouse(from_id, B_MOUSE_MOVED, to, buttons, 0, mods);
    } else {
        // The source sees the pointer leave, at a point outside its content area, before the
        // target sees it arrive.
        post_mouse(from_id, B_MOUSE_MOVED, BPoint(-1, -1), buttons, 0, mods);
        post_mouse(to_id, B_MOUSE_MOVED, to, buttons, 0, mods);
    }
    wait_idle();
    kit::display()->SetButtons(0);
    bool dropped = false;
    {
        kit::Display* display = kit::display();
        // The lock is held from finding the target to the end of the drop, so both use the same
        // record.
        std::lock_guard<std::mutex> lock(display->RegistryLock());
        dropped = display->EndDrag(display->FindLocked(to_id), to);
    }
    // The source gets its button release after the drop, so its handler finds the drag already
    // ended. The point is again outside unless source and target are the same window.
    post_mouse(from_id, B_MOUSE_UP, from_id == to_id ? to : BPoint(-1, -1), 0, 0, 0);
    wait_idle();
    return dropped;
}

bool dragging()
{
    return kit::display()->IsDragging();
}

bool wait_idle(bigtime_t timeout)
{
    return be_wait_all_idle(timeout);
}

void full_screen(BWindow* window, bool on)
{
    static std::mutex lock;
    static std::map<int32, BPoint> before;
    int32 id = peer_id(window);
    BPoint where;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (on) {
            // Only the first call saves the corner. A second call with `on` would otherwise
            // replace it with the full-screen position, and there would be no way back.
            if (!before.count(id))
                before[id] = window->DisplayPeer()->Frame().LeftTop();
            where = kit::display()->ScreenFrame().LeftTop();
        } else {
            auto it = before.find(id);
            // Turning full screen off for a window that was not put in it does nothing, not even a
            // message.
            if (it == before.end())
                return;
            where = it->second;
            before.erase(it);
        }
    }
    // Read before with_peer, because ScreenFrame() takes the registry lock that with_peer holds.
    // An invalid rectangle puts the shown area back to its unset state.
    BRect screen = kit::display()->ScreenFrame();
    with_peer(id, [&](kit::DisplayWindow* peer) { peer->SetShownArea(on ? screen : BRect()); });
    BMessage moved(B_WINDOW_MOVED);
    moved.AddInt64("when", system_time());
    moved.AddPoint("where", where);
    post(id, &moved);
}

rgb_color pixel(BWindow* window, int32 x, int32 y)
{
    // A missing window gives the same transparent black as a point outside the frame or a frame
    // not yet published, so a test cannot tell these apart by colour.
    if (!window || !window->DisplayPeer())
        return rgb_color {0, 0, 0, 0};
    return kit::color_of(window->DisplayPeer()->PixelAt(x, y));
}

int32 presents(BWindow* window)
{
    if (!window || !window->DisplayPeer())
        return 0;
    // The window's thread counts its frames as it publishes, so the count is read under the
    // record's lock.
    std::lock_guard<std::mutex> lock(window->DisplayPeer()->Lock());
    return window->DisplayPeer()->publishCount;
}

status_t save_png(BWindow* window, const char* path)
{
    if (!window || !window->DisplayPeer() || !path)
        return B_BAD_VALUE;
    std::vector<uint32> pixels;
    int32 w = 0, h = 0;
    if (!window->DisplayPeer()->CopyFrame(&pixels, &w, &h))
        return B_NO_INIT;
    // The PNG writer is given bytes in the order red, green, blue, alpha, so each word is taken
    // apart: 0xFF102030 becomes 10 20 30 FF.
    std::vector<uint8> bytes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        rgb_color c = kit::color_of(pixels[i]);
        bytes[i * 4] = c.red;
        bytes[i * 4 + 1] = c.green;
        bytes[i * 4 + 2] = c.blue;
        bytes[i * 4 + 3] = c.alpha;
    }
    return kit::write_png(path, bytes.data(), w, h, true) ? B_OK : B_IO_ERROR;
}

} // namespace headless
