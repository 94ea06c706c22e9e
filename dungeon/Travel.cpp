// SPDX-License-Identifier: MIT
// Breadth-first search over known ground; see Travel.h.
//
// One search serves both walks: it spreads from the start in rings of equal
// step count and stops at the first square the goal test accepts, so that
// square is a nearest one. Squares are grid indices; `from_index` keeps, for
// each reached square, the square it was reached from (-1 unreached), which
// also serves as the visited mark.
#include "dungeon/Travel.h"

#include "dungeon/Dungeon.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

bool known_ground(const Tile& tile)
{
    return (tile.flags & (tile_seen | tile_rock)) == tile_seen;
}

// Nobody but the player stands there, seen or not: a step there would be a blow.
bool free_square(const Tile& tile)
{
    return tile.creature <= 1;
}

// A creature at (x, y) stands in the way of a walk from `from`; see Travel.h.
bool blocked(const Tile& tile, Pos from, int x, int y, const travel_blocks& blocks)
{
    if (!blocks.creatures || free_square(tile))
        return false;
    if (std::abs(x - from.x) <= 1 && std::abs(y - from.y) <= 1)
        return true;
    if (blocks.in_the_way != nullptr)
        for (const Pos& square : *blocks.in_the_way)
            if (square.x == x && square.y == y)
                return true;
    return false;
}

template <class Goal>
bool search(
    Dungeon& level, Pos from, Goal goal, std::vector<Pos>& path, const travel_blocks& blocks)
{
    path.clear();
    const int width = level.Width();
    const int height = level.Height();
    if (level.TileAt(from) == nullptr || level.tiles == nullptr)
        return false;

    // Reused between calls: a search allocates nothing once the grid's size is known.
    thread_local std::vector<int32> from_index;
    thread_local std::vector<int32> queue;
    const size_t area = size_t(width) * size_t(height);
    from_index.assign(area, -1);
    queue.resize(area);

    const int32 start = from.y * width + from.x;
    from_index[start] = start;
    size_t head = 0;
    size_t tail = 0;
    queue[tail++] = start;
    int32 found = -1;
    while (head < tail && found < 0) {
        const int32 at = queue[head++];
        const int x = at % width;
        const int y = at / width;
        for (const auto& step : kSteps) {
            const int nx = x + step[0];
            const int ny = y + step[1];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            const int32 next = ny * width + nx;
            const Tile& tile = level.tiles[next];
            if (from_index[next] >= 0 || !known_ground(tile)
                || (tile.creature > 1 && blocked(tile, from, nx, ny, blocks)))
                continue;
            from_index[next] = at;
            if (goal(nx, ny)) {
                found = next;
                break;
            }
            queue[tail++] = next;
        }
    }
    if (found < 0)
        return false;

    for (int32 at = found; at != start; at = from_index[at])
        path.push_back(Pos(at % width, at / width, level.Level()));
    std::reverse(path.begin(), path.end());
    return true;
}

bool unseen_beside(Dungeon& level, int x, int y)
{
    const int width = level.Width();
    const int height = level.Height();
    for (const auto& step : kSteps) {
        const int nx = x + step[0];
        const int ny = y + step[1];
        if (nx >= 0 && ny >= 0 && nx < width && ny < height
            && !(level.tiles[ny * width + nx].flags & tile_seen))
            return true;
    }
    return false;
}

} // namespace

bool find_travel_path(
    Dungeon& level, Pos from, Pos to, std::vector<Pos>& path, travel_blocks blocks)
{
    path.clear();
    Tile* goal = level.TileAt(to);
    if (goal == nullptr || from == to || !known_ground(*goal))
        return false;
    return search(
        level, from, [to](int x, int y) { return x == to.x && y == to.y; }, path, blocks);
}

bool find_explore_path(Dungeon& level, Pos from, std::vector<Pos>& path, travel_blocks blocks)
{
    return search(
        level, from, [&level](int x, int y) { return unseen_beside(level, x, y); }, path, blocks);
}

bool is_known_ground(Dungeon& level, Pos square)
{
    Tile* tile = level.TileAt(square);
    return tile != nullptr && known_ground(*tile);
}

bool blocks_walk(Dungeon& level, Pos from, Pos square, travel_blocks blocks)
{
    Tile* tile = level.TileAt(square);
    return tile != nullptr && blocked(*tile, from, square.x, square.y, blocks);
}

bool is_free_square(Dungeon& level, Pos square)
{
    Tile* tile = level.TileAt(square);
    return tile != nullptr && free_square(*tile);
}

bool is_next_to_unseen(Dungeon& level, Pos square)
{
    return level.TileAt(square) != nullptr && unseen_beside(level, square.x, square.y);
}

bool find_known_stairs(Dungeon& level, Pos from, uint32 flags, Pos* stairs)
{
    if (level.tiles == nullptr)
        return false;
    int best = -1;
    for (int y = 0; y < level.Height(); y++) {
        for (int x = 0; x < level.Width(); x++) {
            const Tile& tile = level.tiles[y * level.Width() + x];
            if (!(tile.flags & tile_seen) || !(tile.flags & flags))
                continue;
            const int steps = std::max(std::abs(x - from.x), std::abs(y - from.y));
            if (best < 0 || steps < best) {
                best = steps;
                *stairs = Pos(x, y, level.Level());
            }
        }
    }
    return best >= 0;
}
