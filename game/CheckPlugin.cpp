// SPDX-License-Identifier: MIT
// drekmor --check-plugin PATH: a built plug-in tried as the test kit tries
// it, with a report a maker can read without the game's source.
#include "addons/CreatureAddon.h"
#include "addons/ObjectAddon.h"
#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/KitGame.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Levels in each trial game. It also bounds the per-level counts below, so one seed adds three
// samples to a kind's tally.
constexpr int32 kLevels = 3;
constexpr int32 kSaveEvery = 100;

// Suffixes put after a creature's picture name. A creature kind needs all eight pictures, and each
// missing one is a fault of its own.
const char* const kFacings[]
    = {".up", ".up_right", ".right", ".down_right", ".down", ".down_left", ".left", ".up_left"};

// One kind's counts summed over the seeds. `kind` is a copy from the first game that started, so
// its own vectors cover that game alone. `levels` counts samples, seeds times levels: 2 seeds of 3
// levels give 6.
struct Tally {
    kit_placement kind;
    int64 asked = 0, placed = 0;
    // `fewest` starts far above any real count so that the first sample replaces it.
    int32 levels = 0, fewest = 1 << 30, most = 0;
};

// Where the game would find a picture of the plug-in: beside the plug-in
// (its add-ons/gfx/), or among the game's own.
bool picture_exists(const std::string& name, const fs::path& pluginFolder, const fs::path& game)
{
    // The prefix is dropped for the plug-in's own folder but kept for the game's:
    // "add-ons/gfx/orc/orc.left" is tried as gfx/orc/orc.left beside the plug-in, then under its
    // full name in the game folder.
    const std::string stem = "add-ons/";
    std::error_code error;
    if (name.rfind(stem, 0) == 0
        && fs::is_regular_file(pluginFolder / name.substr(stem.size()), error))
        return true;
    return fs::is_regular_file(game / name, error);
}

// The pictures every made creature and item of their kinds needs.
void check_pictures(KitGame& game, KitSession* session, std::vector<std::string>* faults)
{
    std::error_code error;
    fs::path given(session->plugins);
    // The session may have been given a folder of plug-ins or a single file; for a file, pictures
    // are looked for in the folder holding it.
    fs::path folder = fs::is_directory(given, error) ? given : given.parent_path();
    if (!game.Lock())
        return;
    Dungeon* level = current_dungeon;
    for (const std::string& name : session->their_creatures) {
        CreatureInfo* info = game.State().creature_infos->FindCreature(name.c_str());
        Creature* made = info ? info->Create() : nullptr;
        if (made == nullptr) {
            faults->push_back("creature kind " + name + " makes no creature");
            continue;
        }
        // The name is copied out first, since the creature that holds it is deleted before the
        // files are looked up.
        std::string picture = made->picture;
        // Whatever its constructor gave the game stays with the game.
        delete made;
        if (picture.empty()) {
            faults->push_back("creature kind " + name + " has no picture");
            continue;
        }
        for (const char* facing : kFacings)
            if (!picture_exists(picture + facing, folder, session->game_folder))
                faults->push_back(
                    "the picture " + picture + facing + " of " + name + " is missing");
    }
    for (const std::string& name : session->their_objects) {
        // With no current level no item can be made, and every item kind is then reported as
        // making none.
        Object* made = level ? level->CreateObject(name.c_str()) : nullptr;
        if (made == nullptr) {
            faults->push_back("item kind " + name + " makes no item");
            continue;
        }
        std::string picture = made->picture;
        // An item goes back through the level that created it, not through a plain delete as the
        // creature above does.
        level->DeleteObject(made);
        if (picture.empty()) {
            faults->push_back("item kind " + name + " has no picture");
            continue;
        }
        for (const char* variant : {"", ".inventory"})
            if (!picture_exists(picture + variant, folder, session->game_folder))
                faults->push_back(
                    "the picture " + picture + variant + " of " + name + " is missing");
    }
    game.Unlock();
}

} // namespace

