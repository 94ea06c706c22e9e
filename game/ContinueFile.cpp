// SPDX-License-Identifier: MIT
#include "game/ContinueFile.h"

#include "creatures/Creature.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/MainWindowPanels.h"
#include "game/MainWindowSave.h"
#include "platform/storage/Directory.h"
#include "platform/storage/RegularFile.h"

#include "platform/app/Messenger.h"
#include "platform/storage/FilePanel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The main window's thread asks about a game that could not be kept.
std::atomic<bool> quit_question {false};

// A record file is a few lines; anything longer is not one.
constexpr size_t kMaxRecordFile = 64 * 1024;

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Makes `path` and the folders above it that are missing, for the user only.
bool make_folders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    return create_directory(path.c_str(), 0700) == B_OK;
}

// The kept game from before the state folder, in the data folder: moved
// there once, with its record. Left where it is when it cannot be moved.
void move_old_continue_file(const std::string& folder, const std::string& path)
{
    const std::string data = drekmor_data_folder();
    if (data.empty() || data == folder)
        return;
    const std::string old = data + "/" + kContinueName;
    struct stat st;
    if (lstat(old.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || exists(path))
        return;
    if (!make_folders(folder) || rename(old.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "Drekmor: the kept game %s could not be moved to %s: %s\n", old.c_str(),
            folder.c_str(), strerror(errno));
        return;
    }
    const std::string oldRecord = old + kRecordSuffix;
    if (lstat(oldRecord.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        rename(oldRecord.c_str(), (path + kRecordSuffix).c_str());
}

// The whole of a small regular file, never blocking on a special one.
bool read_small_file(const std::string& path, size_t limit, std::string* text)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= limit;
    text->clear();
    char buffer[4096];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text->append(buffer, size_t(n));
        ok = text->size() <= limit;
    }
    close(fd);
    return ok;
}

// Moves the game kept now out of the way of another, into the saves folder
// under a name of its own; empty when done, else why not.
std::string move_aside(const std::string& path)
{
    const std::string saves = saves_folder();
    if (saves.empty())
        return "another game is kept, and there is no saves folder to move it to";
    char stamp[32] = "00000000-000000";
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) != nullptr)
        strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1; n < 100; n++) {
        const std::string target = saves + "/kept-" + stamp
            + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".dks";
        if (exists(target) || exists(target + kRecordSuffix))
            continue;
        // Never over a file: a link to it keeps the name taken.
        if (link(path.c_str(), target.c_str()) != 0)
            return std::string("another game is kept, and it could not be moved to ") + saves + ": "
                + strerror(errno);
        unlink(path.c_str());
        const std::string record = path + kRecordSuffix;
        if (link(record.c_str(), (target + kRecordSuffix).c_str()) == 0)
            unlink(record.c_str());
        fprintf(stderr, "kept: the game kept before is now %s\n", target.c_str());
        return std::string();
    }
    return "another game is kept, and the saves folder has no free name for it";
}

} // namespace

std::string drekmor_state_folder()
{
    // As the base directory specification says: only an absolute path counts.
    const char* state = getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/drekmor";
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return std::string();
    return std::string(home) + "/.local/state/drekmor";
}

std::string continue_file_path()
{
    std::string folder = drekmor_state_folder();
    if (folder.empty())
        return folder;
    std::string path = folder + "/" + kContinueName;
    move_old_continue_file(folder, path);
    return path;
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

bool needs_keeping(const MainWindow* window)
{
    return window != nullptr && window->HasGame() && !window->game->finished
        && window->game->creatures.Find(1) != nullptr;
}

std::string keep_for_continue(MainWindow* window)
{
    if (!needs_keeping(window))
        return std::string();
    std::string folder = drekmor_state_folder();
    if (folder.empty())
        return "there is no state folder (HOME is not set)";
    if (!make_folders(folder))
        return "the folder " + folder + " cannot be made: " + strerror(errno);
    const std::string path = folder + "/" + kContinueName;
    // The writer follows links to the file they name; here a link is only
    // in the way (it once made a quit replace the file it pointed at), as
    // is a FIFO or any other entry that holds no data: it gives way to the
    // game. A folder stays, and the save says why it failed.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        if (unlink(path.c_str()) != 0)
            fprintf(stderr, "save: %s: cannot remove what stands there: %s\n", kContinueName,
                strerror(errno));
    }
    // Another game kept there is moved aside, never written over.
    const file_identity kept = identity_of_path(path);
    if (kept.known && !(kept == window->game->origin)) {
        std::string why = move_aside(path);
        if (!why.empty())
            return why;
    }
    std::string why;
    if (!save_game_into(*window->game, folder, kContinueName, &why))
        return why.empty() ? std::string("it could not be written") : why;
    // What is kept there now is this game's: it ends with it.
    window->game->origin = identity_of_path(path);
    return std::string();
}

void set_quit_question_open(bool open)
{
    quit_question = open;
}

bool quit_waits_for_game(const BMessenger& mainWindow)
{
    if (quit_question)
        return true;
    if (!mainWindow.IsValid() || mainWindow.LockTargetWithTimeout(20000) != B_OK)
        return false;
    BLooper* looper = nullptr;
    mainWindow.Target(&looper);
    MainWindow* window = dynamic_cast<MainWindow*>(looper);
    bool waits = window != nullptr && !window->keep_settled && needs_keeping(window);
    const bool saving = waits && window->quit_after_save && window->save_panel != nullptr
        && window->save_panel->IsShowing();
    if (looper != nullptr)
        looper->Unlock();
    if (waits && !saving)
        mainWindow.SendMessage(B_QUIT_REQUESTED);
    return waits;
}

void game_finished(MainWindow* window)
{
    if (window == nullptr)
        return;
    window->game->finished = true;
    std::string path = continue_file_path();
    if (path.empty())
        return;
    const file_identity kept = identity_of_path(path);
    if (!kept.known || !(kept == window->game->origin))
        return;
    unlink(path.c_str());
    unlink((path + kRecordSuffix).c_str());
}

void read_record_beside(Game& game, const std::string& path)
{
    std::string text;
    game_record record;
    record_stamp stamp;
    if (!read_small_file(path + kRecordSuffix, kMaxRecordFile, &text)
        || !parse_record_file(text, &record, &stamp) || stamp.size != game.loaded_stamp.size
        || !(stamp == game.LoadedStamp()))
        return;
    // The game's own levels count, whatever the file says, and its dungeon
    // is the one whose kinds read it.
    record.levels = game.level_count();
    record.extended = game.record.extended;
    record.deepest = std::max(record.deepest, game.record.deepest);
    game.record = std::move(record);
}

bool record_dungeon_beside(const std::string& path, dungeon_kind* kind)
{
    std::string text;
    game_record record;
    record_stamp stamp;
    if (!read_small_file(path + kRecordSuffix, kMaxRecordFile, &text)
        || !parse_record_file(text, &record, &stamp))
        return false;
    *kind = record.extended ? dungeon_kind::extended : dungeon_kind::classic;
    return true;
}
