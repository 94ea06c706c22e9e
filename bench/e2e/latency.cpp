// SPDX-License-Identifier: MIT
// The real program as a player meets it, on an X display (Xvfb): key presses
// sent through XTest are timed until the game's window content changes
// (XDamage), for a step, a turn in place, a scroll and a zoom; interleaved in
// rounds with the floor, a bare 800 × 600 window of our own that puts one
// image per key. With a fight planned by e2e_fight (--fight PLAN), a game of
// its seed plays the plan, and the keys answered by a blow (the flash, a
// pause, the turn's end) are timed the same way. Then the CPU the program spends per full turn
// (from /proc, over scripted turns), what it does when idle (frames and wake-ups per thread), and
// its resident memory at the dialog and in a 19-level game.
//
//     bench_e2e_latency DREKMOR [--rounds N] [--idle SECONDS] [--fight PLAN] [--fullscreen 1]
//                       [--startup-only 1]
//
// With --fullscreen 1 the game is put full screen (F11) before anything is
// timed, and the floor is a bare window of the screen's size putting an
// image of that size.
//
// Prints one line per figure, "name value", for bench/e2e/run.sh to tabulate.
// A key whose frame never comes counts as a miss, not as a time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

Display* dpy = nullptr;
int damageEvent = 0;
int damageError = 0;

// Windows -------------------------------------------------------------------

std::string name_of(Window w)
{
    char* name = nullptr;
    std::string out;
    if (XFetchName(dpy, w, &name) && name)
        out = name;
    if (name)
        XFree(name);
    return out;
}

Window find_named(Window under, const std::string& title)
{
    if (name_of(under) == title) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, under, &a) && a.map_state == IsViewable)
            return under;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, under, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++)
        found = find_named(children[i], title);
    if (children)
        XFree(children);
    return found;
}

Window wait_window(const std::string& title, pid_t pid)
{
    for (int i = 0; i < 200; i++) {
        if (Window w = find_named(DefaultRootWindow(dpy), title))
            return w;
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return 0;
        usleep(50000);
    }
    return 0;
}

void window_origin(Window w, int* x, int* y)
{
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, x, y, &child);
}

// Input ---------------------------------------------------------------------

void fake_key(KeySym sym, bool down)
{
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down ? True : False, CurrentTime);
}

void press(KeySym sym, KeySym modifier = NoSymbol)
{
    if (modifier != NoSymbol)
        fake_key(modifier, true);
    fake_key(sym, true);
    fake_key(sym, false);
    if (modifier != NoSymbol)
        fake_key(modifier, false);
    XFlush(dpy);
}

void click(Window w, int x, int y, bool down, bool up)
{
    int ox = 0, oy = 0;
    window_origin(w, &ox, &oy);
    XTestFakeMotionEvent(dpy, -1, ox + x, oy + y, CurrentTime);
    if (down)
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    if (up)
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
    usleep(300000);
}

// Damage --------------------------------------------------------------------

// Drops every damage event waiting.
void drain(Damage damage)
{
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
    XDamageSubtract(dpy, damage, None, None);
    XSync(dpy, False);
}

// After a key sent at `sent`: the time of the first damage and of the last one
// before the window stays unchanged for `quietMs`. False when none came.
bool time_frames(
    Window w, Clock::time_point sent, double quietMs, double* first, double* last, int* frames)
{
    *frames = 0;
    int fd = ConnectionNumber(dpy);
    Clock::time_point lastAt = sent;
    for (;;) {
        double waitMs = *frames ? quietMs - ms_since(lastAt) : 1000 - ms_since(sent);
        if (waitMs <= 0)
            break;
        if (!XPending(dpy)) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv = {0, long(waitMs * 1000)};
            if (select(fd + 1, &set, nullptr, nullptr, &tv) <= 0)
                continue;
        }
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == damageEvent + XDamageNotify
                && reinterpret_cast<XDamageNotifyEvent*>(&e)->drawable == w) {
                auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                XDamageSubtract(dpy, d->damage, None, None);
                if (*frames == 0)
                    *first = ms_since(sent);
                *last = ms_since(sent);
                lastAt = Clock::now();
                ++*frames;
            }
        }
    }
    return *frames > 0;
}

