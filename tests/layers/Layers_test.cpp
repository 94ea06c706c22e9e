// SPDX-License-Identifier: MIT
// The layers point down: every #include "..." of the tree is checked against
// the table of allowed directions in layers.txt beside this file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a text table into rows of permitted folders, then walks a source tree and reports each
// quoted include that the rows do not permit. A path is first reduced to the row that governs it,
// and permission is then searched from row to row, so it passes along chains of folders. The table
// must be parsed first and its error found empty, since parsing stops at the first bad line and
// leaves the later rows out. The tests run this on the real tree, on a small tree written to disk,
// and on malformed tables.
struct LayerTable {
    // A key with an empty set is still a known folder: its files may include only their own row. A
    // "*" among the targets permits everything.
    std::map<std::string, std::set<std::string>> may_include;
    std::map<std::string, std::set<std::string>> headers_may_not;
    std::string error;
};

LayerTable ParseTable(std::istream& in)
{
    LayerTable table;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        // Without a '#', find gives npos and substr keeps the whole line. Cutting first lets a
        // line holding only a comment count as blank.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        const size_t colon = line.find(':');
        std::istringstream key_words(line.substr(0, colon));
        std::string key;
        key_words >> key;
        if (colon == std::string::npos || key.empty()) {
            table.error = "line " + std::to_string(number) + ": no \"folder:\"";
            return table;
        }
        // Must follow the colon check: npos + 1 wraps to 0 and would read the key as a target.
        std::istringstream words(line.substr(colon + 1));
        const bool headers = key.ends_with("/*.h");
        if (headers)
            key.resize(key.size() - 4);
        // The lookup creates the row even when no words follow, so "core:" makes core known. A
        // repeated key adds to the same set.
        auto& targets = headers ? table.headers_may_not[key] : table.may_include[key];
        for (std::string word; words >> word;) {
            // The dash is required in a header row and refused in an ordinary one, so a ban cannot
            // be mistaken for a permission.
            if (headers != word.starts_with('-')) {
                table.error = "line " + std::to_string(number) + ": \"" + word + "\"";
                return table;
            }
            targets.insert(headers ? word.substr(1) : word);
        }
    }
    return table;
}

// The folder's row: the longest key that is a folder prefix of the path.
std::string RowOf(const LayerTable& table, const std::string& path)
{
    // Stays empty when no row fits, which callers report as a fault. The added slash keeps "core"
    // from matching "core2/a.h"; with rows "a" and "a/b", "a/b/c.h" belongs to "a/b".
    std::string best;
    for (const auto& [key, targets] : table.may_include)
        if (path.starts_with(key + "/") && key.size() > best.size())
            best = key;
    return best;
}

// Searches the rows reachable from the starting folder. If creatures lists dungeon and dungeon
// lists addons, creatures may include addons. A folder is not automatically allowed itself;
// CheckTree tests that case before calling.
bool Allowed(const LayerTable& table, const std::string& from, const std::string& to)
{
    // Rows may name each other, as dungeon and creatures do in the test below; without this set a
    // refused target would keep the search circling forever.
    std::set<std::string> seen {from};
    std::vector<std::string> open {from};
    while (!open.empty()) {
        const auto row = table.may_include.find(open.back());
        open.pop_back();
        if (row == table.may_include.end())
            continue;
        if (row->second.count("*") || row->second.count(to))
            return true;
        for (const std::string& next : row->second)
            if (seen.insert(next).second)
                open.push_back(next);
    }
    return false;
}

bool IsSource(const fs::path& path)
{
    static const std::set<std::string> kinds = {".c", ".cc", ".cpp", ".h", ".hpp"};
    return kinds.count(path.extension().string()) > 0;
}

