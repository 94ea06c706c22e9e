// SPDX-License-Identifier: MIT
// Seeded noise for textures. Everything is a pure function of its inputs, so
// the same build draws the same bytes; lattices wrap at a period so that
// ground tiles join without seams when the view repeats them.
#pragma once

#include "tools/pictures/Canvas.h"

#include <cstdint>

namespace pictures {

inline uint32_t hash(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

inline float rand01(int x, int y, uint32_t seed)
{
    return (hash(x, y, seed) >> 8) / 16777216.0f;
}

inline int wrap(int i, int period)
{
    return ((i % period) + period) % period;
}

// Smooth value noise in 0..1 over a lattice of `cell` pixels repeating every
// `period` cells.
inline float value_noise(Vec p, float cell, int period, uint32_t seed)
{
    float fx = p.x / cell, fy = p.y / cell;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto v = [&](int x, int y) { return rand01(wrap(x, period), wrap(y, period), seed); };
    float a = mixf(v(ix, iy), v(ix + 1, iy), tx);
    float b = mixf(v(ix, iy + 1), v(ix + 1, iy + 1), tx);
    return mixf(a, b, ty);
}

// Octaves of value noise, each half the cell size, still repeating every
// `period_px` pixels.
inline float fbm(Vec p, float cell, float period_px, uint32_t seed, int octaves = 3)
{
    float sum = 0, weight = 0, w = 1;
    for (int o = 0; o < octaves && cell >= 1; o++) {
        sum += w * value_noise(p, cell, std::max(1, int(std::lround(period_px / cell))), seed + o);
        weight += w;
        w *= 0.5f;
        cell *= 0.5f;
    }
    return sum / weight;
}

// Cellular noise: the nearest and second-nearest jittered points of a
// repeating grid, and which cell was nearest.
struct Cell {
    float d1, d2;
    int id;
    Vec centre;
};

inline Cell voronoi(Vec p, float cell, int period, uint32_t seed, float jitter = 0.8f)
{
    int ix = int(std::floor(p.x / cell)), iy = int(std::floor(p.y / cell));
    Cell best {1e9f, 1e9f, 0, {}};
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int cx = ix + dx, cy = iy + dy;
            int wx = wrap(cx, period), wy = wrap(cy, period);
            Vec c = {(cx + 0.5f + (rand01(wx, wy, seed) - 0.5f) * jitter) * cell,
                (cy + 0.5f + (rand01(wx, wy, seed + 7) - 0.5f) * jitter) * cell};
            float d = length(p - c);
            if (d < best.d1) {
                best.d2 = best.d1;
                best.d1 = d;
                best.id = wy * period + wx;
                best.centre = c;
            } else if (d < best.d2) {
                best.d2 = d;
            }
        }
    return best;
}

// A tiny sequential generator for scattering things (pebbles, drops).
class Rng {
public:
    explicit Rng(uint32_t seed) : state_(seed) {}
    float Next()
    {
        state_++;
        return rand01(int(state_), 0x51ed, 0xA5A5u);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t state_;
};

} // namespace pictures
