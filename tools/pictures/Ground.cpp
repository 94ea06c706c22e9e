// SPDX-License-Identifier: MIT
// Ground tiles. The view is three-quarter top-down: floors and the tops of
// rock are seen from above, and a wall with open ground south of it shows its
// face. Every tile takes the light from the upper left; textures repeat every
// 32 pixels so neighbouring tiles join without seams.
#include "tools/pictures/Noise.h"
#include "tools/pictures/Pictures.h"

namespace pictures {

using namespace palette;

Normal height_normal(const std::function<float(Vec)>& h, Vec p, float strength)
{
    const float e = 0.5f;
    float dx = (h({p.x + e, p.y}) - h({p.x - e, p.y})) / (2 * e) * strength;
    float dy = (h({p.x, p.y + e}) - h({p.x, p.y - e})) / (2 * e) * strength;
    return normalised(-dx, -dy, 1);
}

namespace {

// --- earth -------------------------------------------------------------

float dirt_height(Vec p)
{
    return fbm(p, 8, 32, 11, 3) * 0.9f + value_noise(p, 2, 16, 12) * 0.45f;
}

Rgba dirt_colour(Vec p)
{
    float n = fbm(p, 16, 32, 21, 3);
    Rgba c = mix(kDirt, kDirtLight, smooth(0.2f, 0.9f, n) * 0.6f);
    c = mix(c, kDirtDark, smooth(0.4f, 0.85f, fbm(p, 8, 32, 23, 2)) * 0.3f);
    float speck = rand01(int(p.x), int(p.y), 5);
    if (speck > 0.94f)
        c = mix(c, kDirtLight, 0.45f);
    else if (speck < 0.05f)
        c = mix(c, kDirtDark, 0.6f);
    return lit(c, height_normal(dirt_height, p));
}

void pebble(Canvas& c, Vec at, float rx, float ry, Rgba colour)
{
    c.Fill(
        [=](Vec p) {
            return sd_ellipse(p, at + Vec {0.6f, 0.8f}, rx + 0.2f, ry + 0.1f);
        },
        hex(0x1a120c, 0.3f));
    c.Fill([=](Vec p) { return sd_ellipse(p, at, rx, ry); },
        [=](Vec p) { return lit(colour, dome_normal(p, at, rx, ry)); });
}

void scatter_pebbles(Canvas& c, uint32_t seed, int count)
{
    Rng rng(seed);
    for (int i = 0; i < count; i++) {
        Vec at = {rng.Range(4, 28), rng.Range(4, 28)};
        float r = rng.Range(0.8f, 1.4f);
        Rgba colour = mix(hex(0x5a4636), hex(0x6e5a46), rng.Next());
        pebble(c, at, r * 1.25f, r, colour);
    }
}

// --- rock --------------------------------------------------------------

constexpr float kStoneCell = 32.0f / 3;

Cell stone_at(Vec p)
{
    return voronoi(p, kStoneCell, 3, 31, 0.75f);
}

float rock_height(Vec p)
{
    Cell c = stone_at(p);
    return smooth(0, 4.0f, c.d2 - c.d1) * 3.2f + fbm(p, 4, 32, 33, 2) * 1.4f;
}

Rgba rock_colour(Vec p)
{
    Cell c = stone_at(p);
    float tint = rand01(c.id, 0, 35);
    Rgba base = mix(hex(0x34302c), hex(0x4c4640), tint);
    base = mix(base, hex(0x24201d), fbm(p, 8, 32, 37, 2) * 0.6f);
    Rgba col = lit(base, height_normal(rock_height, p, 0.55f));
    float gap = c.d2 - c.d1;
    if (gap < 1.3f)
        col = mix(col, hex(0x100d0b), (1.3f - gap) / 1.3f * 0.9f);
    return col;
}

// The face of a wall: hewn blocks in courses, lit from the room before it.
constexpr int kLip = 8; // rows of rock top above a face

Rgba face_colour(Vec p)
{
    float y = p.y - kLip;
    int course = int(y / 8);
    float yin = y - course * 8;
    float x = std::fmod(p.x + (course % 2 ? 8.0f : 0.0f) + 32, 32.0f);
    int col = int(x / 16);
    float xin = x - col * 16;
    uint32_t id = uint32_t(course * 2 + col);

    float tint = rand01(int(id), 1, 41);
    Rgba base = mix(hex(0x6e655a), hex(0x8e8475), tint);
    base = mix(base, hex(0x4f473f), fbm(p, 4, 32, 43, 2) * 0.6f);

    // bevels: top and left edges of a block catch the light
    float nx = 0, ny = 0;
    if (xin < 2.5f)
        nx = -0.8f * (1 - xin / 2.5f);
    else if (xin > 13.5f)
        nx = 0.8f * ((xin - 13.5f) / 2.5f);
    if (yin < 2.5f)
        ny = -0.8f * (1 - yin / 2.5f);
    else if (yin > 5.5f)
        ny = 0.8f * ((yin - 5.5f) / 2.5f);
    Rgba c = lit(base, normalised(nx, ny, 1));

    // the lip overhangs the face, the floor darkens its foot
    float shade = 1 - 0.35f * (1 - smooth(0, 3.0f, y)) - 0.35f * smooth(20, 24, y);
    c = scale(c, shade);
    if (yin < 1 || xin < 1)
        c = mix(c, kMortar, 0.85f);
    return c;
}

Canvas wall_face()
{
    Canvas c(kTile, kTile);
    c.Paint([](Vec p) {
        if (p.y < kLip - 1)
            return rock_colour(p);
        if (p.y < kLip) // the edge of the top catches the light
            return mix(rock_colour(p), hex(0xa49a8b), 0.55f);
        return face_colour(p);
    });
    return c;
}

// --- doors -------------------------------------------------------------

constexpr float kDoorL = 8, kDoorR = 24, kDoorT = 11;

void door_frame(Canvas& c)
{
    Rgba stone = hex(0x9a8f7e);
    auto block = [&](Vec lo, Vec hi) {
        c.Fill([=](Vec p) { return sd_box(p, lo, hi, 0.8f); },
            [=](Vec p) {
                float nx = p.x - lo.x < 1.5f ? -0.7f : (hi.x - p.x < 1.5f ? 0.7f : 0);
                float ny = p.y - lo.y < 1.5f ? -0.7f : (hi.y - p.y < 1.5f ? 0.7f : 0);
                Rgba b = mix(stone, hex(0x6f6658), fbm(p, 4, 32, 51, 2) * 0.7f);
                return lit(b, normalised(nx, ny, 1));
            });
    };
    // a dark seam first, so the frame stands off the wall
    c.Fill(
        [](Vec p) {
            return sd_box(p, {kDoorL - 3.5f, kDoorT - 4.5f}, {kDoorR + 3.5f, 33});
        },
        hex(0x140f0c, 0.8f));
    block({kDoorL - 3, kDoorT - 4}, {kDoorR + 3, kDoorT}); // lintel
    block({kDoorL - 3, kDoorT}, {kDoorL, 32}); // jambs
    block({kDoorR, kDoorT}, {kDoorR + 3, 32});
    // the lintel's keystone
    c.Fill(
        [](Vec p) {
            return sd_box(p, {14, kDoorT - 4.5f}, {18, kDoorT + 0.5f}, 0.5f);
        },
        [](Vec p) { return lit(hex(0xaea390), normalised(p.x < 15 ? -0.6f : 0, -0.2f, 1)); });
}

Rgba wood_colour(Vec p, float plank_left)
{
    float grain = fbm({p.x * 3.0f, p.y * 0.35f}, 8, 96, 61, 3);
    Rgba c = mix(kWoodDark, hex(0x85552b), smooth(0.25f, 0.8f, grain));
    float xin = p.x - plank_left;
    float nx = xin < 1.2f ? -0.6f : (xin > 2.8f ? 0.6f : 0);
    return lit(c, normalised(nx, 0, 1), 4);
}

void iron_band(Canvas& c, float y)
{
    c.Fill(
        [=](Vec p) {
            return sd_box(p, {kDoorL, y}, {kDoorR, y + 2});
        },
        [=](Vec p) { return lit(kIron, normalised(0, p.y < y + 1 ? -0.6f : 0.6f, 1), 20); });
    for (float x : {kDoorL + 2, kDoorR - 2})
        c.Fill(
            [=](Vec p) {
                return sd_circle(p, {x, y + 1}, 0.9f);
            },
            [=](Vec p) {
                return lit(hex(0x8a8a90), dome_normal(p, {x, y + 1}, 1, 1), 20);
            });
}

} // namespace

Canvas dirt_floor()
{
    Canvas c(kTile, kTile);
    c.Paint(dirt_colour);
    // few and faint: every floor square repeats them
    scatter_pebbles(c, 3, 2);
    return c;
}

Canvas rock_wall_compact()
{
    Canvas c(kTile, kTile);
    c.Paint(rock_colour);
    return c;
}

Canvas rock_wall_front()
{
    return wall_face();
}

Canvas door_closed()
{
    Canvas c = wall_face();
    door_frame(c);
    c.Fill(
        [](Vec p) {
            return sd_box(p, {kDoorL, kDoorT}, {kDoorR, 32});
        },
        [](Vec p) {
            float left = kDoorL + std::floor((p.x - kDoorL) / 4) * 4;
            Rgba w = wood_colour(p, left);
            if (p.x - left < 0.6f)
                w = mix(w, hex(0x1e120a), 0.8f);
            // the lintel's shadow falls on the top of the door
            return scale(w, 0.7f + 0.3f * smooth(kDoorT, kDoorT + 4, p.y));
        });
    iron_band(c, 14);
    iron_band(c, 26);
    // ring pull
    c.Fill(
        [](Vec p) {
            return std::fabs(sd_circle(p, {20, 21.5f}, 1.8f)) - 0.55f;
        },
        [](Vec p) {
            return lit(kGold, dome_normal(p, {20, 21.5f}, 2.4f, 2.4f), 16);
        });
    return c;
}

Canvas door_open()
{
    Canvas c = wall_face();
    door_frame(c);
    // the passage beyond: floor fading into the dark under the lintel
    c.Fill(
        [](Vec p) {
            return sd_box(p, {kDoorL, kDoorT}, {kDoorR, 32});
        },
        [](Vec p) {
            float light = smooth(kDoorT - 2, 32, p.y);
            return mix(hex(0x070504), dirt_colour(p), light * 0.85f);
        });
    // the leaf, swung in against the left jamb and seen edge-on
    std::vector<Vec> leaf
        = {{kDoorL, kDoorT}, {kDoorL + 4.5f, kDoorT + 2}, {kDoorL + 4.5f, 29}, {kDoorL, 32}};
    c.Fill([&](Vec p) { return sd_polygon(p, leaf); },
        [](Vec p) {
            Rgba w = wood_colour(p, kDoorL);
            return scale(w, 0.55f + 0.25f * smooth(kDoorT, 28, p.y));
        });
    c.Fill(
        [](Vec p) {
            return sd_segment(p, {kDoorL + 4.5f, kDoorT + 2}, {kDoorL + 4.5f, 29}, 0.5f);
        },
        hex(0xb07a45));
    c.Fill([](Vec p) { return sd_box(p, {kDoorL, 15}, {kDoorL + 4.5f, 16.5f}); }, kIron);
    c.Fill([](Vec p) { return sd_box(p, {kDoorL, 25.5f}, {kDoorL + 4.5f, 27}); }, kIron);
    return c;
}

Canvas stairs_down()
{
    Canvas c = dirt_floor();
    const Vec lo = {5, 5}, hi = {27, 28};
    // the stone rim of the stairwell
    c.Fill(
        [=](Vec p) {
            return sd_box(p, lo - Vec {1.5f, 1.5f}, hi + Vec {1.5f, 1.5f}, 2);
        },
        [=](Vec p) {
            float nx = p.x < lo.x ? -0.6f : (p.x > hi.x ? 0.6f : 0);
            float ny = p.y < lo.y ? -0.6f : (p.y > hi.y ? 0.6f : 0);
            return lit(mix(kStone, kStoneDark, fbm(p, 4, 32, 71, 2)), normalised(nx, ny, 1));
        });
    // steps going down and away into the dark
    const int steps = 5;
    c.Fill([=](Vec p) { return sd_box(p, lo, hi); }, hex(0x050403));
    for (int i = 0; i < steps; i++) {
        float top = lo.y + 1 + i * 4.2f;
        float inset = 1 + i * 1.3f;
        float light = 1.0f - i * 0.19f;
        Vec a = {lo.x + inset, top}, b = {hi.x - inset, top + 3.2f};
        c.Fill([=](Vec p) { return sd_box(p, a, b); },
            [=](Vec p) {
                Rgba stone = mix(hex(0x8a8072), hex(0x5f574c), fbm(p, 4, 32, 73 + i, 2));
                // tread lit, the edge below it in shadow
                float edge = p.y > b.y - 1.2f ? 0.55f : 1.0f;
                return scale(stone, light * light * edge);
            });
    }
    // the well's left and top inner walls take the shadow of the light
    c.Fill([=](Vec p) { return sd_box(p, lo, {lo.x + 1.5f, hi.y}); }, hex(0x000000, 0.6f));
    c.Fill([=](Vec p) { return sd_box(p, lo, {hi.x, lo.y + 1.2f}); }, hex(0x000000, 0.6f));
    return c;
}

Canvas stairs_up()
{
    // A flight climbing to the right, seen from the south: the treads face
    // the light and the flight's side shows the steps' profile.
    Canvas c = dirt_floor();
    const int steps = 5;
    const float x0 = 4, width = 5, north = 14, south = 27, rise = 2.5f;
    auto top_of = [&](int i) { return rise * (i + 1); };
    const float x1 = x0 + steps * width;
    // its shadow falls to the lower right
    c.Fill(
        [=](Vec p) {
            return sd_polygon(p,
                {{x0 + 2, south}, {x1, south - top_of(steps - 1)},
                    {x1 + 4, south - top_of(steps - 1) + 4}, {x1 + 3, south + 3},
                    {x0 + 3, south + 3}});
        },
        hex(0x120b06, 0.5f));
    for (int i = 0; i < steps; i++) {
        float l = x0 + i * width, r = l + width, h = top_of(i);
        // the side facing the viewer, in courses of stone
        c.Fill(
            [=](Vec p) {
                return sd_box(p, {l, south - h}, {r, south});
            },
            [=](Vec p) {
                Rgba b = mix(hex(0x7a7062), hex(0x5a5248), fbm(p, 4, 32, 83, 2));
                float yin = std::fmod(south - p.y, rise);
                if (yin < 0.7f)
                    b = mix(b, kMortar, 0.6f);
                return scale(b, 0.78f);
            });
        // the tread, lit from above; its front edge catches the light
        c.Fill(
            [=](Vec p) {
                return sd_box(p, {l, north - h}, {r, south - h});
            },
            [=](Vec p) {
                Rgba b = mix(hex(0xc2b59e), hex(0x9a8f7c), fbm(p, 4, 32, 85, 2));
                if (p.x - l < 1.0f)
                    b = scale(b, 1.12f); // the nosing
                else if (r - p.x < 0.8f)
                    b = scale(b, 0.8f);
                return scale(b, 0.84f + 0.04f * i);
            });
    }
    // the flight's back edge against the rock
    c.Fill(
        [=](Vec p) {
            return sd_segment(p, {x0, north - rise}, {x1, north - top_of(steps - 1)}, 0.4f);
        },
        hex(0x2a241e, 0.6f));
    return c;
}

Canvas blackness()
{
    return Canvas(kTile, kTile, {0, 0, 0, 1});
}

Canvas blood_splash()
{
    Canvas c(kTile, kTile);
    Rng rng(97);
    std::vector<std::pair<Vec, float>> blobs = {{{16, 16}, 3.5f}};
    for (int i = 0; i < 9; i++) {
        float angle = rng.Range(0, 6.2832f), dist = rng.Range(2, 7);
        blobs.push_back(
            {{16 + std::cos(angle) * dist, 16 + std::sin(angle) * dist}, rng.Range(1.6f, 3.2f)});
    }
    auto body = [&](Vec p) {
        float d = 1e9f;
        for (auto& [at, r] : blobs)
            d = std::min(d, sd_circle(p, at, r));
        return d + (fbm(p, 4, 32, 99, 2) - 0.5f) * 2.5f;
    };
    auto wet = [&](Vec p) {
        Normal n = height_normal([&](Vec q) { return -std::max(body(q), -2.0f) * 0.35f; }, p);
        return with_alpha(lit(kBlood, n, 10), 0.93f);
    };
    c.Fill(body, wet);
    // spatter flung outward
    for (int i = 0; i < 16; i++) {
        float angle = rng.Range(0, 6.2832f);
        float dist = rng.Range(8, 14.5f);
        float r = rng.Range(0.6f, 1.5f);
        Vec at = {16 + std::cos(angle) * dist, 16 + std::sin(angle) * dist};
        Vec tail = {16 + std::cos(angle) * (dist - 3 * r), 16 + std::sin(angle) * (dist - 3 * r)};
        c.Fill([=](Vec p) { return sd_segment(p, tail, at, r * 0.5f); }, with_alpha(kBlood, 0.9f));
        c.Fill([=](Vec p) { return sd_circle(p, at, r); },
            [=](Vec p) { return lit(kBlood, dome_normal(p, at, r, r), 10); });
    }
    return c;
}

} // namespace pictures
