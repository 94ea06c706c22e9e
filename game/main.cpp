// SPDX-License-Identifier: MIT
// Start-up: the seed, the application object and the new-game dialog.
//
// Every new game prints its seed when it is made, so it can be played again
// with --seed N: all randomness of the game comes from random(). A loaded
// game prints none: its file does not hold the seed it was made with. A save
// file given as the argument is opened in place of the dialog.
#include "addons/AddonLoader.h"
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "game/CommandLine.h"
#include "game/ContinueFile.h"
#include "game/KitGame.h"
#include "game/MainWindowPanels.h"
#include "game/MainWindowSave.h"
#include "game/Morgue.h"
#include "game/SaveFileType.h"
#include "game/SetupWindow.h"
#include "game/replay/Replayer.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/display/Display.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Font.h"
#include "platform/kernel/AppPath.h"
#include "platform/kernel/OS.h"
#include "platform/storage/MimeType.h"
#include "platform/storage/Path.h"
#include "platform/translation/Prefetch.h"
#include "platform/translation/TranslationUtils.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The picture the desktop icon is drawn from; the windows show it too.
const char kWindowIcon[] = "add-ons/gfx/warrior/warrior.down";

// The main window cannot be drawn without these.
const char* const kMainWindowPictures[] = {"gfx/murkel layout", "gfx/inventory_background",
    "gfx/information_background", "gfx/player_background", "gfx/ground_background"};

class MyApp : public BApplication {
public:
    MyApp(std::string saveFile, bool continuing, bool extended)
        : BApplication("application/x-vnd.murkel-like"), fSaveFile(std::move(saveFile)),
          fContinue(continuing), fExtended(extended)
    {
    }
    ~MyApp() override {}

    thread_id Run() override
    {
        // Pictures are found relative to the program's own folder.
        app_info info;
        if (GetAppInfo(&info) == B_OK) {
            BPath path(&info.ref);
            BPath folder;
            if (path.InitCheck() == B_OK && path.GetParent(&folder) == B_OK)
                if (chdir(folder.Path()) != 0)
                    fprintf(
                        stderr, "Drekmor: cannot enter %s: %s\n", folder.Path(), strerror(errno));
        }

        // The dialog is made, shown and drawn in a thread of its own while
        // this one opens the display, which takes most of the start: the
        // dialog comes on screen as soon as the display is open.
        SetupWindow* dialog = nullptr;
        std::string problem;
        Maker maker {this, &dialog, &problem};
        thread_id made = spawn_thread(make_dialog, "setup maker", B_NORMAL_PRIORITY, &maker);
        if (made >= B_OK && resume_thread(made) != B_OK)
            made = B_ERROR;
        bool started = FinishStart();
        if (made >= B_OK)
            wait_for_thread(made, nullptr);
        else if (started)
            make_dialog(&maker); // no thread for it: made here, the display open
        if (!started) {
            // Said why; the windows made meanwhile may still be running.
            kit::finish_prefetch();
            fflush(stdout);
            fflush(stderr);
            _exit(1);
        }
        if (!problem.empty()) {
            // A game without kinds or pictures cannot be played: say why, end.
            fprintf(stderr, "Drekmor: %s\n", problem.c_str());
            fFailed = true;
            // With no display nobody could press the alert's button.
            if (!kit::display()->IsHeadless()) {
                BAlert* alert = new BAlert("Drekmor", problem.c_str(), "Quit", nullptr, nullptr,
                    B_WIDTH_AS_USUAL, B_STOP_ALERT);
                alert->Go();
            }
            // Running, though never shown, so it takes the request to quit.
            dialog->Run();
            PostMessage(B_QUIT_REQUESTED);
        } else if (fExtended) {
            ShowDialog(dialog);
        }
        return BApplication::Run();
    }

    bool Failed() const { return fFailed; }

    // Ctrl+Q, SIGTERM, SIGHUP: the game in progress is kept (or the player
    // answers about it) before any window is asked to go, so a question or
    // the save panel it opens is never closed under the player.
    bool QuitRequested() override
    {
        if (quit_waits_for_game(fMainWindow))
            return false;
        return BApplication::QuitRequested();
    }

private:
    struct Maker {
        MyApp* app;
        SetupWindow** dialog;
        std::string* problem;
    };

