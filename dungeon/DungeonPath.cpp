// Path finding: a greedy best-first search toward the goal.
//
// The open squares wait in a min-heap ordered by straight-line distance to
// the goal; every square ever discovered sits in a red-black tree, which
// also remembers where it was discovered from. No path cost enters the order,
// so the search finds a path, not a shortest one, and the limit on
// expansions bounds its work. Rock and any creature but the player (id 1)
// block it; closed doors do not, since monsters open them by walking in.
#include "dungeon/BinaryHeap.h"
#include "dungeon/Dungeon.h"
#include "dungeon/RedBlackTree.h"
#include "dungeon/SuperPos.h"

List<Pos>* Dungeon::FindPath(Pos from, Pos to, int limit)
{
    if (!TileAt(from) || !TileAt(to))
        return nullptr;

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
            Pos square = Pos(current) + direction(d);
            Tile* tile = TileAt(square);
            if (!tile || (tile->flags & tile_rock) || tile->creature > 1)
                continue;
            SuperPos next(square, _dist(square, to), Pos(current), current.dist);
            if (tree.Find(next) != tree.sentinel)
                continue;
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
