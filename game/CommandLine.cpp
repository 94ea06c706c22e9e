// SPDX-License-Identifier: MIT
#include "game/CommandLine.h"

#include <cstring>
#include <string>

namespace {

// Describes the program's options, environment variables and files as tables of rows, and turns
// them into the text of the help. print_usage joins a fixed usage text with one block from section
// for each table, and hands the whole to write_all, which answers whether it all got out. The
// command_ functions give the same rows to other callers as spans. A row's more text is not
// printed here, so a fact that --help must show belongs in help. No code here reads the command
// line: a new row describes an option but does not make it work.
const command_row kOptions[] = {
    {"--continue", "continue the game left off when the game was last closed", nullptr},
    {"--extended",
        "offer the Extended dungeon in the new-game dialog,\nas choosing it there does (kept for "
        "the next time)",
        "Extended adds the plug-ins of add-ons/extended/ beside the program to the game's own; a "
        "saved game or a recording of either dungeon loads with its own plug-ins."},
    {"--seed N",
        "start the random generator with N (0 to 4294967295),\nto play a game again; every new "
        "game prints its seed",
        "The seed is printed on standard error as \"seed: N\"; a loaded game prints none."},
    {"--replay FILE", "watch a recorded game (*.dkr) in the game's window", nullptr},
    {"--verify-replay FILE",
        "play a recorded game headless and check it\nturn for turn; prints \"replay ok: N turns\"",
        "The exit status is 1, with the first turn that plays differently named, when the game "
        "does not play the same; a recording made with other plug-ins, another build of one or a "
        "newer format is refused with a line saying what differs."},
    {"--scores",
        "list the best ten games (wins, deepest level, then\nfewest turns; games left before their "
        "first turn come\nlast) and exit",
        nullptr},
    {"--check-plugin PATH",
        "try a built plug-in (or a folder of them) with the\ngame's own: its kinds, how often each "
        "is placed, a few\nseeded games played and saved; exit 1 on any fault",
        nullptr},
    {"-h, --help", "show this help and exit", nullptr},
    {"--version", "show the version and exit", nullptr},
    {"--", "end of the options: what follows is a FILE\neven if it begins with a dash", nullptr},
};

// Help text is not wrapped by the code: each '\n' is put in by hand, and adjacent literals join
// without a separator, so a piece that ends between words carries its own blank. The widest name,
// DREKMOR_RENDERER=accelerated, just fits the column print_usage passes for this table: 2 of
// indent, 28 of name and 2 of gap make 32.
const command_row kEnvironment[] = {
    {"DREKMOR_SCALE=N",
        "a factor (1 to 4, such as 2 or 1.5) for every\nwindow; by default the size last given to "
        "the\ngame's window, or a whole one that fits the screen",
        "Maximized, resized or full screen, the game is shown at the largest size that fits with "
        "its aspect kept, centred on black, sharp at factors that are not whole."},
    {"DREKMOR_RENDERER=accelerated",
        "show frames through SDL's renderer (OpenGL)\ninstead of the window's own surface",
        "Worth it only with a real GPU."},
    {"DREKMOR_HEADLESS=1", "run without a display, as the tests do", nullptr},
    {"DREKMOR_DEBUG=1", "print the diagnostic lines of the program's\nown checks", nullptr},
    {"XDG_DATA_HOME", "where saves, records and the user's plug-ins\nlive (~/.local/share)",
        nullptr},
    {"XDG_CONFIG_HOME", "where the settings live (~/.config)", nullptr},
    {"XDG_STATE_HOME", "where the game left off is kept\n(~/.local/state)", nullptr},
};

// The names are printed as they stand, with the variables not filled in. Nothing ties them to the
// code that builds the paths, so a change to kContinueName or drekmor_state_folder has to be made
// here by hand as well.
const command_row kFiles[] = {
    {"$XDG_DATA_HOME/drekmor/saves/", "the saved games (*.dks), where Ctrl+S\nsaves them", nullptr},
    {"$XDG_STATE_HOME/drekmor/continue.dks",
        "the game left off on closing, for\n--continue, with its record",
        "Also kept on SIGTERM or SIGHUP. When it cannot be written the window stays and asks what "
        "to do. Another game quit while one is kept moves that one to the saves folder first. "
        "Every save has its record beside it (NAME.record), so a game played over several "
        "sittings ends with one record."},
    {"$XDG_DATA_HOME/drekmor/morgue/", "a record of every game that ended", nullptr},
    {"$XDG_DATA_HOME/drekmor/replays/", "every game's recording (*.dkr), written\nas it is played",
        "A kept game continued goes on writing its own; the morgue file and --scores name it. "
        "Set DREKMOR_RECORD=0 to play without one."},
    {"$XDG_DATA_HOME/drekmor/scores.tsv", "one line a game, for --scores", nullptr},
    {"$XDG_DATA_HOME/drekmor/add-ons/",
        "the user's own plug-ins, with their\npictures in gfx/, loaded after the game's",
        "A plug-in built for another interface version is skipped with a line naming it."},
    {"$XDG_CONFIG_HOME/drekmor/drekmor.conf",
        "the settings: the last game's choices and\nthe save panel's folder",
        "One key = value a line; lines starting with # are comments, and a value with blanks at "
        "its ends or line breaks is written in double quotes with backslash escapes. Keys the game "
        "does not know are kept; a line it cannot read is named on standard error and skipped."},
    {"$XDG_CONFIG_HOME/Drekmor.settings", "the main window's frame, in a file\nattribute", nullptr},
    {"$XDG_DATA_HOME/mime/packages/",
        "the save file's type, written at the\nfirst start when no package provides it", nullptr},
};

// Built at start-up and constant from then on, so the pointer version_line gives out stays good
// until the program ends.
const std::string kVersionLine = std::string("Drekmor ") + DREKMOR_VERSION;

// One section: the name, then the help in a column of its own; a name too
// wide for the column gets the help on the lines below it.
std::string section(const char* title, std::span<const command_row> rows, size_t column)
{
    std::string text = std::string(title) + ":\n";
    for (const command_row& row : rows) {
        std::string line = std::string("  ") + row.name;
        const char* help = row.help;
        bool first = true;
        while (help != nullptr && *help != '\0') {
            const char* end = strchr(help, '\n');
            const size_t length = end != nullptr ? size_t(end - help) : strlen(help);
            // Name and help share a line only when two blanks or more fit between them. At column
            // 15 "--continue" makes a line of 12, and 12 + 2 fits; "--replay FILE" makes 15, and
            // 17 does not, so the name goes out alone. From the second help line on, line still
            // holds the finished one before it, which is written here.
            if (!first || line.size() + 2 > column) {
                if (!first || line.size() > 2)
                    text += line + "\n";
                line.clear();
            }
            // resize would cut a line longer than column, but the test above leaves at most column
            // - 2 characters, or none.
            line.resize(column, ' ');
            line.append(help, length);
            first = false;
            // After the last line help points at the closing zero, which ends the loop. A '\n' at
            // the very end does the same and adds no empty line.
            help = end != nullptr ? end + 1 : help + length;
        }
        // The loop leaves its last line unwritten. For a row with null or empty help this is the
        // name alone.
        text += line + "\n";
    }
    return text;
}

// The tests stop at the first that fails, so a short fwrite answers false without a flush. The
// error mark of a stream is sticky: one left on out by an earlier write counts as a failure too.
bool write_all(FILE* out, const std::string& text)
{
    // A write error may show only once the buffer is flushed.
    return fwrite(text.data(), 1, text.size(), out) == text.size() && fflush(out) == 0
        && !ferror(out);
}

} // namespace