    // The dialog and, when the game can be played, the dialog shown (with
    // what was asked for on the command line posted to it).
    static status_t make_dialog(void* data)
    {
        Maker* maker = static_cast<Maker*>(data);
        MyApp* app = maker->app;
        // Without it the windows keep the desktop's default icon.
        std::unique_ptr<BBitmap> icon(BTranslationUtils::GetBitmap(kWindowIcon));
        kit::display()->SetIcon(icon.get());

        SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
        *maker->dialog = dialog;
        *maker->problem = install_problem(dialog);
        if (!maker->problem->empty())
            return B_OK;
        app->fMainWindow = dialog->main_messenger;
        // Choosing the Extended dungeon may have to tell, in an alert, that
        // it is missing: that waits for the main thread, once it is free.
        if (!app->fExtended)
            app->ShowDialog(dialog);
        return B_OK;
    }

    void ShowDialog(SetupWindow* dialog)
    {
        // As if chosen in the dialog, which keeps it for the next time.
        if (fExtended && dialog->Lock()) {
            dialog->ChooseDungeon(dungeon_kind::extended, true);
            dialog->Unlock();
        }
        dialog->Show();
        if (!fSaveFile.empty()) {
            BMessage open(MSG_OPEN_GAME);
            open.AddString("path", fSaveFile.c_str());
            dialog->PostMessage(&open);
        } else if (fContinue) {
            dialog->PostMessage(MSG_CONTINUE_GAME);
        }
    }

    // What is missing from the install, naming the folder looked in; empty
    // when the game can be played.
    static std::string install_problem(SetupWindow* dialog)
    {
        char addons[4096];
        addon_folder(addons, sizeof(addons));
        if (dialog->creature_infos->NumCreatures() == 0)
            return std::string("No creature kind was found in ") + addons
                + ". The game is not installed completely.";
        if (dialog->object_infos->NumObjects() == 0)
            return std::string("No object kind was found in ") + addons
                + ". The game is not installed completely.";
        for (const char* picture : kMainWindowPictures)
            if (access(picture, R_OK) != 0) {
                char* here = getcwd(nullptr, 0);
                std::string folder = here ? std::string(here) + "/" : std::string();
                free(here);
                return "The picture " + folder + picture
                    + " is missing. The game is not installed completely.";
            }
        return std::string();
    }

    std::string fSaveFile;
    BMessenger fMainWindow;
    bool fContinue;
    bool fExtended;
    bool fFailed = false;
};

bool parse_seed(const char* text, uint32* seed)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long value = strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull)
        return false;
    *seed = (uint32)value;
    return true;
}

// The program moves to its own folder at start, so a relative name is
// taken against the folder it was started from, now.
std::string absolute_path(const char* name)
{
    if (name[0] == '/')
        return name;
    char* here = getcwd(nullptr, 0);
    if (here == nullptr)
        return name;
    std::string path = here;
    free(here);
    if (name[0] == '\0')
        return path + "/";
    return path + "/" + name;
}

// A terminal closed (SIGHUP) ends the game as SIGTERM does, whose handler
// (the display's) asks the program to quit, so the game is kept; left alone,
// SIGHUP would end the process on the spot. Under nohup it stays ignored.
void on_hangup(int)
{
    kill(getpid(), SIGTERM);
}

void register_file_types()
{
    // An installed package may provide the types already, system-wide.
    for (void (*define)(BMimeType*) : {save_file_type, replay_file_type}) {
        BMimeType type;
        define(&type);
        if (!type.IsKnown())
            type.Install();
    }
}

// What the dialog's first frame waits for but not for the display: the fonts
// and the pictures of the windows made before it (the icon, the main
// window's), looked up and decoded in a thread while the display opens; the
// file types are registered there too, after them, since nothing waits for it.
void read_ahead()
{
    std::vector<std::string> paths;
    char folder[4096];
    if (get_app_directory(folder, sizeof(folder)) == B_OK) {
        paths.push_back(std::string(folder) + "/" + kWindowIcon);
        for (const char* picture : kMainWindowPictures)
            paths.push_back(std::string(folder) + "/" + picture);
    }
    // The file types last: registering may start a program, and the
    // pictures the dialog waits for must not wait for that.
    kit::start_prefetch(
        std::move(paths), [] { check_system_fonts(); }, [] { register_file_types(); });
}

