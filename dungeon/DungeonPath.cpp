// Path finding: a greedy best-first search toward the goal.
//
// The open squares wait in a min-heap ordered by straight-line distance to
// the goal; every square ever discovered sits in a red-black tree, which
// also remembers where it was discovered from. No path cost enters the order,
// so the search finds a path, not a shortest one, and the limit on
// expansions bounds its work. Rock and any creature but the player (id 1)
// block it; closed doors do not, since monsters open them by walking in.
#include <cmath>
#include <vector>

#include "dungeon/BinaryHeap.h"
#include "dungeon/Dungeon.h"
#include "dungeon/RedBlackTree.h"
#include "dungeon/SuperPos.h"

namespace {

// The squares the tree holds, and those found blocked, kept beside it so that
// the common question "seen already?" costs one look-up, not a tree walk.
// A square counts as discovered when its stamp equals the search's number,
// so nothing needs clearing between searches.
struct Discovered {
    std::vector<uint32> stamps;
    uint32 search = 0;

    void Begin(size_t squares)
    {
        if (stamps.size() != squares || ++search == 0) {
            stamps.assign(squares, 0);
            search = 1;
        }
    }
    bool Has(size_t square) const { return stamps[square] == search; }
    void Add(size_t square) { stamps[square] = search; }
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
    thread_local Discovered discovered;
    discovered.Begin(size_t(width) * size_t(height));
    discovered.Add(size_t(from.x + from.y * width));

    const Pos nowhere(-1, -1, 0);
    const SuperPos sentinel(nowhere, -1.0f, nowhere, 0.0f);
    RedBlackTree<SuperPos> tree(sentinel);
    BinaryHeap<SuperPos> heap(sentinel);

    SuperPos current(from, _dist(from, to), from, 0.0f);
    tree.Insert(current);
    int32 expansions = 0;

    bool found = false;
    for (;;) {
        if (Pos(current) == to) {
            found = true;
            break;
        }
        for (int d = up; d <= up_left; d++) {
            int32 x = current.x + kStepX[d], y = current.y + kStepY[d];
            if (x < 0 || x >= width || y < 0 || y >= height)
                continue;
            // Asked first: the stamps are small and warm, the tiles are not.
            // A square that blocks stays blocked for the whole search, so
            // it is stamped too and its tile read only once.
            size_t index = size_t(x + y * width);
            if (discovered.Has(index))
                continue;
            discovered.Add(index);
            const Tile& tile = tiles[index];
            if ((tile.flags & tile_rock) || tile.creature > 1)
                continue;
            SuperPos next(Pos(x, y, current.level), Distance(x, y, to), Pos(current),
                current.dist);
            heap.Insert(next);
            tree.Insert(next);
        }
        if (heap.IsEmpty())
            break;
        expansions++;
        if (expansions == limit)
            break;
        heap.DeleteMin(current);
    }

    List<Pos>* path = nullptr;
    if (found) {
        path = new List<Pos>;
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
    }

    tree.FreeTree(tree.header);
    tree.DestroyNode(tree.sentinel);
    return path;
}
