// SPDX-License-Identifier: MIT
#include "game/ContinueFile.h"

#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/MainWindowPanels.h"
#include "game/MainWindowSave.h"
#include "platform/storage/Directory.h"
#include "platform/storage/RegularFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

std::string continue_file_path()
{
    std::string folder = drekmor_data_folder();
    return folder.empty() ? folder : folder + "/" + kContinueName;
}

std::string continue_file_to_read()
{
    std::string path = continue_file_path();
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    return path;
}

bool continue_file_usable()
{
    std::string path = continue_file_path();
    if (path.empty())
        return false;
    int fd = kit::open_regular(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    save_header header;
    ssize_t got = read(fd, &header, sizeof(header));
    close(fd);
    return got == (ssize_t)sizeof(header) && check_save_header(header);
}

void keep_for_continue(MainWindow* window)
{
    if (window == nullptr || !window->HasGame() || window->game->finished
        || window->game->creatures.Find(1) == nullptr)
        return;
    std::string folder = drekmor_data_folder();
    if (folder.empty() || create_directory(folder.c_str(), 0700) != B_OK) {
        fprintf(stderr, "save: %s: no data folder\n", kContinueName);
        return;
    }
    // The writer follows links to the file they name; here a link is only
    // in the way (it once made a quit replace the file it pointed at), as
    // is a FIFO or any other entry that holds no data: it gives way to the
    // game. A folder stays, and the save says why it failed.
    std::string path = folder + "/" + kContinueName;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        if (unlink(path.c_str()) != 0)
            fprintf(stderr, "save: %s: cannot remove what stands there: %s\n", kContinueName,
                strerror(errno));
    }
    save_game_into(*window->game, folder, kContinueName);
}

void game_finished(MainWindow* window)
{
    if (window != nullptr)
        window->game->finished = true;
    std::string path = continue_file_path();
    if (!path.empty())
        unlink(path.c_str());
}
