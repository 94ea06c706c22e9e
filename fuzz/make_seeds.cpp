// SPDX-License-Identifier: MIT
// Writes the seed corpora from a real game: a dungeon of two levels of the
// game's own size, saved whole (at the start and again one level down) and
// record by record, pictures the build drew, and typical messages and
// settings. Usage: fuzz_make_seeds CORPUS_FOLDER PICTURE_FOLDER
#include "fuzz/FuzzSupport.h"

#include "addons/CreatureAddon.h"
#include "dungeon/Dungeon.h"
#include "game/DkSettings.h"
#include "game/Game.h"
#include "game/MainWindow.h"
#include "game/MainWindowSave.h"
#include "platform/app/Message.h"
#include "platform/storage/Entry.h"
#include "platform/storage/File.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Root folder of the corpora, taken from the first argument before anything is written; each
// target gets a subfolder of its own name below it.
std::string gCorpus;

// The caller owns the returned file. The calls below wrap it in a unique_ptr temporary, which
// closes it at the end of the full statement. A file left from an earlier run is emptied first.
BFile* create(const std::string& target, const char* name)
{
    fs::create_directories(gCorpus + "/" + target);
    std::string path = gCorpus + "/" + target + "/" + name;
    return new BFile(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
}

// The stream is a temporary, so the bytes are flushed and the file closed when the statement ends.
// A failure is not reported and leaves main's result unchanged.
void write(const std::string& target, const char* name, const std::string& bytes)
{
    fs::create_directories(gCorpus + "/" + target);
    std::ofstream(gCorpus + "/" + target + "/" + name, std::ios::binary) << bytes;
}

// One item of the message target's input.
std::string item(uint8_t type, uint8_t name, const std::string& bytes)
{
    // The length is a single byte, so a payload must stay within 255 bytes to be described
    // correctly. For example, type 2, name 3 and a four-byte payload give 02 03 04 and then the
    // payload.
    return std::string {char(type), char(name), char(bytes.size())} + bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s CORPUS_FOLDER PICTURE_FOLDER\n", argv[0]);
        return 2;
    }
    gCorpus = argv[1];
    fuzz::Game& g = fuzz::game();
    fuzz::game_window();
    srandom(7);
    Creature* player = g.creatures->FindCreature("Warrior")->Create();
    g.window->Lock();
    g.window->Generate(player, 2, 128);
    bool ok = write_game(
        *g.window->game, std::unique_ptr<BFile>(create("save_file", "two_levels")).get());
    for (int32 i = 0; i < g.window->game->level_count(); i++) {
        std::string name = "level" + std::to_string(i + 1);
        ok = ok
            && g.window->game->levels[i].Save(
                   std::unique_ptr<BFile>(create("level_record", name.c_str())).get())
                == 0;
    }
    ok = ok
        && g.window->game->creatures.Save(
               std::unique_ptr<BFile>(create("creature_set", "set")).get())
            == B_OK;
    ok = ok
        && g.window->game->objects.Save(std::unique_ptr<BFile>(create("object_set", "set")).get())
            == B_OK;
    // Down the stairs, onto the second level's way back up.
    g.window->SetCurrentDungeon(1);
    ok = ok
        && write_game(
            *g.window->game, std::unique_ptr<BFile>(create("save_file", "two_levels_below")).get());
    g.window->Unlock();

    // Pictures of each kind the build draws: opaque tiles, icons with alpha.
    for (const char* picture : {"gfx/dirt_floor", "gfx/door_open.shadow",
             "add-ons/gfx/sword/sword.inventory", "add-ons/gfx/orc/orc.left"}) {
        std::string from = std::string(argv[2]) + "/" + picture;
        std::string to = gCorpus + "/picture/" + fs::path(picture).filename().string();
        fs::create_directories(gCorpus + "/picture");
        std::error_code error;
        ok = fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && ok;
    }

    // A file panel's answer and a key press, in the message target's items.
    std::string ref(8, '\0');
    ref += std::string("/home/player/saves") + '\0' + "first game" + '\0';
    write("message", "open_panel", item(0, 0, ref) + item(0, 0, ref));
    write("message", "save_panel",
        item(1, 2, std::string("/home/player/saves") + '\0')
            + item(1, 1, std::string("game") + '\0'));
    write("message", "key",
        item(2, 3, std::string("\x25\0\0\0", 4)) + item(1, 4, std::string("8") + '\0'));
    write("message", "drag",
        item(7, 5, std::string(16, '\x10')) + item(6, 5, std::string(8, '\x20')));

    // Settings attributes as the settings store writes them, read back raw;
    // the settings target's first byte picks the getter.
    DkSettings settings("seed_settings");
    const std::string file = std::string(getenv("XDG_CONFIG_HOME")) + "/seed_settings";
    BRect frame(50, 50, 849, 649);
    const std::function<bool()> setters[] = {
        [&] { return settings.SetString("key", "main window"); },
        [&] { return settings.SetInt("key", 42); },
        [&] { return settings.SetUInt32("key", 0xDEADBEEF); },
        [&] { return settings.SetBRect("key", &frame); },
    };
    const char* names[] = {"string", "int", "uint32", "frame"};
    for (char getter = 0; getter < 4; getter++) {
        char value[512];
        ssize_t n = -1;
        if (setters[int(getter)]())
            n = getxattr(file.c_str(), "user.key", value, sizeof(value));
        ok = n > 0 && ok;
        if (n > 0)
            write("settings", names[int(getter)],
                std::string(1, getter) + std::string(value, size_t(n)));
    }
    // The text settings file: as the game writes it, with quoted values, and
    // with every kind of damaged line.
    write("settings_text", "choices",
        "# Drekmor's settings: one \"key = value\" a line; lines starting with # are "
        "comments.\nnew_game_levels = 3\nnew_game_name = Bram\nnew_game_class = Warrior\n"
        "panel_folder = /home/player/my saves\n");
    write("settings_text", "quoted",
        "new_game_name = \"  Sir \\\"Bram\\\"\\n\\x01 \"\r\nother=x\r\nlast = no line end");
    write("settings_text", "damaged",
        "just words\n= no key\ntwo words = x\nq = \"open\nr = \"\\q\"\nkey = a = b # c\n");
    if (!ok)
        fprintf(stderr, "some seeds could not be written\n");
    fuzz::end_game();
    return ok ? 0 : 1;
}
