// Line of sight: straight rays walked square by square (Bresenham).
//
// A sweep casts rays from one square to the squares at a given distance, one
// ray every 0.06 radians, over a full circle or a 120-degree fan. A ray marks
// every square it enters with the caller's flags and stops at the first rock
// or closed door, which it marks too: walls that stop sight are seen.
//
// The angles, their cosines and sines depend only on the facing, so they are
// worked out once per facing; every sweep then only scales them by its
// radius, with the same float and double steps as the direct sum.
#include <cmath>

#include "dungeon/Dungeon.h"

namespace {

// Cone centres, a little short of the multiples of pi/4.
const float kCentre[8] = {
    4.7122498f, 5.497625f, 0.0f, 0.785375f, 1.57075f, 2.3561249f, 3.1415f, 3.926875f,
};

struct RayTable {
    int count;
    double cosines[128];
    double sines[128];
};

RayTable MakeTable(float start, float end)
{
    RayTable table{};
    for (float a = start; a < end && table.count < 128; a = float(double(a) + 0.06)) {
        table.cosines[table.count] = cos(double(a));
        table.sines[table.count] = sin(double(a));
        table.count++;
    }
    return table;
}

// Index 8 (none) is the full circle.
const RayTable* Tables()
{
    static const struct All {
        RayTable table[9];
        All()
        {
            for (int d = 0; d < 8; d++)
                table[d] = MakeTable(float(double(kCentre[d]) - 1.0471667),
                    float(double(kCentre[d]) + 1.0471667));
            table[8] = MakeTable(0.0f, 6.283f);
        }
    } all;
    return all.table;
}

inline bool Blocks(int32 flags)
{
    return (flags & tile_rock) || (flags & (tile_door | tile_door_open)) == tile_door;
}

// The walk of CastRay between two squares already known to be on the grid.
inline bool Walk(Tile* tiles, int32 width, int32 fx, int32 fy, int32 tx, int32 ty, int32 flags)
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
            Tile& tile = tiles[x + y * width];
            tile.flags |= flags;
            if (Blocks(tile.flags))
                return x == tx && y == ty;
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
            Tile& tile = tiles[x + y * width];
            tile.flags |= flags;
            if (Blocks(tile.flags))
                return x == tx && y == ty;
        }
    }
    return true;
}

} // namespace

void Dungeon::DoLOS(Pos origin, float radius, uint32 flags, direction facing)
{
    Tile* start = TileAt(origin);
    if (!start)
        return;
    const RayTable& rays = Tables()[(facing >= up && facing <= up_left) ? int(facing) : 8];

    int32 bits = int32(flags);
    start->flags |= bits;
    const double r = double(radius);
    const double ox = double(origin.x), oy = double(origin.y);
    for (int i = 0; i < rays.count; i++) {
        FloatPos end(float(ox + r * rays.cosines[i]), float(oy + r * rays.sines[i]), origin.level);
        Pos to = end;
        // An end square off the grid leaves the whole ray unmarked.
        if (to.x < 0 || to.x >= info.width || to.y < 0 || to.y >= info.height)
            continue;
        Walk(tiles, info.width, origin.x, origin.y, to.x, to.y, bits);
    }
}

bool Dungeon::CastRay(Pos from, Pos to, uint32 flags)
{
    if (!TileAt(from) || !TileAt(to))
        return false;
    return Walk(tiles, info.width, from.x, from.y, to.x, to.y, int32(flags));
}
