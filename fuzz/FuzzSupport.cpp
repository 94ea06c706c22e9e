#include "fuzz/FuzzSupport.h"

#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "game/MainWindow.h"
#include "platform/app/Application.h"
#include "platform/display/Headless.h"
#include "platform/kernel/AppPath.h"
#include "platform/storage/File.h"
#include "ui/Graphics.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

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
        // The main window keeps its frame in the settings folder: not the user's.
        static char folder[] = "/tmp/drekmor-fuzz-XXXXXX";
        if (mkdtemp(folder))
            setenv("XDG_CONFIG_HOME", folder, 1);
        if (!freopen("/dev/null", "w", stdout))
            abort();
        headless::start();
        new BApplication("application/x-vnd.drekmor-fuzz");
        char app[4096];
        if (get_app_directory(app, sizeof(app)) != B_OK)
            abort();
        // The targets sit in fuzz/ of a build tree, the plug-ins in add-ons/.
        std::string addons = std::string(app) + "/../add-ons";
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
        g.window->Unlock();
    }
    return g.window;
}

void end_game()
{
    delete be_app;
}

} // namespace fuzz
