// SPDX-License-Identifier: MIT
// The SDL back end's game controllers: hot plug, buttons, sticks and their
// repeats, the wait that does not poll, and the virtual pad of the tests.
#include "platform/display/SdlDisplay.h"

#include "platform/app/Message.h"
#include "platform/display/PadMap.h"
#include "platform/interface/GamePad.h"
#include "platform/kernel/OS.h"

#include <SDL2/SDL_syswm.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kit {

namespace {

// A test script is read whole when it is a file, at most this much.
constexpr size_t kMaxScript = 1 << 20;
// A finished line longer than this is cut to it when queued, while an unfinished one that grows
// past it is dropped, so a writer that sends no newline cannot make the buffer grow without end.
constexpr size_t kMaxLine = 256;
// Without a watch on the devices, SDL is asked this often whether a pad was
// plugged in; with one, this often for a while after a device came or went
// (the system takes a moment to make a new pad readable).
constexpr bigtime_t kHotPlugCheck = 1000000;
// Times are in microseconds: one pump each 250 ms over 3 s gives about twelve chances to find the
// pad after the last change on the device watch.
constexpr bigtime_t kSettlePump = 250000;
constexpr bigtime_t kSettleTime = 3000000;

// Indexes into Pad::dpad. UpdateMove hands the four flags to dpad_direction in this same order.
enum { kDpadUp, kDpadRight, kDpadDown, kDpadLeft };

// The device index of a joystick instance; -1 when it is gone.
int device_index_of(SDL_JoystickID id)
{
    // SDL's device indices shift as joysticks come and go while the instance id stays, so the
    // index is looked up afresh whenever it is needed and not kept.
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return i;
    }
    return -1;
}

const char* family_name(pad_family f)
{
    return f == B_PAD_PLAYSTATION ? "playstation" : f == B_PAD_NINTENDO ? "nintendo" : "xbox";
}

} // namespace

// Starts SDL's controller support, the watch for devices and the test script. A failure is not
// fatal: fPadsOn stays false, and PadTurn, PadWait and OwnWait then leave the caller's ordinary
// wait alone.
void SdlDisplay::OpenPadSupport()
{
    // The kit keeps its own idea of the focus (there may be no window
    // manager): pad input is for the window it gives the keyboard to.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        fprintf(stderr, "Drekmor: no game controllers: %s\n", SDL_GetError());
        return;
    }
    fPadsOn = true;
    // It has to be non-blocking, because WaitForInput drains it with reads until one fails; a
    // blocking descriptor would hang the thread there once it was empty.
    fDevicesFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // /dev itself until the system makes /dev/input.
    if (fDevicesFd >= 0
        && inotify_add_watch(fDevicesFd, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB) < 0
        && inotify_add_watch(fDevicesFd, "/dev", IN_CREATE | IN_DELETE) < 0) {
        // With neither directory watched the descriptor could never wake anyone. At -1, PadWait
        // falls back to a pump every kHotPlugCheck.
        close(fDevicesFd);
        fDevicesFd = -1;
    }
    if (const char* script = getenv("DREKMOR_TEST_PAD"); script && *script)
        OpenScript(script);
}

// The first window that yields a connection settles it, and later calls return at once. On a video
// system other than X11 fXFd stays -1, so OwnWait stays false. The descriptor belongs to Xlib,
// which is why ClosePads does not close it.
void SdlDisplay::NoteXConnection(SDL_Window* window)
{
    if (fXFd >= 0)
        return;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
        && info.info.x11.display)
        fXFd = ConnectionNumber(info.info.x11.display);
}

// Closes what pad support holds and sets each descriptor to -1, so that a second call finds
// nothing left to close. Windows get no disconnect message from here, unlike in PadRemoved.
void SdlDisplay::ClosePads()
{
    for (Pad& pad : fPads) {
        if (pad.fd >= 0)
            close(pad.fd);
        if (pad.controller)
            SDL_GameControllerClose(pad.controller);
    }
    fPads.clear();
    if (fVirtual >= 0)
        SDL_JoystickDetachVirtual(device_index_of(fVirtual));
    fVirtual = -1;
    if (fScriptFd >= 0)
        close(fScriptFd);
    fScriptFd = -1;
    if (fWakeFd >= 0)
        close(fWakeFd);
    fWakeFd = -1;
    if (fDevicesFd >= 0)
        close(fDevicesFd);
    fDevicesFd = -1;
    set_connected_pad(B_PAD_XBOX, false);
}

