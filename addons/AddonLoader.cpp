// SPDX-License-Identifier: MIT
#include "addons/AddonLoader.h"

#include "addons/AddonStamp.h"
#include "addons/CreatureAddon.h"
#include "platform/app/Application.h"
#include "platform/kernel/AppPath.h"
#include "platform/kernel/image.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"

#include <algorithm>

#include <climits>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Finds the plug-in folders, loads the libraries in them and hands each entry point to a callback,
// and names the plug-in when its start-up code crashes. addon_folders lists the folders, and
// scan_addons walks one of them, checking file type and stamp before load_add_on because loading a
// library already runs its constructors. The crash guard and its signal handler share file-level
// globals, so only one guard may live at a time.
void addon_folder(char* out, size_t size)
{
    if (!out || size == 0)
        return;
    out[0] = '\0';
    char folder[4096] = {};
    bool found = false;
    if (be_app) {
        app_info info;
        BEntry entry;
        BPath path;
        BPath parent;
        if (be_app->GetAppInfo(&info) == B_OK && entry.SetTo(&info.ref) == B_OK
            && entry.GetPath(&path) == B_OK && path.GetParent(&parent) == B_OK && parent.Path()) {
            // Copying one byte less than the buffer keeps the last zero of the initialiser, so a
            // long path is cut but still ended.
            strncpy(folder, parent.Path(), sizeof(folder) - 1);
            found = true;
        }
    }
    // Reached without a be_app or when a step above failed; if this fails too, out stays the empty
    // string set at the top.
    if (!found && get_app_directory(folder, sizeof(folder)) != B_OK)
        return;
    size_t length = strlen(folder);
    // A program in the root folder gives "/add-ons" rather than "//add-ons"; one in "/opt/game"
    // gives "/opt/game/add-ons".
    const char* separator = (length > 0 && folder[length - 1] == '/') ? "" : "/";
    snprintf(out, size, "%s%sadd-ons", folder, separator);
}

void user_addon_folder(char* out, size_t size)
{
    if (!out || size == 0)
        return;
    out[0] = '\0';
    BPath data;
    if (find_directory(B_USER_DATA_DIRECTORY, &data, false, nullptr) == B_OK && data.Path())
        snprintf(out, size, "%s/drekmor/add-ons", data.Path());
}

std::vector<std::string> addon_folders()
{
    char own[4096];
    char user[4096];
    addon_folder(own, sizeof(own));
    user_addon_folder(user, sizeof(user));
    // The first entry may be an empty string; scan_addons returns at once for it.
    std::vector<std::string> folders = {own};
    // One folder named twice (a data folder beside the program) is read once.
    char ownReal[PATH_MAX];
    char userReal[PATH_MAX];
    // realpath fails for a folder that does not exist, so the two then count as different and the
    // user's folder is still listed.
    if (user[0]
        && !(realpath(own, ownReal) && realpath(user, userReal) && strcmp(ownReal, userReal) == 0))
        folders.push_back(user);
    return folders;
}

namespace {

constexpr char kObjectEntry[] = "CreateObjectBuilder";

// True when the library may be loaded as far as its stamp goes.
bool stamp_allows(const char* path, const char* symbol)
{
    uint32 stamp = 0;
    // A library whose stamp cannot be read passes just like one with the matching number; only a
    // stamp that is read and differs goes on to the refusal below.
    if (peek_add_on_symbol(
            path, DREKMOR_ADDON_STAMP_SYMBOL, B_SYMBOL_TYPE_DATA, &stamp, sizeof(stamp))
            != B_OK
        || stamp == DREKMOR_ADDON_ABI)
        return true;
    bool defines = peek_add_on_symbol(path, symbol, B_SYMBOL_TYPE_TEXT, nullptr, 0) == B_OK;
    // A library with neither entry point is refused silently, since it may be no plug-in at all.
    bool speaks = defines
        && (strcmp(symbol, kObjectEntry) == 0
            || peek_add_on_symbol(path, kObjectEntry, B_SYMBOL_TYPE_TEXT, nullptr, 0) != B_OK);
    if (speaks)
        printf("  Skipping add-on %s: built for interface version %lu, this game has %lu\n", path,
            (unsigned long)stamp, (unsigned long)DREKMOR_ADDON_ABI);
    return false;
}

} // namespace

