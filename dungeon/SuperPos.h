// A square with the path search's bookkeeping.
//
// Values are ordered by their distance to the goal, ties going to the smaller
// x, then the smaller y; the level and the parent take no part. Two values are
// for the same square when their Pos parts are equal (the inherited ==).
#pragma once

#include "core/misc.h"

struct SuperPos : Pos {
    float dist;
    // Where this square was discovered from; the start's parent is itself.
    Pos parent;
    float parent_dist;

    SuperPos() : Pos(), dist(0.0f), parent(), parent_dist(0.0f) {}
    SuperPos(const Pos& square, float Dist, const Pos& Parent, float ParentDist)
        : Pos(square), dist(Dist), parent(Parent), parent_dist(ParentDist)
    {
    }

    bool operator<(const SuperPos& o) const
    {
        if (dist != o.dist)
            return dist < o.dist;
        if (x != o.x)
            return x < o.x;
        return y < o.y;
    }
};
static_assert(sizeof(SuperPos) == 32);
