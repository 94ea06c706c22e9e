// SPDX-License-Identifier: MIT
// Writes what the package installs about the program, from the program's own
// tables: the manual page (the options, environment and files of --help and
// the keys of the F1 list) and the shared-MIME package files of the save file
// and the recording (the definitions the program registers at its first start).
//
// Usage: packaging_files MANUAL_PAGE MIME_XML REPLAY_MIME_XML BINDIR LIBDIR DATADIR
// (the folders as installed, for the manual page's FILES).
#include "game/CommandLine.h"
#include "game/KeyBindings.h"
#include "platform/storage/MimeType.h"

#include "game/SaveFileType.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Text for roff: backslashes escaped, and the dashes of options (all of them
// in a name, those opening a word elsewhere), a line never opening with a
// control character, the tables' line breaks as spaces.
std::string roff(const char* text, bool dashes)
{
    std::string out;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '\\')
            out += "\\e";
        else if (*c == '-' && (dashes || c[1] == '-' || c == text || c[-1] == ' ' || c[-1] == '-'))
            out += "\\-";
        else if (*c == '\n')
            out += ' ';
        else
            out += *c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

// "step or attack" as a sentence: "Step or attack."
std::string sentence(const char* text)
{
    std::string out = roff(text, false);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    if (!out.empty() && out.back() != '.')
        out += '.';
    return out;
}

void rows(std::string* page, std::span<const command_row> table, bool dashes)
{
    for (const command_row& row : table) {
        *page += ".TP\n.B " + roff(row.name, dashes) + "\n" + sentence(row.help) + "\n";
        if (row.more != nullptr)
            *page += roff(row.more, false) + "\n";
    }
}

std::string manual_page(const char* bindir, const char* libdir, const char* datadir)
{
    std::string page;
    page += ".\\\" Written by the build from the program's own tables; do not edit.\n";
    page += std::string(".TH DREKMOR 6 ") + release_date() + " \"" + version_line()
        + "\" \"Games\"\n";
    page += ".SH NAME\n"
            "drekmor \\- a turn-based tile dungeon game\n"
            ".SH SYNOPSIS\n"
            ".B drekmor\n"
            ".RB [ \\-\\-seed\n"
            ".IR N ]\n"
            ".RB [ \\-\\-continue \" | \"\n"
            ".IR FILE ]\n"
            ".br\n"
            ".B drekmor \\-\\-scores\n"
            ".br\n"
            ".B drekmor\n"
            ".BR \\-\\-help \" | \" \\-\\-version\n"
            ".SH DESCRIPTION\n"
            ".B drekmor\n"
            "is a single-player, turn-based tile dungeon game.\n"
            "You lead a hero through up to 19 generated levels of rooms and doors,\n"
            "fight monsters, pick up weapons and potions, and save the game at any time.\n"
            "The game moves one action at a time: after every step of the hero each\n"
            "monster on the level takes its turn.\n"
            ".PP\n"
            "Without\n"
            ".I FILE\n"
            "a dialog sets up a new game: choose the number of levels (1 to 19) and a\n"
            "class, type a name, and press Generate (or Enter).\n"
            "With\n"
            ".IR FILE ,\n"
            "the saved game in it is continued; a file that is missing or no save is\n"
            "reported, then the dialog opens as usual.\n"
            "Every game that ends leaves a record in the morgue and a line in the scores.\n"
            ".SH OPTIONS\n";
    rows(&page, command_options(), true);
    page += ".SH KEYS\n";
    for (const key_command& c : key_commands()) {
        if (c.help == nullptr)
            continue;
        if (c.keys == nullptr)
            page += ".PP\n" + sentence(c.help) + "\n";
        else
            page += ".TP\n.B " + roff(c.keys, false) + "\n" + sentence(c.help) + "\n";
    }
    page += ".SH ENVIRONMENT\n";
    rows(&page, command_environment(), false);
    page += ".SH FILES\n";
    rows(&page, command_files(), false);
    page += std::string(".TP\n.I ") + roff(bindir, false) + "/drekmor\n"
        + "The program, a link to\n.IR " + roff(libdir, false) + "/drekmor/Drekmor .\n" + ".TP\n.I "
        + roff(libdir, false) + "/drekmor/add-ons/\n"
        + "The plug-ins that bring the creature and item kinds.\n" + ".TP\n.I "
        + roff(datadir, false) + "/drekmor/\n"
        + "The pictures, reached through links beside the program.\n";
    page += ".SH EXIT STATUS\n"
            "0 when the game ends normally, 1 when the install is broken (no creature or\n"
            "item kind, or a picture of the main window missing) or the output cannot be\n"
            "written, 2 for a wrong option.\n"
            ".SH SEE ALSO\n"
            "The README and the plug-in guide of the source tree.\n";
    return page;
}

bool write_file(const char* path, const std::string& text)
{
    FILE* file = fopen(path, "w");
    if (file == nullptr) {
        fprintf(stderr, "packaging_files: cannot write %s: %s\n", path, strerror(errno));
        return false;
    }
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = fclose(file) == 0 && ok;
    if (!ok)
        fprintf(stderr, "packaging_files: cannot write %s: %s\n", path, strerror(errno));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        fprintf(stderr,
            "Usage: packaging_files MANUAL_PAGE MIME_XML REPLAY_MIME_XML BINDIR LIBDIR DATADIR\n");
        return 2;
    }
    BMimeType type, replay;
    save_file_type(&type);
    replay_file_type(&replay);
    if (type.InitCheck() != B_OK || replay.InitCheck() != B_OK) {
        fprintf(stderr, "packaging_files: a file type is not valid\n");
        return 1;
    }
    return write_file(argv[1], manual_page(argv[4], argv[5], argv[6]))
            && write_file(argv[2], type.PackageXml()) && write_file(argv[3], replay.PackageXml())
        ? 0
        : 1;
}
