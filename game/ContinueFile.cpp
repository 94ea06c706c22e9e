// SPDX-License-Identifier: MIT
#include "game/ContinueFile.h"

#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/MainWindowPanels.h"
#include "game/MainWindowSave.h"
#include "platform/storage/Directory.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

std::string continue_file_path()
{
    // An unknown data folder is passed on as an empty path, which callers test before touching the
    // disk.
    std::string folder = drekmor_data_folder();
    return folder.empty() ? folder : folder + "/" + kContinueName;
}

bool continue_file_usable()
{
    std::string path = continue_file_path();
    if (path.empty())
        return false;
    // O_NONBLOCK keeps the open from waiting for a writer should the path name a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    save_header header;
    ssize_t got = read(fd, &header, sizeof(header));
    close(fd);
    // Only the header is judged, so a damaged body can still make a later load fail.
    return got == (ssize_t)sizeof(header) && check_save_header(header);
}

void keep_for_continue(MainWindow* window)
{
    // A finished game is refused here, so closing its window does not bring back the file that
    // game_finished() removed.
    if (window == nullptr || !window->HasGame() || window->game->finished
        || window->game->creatures.Find(1) == nullptr)
        return;
    std::string folder = drekmor_data_folder();
    if (folder.empty() || create_directory(folder.c_str(), 0700) != B_OK) {
        fprintf(stderr, "save: %s: no data folder\n", kContinueName);
        return;
    }
    save_game_into(*window->game, folder, kContinueName);
}

void game_finished(MainWindow* window)
{
    // The flag covers a later close of the window; the unlink below covers a file that already
    // exists.
    if (window != nullptr)
        window->game->finished = true;
    std::string path = continue_file_path();
    if (!path.empty())
        unlink(path.c_str());
}
