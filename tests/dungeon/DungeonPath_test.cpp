// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "dungeon/BinaryHeap.h"
#include "dungeon/Dungeon.h"
#include "dungeon/RedBlackTree.h"
#include "dungeon/SuperPos.h"
#include "tests/dungeon/TextMap.h"

namespace {

// Checks the dungeon's path search and the heap and red-black tree that a search of this kind runs
// on. Small text maps pin down single rules, while generated levels compare FindPath square by
// square with ReferenceSearch, a plain version built here from the same two containers. Results
// pass through Find and Steps, which turn the returned list into a vector with the goal first and
// the start left out. The container tests share one sentinel, whose distance of -1 sorts below the
// distances they store. Random draws are seeded before use, so a failing case can be repeated.
std::vector<Pos> Steps(List<Pos>* path)
{
    std::vector<Pos> steps;
    for (int i = 0; path && (*path)[i]; i++)
        steps.push_back(*(*path)[i]);
    return steps;
}

// A failed search and an empty list both come back as an empty vector; tests that must tell a null
// result apart use Found.
std::vector<Pos> Find(Dungeon& level, Pos from, Pos to, int limit = 50)
{
    std::unique_ptr<List<Pos>> path(level.FindPath(from, to, limit));
    if (path) {
        // The unique_ptr deletes just the list, so the list itself has to be marked as owner of
        // the Pos objects in it.
        EXPECT_TRUE(path->owns_items);
    }
    return Steps(path.get());
}

bool Found(Dungeon& level, Pos from, Pos to, int limit = 50)
{
    std::unique_ptr<List<Pos>> path(level.FindPath(from, to, limit));
    return path != nullptr;
}

// True for the eight surrounding squares on the same level: (1,1) and (2,2) are neighbours, but a
// square is not its own neighbour.
bool Neighbours(const Pos& a, const Pos& b)
{
    return a.level == b.level && a != b && abs(a.x - b.x) <= 1 && abs(a.y - b.y) <= 1;
}

TEST(DungeonPath, TrivialAndInvalidEnds)
{
    Dungeon level;
    LoadOpen(level, 6, 6);
    // When start and goal coincide, the path still has one entry, the goal.
    EXPECT_EQ(Find(level, Pos(2, 2, 1), Pos(2, 2, 1)), std::vector<Pos> {Pos(2, 2, 1)});
    EXPECT_EQ(Find(level, Pos(2, 2, 1), Pos(3, 3, 1)), std::vector<Pos> {Pos(3, 3, 1)});
    // A 6 x 6 map has x from 0 to 5, so 6 is the first column outside.
    EXPECT_FALSE(Found(level, Pos(2, 2, 1), Pos(6, 2, 1)));
    EXPECT_FALSE(Found(level, Pos(-1, 2, 1), Pos(2, 2, 1)));
    EXPECT_FALSE(Found(level, Pos(2, 2, 1), Pos(3, 3, 2)));
    // Both ends agree on the level here, but the loaded map is level 1, so neither square exists.
    EXPECT_FALSE(Found(level, Pos(2, 2, 2), Pos(3, 3, 2)));
    // Without tiles even the trivial search from a square to itself fails: the ends are checked
    // before they are compared.
    Dungeon empty;
    EXPECT_FALSE(Found(empty, Pos(0, 0, 0), Pos(0, 0, 0)));
}

TEST(DungeonPath, Occupants)
{
    Dungeon level;
    LoadMap(level, {"..M..@"});
    // A monster on the goal is never reached, and one in the way blocks the corridor.
    EXPECT_FALSE(Found(level, Pos(0, 0, 1), Pos(2, 0, 1)));
    // Limit 0 rules out the expansion limit as the cause, leaving the monster at x = 2 as the
    // reason for the failure.
    EXPECT_FALSE(Found(level, Pos(0, 0, 1), Pos(4, 0, 1), 0));
    // The player on the goal is.
    EXPECT_EQ(
        Find(level, Pos(3, 0, 1), Pos(5, 0, 1)), (std::vector<Pos> {Pos(5, 0, 1), Pos(4, 0, 1)}));
}

TEST(DungeonPath, ClosedDoorIsTheOnlyWay)
{
    Dungeon level;
    LoadMap(level,
        {
            "#######",
            "#..#..#",
            "#..+..#",
            "#..#..#",
            "#######",
        });
    // Column 3 is rock except at row 2, so a path from the left room to the right one has to
    // contain (3,2).
    std::vector<Pos> path = Find(level, Pos(1, 2, 1), Pos(5, 2, 1));
    ASSERT_FALSE(path.empty());
    bool throughDoor = false;
    for (const Pos& p : path)
        throughDoor |= p == Pos(3, 2, 1);
    EXPECT_TRUE(throughDoor);
}

TEST(DungeonPath, WalledIn)
{
    Dungeon level;
    LoadMap(level,
        {
            ".....",
            ".###.",
            ".#.#.",
            ".###.",
            ".....",
        });
    // Both directions are tried because they fail differently: from inside, no neighbour can be
    // entered at all, while from outside the 16 open squares of the ring are used up first.
    EXPECT_FALSE(Found(level, Pos(2, 2, 1), Pos(0, 0, 1), 0));
    EXPECT_FALSE(Found(level, Pos(0, 0, 1), Pos(2, 2, 1), 0));
}

// Diagonal steps between two rock squares are allowed.
TEST(DungeonPath, SqueezesDiagonally)
{
    Dungeon level;
    LoadMap(level,
        {
            ".#",
            "#.",
        });
    EXPECT_EQ(Find(level, Pos(0, 0, 1), Pos(1, 1, 1)), std::vector<Pos> {Pos(1, 1, 1)});
}

// In a corridor the goal n squares away is taken from the heap after n
// expansions, so it needs a limit above n; 0 means no limit.
TEST(DungeonPath, ExpansionLimit)
{
    Dungeon level;
    LoadMap(level, {"#########", "#.......#", "#########"});
    // The goal is 5 squares away, so limit 5 stops the search just before the goal is taken and
    // limit 6 finds it. A negative limit acts like 0, because a count rising from zero never
    // equals it.
    const Pos start(1, 1, 1), goal(6, 1, 1);
    struct Case {
        int limit;
        bool found;
    } cases[] = {{1, false}, {5, false}, {6, true}, {50, true}, {0, true}, {-3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(Found(level, start, goal, c.limit), c.found);
    }
    EXPECT_FALSE(Found(level, start, Pos(2, 1, 1), 1)); // even next door
}

// Equal distances go to the smaller x: the search passes the wall on the left.
TEST(DungeonPath, TiesGoToTheSmallerX)
{
    Dungeon level;
    LoadMap(level,
        {
            ".....",
            ".....",
            ".###.",
            ".....",
            ".....",
        });
    // The mirrored route through (3,1), (4,2) and (3,3) is just as long, so only the tie rule
    // decides between them.
    EXPECT_EQ(Find(level, Pos(2, 0, 1), Pos(2, 4, 1)),
        (std::vector<Pos> {Pos(2, 4, 1), Pos(1, 3, 1), Pos(0, 2, 1), Pos(1, 1, 1)}));
}

// Goal first, start absent, each entry a neighbour of the next, the last one
// next to the start, never on rock; the same path every time.
TEST(DungeonPath, PathShapeOnGeneratedLevels)
{
    for (int seed : {3, 17, 2024}) {
        SCOPED_TRACE(seed);
        // One seed fixes both the generated level and the pairs of ends drawn from it below.
        srandom(unsigned(seed));
        Dungeon level;
        level.Generate(nullptr, 1, 128, 128);
        std::vector<Pos> open;
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++)
                if (!(level.TileAt(Pos(x, y, 1))->flags & tile_rock))
                    open.push_back(Pos(x, y, 1));
        int found = 0;
        for (int i = 0; i < 300; i++) {
            Pos from = open[size_t(random()) % open.size()];
            Pos to = open[size_t(random()) % open.size()];
            // Even rounds search without a limit, odd ones with 50, so an empty result is
            // acceptable in this loop.
            std::vector<Pos> path = Find(level, from, to, i % 2 ? 50 : 0);
            if (path.empty())
                continue;
            found++;
            EXPECT_EQ(path.front(), to);
            // With equal ends the single entry is the start itself, which is not its own neighbour
            // and needs the separate check.
            EXPECT_TRUE(from == to ? path.size() == 1 : Neighbours(path.back(), from));
            for (size_t k = 0; k < path.size(); k++) {
                EXPECT_FALSE(level.TileAt(path[k])->flags & tile_rock);
                if (k + 1 < path.size()) {
                    EXPECT_TRUE(Neighbours(path[k], path[k + 1]));
                }
                if (from != to) {
                    EXPECT_NE(path[k], from);
                }
            }
            // A second search on the same level would differ if the first had left marks behind
            // that influence it.
            EXPECT_EQ(Find(level, from, to, i % 2 ? 50 : 0), path);
        }
        // The 150 even rounds account for 150 successes, so passing this bound also takes at least
        // one success under the limit of 50.
        EXPECT_GT(found, 150); // unlimited searches on a connected level always succeed
    }
}

// The search exactly as defined, square by square, with the tree answering
// every "discovered already?": the level's search must give the same paths.
List<Pos>* ReferenceSearch(Dungeon& level, Pos from, Pos to, int limit)
{
    if (!level.TileAt(from) || !level.TileAt(to))
        return nullptr;
    // The same sentinel serves both containers; comparing a Find result with tree.sentinel is how
    // "not discovered" is recognised.
    const SuperPos sentinel(Pos(-1, -1, 0), -1.0f, Pos(-1, -1, 0), 0.0f);
    RedBlackTree<SuperPos> tree(sentinel);
    BinaryHeap<SuperPos> heap(sentinel);
    // The start is its own parent and goes into the tree at once, so no later expansion can
    // discover it again.
    SuperPos current(from, _dist(from, to), from, 0.0f);
    tree.Insert(current);
    int expansions = 0;
    for (;;) {
        // The goal is recognised when it is taken from the heap, not when it is discovered. This
        // is why a goal next door still costs one expansion.
        if (Pos(current) == to)
            break;
        for (int d = up; d <= up_left; d++) {
            // The distance stays 0 until the square proves passable. The parent's distance is
            // stored too, because the tree is keyed on distance and square and the way back needs
            // both.
            SuperPos n(Pos(current) + direction(d), 0.0f, Pos(current), current.dist);
            Tile* tile = level.TileAt(n);
            // Creature values 0 and 1 let the search through; 2 and above block, on the goal as
            // well.
            if (!tile || (tile->flags & tile_rock) || tile->creature > 1)
                continue;
            n.dist = _dist(n, to);
            // The distance depends only on the square and the fixed goal, so a square has the same
            // key however it is reached. The first discovery keeps its parent, and since steps
            // taken do not count, the path need not be the shortest.
            if (tree.Find(n) != tree.sentinel)
                continue;
            heap.Insert(n);
            tree.Insert(n);
        }
        // An empty heap means everything reachable was tried. Since the count is raised before the
        // comparison, limit n gives up at the end of the nth expansion. The tree is freed by hand
        // on this exit as on the other.
        if (heap.size == 0 || ++expansions == limit) {
            tree.FreeTree(tree.header);
            tree.DestroyNode(tree.sentinel);
            return nullptr;
        }
        heap.DeleteMin(current);
    }
    List<Pos>* path = new List<Pos>;
    path->owns_items = true;
    for (;;) {
        *path += new Pos(current.x, current.y, current.level);
        // This bounds the walk back. A path of n entries took at least n expansions and counts
        // down at most n - 1 times, so a complete chain is not cut: 5 entries after 5 expansions
        // leave 1.
        if (current.parent != from && --expansions <= 0)
            break;
        // The parent is looked up by its square and distance alone; the last two arguments are
        // fillers that play no part in the comparison.
        current = tree.Find(SuperPos(current.parent, current.parent_dist, Pos(), 0.0f))->element;
        // Stopping before the next append keeps the start out of the path.
        if (Pos(current) == from)
            break;
    }
    tree.FreeTree(tree.header);
    tree.DestroyNode(tree.sentinel);
    return path;
}

TEST(DungeonPath, SameResultsAsTheDefinition)
{
    srandom(11);
    Dungeon level;
    level.Generate(nullptr, 1, 128, 128);
    std::vector<Pos> open;
    for (int i = 0; i < 128 * 128; i++) {
        Tile& tile = level.tiles[i];
        if (tile.flags & tile_rock)
            continue;
        open.push_back(Pos(i % 128, i / 128, 1));
        // Roughly one open square in twelve gets a blocking value from 2 to 6; some of the others
        // get 1, which must not block.
        if (random() % 12 == 0)
            tile.creature = uint32(2 + random() % 5); // monsters in the way
        else if (random() % 200 == 0)
            tile.creature = 1;
    }
    int found = 0;
    const int limits[] = {50, 50, 10, 1, 0, 200};
    for (int i = 0; i < 1500; i++) {
        Pos from = open[size_t(random()) % open.size()];
        // Every third goal lies within 15 squares of the start in x and y, and may be rock or off
        // the map: from x = 5, a draw of 0 gives -10. These rounds use limits 50 and 1.
        Pos to = i % 3 ? open[size_t(random()) % open.size()]
                       : Pos(from.x + int(random() % 31) - 15, from.y + int(random() % 31) - 15, 1);
        int limit = limits[i % 6];
        std::unique_ptr<List<Pos>> expected(ReferenceSearch(level, from, to, limit));
        std::vector<Pos> got = Find(level, from, to, limit);
        ASSERT_EQ(got, Steps(expected.get()))
            << from.x << "," << from.y << " to " << to.x << "," << to.y << " limit " << limit;
        found += got.empty() ? 0 : 1;
    }
    // Two failed searches compare equal, so a minimum of real paths keeps the comparison from
    // passing on empty results.
    EXPECT_GT(found, 100);
}

SuperPos Value(float dist, int x, int y)
{
    return SuperPos(Pos(x, y, 1), dist, Pos(), 0.0f);
}

const SuperPos kSentinel(Pos(-1, -1, 0), -1.0f, Pos(-1, -1, 0), 0.0f);

TEST(BinaryHeap, TieOrderAndGrowth)
{
    BinaryHeap<SuperPos> heap(kSentinel);
    EXPECT_EQ(heap.capacity, 10);
    const SuperPos values[] = {
        Value(2.0f, 5, 1),
        Value(1.0f, 3, 9),
        Value(2.0f, 4, 7),
        Value(1.0f, 3, 2),
        Value(0.5f, 9, 9),
        Value(2.0f, 4, 3),
        Value(3.0f, 0, 0),
        Value(1.0f, 2, 8),
        Value(2.0f, 5, 0),
        Value(1.5f, 1, 1),
        Value(0.1f, 7, 7),
    };
    // Ten elements fit at first; the 11th insertion doubles the capacity to 20, and the 21st, made
    // below, doubles it to 40.
    const int grown[] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20};
    for (size_t i = 0; i < 11; i++) {
        heap.Insert(values[i]);
        EXPECT_EQ(heap.capacity, grown[i]) << i;
    }
    for (int i = 0; i < 10; i++)
        heap.Insert(Value(4.0f, i, 0));
    EXPECT_EQ(heap.size, 21);
    EXPECT_EQ(heap.capacity, 40);
    EXPECT_TRUE(heap.ordered);