// /proc ---------------------------------------------------------------------

// The threads of the process: the folders of /proc/PID/task.
std::vector<std::string> thread_dirs(pid_t pid)
{
    std::vector<std::string> out;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] != '.')
            out.push_back(e->d_name);
    }
    closedir(d);
    return out;
}

std::string task_file(pid_t pid, const std::string& tid, const char* name)
{
    return "/proc/" + std::to_string(pid) + "/task/" + tid + "/" + name;
}

// CPU time of each thread of the process, in nanoseconds, by thread id.
std::map<std::string, double> thread_cpu_ns(pid_t pid)
{
    std::map<std::string, double> out;
    for (const std::string& tid : thread_dirs(pid)) {
        std::ifstream in(task_file(pid, tid, "schedstat"));
        double run = 0;
        if (in >> run)
            out[tid] = run;
    }
    return out;
}

double cpu_ns(pid_t pid)
{
    double total = 0;
    for (auto& [tid, ns] : thread_cpu_ns(pid))
        total += ns;
    return total;
}

// Context switches of each thread, by thread id: the voluntary ones (the
// thread slept and was woken: a hand-off) or, with `preempted`, the others
// (a busy machine took the processor away).
std::map<std::string, long> switches(pid_t pid, bool preempted = false)
{
    std::map<std::string, long> out;
    const char* format
        = preempted ? "nonvoluntary_ctxt_switches: %ld" : "voluntary_ctxt_switches: %ld";
    for (const std::string& tid : thread_dirs(pid)) {
        std::ifstream in(task_file(pid, tid, "status"));
        std::string line;
        long n = 0;
        while (std::getline(in, line)) {
            long v = 0;
            if (sscanf(line.c_str(), format, &v) == 1)
                n += v;
        }
        out[tid] = n;
    }
    return out;
}

double rss_mb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        long kb = 0;
        if (sscanf(line.c_str(), "VmRSS: %ld", &kb) == 1)
            return double(kb) / 1024.0;
    }
    return 0;
}

int count_threads(pid_t pid)
{
    return int(switches(pid).size());
}

// The program -----------------------------------------------------------------