// The span takes its length from the array, so there is no count to update when a row is added.
std::span<const command_row> command_options()
{
    return kOptions;
}

std::span<const command_row> command_environment()
{
    return kEnvironment;
}

std::span<const command_row> command_files()
{
    return kFiles;
}

const char* release_date()
{
    return DREKMOR_RELEASE_DATE;
}

const char* version_line()
{
    return kVersionLine.c_str();
}

bool print_usage(FILE* out)
{
    // Written by hand, not from the tables: a new option that belongs in these usage lines has to
    // be added here besides its row.
    std::string text = "Usage: Drekmor [--seed N] [--extended] [--continue | FILE]\n"
                       "       Drekmor --check-plugin PATH\n"
                       "       Drekmor --scores\n"
                       "A turn-based tile dungeon game.\n"
                       "FILE is a saved game to continue; without it a new game is set up.\n"
                       "F1 in the game lists the keys; F11 switches to full screen and back.\n"
                       "\n";
    // The number is the column where the help starts, indent included. The 38 for the files has
    // room for names of up to 34 characters; the 37 of $XDG_CONFIG_HOME/drekmor/drekmor.conf get a
    // line of their own.
    text += section("Options", kOptions, 15);
    text += "\n" + section("Environment", kEnvironment, 32);
    text += "\n" + section("Files", kFiles, 38);
    return write_all(out, text);
}

bool print_version(FILE* out)
{
    // The line end is added here because version_line hands out the same string without one.
    return write_all(out, kVersionLine + "\n");
}