// Every fault as "file:line what", sorted.
std::vector<std::string> CheckTree(const fs::path& root, const LayerTable& table)
{
    // The anchor at the line start passes over includes behind "//", and angle brackets do not
    // match. Text after the closing quote is ignored.
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> faults;
    std::error_code error;
    fs::recursive_directory_iterator it(root, error), end;
    if (error)
        return {root.string() + ": " + error.message()};
    for (; it != end; it.increment(error)) {
        if (error) {
            faults.push_back(it->path().string() + ": " + error.message());
            break;
        }
        const fs::path& path = it->path();
        const bool hidden = path.filename().string().starts_with('.');
        // Recursion has to be switched off before the loop's next increment, or the walk would
        // descend into the skipped folder. The root itself is not tested, as the iterator yields
        // only what lies below it.
        if (it->is_directory(error) && (hidden || fs::exists(path / "CMakeCache.txt", error))) {
            it.disable_recursion_pending();
            continue;
        }
        if (hidden || !it->is_regular_file(error) || !IsSource(path))
            continue;
        const std::string file = path.lexically_relative(root).generic_string();
        const std::string from = RowOf(table, file);
        if (from.empty()) {
            faults.push_back(file + ": its folder has no line in the table");
            continue;
        }
        // The key comes from the ordinary rows, so a header ban takes effect only for a folder
        // that has an ordinary row too.
        const auto header_rule = table.headers_may_not.find(from);
        const bool header = path.extension() == ".h" || path.extension() == ".hpp";
        std::ifstream in(path);
        std::string line;
        for (int number = 1; std::getline(in, line); number++) {
            std::smatch match;
            if (!std::regex_search(line, match, include_line))
                continue;
            const std::string where = file + ":" + std::to_string(number) + " ";
            // As the compiler looks: beside the file first, then from the top.
            fs::path target = path.parent_path() / match[1].str();
            if (!fs::exists(target, error))
                target = root / match[1].str();
            const std::string name
                = target.lexically_normal().lexically_relative(root).generic_string();
            // Existing is not enough: a path that still begins with ".." after normalising lies
            // outside the root.
            if (!fs::exists(target, error) || name.starts_with("..")) {
                faults.push_back(where + match[1].str() + ": not a file of the tree");
                continue;
            }
            // Layer permission is judged before the header ban, so an include yields one fault at
            // most. The ban looks only at the directly included file's row, not at what that file
            // includes.
            const std::string to = RowOf(table, name);
            if (to.empty())
                faults.push_back(where + name + ": its folder has no line in the table");
            else if (to != from && !Allowed(table, from, to))
                faults.push_back(where + name + ": " + from + " may not include " + to);
            else if (header && header_rule != table.headers_may_not.end()
                && header_rule->second.count(to))
                faults.push_back(where + name + ": headers of " + from + " may not include " + to);
        }
    }
    // Directory order is unspecified, so sorting makes the result comparable. Line numbers sort as
    // text, ":10" before ":2".
    std::sort(faults.begin(), faults.end());
    return faults;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(Layers, TheTreeFollowsTheTable)
{
    std::ifstream in(DREKMOR_SOURCE_DIR "/tests/layers/layers.txt");
    ASSERT_TRUE(in) << "tests/layers/layers.txt is missing";
    const LayerTable table = ParseTable(in);
    ASSERT_EQ(table.error, "");
    // The kit and the lowest game layer must not have slipped into "anything".
    ASSERT_EQ(table.may_include.count("platform"), 1u);
    // Allowed also answers false for a folder without a row, so this means something only after
    // the row is known to exist.
    EXPECT_FALSE(Allowed(table, "platform", "core"));
    EXPECT_FALSE(Allowed(table, "core", "game"));
    const std::vector<std::string> faults = CheckTree(DREKMOR_SOURCE_DIR, table);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// A tree with one include of each kind, right and wrong: the check must name
// exactly the wrong ones.
TEST(Layers, NamesEveryWrongInclude)
{
    const fs::path root = fs::path(testing::TempDir()) / "layers_tree";
    // Files left by an interrupted run would otherwise add faults of their own.
    fs::remove_all(root);
    const std::pair<const char*, const char*> files[] = {
        {"core/a.h", "#include \"game/g.h\"\n"}, // up
        {"dungeon/D.h", "#include \"core/a.h\"\n  #  include \"creatures/C.h\"\n"}, // header rule
        {"dungeon/D.cpp", "#include \"creatures/C.h\"\n"}, // a source may
        {"creatures/C.h", "#include <vector>\n"},
        {"creatures/C.cpp",
            "#include \"addons/A.h\" // through dungeon\n#include \"dungeon/D.h\"\n"},
        {"addons/A.h", "#include \"ui/U.h\"\n"}, // up
        {"ui/U.h", "#include \"missing.h\"\n"}, // nowhere
        {"game/g.h", "#include \"x.h\"\n#include \"ui/U.h\"\n#include \"../outside.h\"\n"},
        {"game/x.h", ""}, {"odd/o.cpp", ""}, // no row
        {"tests/t.cpp", "#include \"game/g.h\"\n"}, {"build/CMakeCache.txt", ""},
        {"build/gen.cpp", "#include \"game/g.h\"\n"}, // skipped with its build tree
    };
    for (const auto& [name, text] : files) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }
    // This file really exists beside the root, so the include of it is refused for leaving the
    // tree and not for being missing.
    std::ofstream(root.parent_path() / "outside.h") << "";
    std::istringstream table_text(
        "core:\ndungeon: core creatures addons\ncreatures: core dungeon\n"
        "addons: core creatures # a comment\nui: core\ngame: ui\ntests: *\n\n"
        "dungeon/*.h: -creatures\n");
    const LayerTable table = ParseTable(table_text);
    ASSERT_EQ(table.error, "");

    // Must be in sorted order, as CheckTree returns it.
    const std::vector<std::string> expected = {
        "addons/A.h:1 ui/U.h: addons may not include ui",
        "core/a.h:1 game/g.h: core may not include game",
        "dungeon/D.h:2 creatures/C.h: headers of dungeon may not include creatures",
        "game/g.h:3 ../outside.h: not a file of the tree",
        "odd/o.cpp: its folder has no line in the table",
        "ui/U.h:1 missing.h: not a file of the tree",
    };
    EXPECT_EQ(CheckTree(root, table), expected);
    fs::remove_all(root);
}

TEST(Layers, RefusesAMalformedTable)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"core platform\n", "line 1: no \"folder:\""},
        {"core: platform\n: ui\n", "line 2: no \"folder:\""},
        {"dungeon/*.h: creatures\n", "line 1: \"creatures\""},
        {"dungeon: -creatures\n", "line 1: \"-creatures\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        EXPECT_EQ(ParseTable(in).error, c.error);
    }
}

} // namespace
