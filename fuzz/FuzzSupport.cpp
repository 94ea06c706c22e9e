// SPDX-License-Identifier: MIT
#include "fuzz/FuzzSupport.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "game/MainWindow.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/interface/Alert.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/WindowList.h"
#include "platform/kernel/AppPath.h"
#include "platform/kernel/image.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

namespace {

char gHome[] = "/tmp/drekmor-fuzz-XXXXXX";
bool gHomeMade = false;

// libFuzzer keeps the coverage counters of every instrumented library it
// has seen and clears them before each input, whether the library is still
// mapped or not. The registries open a plug-in, find it offers the other
// kind of entry point and close it again; the next plug-in is mapped where
// the first one was, and the clearing then zeroes that one's data (its
// import table). Held open here for the whole run, a plug-in is never
// unmapped, whatever the registries do.
void keep_addons_loaded(const std::string& folder)
{
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
        std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            load_add_on(entry.path().c_str());
}

} // namespace

const char* own_home()
{
    static const bool made = [] {
        if (!mkdtemp(gHome))
            abort();
        gHomeMade = true;
        setenv("HOME", gHome, 1);
        setenv("XDG_CONFIG_HOME", gHome, 1);
        setenv("XDG_DATA_HOME", gHome, 1);
        // Before the kit is made, so this runs after the kit's own teardown.
        atexit(remove_own_home);
        return true;
    }();
    (void)made;
    return gHome;
}

void remove_own_home()
{
    if (!gHomeMade)
        return;
    gHomeMade = false;
    std::error_code error;
    std::filesystem::remove_all(gHome, error);
}

std::unique_ptr<BFile> memory_file(const uint8_t* data, size_t size)
{
    // One memory file for the process, refilled for every input.
    static int fd = memfd_create("drekmor-fuzz", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)))
        abort();
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    return std::make_unique<BFile>(path.c_str(), B_READ_ONLY);
}

Game& game()
{
    static Game* made = [] {
        own_home();
        if (!freopen("/dev/null", "w", stdout))
            abort();
        headless::start();
        new BApplication("application/x-vnd.drekmor-fuzz");
        char app[4096];
        if (get_app_directory(app, sizeof(app)) != B_OK)
            abort();
        // The targets sit in fuzz/ of a build tree, the plug-ins in add-ons/.
        std::string addons = std::string(app) + "/../add-ons";
        keep_addons_loaded(addons);
        Game* g = new Game;
        g->objects = new ObjectInfoSet;
        g->creatures = new CreatureInfoSet;
        g->objects->LoadAddons(addons.c_str());
        g->creatures->LoadAddons(addons.c_str());
        if (g->creatures->NumCreatures() == 0 || g->objects->NumObjects() == 0)
            abort();
        g->graphics = new Graphics;
        g_graphics = g->graphics;
        g->window = nullptr;
        return g;
    }();
    return *made;
}

MainWindow* game_window()
{
    Game& g = game();
    if (!g.window) {
        g.window = new MainWindow(BRect(50, 50, 849, 649));
        g.window->Lock();
        g.window->Show();
        g.window->Setup(g.graphics, g.creatures, g.objects);
        // Held from here on, so that nothing of the window runs while the
        // process ends and its statics go (libFuzzer ends with exit()).
        let_window_run();
    }
    return g.window;
}

void end_game()
{
    // The window is held between inputs; it cannot quit while it is.
    if (MainWindow* window = game().window)
        window->Unlock();
    delete be_app;
}

void let_window_run()
{
    MainWindow* window = game().window;
    if (!window)
        return;
    window->Unlock();
    headless::wait_idle();
    if (!window->Lock())
        abort();
}

void let_window_play()
{
    MainWindow* window = game().window;
    if (!window)
        return;
    window->Unlock();
    while (!headless::wait_idle(50000)) {
        for (const BMessenger& each : kit::window_messengers()) {
            if (each.LockTargetWithTimeout(20000) != B_OK)
                continue;
            BLooper* looper = nullptr;
            each.Target(&looper);
            BAlert* alert = dynamic_cast<BAlert*>(looper);
            if (alert != nullptr && !alert->IsHidden())
                headless::key(alert, RAW_KEY_ENTER, "\n");
            looper->Unlock();
        }
    }
    if (!window->Lock())
        abort();
}

} // namespace fuzz
