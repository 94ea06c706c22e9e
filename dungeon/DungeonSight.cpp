// SPDX-License-Identifier: MIT
// Line of sight: straight rays walked square by square (Bresenham).
//
// A sweep casts rays from one square toward the squares at a given distance,
// one ray every 0.06 radians, over a full circle or a 120-degree fan. A ray
// marks every square it enters with the caller's flags and stops at the first
// rock or closed door, which it marks too: walls that stop sight are seen. A
// ray whose end square is off the grid marks nothing at all.
//
// Sweeps run after every player action, so they are planned once per facing,
// radius and grid width. Away from the grid's edges every ray ends at the
// same offset from its origin, and the squares a ray walks depend only on
// that offset, so all rays of a sweep form one tree of offsets from the
// origin: a square is reached when every square before it on some ray lets
// sight through. The plan is that tree flattened in walk order, each entry
// knowing where its subtree ends, and a sweep is one pass over it that jumps
// past everything behind a blocking square. The marks are the same as ray by
// ray, since the flags a sweep sets never change what blocks. Where that
// does not hold (an origin near the edge, flags that touch rock or doors, a
// radius whose end points sit on a rounding boundary) the rays are cast one
// by one, exactly as the sweep is defined.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "dungeon/Dungeon.h"

namespace {

// Cone centres, a little short of the multiples of pi/4.
const float kCentre[8]
    = {4.7122498f, 5.497625f, 0.0f, 0.785375f, 1.57075f, 2.3561249f, 3.1415f, 3.926875f};

// The angles of a sweep with their cosines and sines; index 8 is the full circle.
struct Angles {
    int count = 0;
    double cosines[128];
    double sines[128];
};

const Angles& AnglesFor(int facing)
{
    static const struct All {
        Angles angles[9];
        All()
        {
            for (int d = 0; d < 9; d++) {
                float start = d < 8 ? float(double(kCentre[d]) - 1.0471667) : 0.0f;
                float end = d < 8 ? float(double(kCentre[d]) + 1.0471667) : 6.283f;
                Angles& a = angles[d];
                for (float t = start; t < end && a.count < 128; t = float(double(t) + 0.06)) {
                    a.cosines[a.count] = cos(double(t));
                    a.sines[a.count] = sin(double(t));
                    a.count++;
                }
            }
        }
    } all;
    return all.angles[facing];
}

inline bool Blocks(int32 flags)
{
    return (flags & tile_rock) || (flags & (tile_door | tile_door_open)) == tile_door;
}

// The squares of the line from (fx, fy) to (tx, ty), start excluded, handed
// to visit until it answers true (stop). Answers whether the walk stopped.
template <class Visit> inline bool Bresenham(int32 fx, int32 fy, int32 tx, int32 ty, Visit visit)
{
    int32 dx = tx - fx, dy = ty - fy;
    int32 sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    int32 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int32 x = fx, y = fy;
    if (adx >= ady) {
        int32 e = adx / 2;
        for (int32 i = 0; i < adx; i++) {
            e += ady;
            if (e >= adx) {
                y += sy;
                e -= adx;
            }
            x += sx;
            if (visit(x, y))
                return true;
        }
    } else {
        int32 e = ady / 2;
        for (int32 i = 0; i < ady; i++) {
            e += adx;
            if (e > ady) {
                x += sx;
                e -= ady;
            }
            y += sy;
            if (visit(x, y))
                return true;
        }
    }
    return false;
}

// Where the squares a sweep newly lights are noted for ClearLit; null when
// the flags hold no tile_lit or the level's record is not kept.
using LitList = std::vector<int32>;

inline void Mark(Tile* tiles, Tile& tile, int32 flags, LitList* lit)
{
    const int32 before = tile.flags;
    tile.flags = before | flags;
    if (lit != nullptr && !(before & tile_lit))
        lit->push_back(int32(&tile - tiles));
}

// CastRay's walk between two squares already known to be on the grid.
inline bool Walk(
    Tile* tiles, int32 width, int32 fx, int32 fy, int32 tx, int32 ty, int32 flags, LitList* lit)
{
    bool blockedEarly = false;
    bool stopped = Bresenham(fx, fy, tx, ty, [&](int32 x, int32 y) {
        Tile& tile = tiles[x + y * width];
        Mark(tiles, tile, flags, lit);
        if (!Blocks(tile.flags))
            return false;
        blockedEarly = x != tx || y != ty;
        return true;
    });
    return !stopped || !blockedEarly;
}

// The sweep of one facing and radius on grids of one width, as a tree.
struct Plan {
    int facing;
    float radius;
    int32 width;
    // Origins must keep this many squares from every edge.
    int32 margin;
    // ... and both their coordinates must stay below this.
    double coordinate_limit;
    // Tile offsets from the origin in walk order, and for each the index
    // just past its subtree.
    std::vector<int32> offset;
    std::vector<int32> skip;
};

std::unique_ptr<Plan> MakePlan(int facing, float radius, int32 width)
{
    std::unique_ptr<Plan> plan(new Plan {facing, radius, width, 0, 0.0, {}, {}});
    const Angles& angles = AnglesFor(facing);
    const double r = double(radius);
    plan->margin = int32(r) + 2;

    // A coordinate sum lands within float rounding of the exact one; the end
    // square is the same for every origin as long as no end point lies that
    // close to a half, where rounding turns.
    double closest = 0.5;
    struct Node {
        int32 dx, dy;
        std::vector<int32> children;
    };
    std::vector<Node> nodes(1, Node {0, 0, {}});
    for (int i = 0; i < angles.count; i++) {
        double ex = r * angles.cosines[i], ey = r * angles.sines[i];
        closest = std::fmin(closest, std::fabs(ex - std::floor(ex) - 0.5));
        closest = std::fmin(closest, std::fabs(ey - std::floor(ey) - 0.5));
        int32 tx = int32(std::floor(ex + 0.5)), ty = int32(std::floor(ey + 0.5));
        int32 at = 0;
        Bresenham(0, 0, tx, ty, [&](int32 x, int32 y) {
            for (int32 child : nodes[size_t(at)].children)
                if (nodes[size_t(child)].dx == x && nodes[size_t(child)].dy == y) {
                    at = child;
                    return false;
                }
            nodes.push_back(Node {x, y, {}});
            int32 added = int32(nodes.size()) - 1;
            nodes[size_t(at)].children.push_back(added);
            at = added;
            return false;
        });
    }
    // The float of a sum below 2^k is within 2^(k-24) of it; keep well inside.
    plan->coordinate_limit = closest * double(1 << 22) - r - 4.0;

    // Flatten in walk order: a node, then its subtrees, children in the
    // order the rays made them.
    std::vector<std::pair<int32, size_t>> path; // node, next child to visit
    std::vector<int32> emitted;
    auto enter = [&](int32 node) {
        const Node& n = nodes[size_t(node)];
        plan->offset.push_back(n.dx + n.dy * width);
        plan->skip.push_back(0);
        emitted.push_back(int32(plan->offset.size()) - 1);
        path.push_back({node, 0});
    };
    for (int32 top : nodes[0].children) {
        enter(top);
        while (!path.empty()) {
            const int32 node = path.back().first;
            const size_t next = path.back().second;
            if (next < nodes[size_t(node)].children.size()) {
                path.back().second++;
                enter(nodes[size_t(node)].children[next]);
                continue;
            }
            plan->skip[size_t(emitted.back())] = int32(plan->offset.size());
            emitted.pop_back();
            path.pop_back();
        }
    }
    return plan;
}

// The plans this thread has used lately; a game needs one or two.
const Plan* PlanFor(int facing, float radius, int32 width)
{
    thread_local std::vector<std::unique_ptr<Plan>> plans;
    for (const auto& plan : plans)
        if (plan->facing == facing && plan->width == width
            && memcmp(&plan->radius, &radius, sizeof(float)) == 0)
            return plan.get();
    if (plans.size() >= 16)
        plans.erase(plans.begin());
    plans.push_back(MakePlan(facing, radius, width));
    return plans.back().get();
}

// The list the squares lit by these flags go to, or null.
LitList* LitRecord(Dungeon& level, int32 flags)
{
    if (!(flags & tile_lit) || level.lit_tiles != level.tiles || level.tiles == nullptr)
        return nullptr;
    // With most of the level lit, clearing it whole is as cheap: stop keeping the list.
    if (level.lit_squares.size() > size_t(level.lit_count / 8)) {
        level.lit_tiles = nullptr;
        level.lit_squares.clear();
        return nullptr;
    }
    return &level.lit_squares;
}

uint32 gExploring = 0;

} // namespace

