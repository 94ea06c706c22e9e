// SPDX-License-Identifier: MIT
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

    // Written without branches: the containers' walks take either side at
    // random, and a mispredicted jump per step costs more than the compare.
    bool operator<(const SuperPos& o) const
    {
        return (dist < o.dist) | ((dist == o.dist) & ((x < o.x) | ((x == o.x) & (y < o.y))));
    }
    // The same square, whatever the bookkeeping.
    bool operator==(const SuperPos& o) const
    {
        return (x == o.x) & (y == o.y) & (level == o.level);
    }
    bool operator!=(const SuperPos& o) const { return !(*this == o); }
};
static_assert(sizeof(SuperPos) == 32);