void scan_addons(
    const char* folder, const char* symbol, const std::function<void(image_id, void*)>& found)
{
    if (!folder || !folder[0])
        return;
    BDirectory directory(folder);
    if (directory.InitCheck() != B_OK)
        return;
    BEntry entry;
    // The true makes the entry follow symbolic links, so a linked library is examined and loaded
    // by its target's path.
    while (directory.GetNextEntry(&entry, true) == B_OK && entry.InitCheck() == B_OK) {
        BPath path;
        if (entry.GetPath(&path) != B_OK || !path.Path())
            continue;
        // Only files can be libraries; a FIFO would stop the start for good.
        struct stat st;
        if (stat(path.Path(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (!stamp_allows(path.Path(), symbol))
            continue;
        image_id image = load_add_on(path.Path());
        if (image < 0)
            continue;
        void* entryPoint = nullptr;
        // A library may offer only the other registry's entry point, so a missing symbol is no
        // error; the load is just undone.
        if (get_image_symbol(image, symbol, B_SYMBOL_TYPE_TEXT, &entryPoint) != B_OK
            || !entryPoint) {
            unload_add_on(image);
            continue;
        }
        // The image stays loaded from here on and the callback must keep its id to unload it
        // later; entryPoint is valid only until then.
        found(image, entryPoint);
    }
}

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int kSignalCount = int(sizeof(kFatalSignals) / sizeof(kFatalSignals[0]));

// Made before the plug-in runs: the handler may only write(2) and _exit(2).
char gCrashLine[4200];
size_t gCrashLineLength = 0;
pid_t gGuardedThread = 0;
// Slot i holds the earlier action for kFatalSignals[i], so the two arrays must keep the same
// order.
struct sigaction gPrevious[kSignalCount];
// Room for the handler when the plug-in overflowed its stack.
alignas(16) char gAltStack[64 * 1024];
stack_t gPreviousAltStack;

pid_t this_thread()
{
    return pid_t(syscall(SYS_gettid));
}

// Handlers belong to the whole process, so this can run on a thread that has nothing to do with
// the plug-in; the thread id tells the cases apart.
void on_fatal_signal(int signal)
{
    if (this_thread() != gGuardedThread) {
        // Not the plug-in's doing: the handler that was there before takes it.
        for (int i = 0; i < kSignalCount; i++)
            if (kFatalSignals[i] == signal)
                sigaction(signal, &gPrevious[i], nullptr);
        // After a memory fault the same instruction runs again on return and faults into the
        // restored handler.
        return;
    }
    ssize_t ignored = write(STDOUT_FILENO, gCrashLine, gCrashLineLength);
    (void)ignored;
    // _exit skips exit handlers and stdio flushing, which could hang or crash again in a broken
    // process.
    _exit(EXIT_FAILURE);
}

} // namespace

AddonCrashGuard::AddonCrashGuard(const char* path)
{
    int n = snprintf(
        gCrashLine, sizeof(gCrashLine), "add-on %s crashed while loading\n", path ? path : "");
    // snprintf returns the length it wanted, not what fitted: for a line of 5000 characters the
    // count is capped at 4199, leaving out the closing zero.
    gCrashLineLength = n < 0 ? 0 : std::min(size_t(n), sizeof(gCrashLine) - 1);
    gGuardedThread = this_thread();
    // Lines already printed must come out before the one the handler writes.
    fflush(stdout);
    stack_t alt {};
    alt.ss_sp = gAltStack;
    alt.ss_size = sizeof(gAltStack);
    // An alternate stack belongs to the calling thread alone, so the guard must be destroyed on
    // the thread that made it.
    sigaltstack(&alt, &gPreviousAltStack);
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Installed last, when the line, its length, the thread id and the stack are all ready for the
    // handler.
    for (int i = 0; i < kSignalCount; i++)
        sigaction(kFatalSignals[i], &action, &gPrevious[i]);
}

AddonCrashGuard::~AddonCrashGuard()
{
    // The handlers go first: while ours is installed it still needs the alternate stack and the
    // thread id cleared below.
    for (int i = 0; i < kSignalCount; i++)
        sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
    sigaltstack(&gPreviousAltStack, nullptr);
    gGuardedThread = 0;
}