// The result points into fPads, so it holds only until a pad is added or erased. Null means the id
// is unknown, and the event handlers then drop the event.
SdlDisplay::Pad* SdlDisplay::FindPad(SDL_JoystickID id)
{
    for (Pad& pad : fPads) {
        if (pad.id == id)
            return &pad;
    }
    return nullptr;
}

// Takes a device index, not the instance id that FindPad and PadRemoved use; the id is read from
// the opened joystick. A device that cannot be opened as a controller is passed over silently.
void SdlDisplay::PadAdded(int32 deviceIndex)
{
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    if (FindPad(id)) {
        // SDL counts the opens of one controller, so this gives back only the extra one and the
        // pad already in fPads keeps working.
        SDL_GameControllerClose(controller); // told twice
        return;
    }
    Pad pad;
    pad.controller = controller;
    pad.id = id;
    const char* name = SDL_GameControllerName(controller);
    pad.name = name && *name ? name : "Game controller";
    pad.family = pad_family_for_sdl_type(SDL_GameControllerGetType(controller));
    // The virtual pad has no device to watch. It must not count as unwatched either, or PadWait
    // would cut each sleep to 10 ms for it.
    if (id != fVirtual) {
        const char* path = SDL_JoystickPath(joystick);
        pad.fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (pad.fd < 0)
            fPadUnwatched = true;
    }
    // Pad has no destructor, so copying it is harmless, and the entry in fPads now owns the
    // controller and the descriptor. Whoever erases it must close both first, as PadRemoved and
    // ClosePads do.
    fPads.push_back(pad);
    // The pad connected last decides the family; when one goes, PadRemoved returns to the last of
    // those remaining.
    set_connected_pad(pad.family, true);
    printf("gamepad connected: %s (%s)\n", pad.name.c_str(), family_name(pad.family));
    fflush(stdout);
    BMessage m(B_PAD_CONNECTED);
    m.AddString("name", pad.name.c_str());
    PostToAll(&m);
}

void SdlDisplay::PadRemoved(SDL_JoystickID id)
{
    auto it = std::find_if(fPads.begin(), fPads.end(), [&](const Pad& p) { return p.id == id; });
    if (it == fPads.end())
        return;
    // Copied because the entry is erased before the name is printed and posted.
    std::string name = it->name;
    if (it->fd >= 0)
        close(it->fd);
    SDL_GameControllerClose(it->controller);
    fPads.erase(it);
    // One flag stands for all pads, so it is worked out again from those left; otherwise a lost
    // pad would keep the thread waking every 10 ms.
    fPadUnwatched = std::any_of(
        fPads.begin(), fPads.end(), [&](const Pad& p) { return p.fd < 0 && p.id != fVirtual; });
    // What it held is let go.
    if (fMove.Set(-1, system_time()) == PadDirection::kReleased)
        PostPad(B_PAD_MOVE, false, -1, false);
    if (fLook.Set(-1, system_time()) == PadDirection::kReleased)
        PostPad(B_PAD_LOOK, false, -1, false);
    if (fPads.empty())
        set_connected_pad(B_PAD_XBOX, false);
    else
        set_connected_pad(fPads.back().family, true);
    printf("gamepad disconnected: %s\n", name.c_str());
    fflush(stdout);
    BMessage m(B_PAD_DISCONNECTED);
    m.AddString("name", name.c_str());
    PostToAll(&m);
}

// Takes the registry lock itself, and that is a plain mutex, so a caller that already holds it
// would deadlock.
void SdlDisplay::PostToAll(BMessage* message)
{
    std::lock_guard<std::mutex> registry(fRegistryLock);
    for (DisplayWindow* w : fWindows)
        w->Post(message);
}

