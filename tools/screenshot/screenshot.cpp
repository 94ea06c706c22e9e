// SPDX-License-Identifier: MIT
// Draws the screenshot for the desktop's software centre: a new game from a
// fixed seed, played headless exactly as the program would play it, and its
// main window saved as a PNG.
//
//   drekmor_screenshot SEED OUT.png
//
// Runs from the build tree: the plug-ins and pictures are found beside it.
#include "core/GameMessage.h"
#include "game/MainWindow.h"
#include "game/SetupWindow.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Headless.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    char* end = nullptr;
    errno = 0;
    unsigned long seed = argc == 3 ? strtoul(argv[1], &end, 10) : 0;
    if (argc != 3 || errno != 0 || end == argv[1] || *end != '\0' || seed > 0xFFFFFFFFul) {
        fprintf(stderr, "usage: drekmor_screenshot SEED OUT.png\n");
        return 2;
    }
    const char* out = argv[2];
    // The user's settings and plug-ins must not change the picture, and the
    // game's recording and records must not land among the user's: the
    // folders are the tool's own, emptied each time.
    std::error_code error;
    const std::string home = std::filesystem::current_path(error).string() + "/screenshot-home";
    std::filesystem::remove_all(home, error);
    std::filesystem::create_directories(home, error);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_STATE_HOME", home.c_str(), 1);
    headless::start();
    new BApplication("application/x-vnd.drekmor-screenshot");
    // The game's diagnostic lines are of no use here.
    if (!freopen("/dev/null", "w", stdout))
        return 1;
    srandom(uint32(seed));

    SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
    dialog->ShowAndGenerate("Warrior");
    if (!headless::wait_idle(60000000) || !dialog->main_window->HasGame()) {
        fprintf(stderr, "drekmor_screenshot: no game was generated\n");
        _exit(1);
    }
    status_t status = headless::save_png(dialog->main_window, out);
    if (status != B_OK) {
        fprintf(stderr, "drekmor_screenshot: cannot write %s\n", out);
        _exit(1);
    }
    // The windows' threads are left to the end of the process.
    _exit(0);
}