void hang_up_as_terminate()
{
    struct sigaction previous {};
    if (sigaction(SIGHUP, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = on_hangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    uint32 seed = (uint32)system_time();
    const char* saveFile = nullptr;
    bool optionsDone = false;
    bool continuing = false;
    bool extended = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (optionsDone || arg[0] != '-' || strcmp(arg, "-") == 0) {
            if (saveFile != nullptr) {
                fprintf(stderr, "Drekmor: only one FILE can be opened\n");
                fprintf(stderr, "Try 'Drekmor --help' for more information.\n");
                return 2;
            }
            saveFile = arg;
            continue;
        }
        if (strcmp(arg, "--") == 0) {
            optionsDone = true;
            continue;
        }
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            if (!print_usage(stdout)) {
                fprintf(stderr, "Drekmor: cannot write the help: %s\n", strerror(errno));
                return 1;
            }
            return 0;
        }
        if (strcmp(arg, "--scores") == 0) {
            const std::string folder = drekmor_data_folder();
            return print_scores(stdout, folder + "/scores.tsv");
        }
        if (strcmp(arg, "--version") == 0) {
            if (!print_version(stdout)) {
                fprintf(stderr, "Drekmor: cannot write the version: %s\n", strerror(errno));
                return 1;
            }
            return 0;
        }
        if (strcmp(arg, "--check-plugin") == 0) {
            if (i + 1 >= argc) {
                fprintf(stderr, "Drekmor: --check-plugin needs the path of a built plug-in\n");
                return 2;
            }
            return check_plugin(argv[i + 1], stdout);
        }
        if (strcmp(arg, "--verify-replay") == 0) {
            if (i + 1 >= argc) {
                fprintf(stderr, "Drekmor: --verify-replay needs a FILE\n");
                return 2;
            }
            return replay::verify_replay_main(argv[i + 1]);
        }
        if (strcmp(arg, "--replay") == 0) {
            if (i + 1 >= argc) {
                fprintf(stderr, "Drekmor: --replay needs a FILE\n");
                return 2;
            }
            return replay::watch_replay_main(argv[i + 1]);
        }
        if (strcmp(arg, "--continue") == 0) {
            continuing = true;
            continue;
        }
        if (strcmp(arg, "--extended") == 0) {
            extended = true;
            continue;
        }
        const char* value = nullptr;
        if (strcmp(arg, "--seed") == 0) {
            if (i + 1 >= argc) {
                fprintf(stderr, "Drekmor: --seed needs a number\n");
                return 2;
            }
            value = argv[++i];
        } else if (strncmp(arg, "--seed=", 7) == 0) {
            value = arg + 7;
        } else {
            fprintf(stderr, "Drekmor: unknown option '%s'\n", arg);
            fprintf(stderr, "Try 'Drekmor --help' for more information.\n");
            return 2;
        }
        if (!parse_seed(value, &seed)) {
            fprintf(stderr, "Drekmor: invalid seed '%s' (0 to 4294967295)\n", value);
            return 2;
        }
    }

    if (continuing && saveFile != nullptr) {
        fprintf(stderr, "Drekmor: --continue and a FILE cannot go together\n");
        fprintf(stderr, "Try 'Drekmor --help' for more information.\n");
        return 2;
    }

    // Diagnostic lines reach a pipe as they happen, not when the game ends.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    hang_up_as_terminate();
    srandom(seed);
    // Printed when a new game is made from it: the dialog may yet open a
    // saved game instead, which this seed did not make.
    record_seed(seed);

    // Before the first thread: it may set the environment SDL reads.
    kit::open_display_later();
    read_ahead();
    MyApp* app = new MyApp(
        saveFile != nullptr ? absolute_path(saveFile) : std::string(), continuing, extended);
    app->Run();
    int status = app->Failed() ? 1 : 0;
    delete app;
    kit::finish_prefetch();
    return status;
}