// Returns 0 only when no fault was found, otherwise 1. Faults are gathered as text while the seeds
// run, so one bad seed doesn't stop the others, and they are printed after the population table.
int check_plugin(const char* path, FILE* out, int32 seeds, int32 turns)
{
    // The game's diagnostic lines go nowhere; the report goes to `out`.
    fflush(out);
    fflush(stdout);
    // The report gets its own descriptor before descriptor 1 is redirected. If `out` is stdout,
    // the report still reaches the original destination, and closing it leaves `out` open.
    FILE* report = fdopen(dup(fileno(out)), "w");
    int keep = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    // Every return from here on must go through this, or the process keeps writing its standard
    // output to /dev/null. Stdout is flushed before descriptor 1 is restored, so the game's
    // buffered lines are still discarded.
    auto done = [&](int status) {
        fflush(report);
        fclose(report);
        fflush(stdout);
        dup2(keep, 1);
        close(keep);
        return status;
    };

    std::string why;
    KitSession* session = path && *path ? KitSession::Start(path, &why) : nullptr;
    if (!path || !*path)
        why = "no plug-in given";
    if (session == nullptr) {
        fprintf(report, "%s: %s\n", path, why.c_str());
        if (why.find('\n') == std::string::npos)
            fprintf(report, "\n");
        fprintf(report, "1 fault.\n");
        return done(1);
    }
    fprintf(report, "Kinds of %s:\n", session->plugins.c_str());
    for (const std::string& name : session->their_creatures) {
        CreatureInfo* info = session->creature_kinds->FindCreature(name.c_str());
        fprintf(report, "  creature  %s%s\n", name.c_str(),
            info && (info->flags & CREATURE_PLAYER_CLASS) ? "  (a player class)" : "");
    }
    for (const std::string& name : session->their_objects)
        fprintf(report, "  item      %s\n", name.c_str());
    // Sent out before any game is played, so the list of kinds isn't lost in a buffer if plug-in
    // code brings the process down.
    fflush(report);

    std::vector<std::string> faults;
    // A kind of the same name as an earlier one is never found again.
    for (const std::string& name : session->their_creatures) {
        // The kind itself is in the list, so a count of 1 is normal and 2 or more means a clash.
        int32 same = 0;
        for (int32 i = 0; i < session->creature_kinds->NumCreatures(); i++)
            same += name == session->creature_kinds->CreatureAt(i)->name;
        if (same > 1)
            faults.push_back("the creature kind name " + name
                + " is registered more than once: only the first is ever made");
    }
    for (const std::string& name : session->their_objects) {
        int32 same = 0;
        for (int32 i = 0; i < session->object_kinds->NumObjects(); i++)
            same += name == session->object_kinds->ObjectAt(i)->name;
        if (same > 1)
            faults.push_back("the item kind name " + name
                + " is registered more than once: only the first is ever made");
    }
    std::vector<Tally> tallies;
    int64 played = 0;
    for (int32 seed = 1; seed <= seeds; seed++) {
        KitGame game(session, uint32(seed), kLevels);
        if (!game.Failure().empty()) {
            faults.push_back("seed " + std::to_string(seed) + ": " + game.Failure());
            continue;
        }
        const std::vector<kit_placement>& placement = game.Placement();
        // Rows come from the first game that started, which need not be seed 1. Later games are
        // matched to them by position, so this relies on the kinds being listed in the same order
        // each time.
        if (tallies.empty())
            for (const kit_placement& kind : placement)
                tallies.push_back({kind});
        for (size_t k = 0; k < placement.size() && k < tallies.size(); k++) {
            for (int32 level = 0; level < kLevels; level++) {
                // A level beyond the end of the vector counts as 0 but is still a sample, so it
                // lowers the average and the minimum.
                int32 asked
                    = level < int32(placement[k].asked.size()) ? placement[k].asked[level] : 0;
                int32 placed
                    = level < int32(placement[k].placed.size()) ? placement[k].placed[level] : 0;
                tallies[k].asked += asked;
                tallies[k].placed += placed;
                tallies[k].levels++;
                // Placed counts of 2, 0 and 3 give a total of 5, printed as an average of 1.7 and
                // the range 0-3.
                tallies[k].fewest = std::min(tallies[k].fewest, placed);
                tallies[k].most = std::max(tallies[k].most, placed);
            }
        }
        std::string fault = game.Play(turns, kSaveEvery);
        played += game.TurnsPlayed();
        // The final save is tried only after clean play, so a seed adds at most one fault of its
        // own. Pictures are checked in the last seed's game, and only if that game had no fault.
        if (fault.empty())
            fault = game.SaveAndLoad();
        if (!fault.empty())
            faults.push_back("seed " + std::to_string(seed) + ", " + fault);
        else if (seed == seeds)
            check_pictures(game, session, &faults);
    }

    fprintf(report,
        "\nPopulation per level, over %d seeds of %d levels (asked: ShouldPlace calls; "
        "placed: answered yes):\n",
        int(seeds), int(kLevels));
    fprintf(report, "  %-24s %-9s %9s %9s %9s\n", "kind", "", "asked", "placed", "range");
    for (const Tally& tally : tallies) {
        double levels = std::max(1, tally.levels);
        char range[32];
        snprintf(range, sizeof range, "%d-%d", tally.levels ? tally.fewest : 0, tally.most);
        fprintf(report, "%s %-24s %-9s %9.1f %9.1f %9s\n", tally.kind.theirs ? "*" : " ",
            tally.kind.kind.c_str(), tally.kind.creature ? "creature" : "item",
            double(tally.asked) / levels, double(tally.placed) / levels, range);
        // Only a remark: it adds no fault and leaves the result unchanged. Player classes are
        // exempt.
        if (tally.kind.theirs && tally.placed == 0 && !tally.kind.player_class)
            fprintf(report, "    (never placed: a kind made only by other code?)\n");
    }
    fprintf(report, "  * the plug-in's own kinds\n");
    fprintf(report,
        "\nPlay: %d seeds, %lld turns in all with the soak bot's inputs, the whole game "
        "checked after every turn, saved and loaded every %d turns and at the end, compared "
        "byte for byte.\n",
        int(seeds), (long long)played, int(kSaveEvery));
    if (faults.empty()) {
        fprintf(report, "No faults.\n");
        return done(0);
    }
    fprintf(report, "\n");
    for (const std::string& fault : faults)
        fprintf(report, "FAULT: %s\n", fault.c_str());
    fprintf(report, "%zu fault%s.\n", faults.size(), faults.size() == 1 ? "" : "s");
    return done(1);
}
