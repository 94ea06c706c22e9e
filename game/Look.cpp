// SPDX-License-Identifier: MIT
// The look line of a square; see Look.h.
#include "game/Look.h"

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"

#include <cstring>

namespace {

// Builds the one-line description of a square from what the player may know of it. look_text first
// settles whether the square exists, was seen and is lit, and only for a lit one gathers the
// creature and the items. Their names are joined by append_listed, and ground_name adds the ground
// or stands alone on an empty square. Creature names come from the name and picture fields through
// creature_kind_name.
bool starts_with_vowel(const std::string& word)
{
    return !word.empty() && strchr("aeiouAEIOU", word[0]) != nullptr;
}

// A fixed character field as a string, never read past its end.
template <size_t N> std::string field(const char (&text)[N])
{
    // A name that fills the whole array has no terminator, so strnlen stops at N.
    return std::string(text, strnlen(text, N));
}

// The ground of a square with its article, or "floor".
const char* ground_name(const Tile& tile)
{
    // The first flag that matches wins, so stairs are named before a door and a door before rock.
    if (tile.flags & tile_stairs_down)
        return "stairs down";
    if (tile.flags & tile_stairs_up)
        return "stairs up";
    if (tile.flags & tile_door)
        return (tile.flags & tile_door_open) ? "an open door" : "a closed door";
    if (tile.flags & tile_rock)
        return "a wall";
    return "floor";
}

// "a", "a and b", "a, b and c".
void append_listed(std::string& line, const std::string& part, bool last, bool first)
{
    if (!first)
        line += last ? " and " : ", ";
    line += part;
}

} // namespace

std::string with_article(const std::string& name)
{
    return (starts_with_vowel(name) ? "an " : "a ") + name;
}

std::string creature_kind_name(const Creature& creature)
{
    std::string name = field(creature.name);
    std::string picture = field(creature.picture);
    const size_t slash = picture.rfind('/');
    if (slash != std::string::npos)
        picture.erase(0, slash + 1);
    // The underscores must go before the comparison below, which wants a space right before the
    // name: "white rat" qualifies "rat", "muskrat" does not.
    for (char& c : picture)
        if (c == '_')
            c = ' ';
    // "white rat" qualifies "rat"; a picture of another name says nothing.
    if (!name.empty() && picture.size() > name.size()
        && picture.compare(picture.size() - name.size(), name.size(), name) == 0
        && picture[picture.size() - name.size() - 1] == ' ')
        name = picture;
    if (name.empty())
        name = "creature";
    return name;
}

std::string creature_look_name(const Creature& creature)
{
    return with_article(creature_kind_name(creature));
}

std::string look_text(Dungeon& level, Pos where)
{
    Tile* tile = level.TileAt(where);
    if (tile == nullptr)
        return "";
    if (!(tile->flags & tile_seen))
        return "unexplored";
    // Items and creatures are left out, as they may have changed since the square was in sight.
    if (!(tile->flags & tile_lit))
        return std::string("you remember: ") + ground_name(*tile);

    std::string line;
    int parts = 0;
    Creature* creature = tile->creature != 0 ? level.FindCreature(tile->creature) : nullptr;
    uint32 items[9];
    int count = 0;
    // The first empty slot ends the list. Ids that find no object are skipped here, so that total
    // counts just the parts that get printed and the "and" falls in the right place.
    for (int i = 0; i < 9 && tile->ItemAt(i) != 0; i++)
        if (level.FindObject(tile->ItemAt(i)) != nullptr)
            items[count++] = tile->ItemAt(i);
    const int total = (creature != nullptr ? 1 : 0) + count;

    if (creature != nullptr) {
        // Id 1 is the player, who is called "you" and gets no wounded mark.
        std::string who = creature->id == 1 ? "you" : creature_look_name(*creature);
        if (creature->id != 1 && creature->hitpoints.current < creature->hitpoints.max)
            who += " (wounded)";
        append_listed(line, who, total == 1, true);
        parts++;
    }
    for (int i = 0; i < count; i++) {
        const char* description = level.FindObject(items[i])->description;
        // With a wounded orc and two items total is 3, so parts + 1 reaches it at the second item:
        // "an orc (wounded), a sword and a health potion".
        append_listed(line, description != nullptr ? description : "something", parts + 1 == total,
            parts == 0);
        parts++;
    }

    const bool plain_floor = !(tile->flags & (tile_stairs_down | tile_stairs_up | tile_door));
    if (parts == 0)
        return ground_name(*tile);
    // Stairs and doors are worth naming under something, as in "a sword on stairs down"; plain
    // floor is left unsaid.
    if (!plain_floor)
        line += std::string(" on ") + ground_name(*tile);
    return line;
}