// Goes to the window the kit gives the keyboard to; the 0 passed to KeyWindowFor says that no SDL
// window is named. Only the move and look buttons carry a direction, so other callers pass -1. The
// repeat field is added for repeats alone and is absent from a first press.
void SdlDisplay::PostPad(pad_button button, bool down, int32 direction, bool repeat)
{
    BMessage m(down ? B_PAD_DOWN : B_PAD_UP);
    m.AddInt64("when", system_time());
    m.AddInt32("button", button);
    m.AddString("label", pad_label(button));
    if (button == B_PAD_MOVE || button == B_PAD_LOOK)
        m.AddInt32("direction", direction);
    if (repeat)
        m.AddInt32("be:key_repeat", 1);
    Post(KeyWindowFor(0), &m);
}

// The stick counts only while the d-pad gives no direction, so a resting or drifting stick cannot
// disturb a held d-pad. fMove is shared by all pads, and whichever pad reported last sets it.
void SdlDisplay::UpdateMove(const Pad& pad)
{
    int32 dir = dpad_direction(
        pad.dpad[kDpadUp], pad.dpad[kDpadRight], pad.dpad[kDpadDown], pad.dpad[kDpadLeft]);
    if (dir < 0)
        dir = stick_direction(
            pad.axes[SDL_CONTROLLER_AXIS_LEFTX], pad.axes[SDL_CONTROLLER_AXIS_LEFTY]);
    // Read before Set, which replaces it; the release message must name the direction that was
    // held.
    int32 before = fMove.Direction();
    // Going straight from one direction to another is reported as a press alone, so the old one is
    // released here first. With 0 held and 2 coming in, the window gets up 0, then down 2, and ups
    // and downs stay paired.
    switch (fMove.Set(dir, system_time())) {
    case PadDirection::kPressed:
        if (before >= 0)
            PostPad(B_PAD_MOVE, false, before, false);
        PostPad(B_PAD_MOVE, true, dir, false);
        break;
    case PadDirection::kReleased:
        PostPad(B_PAD_MOVE, false, before, false);
        break;
    default:
        break;
    }
}

// Keeps the same pairing as UpdateMove: any change first releases the direction held, if there was
// one, and a press then follows for the new one.
void SdlDisplay::UpdateLook(const Pad& pad)
{
    int32 dir = stick_direction(
        pad.axes[SDL_CONTROLLER_AXIS_RIGHTX], pad.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
    int32 before = fLook.Direction();
    PadDirection::Change change = fLook.Set(dir, system_time());
    if (change != PadDirection::kNothing && before >= 0)
        PostPad(B_PAD_LOOK, false, before, false);
    if (change == PadDirection::kPressed)
        PostPad(B_PAD_LOOK, true, dir, false);
}

// The d-pad's buttons are not posted as buttons. Their state is kept per pad and goes through
// UpdateMove, so two held together can make one direction and share the repeats of the stick.
void SdlDisplay::HandlePadButton(const SDL_ControllerButtonEvent& e)
{
    Pad* pad = FindPad(e.which);
    if (!pad)
        return;
    bool down = e.state == SDL_PRESSED;
    int dpad = -1;
    switch (e.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        dpad = kDpadUp;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        dpad = kDpadRight;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        dpad = kDpadDown;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        dpad = kDpadLeft;
        break;
    default:
        break;
    }
    if (dpad >= 0) {
        pad->dpad[dpad] = down;
        UpdateMove(*pad);
        return;
    }
    // B_PAD_BUTTON_COUNT marks an SDL button the kit has no name for, and such a press is dropped.
    pad_button button = pad_button_for_sdl(e.button);
    if (button != B_PAD_BUTTON_COUNT)
        PostPad(button, down, -1, false);
}

void SdlDisplay::HandlePadAxis(const SDL_ControllerAxisEvent& e)
{
    Pad* pad = FindPad(e.which);
    if (!pad || e.axis >= SDL_CONTROLLER_AXIS_MAX)
        return;
    // Stick values are only stored and flagged here, and PadTurn reads the direction later. A
    // trigger needs no second axis, so it is judged at once, and a message goes out only when Set
    // reports a press or a release, not for each step of its travel.
    pad->axes[e.axis] = e.value;
    switch (e.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_LEFTY:
        pad->leftMoved = true;
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
    case SDL_CONTROLLER_AXIS_RIGHTY:
        pad->rightMoved = true;
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
        bool left = e.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        PadDirection::Change change = pad->triggers[left ? 0 : 1].Set(e.value);
        if (change != PadDirection::kNothing)
            PostPad(left ? B_PAD_LEFT_TRIGGER : B_PAD_RIGHT_TRIGGER,
                change == PadDirection::kPressed, -1, false);
        break;
    }
    default:
        break;
    }
}