    std::vector<SuperPos> out;
    while (heap.size > 0) {
        SuperPos v;
        heap.DeleteMin(v);
        out.push_back(v);
    }
    ASSERT_EQ(out.size(), 21u);
    // Order is by distance, then x, then y: the four values at 2.0 come out as (4,3), (4,7),
    // (5,0), (5,1).
    const Pos order[] = {Pos(7, 7, 1), Pos(9, 9, 1), Pos(2, 8, 1), Pos(3, 2, 1), Pos(3, 9, 1),
        Pos(1, 1, 1), Pos(4, 3, 1), Pos(4, 7, 1), Pos(5, 0, 1), Pos(5, 1, 1), Pos(0, 0, 1)};
    for (size_t i = 0; i < 11; i++)
        EXPECT_EQ(Pos(out[i]), order[i]) << i;
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(out[size_t(11 + i)].x, i);
    // Slot 0 holds the sentinel, which growing and emptying the heap must leave in place.
    EXPECT_EQ(heap.array[0].dist, -1.0f);
}

TEST(BinaryHeap, TossThenFindMin)
{
    BinaryHeap<SuperPos> heap(kSentinel);
    // Toss adds without restoring heap order and clears the ordered flag; FindMin has to repair
    // the order before it can answer.
    heap.Toss(Value(3.0f, 0, 0));
    heap.Toss(Value(1.0f, 0, 0));
    EXPECT_FALSE(heap.ordered);
    heap.Toss(Value(2.0f, 0, 0));
    EXPECT_EQ(heap.FindMin().dist, 1.0f);
    EXPECT_TRUE(heap.ordered);
    SuperPos v;
    // FindMin removed nothing, so this first call takes the 1.0 again and the second yields 2.0.
    heap.DeleteMin(v);
    heap.DeleteMin(v);
    EXPECT_EQ(v.dist, 2.0f);
}

