// SPDX-License-Identifier: MIT
// Path finding: a greedy best-first search toward the goal.
//
// The open squares wait in a min-heap ordered by straight-line distance to
// the goal; every square ever discovered goes into a red-black tree, which
// remembers where it was discovered from. No path cost enters the order, so
// the search finds a path, not a shortest one, and the limit on expansions
// bounds its work. Rock and any creature but the player (id 1) block it;
// closed doors do not, since monsters open them by walking in.
//
// Speed. Monsters search every turn, so the search keeps two things beside
// the tree. A stamp per square answers "discovered already?" with one
// look-up instead of a walk down the tree. And since nothing reads the tree
// before the goal is reached, the discovered squares are listed in order and
// handed to the tree only then, in that same order, so it is the very tree
// the search would have grown; a search that gives up never needs it.
#include <cmath>
#include <vector>

#include "dungeon/BinaryHeap.h"
#include "dungeon/Dungeon.h"
#include "dungeon/RedBlackTree.h"
#include "dungeon/SuperPos.h"

namespace {

// A square counts as seen (discovered, or found blocked, which it stays for
// the whole search) when its stamp equals the search's number, so nothing
// needs clearing between searches.
struct Scratch {
    std::vector<uint32> stamps;
    uint32 search = 0;
    std::vector<SuperPos> discovered;

    void Begin(size_t squares)
    {
        if (stamps.size() != squares || ++search == 0) {
            stamps.assign(squares, 0);
            search = 1;
        }
        discovered.clear();
    }
    bool Seen(size_t square) const { return stamps[square] == search; }
    void See(size_t square) { stamps[square] = search; }
};

// _dist for two squares of one level, inline.
inline float Distance(int32 x, int32 y, const Pos& to)
{
    int32 dx = x > to.x ? x - to.x : to.x - x;
    int32 dy = y > to.y ? y - to.y : to.y - y;
    int32 sum = int32(uint32(dx) * uint32(dx) + uint32(dy) * uint32(dy));
    return float(std::sqrt(double(sum)));
}

const int8 kStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int8 kStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

} // namespace

List<Pos>* Dungeon::FindPath(Pos from, Pos to, int limit)
{
    if (!TileAt(from) || !TileAt(to))
        return nullptr;

    const int32 width = info.width, height = info.height;
    thread_local Scratch scratch;
    scratch.Begin(size_t(width) * size_t(height));

    const Pos nowhere(-1, -1, 0);
    const SuperPos sentinel(nowhere, -1.0f, nowhere, 0.0f);
    BinaryHeap<SuperPos> heap(sentinel);

    SuperPos current(from, _dist(from, to), from, 0.0f);
    scratch.See(size_t(from.x + from.y * width));
    scratch.discovered.push_back(current);
    int32 expansions = 0;

    bool found = false;
    for (;;) {
        if (Pos(current) == to) {
            found = true;
            break;
        }
        // All eight neighbours are judged first, without a jump each, into
        // a mask of the ones that join the search; the mask is then taken
        // in direction order, as the squares would be one by one.
        uint32 fresh = 0;
        const size_t here = size_t(current.x + current.y * width);
#pragma GCC unroll 8
        for (int d = up; d <= up_left; d++) {
            int32 x = current.x + kStepX[d], y = current.y + kStepY[d];
            bool inside = uint32(x) < uint32(width) && uint32(y) < uint32(height);
            size_t index = inside ? size_t(x + y * width) : here;
            bool seen = scratch.Seen(index);
            const Tile& tile = tiles[index];
            bool open = ((tile.flags & tile_rock) == 0) & (tile.creature <= 1);
            fresh |= uint32(inside & !seen & open) << d;
            scratch.See(index);
        }
        while (fresh) {
            int d = __builtin_ctz(fresh);
            fresh &= fresh - 1;
            int32 x = current.x + kStepX[d], y = current.y + kStepY[d];
            SuperPos next(Pos(x, y, current.level), Distance(x, y, to), Pos(current), current.dist);
            heap.Insert(next);
            scratch.discovered.push_back(next);
        }
        if (heap.IsEmpty())
            break;
        expansions++;
        if (expansions == limit)
            break;
        heap.DeleteMin(current);
    }
    if (!found)
        return nullptr;

    RedBlackTree<SuperPos> tree(sentinel);
    for (const SuperPos& square : scratch.discovered)
        tree.Insert(square);

    List<Pos>* path = new List<Pos>;
    path->owns_items = true;
    for (;;) {
        *path += new Pos(current.x, current.y, current.level);
        // A real chain of parents never runs out; this only stops a broken one.
        if (current.parent != from && --expansions <= 0)
            break;
        SuperPos key(current.parent, current.parent_dist, nowhere, 0.0f);
        current = tree.Find(key)->element;
        if (Pos(current) == from)
            break;
    }
    // The tree releases its whole pool as it goes, which is what FreeTree
    // would do node by node.
    return path;
}