// Meant to run after a batch of events is handled. The sticks come first, so a direction let go or
// changed in this batch is settled before the repeats are checked and the old one is not repeated
// once more.
void SdlDisplay::PadTurn()
{
    if (!fPadsOn)
        return;
    for (Pad& pad : fPads) {
        if (pad.leftMoved)
            UpdateMove(pad);
        if (pad.rightMoved)
            UpdateLook(pad);
        pad.leftMoved = pad.rightMoved = false;
    }
    RunScript();
    bigtime_t now = system_time();
    if (fMove.RepeatDue(now))
        PostPad(B_PAD_MOVE, true, fMove.Direction(), true);
    if (fLook.RepeatDue(now))
        PostPad(B_PAD_LOOK, true, fLook.Direction(), true);
}

// Turns the next deadline, a repeat or the script's next line, into a sleep from now, then
// shortens it for whatever must be polled. With a repeat due in 30000 and a timeout of 100000 the
// answer is 30000, or 10000 if a pad is unwatched.
bigtime_t SdlDisplay::PadWait(bigtime_t timeout)
{
    if (!fPadsOn)
        return timeout;
    bigtime_t now = system_time();
    bigtime_t until = std::min(fMove.NextRepeat(), fLook.NextRepeat());
    if (!fScriptLines.empty())
        until = std::min(until, fScriptResume);
    // The infinite value is kept apart because taking the time from it would make it finite. A
    // deadline already past gives 0, not a negative wait.
    bigtime_t wait
        = until == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT : std::max<bigtime_t>(0, until - now);
    // SDL learns of a pad plugged in only while it is pumped.
    if (fDevicesFd < 0 || fXFd < 0)
        wait = std::min(wait, kHotPlugCheck);
    else if (now < fSettleUntil)
        wait = std::min(wait, kSettlePump);
    // A pad that cannot be watched is read often enough to feel at once.
    if (fPadUnwatched)
        wait = std::min<bigtime_t>(wait, 10000);
    return timeout == B_INFINITE_TIMEOUT ? wait : std::min(wait, timeout);
}

// Needs the X connection, since a poll() without it would sleep through window events, and at
// least one other source worth waiting on.
bool SdlDisplay::OwnWait() const
{
    // The test script is read as soon as a line comes, pad or no pad.
    return fPadsOn && fXFd >= 0 && (!fPads.empty() || fScriptFd >= 0 || fDevicesFd >= 0);
}