pid_t start(const char* program, const std::string& home, const char* seed = "7")
{
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        execl(program, program, "--seed", seed, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The new-game dialog: the class from its menu, the number of levels (the
// levels menu's item `levels`, 1 leaves it), then Generate.
bool new_game(Window dialog, int levels)
{
    if (levels > 1) {
        click(dialog, 150, 65, true, false);
        // The pop-up's items are 17 pixels apart, the first at 28.
        click(dialog, 140, 28 + 17 * (levels - 1), false, true);
    }
    click(dialog, 150, 120, true, false);
    click(dialog, 140, 147, false, true);
    click(dialog, 55, 25, true, true);
    return true;
}

struct Samples {
    std::vector<double> first, last;
    int misses = 0;
    int extraFrames = 0; // frames after the first, summed over keys
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void report(const char* name, const Samples& s)
{
    printf("%s.first.median %.3f\n", name, percentile(s.first, 0.5));
    printf("%s.first.p90 %.3f\n", name, percentile(s.first, 0.9));
    printf("%s.final.median %.3f\n", name, percentile(s.last, 0.5));
    printf("%s.final.p90 %.3f\n", name, percentile(s.last, 0.9));
    printf("%s.frames_per_key %.2f\n", name,
        s.first.empty() ? 0.0 : 1.0 + double(s.extraFrames) / double(s.first.size()));
    printf("%s.misses %d\n", name, s.misses);
}

void sample(Samples* s, Window w, Clock::time_point sent, double quietMs = 40)
{
    double first = 0, last = 0;
    int frames = 0;
    // A frame that comes within 40 ms of the one before belongs to the same key.
    if (time_frames(w, sent, quietMs, &first, &last, &frames)) {
        s->first.push_back(first);
        s->last.push_back(last);
        s->extraFrames += frames - 1;
    } else {
        s->misses++;
    }
}

// The floor: a bare window that puts one image of its size (800 × 600, or
// the screen's) per key it gets.
struct Floor {
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    std::vector<uint32_t> pixels[2];
    int shown = 0;
    int width = 800;
    int height = 600;

    bool Open(bool screenSized)
    {
        int screen = DefaultScreen(dpy);
        if (screenSized) {
            width = DisplayWidth(dpy, screen);
            height = DisplayHeight(dpy, screen);
        }
        window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), screenSized ? 0 : 900, 0,
            unsigned(width), unsigned(height), 0, BlackPixel(dpy, screen), BlackPixel(dpy, screen));
        XStoreName(dpy, window, "floor");
        XSelectInput(dpy, window, KeyPressMask | ExposureMask);
        XMapWindow(dpy, window);
        gc = XCreateGC(dpy, window, 0, nullptr);
        for (int k = 0; k < 2; k++) {
            pixels[k].resize(size_t(width) * size_t(height));
            for (size_t i = 0; i < pixels[k].size(); i++)
                pixels[k][i] = uint32_t(i * 2654435761u >> 8) ^ (k ? 0xffffffu : 0);
        }
        image = XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0,
            reinterpret_cast<char*>(pixels[0].data()), unsigned(width), unsigned(height), 32, 0);
        XSync(dpy, False);
        return image != nullptr;
    }

    // Handles events until a key press was answered with an image, or 1 s.
    void Answer(Damage damage, Samples* s, Clock::time_point sent)
    {
        int fd = ConnectionNumber(dpy);
        bool drawn = false;
        while (ms_since(sent) < 1000) {
            if (!XPending(dpy)) {
                fd_set set;
                FD_ZERO(&set);
                FD_SET(fd, &set);
                timeval tv = {0, 20000};
                select(fd + 1, &set, nullptr, nullptr, &tv);
                continue;
            }
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == KeyPress && e.xkey.window == window && !drawn) {
                shown ^= 1;
                image->data = reinterpret_cast<char*>(pixels[shown].data());
                XPutImage(dpy, window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
                XFlush(dpy);
                drawn = true;
            } else if (e.type == damageEvent + XDamageNotify
                && reinterpret_cast<XDamageNotifyEvent*>(&e)->drawable == window) {
                XDamageSubtract(dpy, damage, None, None);
                if (drawn) {
                    double t = ms_since(sent);
                    s->first.push_back(t);
                    s->last.push_back(t);
                    return;
                }
            }
        }
        s->misses++;
    }
};

// The close box, until the process is gone; -1 when it outlives 10 s.
double quit(Window w, pid_t pid)
{
    XEvent close;
    memset(&close, 0, sizeof(close));
    close.xclient.type = ClientMessage;
    close.xclient.window = w;
    close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    Clock::time_point at = Clock::now();
    XSendEvent(dpy, w, False, NoEventMask, &close);
    XFlush(dpy);
    while (ms_since(at) < 10000) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return ms_since(at);
        usleep(2000);
    }
    stop(pid);
    return -1;
}

void focus(Window w)
{
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    usleep(100000);
}

// A fight as e2e_fight planned it: "seed N", then "key KP_n" or "blow KP_n"
// a line (a key answered by a blow).
struct Fight {
    std::string seed;
    std::vector<std::pair<KeySym, bool>> keys;
};

bool read_fight(const char* path, Fight* fight)
{
    std::ifstream in(path);
    std::string what, arg;
    while (in >> what >> arg) {
        if (what == "seed") {
            fight->seed = arg;
        } else if (what == "key" || what == "blow") {
            KeySym sym = XStringToKeysym(arg.c_str());
            if (sym == NoSymbol)
                return false;
            fight->keys.emplace_back(sym, what == "blow");
        }
    }
    return !fight->seed.empty() && !fight->keys.empty();
}

// Plays the fight in a game of its own; the keys answered by a blow are timed.
// A flash pauses 100 ms before the turn's end: a key's frames last until
// 150 ms pass without one.
void fight(const char* program, const std::string& home, const Fight& plan)
{
    pid_t pid = start(program, home, plan.seed.c_str());
    Window dialog = wait_window("Setup Drekmor", pid);
    if (!dialog) {
        stop(pid);
        return;
    }
    usleep(500000);
    new_game(dialog, 1);
    Window game = wait_window("Drekmor", pid);
    if (!game) {
        stop(pid);
        return;
    }
    usleep(500000);
    Damage damage = XDamageCreate(dpy, game, XDamageReportNonEmpty);
    focus(game);
    Samples blows, walk;
    for (const auto& [key, blow] : plan.keys) {
        drain(damage);
        Clock::time_point sent = Clock::now();
        press(key);
        sample(blow ? &blows : &walk, game, sent, 150);
    }
    report("fight", blows);
    printf("fight.keys %zu\n", plan.keys.size());
    fflush(stdout);
    XDamageDestroy(dpy, damage);
    quit(game, pid);
}

} // namespace

