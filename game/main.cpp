// Start-up: the seed, the application object and the new-game dialog.
//
// Every start prints its seed, so any game can be played again with
// --seed N: all randomness of the game comes from random().
#include "game/MainWindowSave.h"
#include "game/SetupWindow.h"
#include "platform/app/Application.h"
#include "platform/kernel/OS.h"
#include "platform/storage/MimeType.h"
#include "platform/storage/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

const char kVersion[] = "Drekmor 1.0";

class MyApp : public BApplication {
public:
    MyApp() : BApplication("application/x-vnd.murkel-like") {}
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
        return BApplication::Run();
    }
};

void usage(FILE* out)
{
    fprintf(out,
        "Usage: Drekmor [--seed N]\n"
        "A turn-based tile dungeon game.\n"
        "\n"
        "  --seed N     start the random generator with N (0 to 4294967295),\n"
        "               to play a game again; every start prints its seed\n"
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

} // namespace

int main(int argc, char** argv)
{
    uint32 seed = (uint32)system_time();
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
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

    MyApp* app = new MyApp;
    app->Run();
    delete app;
    return 0;
}
