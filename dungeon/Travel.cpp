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
    if ((tile.flags & (tile_seen | tile_rock)) != tile_seen)
        return false;
    // A creature in sight blocks; the player itself does not.
    return tile.creature <= 1 || !(tile.flags & tile_lit);
}

template <class Goal> bool search(Dungeon& level, Pos from, Goal goal, std::vector<Pos>& path)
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
            if (from_index[next] >= 0 || !known_ground(level.tiles[next]))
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

bool find_travel_path(Dungeon& level, Pos from, Pos to, std::vector<Pos>& path)
{
    path.clear();
    Tile* goal = level.TileAt(to);
    if (goal == nullptr || from == to || !known_ground(*goal))
        return false;
    return search(
        level, from, [to](int x, int y) { return x == to.x && y == to.y; }, path);
}

bool find_explore_path(Dungeon& level, Pos from, std::vector<Pos>& path)
{
    return search(
        level, from, [&level](int x, int y) { return unseen_beside(level, x, y); }, path);
}

bool is_known_ground(Dungeon& level, Pos square)
{
    Tile* tile = level.TileAt(square);
    return tile != nullptr && known_ground(*tile);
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
