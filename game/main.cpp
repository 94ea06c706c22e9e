// Start-up: the seed, the application object and the new-game dialog.
//
// Every start prints its seed, so any game can be played again with
// --seed N: all randomness of the game comes from random(). A save file
// given as the argument is opened in place of the dialog.
#include "game/MainWindowSave.h"
#include "game/Morgue.h"
#include "game/SetupWindow.h"
#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/kernel/OS.h"
#include "platform/storage/MimeType.h"
#include "platform/storage/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

const char kVersion[] = "Drekmor 1.0";

class MyApp : public BApplication {
public:
    explicit MyApp(std::string saveFile)
        : BApplication("application/x-vnd.murkel-like"), fSaveFile(std::move(saveFile))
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
                    printf("couldn't enter %s: %s\n", folder.Path(), strerror(errno));
        }

        BMimeType type(kSaveFileType);
        type.SetShortDescription("Drekmor save file");
        type.SetLongDescription("A saved Drekmor game session");
        static const char magic[16]
            = {0x01, 'D', 'r', 'e', 'k', 'm', 'o', 'r', '.', 'S', 'a', 'v', 'e', '.', '0', '2'};
        type.AddMagic(magic, sizeof(magic), 0);
        if (!type.IsInstalled())
            type.Install();

        SetupWindow* dialog = new SetupWindow(BRect(50, 50, 400, 400));
        dialog->Show();
        if (!fSaveFile.empty()) {
            BMessage open(MSG_OPEN_GAME);
            open.AddString("path", fSaveFile.c_str());
            dialog->PostMessage(&open);
        }
        return BApplication::Run();
    }

private:
    std::string fSaveFile;
};

void usage(FILE* out)
{
    fprintf(out,
        "Usage: Drekmor [--seed N] [FILE]\n"
        "       Drekmor --scores\n"
        "A turn-based tile dungeon game.\n"
        "FILE is a saved game to continue; without it a new game is set up.\n"
        "\n"
        "  --seed N     start the random generator with N (0 to 4294967295),\n"
        "               to play a game again; every start prints its seed\n"
        "  --scores     list the best ten games (deepest level, then fewest\n"
        "               turns) and exit; every game ends in a morgue file\n"
        "               in $XDG_DATA_HOME/drekmor/morgue and a line of\n"
        "               $XDG_DATA_HOME/drekmor/scores.tsv\n"
        "  --help       show this help and exit\n"
        "  --version    show the version and exit\n");
}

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

} // namespace

int main(int argc, char** argv)
{
    uint32 seed = (uint32)system_time();
    const char* saveFile = nullptr;
    bool optionsDone = false;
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
            usage(stdout);
            return 0;
        }
        if (strcmp(arg, "--scores") == 0) {
            const std::string folder = drekmor_data_folder();
            return print_scores(stdout, folder + "/scores.tsv");
        }
        if (strcmp(arg, "--version") == 0) {
            printf("%s\n", kVersion);
            return 0;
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

    // Diagnostic lines reach a pipe as they happen, not when the game ends.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    printf("seed: %u\n", seed);
    fflush(stdout);
    srandom(seed);
    record_seed(seed);

    MyApp* app = new MyApp(saveFile != nullptr ? absolute_path(saveFile) : std::string());
    app->Run();
    delete app;
    return 0;
}