int CountNodes(RedBlackTree<SuperPos>& tree, BinaryNode<SuperPos>* node)
{
    // The sentinel stands for every empty child, so it ends the recursion and is not counted.
    if (node == tree.sentinel)
        return 0;
    return 1 + CountNodes(tree, node->left) + CountNodes(tree, node->right);
}

// Every path from the root to an empty child has the same number of black nodes, and
// no red node has a red child; returns that number, or -1.
int BlackHeight(RedBlackTree<SuperPos>& tree, BinaryNode<SuperPos>* node)
{
    // Counting the empty child as 1 keeps valid heights positive and distinct from -1.
    if (node == tree.sentinel)
        return 1;
    if (node->color == BinaryNode<SuperPos>::red
        && (node->left->color == BinaryNode<SuperPos>::red
            || node->right->color == BinaryNode<SuperPos>::red))
        return -1;
    int left = BlackHeight(tree, node->left), right = BlackHeight(tree, node->right);
    // A -1 from the right needs no test of its own, since it differs from any valid left height.
    if (left < 0 || left != right)
        return -1;
    return left + (node->color == BinaryNode<SuperPos>::black ? 1 : 0);
}

TEST(RedBlackTree, InsertFindAndBalance)
{
    RedBlackTree<SuperPos> tree(kSentinel);
    EXPECT_EQ(tree.Find(Value(1.0f, 1, 1)), tree.sentinel);
    srandom(7);
    std::vector<SuperPos> stored;
    for (int i = 0; i < 500; i++) {
        // Drawing 500 times from 1600 squares makes repeats likely, so refused insertions are
        // exercised too.
        int x = int(random() % 40), y = int(random() % 40);
        SuperPos v = Value(_dist(Pos(x, y, 1), Pos(20, 20, 1)), x, y);
        bool fresh = true;
        for (const SuperPos& s : stored)
            fresh &= Pos(s) != Pos(v);
        EXPECT_EQ(tree.Insert(v), fresh);
        if (fresh)
            stored.push_back(v);
    }
    // The real root hangs to the right of the header node, which holds no stored value.
    EXPECT_EQ(CountNodes(tree, tree.header->right), int(stored.size()));
    EXPECT_GT(BlackHeight(tree, tree.header->right), 0);
    EXPECT_EQ(tree.header->right->color, BinaryNode<SuperPos>::black);
    for (const SuperPos& s : stored) {
        BinaryNode<SuperPos>* node = tree.Find(s);
        ASSERT_NE(node, tree.sentinel);
        EXPECT_EQ(Pos(node->element), Pos(s));
        EXPECT_EQ(tree.current, node);
    }
    // The same square with the same distance is already there.
    SuperPos again = stored[3];
    // The parent is not part of the key, so changing it does not make a new element, and the
    // refused insertion must leave the stored parent as it was.
    again.parent = Pos(1, 2, 3);
    EXPECT_FALSE(tree.Insert(again));
    EXPECT_EQ(CountNodes(tree, tree.header->right), int(stored.size()));
    EXPECT_EQ(tree.Find(stored[3])->element.parent, Pos());

    // Nodes go first and the sentinel last, because the sentinel marks the ends of the tree being
    // walked.
    tree.FreeTree(tree.header);
    tree.DestroyNode(tree.sentinel);
}

} // namespace