// Sleeps in poll() on the sources that are open, clears what woke it and asks SDL again. It may
// return 0 even after a wake-up, when the cause made no SDL event, so the caller must take 0 as an
// ordinary turn.
int SdlDisplay::WaitForInput(bigtime_t timeout, SDL_Event* event)
{
    // What SDL holds already (Xlib's queue, a pushed wake-up) comes first.
    if (SDL_PollEvent(event))
        return 1;
    // Built anew on each call, because pads and their descriptors come and go between calls.
    std::vector<pollfd> fds;
    fds.push_back(pollfd {fXFd, POLLIN, 0});
    if (fWakeFd >= 0)
        fds.push_back(pollfd {fWakeFd, POLLIN, 0});
    if (fScriptFd >= 0)
        fds.push_back(pollfd {fScriptFd, POLLIN, 0});
    if (fDevicesFd >= 0)
        fds.push_back(pollfd {fDevicesFd, POLLIN, 0});
    for (const Pad& pad : fPads) {
        if (pad.fd >= 0)
            fds.push_back(pollfd {pad.fd, POLLIN, 0});
    }
    // Rounded up to whole milliseconds: 1500 becomes 2, and 0 stays 0. Rounding down would turn
    // the last 500 microseconds before a deadline into 0 and spin until it came.
    int ms = timeout == B_INFINITE_TIMEOUT ? -1 : int((timeout + 999) / 1000);
    poll(fds.data(), fds.size(), ms);
    // SDL reads the devices itself; these copies only woke us.
    char sink[512];
    for (const pollfd& p : fds) {
        if (p.fd == fDevicesFd && p.revents)
            fSettleUntil = system_time() + kSettleTime;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // A pad pulled out: its descriptor would wake us without end
            // until SDL tells; it is pumped often meanwhile (fPadUnwatched).
            for (Pad& pad : fPads) {
                if (pad.fd == p.fd) {
                    close(pad.fd);
                    // At -1 the descriptor is left out of the next poll, and PadRemoved will not
                    // close it a second time.
                    pad.fd = -1;
                    fPadUnwatched = true;
                    fSettleUntil = system_time() + kSettleTime;
                }
            }
            continue;
        }
        // Bytes on the X connection belong to Xlib and those of the script to ReadScript; draining
        // them here would lose events or commands.
        if (p.fd == fXFd || p.fd == fScriptFd || !(p.revents & POLLIN))
            continue;
        // poll() reports a descriptor for as long as it holds data, so it is emptied or the next
        // wait would return at once. The 512 bytes also hold the largest inotify record, 16 + 256
        // bytes, which a smaller buffer could not read at all.
        while (read(p.fd, sink, sizeof sink) > 0) {}
    }
    return SDL_PollEvent(event);
}

// The test hook ---------------------------------------------------------------