uint32 exploring_count()
{
    return gExploring;
}

void note_exploring()
{
    gExploring++;
}

void Dungeon::DoLOS(Pos origin, float radius, uint32 flags, direction facing)
{
    Tile* start = TileAt(origin);
    if (!start)
        return;
    note_exploring();
    const int sweep = (facing >= up && facing <= up_left) ? int(facing) : 8;
    const int32 bits = int32(flags);
    LitList* lit = LitRecord(*this, bits);
    Mark(tiles, *start, bits, lit);

    const int32 width = info.width, height = info.height;
    if ((bits & (tile_rock | tile_door | tile_door_open)) == 0 && radius >= 0.0f
        && radius < 64.0f) {
        const Plan* plan = PlanFor(sweep, radius, width);
        const int32 m = plan->margin;
        if (origin.x >= m && origin.y >= m && origin.x + m < width && origin.y + m < height
            && double(origin.x) < plan->coordinate_limit
            && double(origin.y) < plan->coordinate_limit) {
            const int32* offset = plan->offset.data();
            const int32* skip = plan->skip.data();
            const int32 count = int32(plan->offset.size());
            if (lit == nullptr) {
                for (int32 i = 0; i < count;) {
                    Tile& tile = start[offset[i]];
                    tile.flags |= bits;
                    i = Blocks(tile.flags) ? skip[i] : i + 1;
                }
                return;
            }
            for (int32 i = 0; i < count;) {
                Tile& tile = start[offset[i]];
                Mark(tiles, tile, bits, lit);
                i = Blocks(tile.flags) ? skip[i] : i + 1;
            }
            return;
        }
    }

    const Angles& angles = AnglesFor(sweep);
    const double r = double(radius);
    const double ox = double(origin.x), oy = double(origin.y);
    for (int i = 0; i < angles.count; i++) {
        FloatPos end(
            float(ox + r * angles.cosines[i]), float(oy + r * angles.sines[i]), origin.level);
        Pos to = end;
        if (to.x < 0 || to.x >= width || to.y < 0 || to.y >= height)
            continue;
        Walk(tiles, width, origin.x, origin.y, to.x, to.y, bits, lit);
    }
}

bool Dungeon::CastRay(Pos from, Pos to, uint32 flags)
{
    if (!TileAt(from) || !TileAt(to))
        return false;
    return Walk(tiles, info.width, from.x, from.y, to.x, to.y, int32(flags),
        LitRecord(*this, int32(flags)));
}