// The floor of start-up, run as a program of its own (--bare-window): a
// bare 800 × 600 window that puts one image as soon as it is mapped, then
// waits to be stopped.
int bare_window()
{
    dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 1;
    int screen = DefaultScreen(dpy);
    XSetWindowAttributes attributes;
    attributes.background_pixmap = None;
    attributes.event_mask = StructureNotifyMask;
    Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 800, 600, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(dpy, w, "bare");
    XMapWindow(dpy, w);
    for (XEvent e; XNextEvent(dpy, &e) == 0 && e.type != MapNotify;) {}
    std::vector<uint32_t> pixels(800 * 600);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint32_t(i * 2654435761u >> 8);
    XImage* image = XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0,
        reinterpret_cast<char*>(pixels.data()), 800, 600, 32, 0);
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    XPutImage(dpy, w, gc, image, 0, 0, 0, 0, 800, 600);
    XSync(dpy, False);
    pause();
    return 0;
}

// From the launch of a program until the first image in its window named
// `title`: every top-level window made meanwhile is watched for damage
// from its creation. -1 when none comes within 10 s.
double first_image_ms(const std::vector<std::string>& command, const std::string& title)
{
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
    char home[] = "/tmp/drekmor-e2e-start-XXXXXX";
    if (!mkdtemp(home))
        return -1;
    fflush(stdout);
    Clock::time_point launched = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home, 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        setenv("XDG_STATE_HOME", (std::string(home) + "/.local/state").c_str(), 1);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        std::vector<char*> args;
        for (const std::string& a : command)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    std::vector<Damage> watched;
    double found = -1;
    int fd = ConnectionNumber(dpy);
    while (found < 0 && ms_since(launched) < 10000) {
        if (!XPending(dpy)) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv = {0, 5000};
            select(fd + 1, &set, nullptr, nullptr, &tv);
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
            watched.push_back(XDamageCreate(dpy, e.xcreatewindow.window, XDamageReportNonEmpty));
        } else if (e.type == damageEvent + XDamageNotify) {
            auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
            XDamageSubtract(dpy, d->damage, None, None);
            if (name_of(d->drawable) == title)
                found = ms_since(launched);
        }
    }
    XSelectInput(dpy, root, NoEventMask);
    stop(pid);
    XSync(dpy, False);
    // The damage records went with the windows of the stopped program.
    watched.clear();
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
    std::string rm = std::string("rm -rf ") + home;
    if (system(rm.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", home);
    return found;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(
            stderr, "usage: %s DREKMOR [--rounds N] [--idle SECONDS] [--fight PLAN]\n", argv[0]);
        return 2;
    }
    if (strcmp(argv[1], "--bare-window") == 0)
        return bare_window();
    const char* program = argv[1];
    int rounds = 50;
    int idleSeconds = 20;
    const char* fightPlan = nullptr;
    bool fullscreen = false;
    bool startupOnly = false;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--rounds") == 0)
            rounds = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--idle") == 0)
            idleSeconds = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--fight") == 0)
            fightPlan = argv[i + 1];
        else if (strcmp(argv[i], "--fullscreen") == 0)
            fullscreen = atoi(argv[i + 1]) != 0;
        else if (strcmp(argv[i], "--startup-only") == 0)
            startupOnly = atoi(argv[i + 1]) != 0;
    }
    Fight plan;
    if (fightPlan && !read_fight(fightPlan, &plan)) {
        fprintf(stderr, "no fight in %s\n", fightPlan);
        return 1;
    }
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "no X display (run under xvfb-run)\n");
        return 1;
    }
    int major = 0, minor = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)
        || !XTestQueryExtension(dpy, &major, &minor, &major, &minor)) {
        fprintf(stderr, "the X server lacks XDamage or XTest\n");
        return 1;
    }
    // Start-up to the dialog's first image against a bare window's, launched
    // the same way, in turns.
    {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        self[n > 0 ? n : 0] = '\0';
        std::vector<double> dialogTimes, bareTimes;
        for (int i = 0; i < 7; i++) {
            double bare = first_image_ms({self, "--bare-window"}, "bare");
            double dialog = first_image_ms({program, "--seed", "7"}, "Setup Drekmor");
            if (bare >= 0)
                bareTimes.push_back(bare);
            if (dialog >= 0)
                dialogTimes.push_back(dialog);
        }
        auto middle = [](std::vector<double> v) {
            if (v.empty())
                return -1.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        double dialog = middle(dialogTimes), bare = middle(bareTimes);
        printf("startup_first_image_ms %.1f\n", dialog);
        printf("bare_window_first_image_ms %.1f\n", bare);
        if (dialog > 0 && bare > 0)
            printf("ratio.startup_first_image %.2f\n", dialog / bare);
    }
    if (startupOnly)
        return 0;

    char home[] = "/tmp/drekmor-e2e-bench-XXXXXX";
    if (!mkdtemp(home))
        return 1;

    // The game at its dialog.
    Clock::time_point launched = Clock::now();
    pid_t pid = start(program, home);
    Window dialog = wait_window("Setup Drekmor", pid);
    if (!dialog) {
        fprintf(stderr, "no dialog came\n");
        return 1;
    }
    printf("startup_to_dialog_ms %.1f\n", ms_since(launched));
    usleep(1000000);
    printf("rss_dialog_mb %.1f\n", rss_mb(pid));
    printf("threads_dialog %d\n", count_threads(pid));
    new_game(dialog, 1);
    Window game = wait_window("Drekmor", pid);
    if (!game) {
        fprintf(stderr, "no game window came\n");
        stop(pid);
        return 1;
    }
    usleep(500000);
    printf("rss_game1_mb %.1f\n", rss_mb(pid));
    printf("threads_game %d\n", count_threads(pid));

    if (fullscreen) {
        focus(game);
        press(XK_F11);
        usleep(1000000);
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, game, &a))
            printf("fullscreen_size %dx%d\n", a.width, a.height);
    }
    Damage gameDamage = XDamageCreate(dpy, game, XDamageReportNonEmpty);
    Floor floor;
    if (!floor.Open(fullscreen))
        return 1;
    Damage floorDamage = XDamageCreate(dpy, floor.window, XDamageReportNonEmpty);
    usleep(300000);

    // Rounds: each action of the game once, then the floor once.
    struct Action {
        const char* name;
        KeySym keys[2];
        KeySym modifier;
    } actions[] = {
        {"step", {XK_KP_Left, XK_KP_Right}, NoSymbol},
        {"turn_in_place", {XK_KP_Up, XK_KP_Down}, XK_Shift_L},
        {"scroll", {XK_Left, XK_Right}, NoSymbol},
        {"zoom", {XK_Page_Up, XK_Page_Down}, NoSymbol},
    };
    Samples game_samples[4];
    Samples floor_samples;
    for (int r = 0; r < rounds; r++) {
        focus(game);
        for (int a = 0; a < 4; a++) {
            drain(gameDamage);
            Clock::time_point sent = Clock::now();
            press(actions[a].keys[r % 2], actions[a].modifier);
            sample(&game_samples[a], game, sent);
        }
        focus(floor.window);
        drain(floorDamage);
        Clock::time_point sent = Clock::now();
        press(XK_space);
        floor.Answer(floorDamage, &floor_samples, sent);
    }
    for (int a = 0; a < 4; a++)
        report(actions[a].name, game_samples[a]);
    report("floor", floor_samples);
    fflush(stdout);

    // CPU per full turn: 100 steps, each until its frames are done (40 ms
    // without a frame), so each turn starts from an idle program as a
    // player's does. Then the same steps back to back, each sent once its
    // frame came and 0.5 ms passed without another (a step has one): the
    // same work with the processor and its caches still warm from the turn
    // before, as the headless benchmarks run it. What the first costs above
    // the second is the machine coming back from idle, not more work.
    auto cpu_per_turn = [&](const char* prefix, double quietMs) {
        focus(game);
        drain(gameDamage);
        std::map<std::string, double> perThread = thread_cpu_ns(pid);
        std::map<std::string, long> woken = switches(pid);
        std::map<std::string, long> preempted = switches(pid, true);
        double before = cpu_ns(pid);
        int turns = 100;
        Samples turn_samples;
        for (int t = 0; t < turns; t++) {
            // Steps, not waits: a step always changes the picture (a wait with
            // nothing in sight moving has nothing to draw).
            KeySym keys[] = {XK_KP_Left, XK_KP_Right};
            Clock::time_point sent = Clock::now();
            press(keys[t % 2]);
            sample(&turn_samples, game, sent, quietMs);
        }
        double after = cpu_ns(pid);
        printf("%scpu_per_turn_ms %.3f\n", prefix, (after - before) / 1e6 / turns);
        // The main thread's id is the process id; the others are window threads.
        for (auto& [tid, ns] : thread_cpu_ns(pid)) {
            double spent = (ns - perThread[tid]) / 1e6 / turns;
            printf("%scpu_per_turn_ms.%s %.3f\n", prefix,
                tid == std::to_string(pid) ? "main" : tid.c_str(), spent);
        }
        // Each voluntary switch is a sleep and a wake-up: how often a turn wakes
        // a thread. Preemptions are the machine's load, shown apart.
        for (auto& [tid, n] : switches(pid)) {
            printf("%swakeups_per_turn.%s %.2f\n", prefix,
                tid == std::to_string(pid) ? "main" : tid.c_str(), double(n - woken[tid]) / turns);
        }
        for (auto& [tid, n] : switches(pid, true)) {
            printf("%spreemptions_per_turn.%s %.2f\n", prefix,
                tid == std::to_string(pid) ? "main" : tid.c_str(),
                double(n - preempted[tid]) / turns);
        }
        printf("%sturn_misses %d\n", prefix, turn_samples.misses);
    };
    cpu_per_turn("", 40);
    cpu_per_turn("back_to_back.", 0.5);

    // Idle: no input for a while.
    drain(gameDamage);
    usleep(500000);
    drain(gameDamage);
    std::map<std::string, long> s0 = switches(pid);
    double cpu0 = cpu_ns(pid);
    int frames = 0;
    {
        double first = 0, last = 0;
        Clock::time_point from = Clock::now();
        while (ms_since(from) < idleSeconds * 1000.0) {
            int n = 0;
            if (time_frames(game, Clock::now(), 1, &first, &last, &n))
                frames += n;
        }
    }
    std::map<std::string, long> s1 = switches(pid);
    double worst = 0;
    for (auto& [tid, n] : s1) {
        auto it = s0.find(tid);
        if (it != s0.end())
            worst = std::max(worst, double(n - it->second) / idleSeconds);
    }
    printf("idle_frames %d\n", frames);
    printf("idle_wakeups_per_s_worst_thread %.2f\n", worst);
    printf("idle_cpu_ms_per_s %.3f\n", (cpu_ns(pid) - cpu0) / 1e6 / idleSeconds);
    printf("idle_threads %zu\n", s1.size());

    printf("quit_ms %.1f\n", quit(game, pid));

    if (fightPlan)
        fight(program, home, plan);

    // Quitting from the dialog, before any game.
    pid = start(program, home);
    dialog = wait_window("Setup Drekmor", pid);
    if (dialog) {
        usleep(500000);
        printf("quit_dialog_ms %.1f\n", quit(dialog, pid));
    } else {
        stop(pid);
    }

    // A 19-level game, for its memory.
    pid = start(program, home);
    dialog = wait_window("Setup Drekmor", pid);
    if (dialog) {
        usleep(500000);
        new_game(dialog, 19);
        if (wait_window("Drekmor", pid)) {
            usleep(1500000);
            printf("rss_game19_mb %.1f\n", rss_mb(pid));
            if (Window game19 = wait_window("Drekmor", pid)) {
                printf("quit_game19_ms %.1f\n", quit(game19, pid));
                return 0;
            }
        }
    }
    stop(pid);
    return 0;
}