void SdlDisplay::OpenScript(const char* path)
{
    // A FIFO is opened for writing too, so it never reads as ended while the
    // test has not opened it yet or between its writers.
    struct stat st;
    if (stat(path, &st) != 0) {
        fprintf(stderr, "Drekmor: DREKMOR_TEST_PAD: %s: %s\n", path, strerror(errno));
        return;
    }
    bool fifo = S_ISFIFO(st.st_mode);
    if (!fifo && !S_ISREG(st.st_mode)) {
        fprintf(stderr, "Drekmor: DREKMOR_TEST_PAD: %s is neither a file nor a FIFO\n", path);
        return;
    }
    // stat above follows a symbolic link but O_NOFOLLOW does not, so a path that ends in one fails
    // here with a message.
    int fd = open(path, (fifo ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        fprintf(stderr, "Drekmor: DREKMOR_TEST_PAD: %s: %s\n", path, strerror(errno));
        return;
    }
    fScriptFd = fd;
    // A regular file is taken in by this one call and closed; its lines wait in fScriptLines, and
    // later ReadScript calls return at once. A FIFO stays open and is read again each turn.
    ReadScript();
    if (!fifo) {
        close(fScriptFd);
        fScriptFd = -1;
    }
}

// Moves what can be read now into whole lines and keeps an unfinished one in fScriptPartial for
// the next call. A line counts only once its newline has come, so the last line of a script needs
// one too.
void SdlDisplay::ReadScript()
{
    if (fScriptFd < 0)
        return;
    char buffer[4096];
    size_t total = 0;
    ssize_t got;
    // The limit holds for one call: 1048576 bytes are 256 full reads of 4096. It also keeps a
    // writer that never pauses from holding the thread here.
    while (total < kMaxScript && (got = read(fScriptFd, buffer, sizeof buffer)) > 0) {
        total += size_t(got);
        fScriptPartial.append(buffer, size_t(got));
        size_t end;
        while ((end = fScriptPartial.find('\n')) != std::string::npos) {
            // Of a line of 300 characters the first 256 are queued, and the erase then removes all
            // 301 with the newline, so the cut tail is not taken for a line of its own.
            fScriptLines.push_back(fScriptPartial.substr(0, std::min(end, kMaxLine)));
            fScriptPartial.erase(0, end + 1);
        }
        if (fScriptPartial.size() > kMaxLine)
            fScriptPartial.clear();
    }
}

// Runs queued lines until none is left or one sets a later fScriptResume. PadWait reads the same
// two fields, so the thread wakes when the next line is due.
void SdlDisplay::RunScript()
{
    ReadScript();
    while (!fScriptLines.empty() && system_time() >= fScriptResume) {
        std::string line = fScriptLines.front();
        fScriptLines.pop_front();
        PadCommand c = parse_pad_command(line);
        // For a bad line, name carries the reason it was refused. The script goes on with the next
        // line.
        if (c.kind == PadCommand::kBad) {
            fprintf(
                stderr, "Drekmor: DREKMOR_TEST_PAD: \"%s\": %s\n", line.c_str(), c.name.c_str());
            continue;
        }
        if (c.kind == PadCommand::kTap) {
            // The release goes after SDL has seen the press.
            c.kind = PadCommand::kPress;
            // A tap becomes a press now and a release line put at the front of the queue, ahead of
            // the lines that follow it, due 20 ms later.
            RunPadCommand(c);
            fScriptLines.push_front("release " + c.name);
            fScriptResume = system_time() + 20000;
            return;
        }
        RunPadCommand(c);
        if (c.kind == PadCommand::kWait)
            return;
    }
}

// Changes the state of SDL's virtual joystick instead of posting messages, so the input comes back
// as SDL events and takes the same path as a real pad's. With no virtual pad connected, presses,
// axes and sticks do nothing.
void SdlDisplay::RunPadCommand(const PadCommand& c)
{
    SDL_Joystick* pad = fVirtual >= 0 ? SDL_JoystickFromInstanceID(fVirtual) : nullptr;
    switch (c.kind) {
    case PadCommand::kConnect: {
        if (fVirtual >= 0)
            return;
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        std::string name = c.name.empty() ? std::string("Drekmor test pad") : c.name;
        // Points into the local string, which therefore has to live until the attach call is done.
        desc.name = name.c_str();
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) {
            fprintf(stderr, "Drekmor: DREKMOR_TEST_PAD: no virtual pad: %s\n", SDL_GetError());
            return;
        }
        // Set before the new device's event is handled, so that PadAdded recognises the pad as
        // virtual and does not try to open a device for it.
        fVirtual = SDL_JoystickGetDeviceInstanceID(index);
        // Held open here so its axes can be set before the controller opens.
        SDL_JoystickOpen(index);
        break;
    }
    case PadCommand::kDisconnect:
        if (fVirtual >= 0) {
            if (pad)
                SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(device_index_of(fVirtual));
            fVirtual = -1;
        }
        break;
    case PadCommand::kPress:
    case PadCommand::kRelease:
        if (pad)
            SDL_JoystickSetVirtualButton(pad, SDL_GameControllerGetButtonFromString(c.name.c_str()),
                c.kind == PadCommand::kPress ? SDL_PRESSED : SDL_RELEASED);
        break;
    case PadCommand::kAxis: {
        if (!pad)
            break;
        SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(c.name.c_str());
        // For a trigger, 0 becomes -32767, 16384 becomes 1 and 32767 stays as it is; the clamp
        // comes first, so a negative value counts as 0.
        int32 value = c.value;
        // A trigger's whole travel is the device's whole range.
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
            value = std::clamp(value, 0, 32767) * 2 - 32767;
        SDL_JoystickSetVirtualAxis(pad, axis, Sint16(std::clamp(value, -32768, 32767)));
        break;
    }
    case PadCommand::kStick:
        if (pad) {
            // Both axes are set in one command, before SDL is pumped again, so PadTurn can read
            // them as one move.
            const bool left = c.name == "left";
            SDL_JoystickSetVirtualAxis(pad,
                left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX, Sint16(c.value));
            SDL_JoystickSetVirtualAxis(pad,
                left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY, Sint16(c.value2));
        }
        break;
    case PadCommand::kWait:
        // The script gives milliseconds and the clock runs in microseconds: a wait of 250 adds
        // 250000.
        fScriptResume = system_time() + bigtime_t(c.value) * 1000;
        break;
    default:
        break;
    }
}

} // namespace kit
