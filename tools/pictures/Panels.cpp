// SPDX-License-Identifier: MIT
// The window's background and the panels' backgrounds: dark dressed stone,
// bronze rims round every panel, sunken wells where the program draws (its
// panels, the item slots, the stat boxes), and engraved labels. The program
// draws nothing of its own in the tab areas, so they are marked here.
#include "tools/pictures/Figure.h"
#include "tools/pictures/Font.h"
#include "tools/pictures/Pictures.h"

#include <numbers>

namespace pictures {

using namespace palette;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Rectangles as the window lays them out: edges inclusive.
struct Box {
    int l, t, r, b;
    Box Grown(int by) const { return {l - by, t - by, r + by, b + by}; }
};

constexpr Rgba kBronze = hex(0xa47a3a);
constexpr Rgba kBronzeLight = hex(0xe0bd74);
constexpr Rgba kBronzeDark = hex(0x4e3414);
constexpr Rgba kWell = hex(0x0b0908);
constexpr Rgba kLabel = hex(0xe2bf72);

// Dressed stone in courses: the window's masonry.
Rgba ashlar(Vec p, float course, float block, uint32_t seed)
{
    int row = int(std::floor(p.y / course));
    float yin = p.y - row * course;
    float x = p.x + (row % 2 ? block / 2 : 0);
    int col = int(std::floor(x / block));
    float xin = x - col * block;
    float tint = rand01(col, row, seed);
    Rgba base = mix(hex(0x2a2723), hex(0x3a3530), tint);
    base = mix(base, hex(0x1c1a18), fbm(p, 16, 4096, seed + 1, 3) * 0.55f);
    float speck = rand01(int(p.x), int(p.y), seed + 2);
    if (speck > 0.97f)
        base = scale(base, 1.25f);
    float nx = xin < 2 ? -0.6f : (xin > block - 2 ? 0.6f : 0);
    float ny = yin < 2 ? -0.6f : (yin > course - 2 ? 0.6f : 0);
    Rgba c = lit(base, normalised(nx, ny, 1));
    if (xin < 1 || yin < 1)
        c = hex(0x100e0c);
    return c;
}

void fill(Canvas& c, Box box, const Shader& shader)
{
    for (int y = std::max(box.t, 0); y <= std::min(box.b, c.Height() - 1); y++)
        for (int x = std::max(box.l, 0); x <= std::min(box.r, c.Width() - 1); x++)
            c.At(x, y) = shader({x + 0.5f, y + 0.5f});
}

void fill(Canvas& c, Box box, Rgba colour)
{
    fill(c, box, [colour](Vec) { return colour; });
}

// A frame `width` pixels wide just outside `inner`, lit as a raised or a
// sunken edge: the upper and left sides face the light.
void bevel(Canvas& c, Box inner, int width, bool raised, Rgba light, Rgba dark, Rgba face)
{
    Box outer = inner.Grown(width);
    for (int y = outer.t; y <= outer.b; y++)
        for (int x = outer.l; x <= outer.r; x++) {
            if (x >= inner.l && x <= inner.r && y >= inner.t && y <= inner.b)
                continue;
            if (x < 0 || y < 0 || x >= c.Width() || y >= c.Height())
                continue;
            int dl = x - outer.l, dr = outer.r - x, dt = y - outer.t, db = outer.b - y;
            int d = std::min({dl, dr, dt, db});
            bool lit_side = std::min(dl, dt) <= std::min(dr, db);
            // the outer and the inner edge lines are the bright or dark ones
            Rgba edge = lit_side == raised ? light : dark;
            Rgba px = (d == 0 || d == width - 1) ? edge : mix(face, edge, 0.35f);
            c.At(x, y) = px;
        }
}

void rivet(Canvas& c, Vec at, float r = 2.2f)
{
    c.Fill([=](Vec p) { return sd_circle(p, at + Vec {0.8f, 0.9f}, r); }, hex(0x000000, 0.6f));
    c.Fill([=](Vec p) { return sd_circle(p, at, r); },
        [=](Vec p) { return lit(kBronze, dome_normal(p, at, r, r), 18); });
}

// A rounded metal moulding `width` pixels wide just outside `inner`: each
// side is a half cylinder, so its outer edge faces away from the panel.
void moulding(Canvas& c, Box inner, int width, Rgba base)
{
    Box outer = inner.Grown(width);
    for (int y = outer.t; y <= outer.b; y++)
        for (int x = outer.l; x <= outer.r; x++) {
            if ((x >= inner.l && x <= inner.r && y >= inner.t && y <= inner.b) || x < 0 || y < 0
                || x >= c.Width() || y >= c.Height())
                continue;
            // distance from the outer edge, and the direction out of the panel
            int dl = x - outer.l, dr = outer.r - x, dt = y - outer.t, db = outer.b - y;
            int d = std::min({dl, dr, dt, db});
            float ox = d == dl ? -1 : (d == dr ? 1 : 0);
            float oy = ox != 0 ? 0 : (d == dt ? -1 : 1);
            float across = 1 - 2 * (d + 0.5f) / width; // 1 at the outer edge, −1 inner
            float z = std::sqrt(std::max(0.0f, 1 - across * across));
            c.At(x, y) = lit(base, normalised(ox * across, oy * across, z + 0.1f), 14);
        }
}

// A panel's place in the window: a bronze rim and a sunken shadow round it.
void panel_well(Canvas& c, Box panel)
{
    moulding(c, panel.Grown(2), 4, kBronze);
    bevel(c, panel, 2, false, hex(0x3a3028), hex(0x000000), hex(0x15110e));
    fill(c, panel, kWell);
    // corner plates over the rim
    for (auto [x, y] : {std::pair {panel.l - 4, panel.t - 4}, {panel.r + 4, panel.t - 4},
             {panel.l - 4, panel.b + 4}, {panel.r + 4, panel.b + 4}}) {
        Vec at = {x + 0.5f, y + 0.5f};
        c.Fill(
            [=](Vec p) {
                return sd_box(p, at - Vec {5, 5}, at + Vec {5, 5}, 2);
            },
            [=](Vec p) {
                Vec q = p - at;
                return lit(hex(0x8a6430), normalised(q.x * 0.12f, q.y * 0.12f, 1), 10);
            });
        rivet(c, at, 1.8f);
    }
}

// A 32 × 32 slot with its top-left at (x, y): sunken, with a thin rim.
void slot_well(Canvas& c, int x, int y)
{
    Box slot = {x, y, x + 31, y + 31};
    bevel(c, slot.Grown(2), 1, true, hex(0x8a6a3a), hex(0x2a1d10), hex(0x6a5030));
    bevel(c, slot, 2, false, hex(0x5a4a3a), hex(0x000000), hex(0x0e0b09));
    fill(c, slot, kWell);
}

// A raised emblem carved from the stone: its rim takes the light.
void relief(Canvas& c, const Sdf& shape, Rgba base)
{
    auto height = [&](Vec p) { return smooth(0, 2.5f, -shape(p)) * 2.0f; };
    c.Fill(shape, [&](Vec p) { return lit(base, height_normal(height, p, 1.0f)); });
}

void label(Canvas& c, const std::string& text, float centre_x, int baseline)
{
    int x = int(std::lround(centre_x - text_width(text) / 2.0f));
    draw_text(c, text, x, baseline, kLabel, hex(0x000000, 0.85f));
}

// The page behind the player's inventory and skills: a slightly lighter,
// finer stone than the window's.
Canvas page(int w, int h, uint32_t seed)
{
    Canvas c(w, h);
    c.Paint([=](Vec p) {
        Rgba base = mix(hex(0x27231f), hex(0x332d27), fbm(p, 24, 4096, seed, 3));
        return mix(base, hex(0x1a1714), fbm(p, 3, 4096, seed + 5, 2) * 0.4f);
    });
    bevel(c, {2, 2, w - 3, h - 3}, 2, false, hex(0x4a3f33), hex(0x0c0a08), hex(0x1f1b17));
    return c;
}

} // namespace

Canvas murkel_layout()
{
    Canvas c(800, 600);
    fill(c, {0, 0, 799, 599}, [](Vec p) { return ashlar(p, 20, 44, 201); });
    bevel(c, {3, 3, 796, 596}, 3, true, hex(0x5a5048), hex(0x0a0908), hex(0x2a2520));

    const Box dungeon = {18, 17, 501, 405}, player = {18, 425, 501, 583},
              ground = {522, 425, 784, 583}, right = {522, 17, 784, 405};
    for (Box b : {dungeon, player, ground, right})
        panel_well(c, b);

    // Behind the map: when it is hidden the log grows up to row 34 and the
    // strip above it shows, so it carries the game's name.
    fill(c, {522, 17, 784, 33},
        [](Vec p) { return mix(hex(0x1d1712), hex(0x0f0c0a), smooth(17, 33, p.y)); });
    fill(c, {522, 33, 784, 33}, kBronzeDark);
    label(c, "Drekmor", 653.5f, 29);
    // the bar dividing the map from the log
    fill(c, {516, 176, 790, 191}, hex(0x000000));
    fill(c, {517, 178, 789, 189}, [](Vec p) {
        float across = (p.y - 184) / 6; // a rounded bar
        float z = std::sqrt(std::max(0.0f, 1 - across * across));
        return lit(hex(0x8a6430), normalised(0, across, z + 0.1f), 14);
    });
    for (float x = 540; x < 780; x += 40)
        rivet(c, {x, 183.5f}, 1.8f);

    // studs where the gaps meet, and along the gaps
    for (Vec at : {Vec {511.5f, 8.5f}, Vec {511.5f, 415}, Vec {511.5f, 591.5f}, Vec {9, 415},
             Vec {791, 415}, Vec {9, 8.5f}, Vec {791, 8.5f}, Vec {9, 591.5f}, Vec {791, 591.5f}})
        rivet(c, at, 3.0f);
    for (float y = 60; y < 400; y += 48)
        rivet(c, {511.5f, y});
    for (float y = 450; y < 580; y += 48)
        rivet(c, {511.5f, y});
    for (float x = 60; x < 480; x += 60)
        rivet(c, {x, 415});
    for (float x = 560; x < 780; x += 60)
        rivet(c, {x, 415});
    return c;
}

Canvas player_background()
{
    Canvas c(484, 159);
    fill(c, {0, 0, 483, 158}, [](Vec p) { return ashlar(p, 16, 36, 301); });
    bevel(c, {1, 1, 482, 157}, 1, true, hex(0x5a5048), hex(0x0a0908), hex(0x2a2520));

    // the page's place
    bevel(c, {75, 15, 483, 158}, 2, false, hex(0x4a3f33), hex(0x000000), hex(0x15110e));
    fill(c, {75, 15, 483, 158}, hex(0x1f1b17));

    // tabs: where a click turns the page
    for (auto [box, text] : {std::pair {Box {75, 0, 164, 14}, "Inventory"},
             std::pair {Box {165, 0, 244, 14}, "Information"}}) {
        Box face = {box.l + 1, box.t + 1, box.r - 1, box.b};
        fill(c, face, [](Vec p) { return mix(hex(0x4a3a26), hex(0x2a2016), smooth(1, 14, p.y)); });
        bevel(c, {face.l + 1, face.t + 1, face.r - 1, face.b}, 1, true, kBronzeLight, kBronzeDark,
            kBronze);
        label(c, text, (box.l + box.r + 1) / 2.0f, 10);
    }
    // a rail runs on beyond the tabs
    fill(c, {247, 6, 480, 8}, kBronzeDark);
    fill(c, {247, 6, 480, 6}, kBronze);
    for (float x = 262; x < 480; x += 44)
        rivet(c, {x, 7.5f}, 2.0f);

    // the stat boxes' places
    for (Box b : {Box {10, 10, 65, 30}, Box {10, 70, 65, 90}, Box {10, 100, 65, 120}}) {
        bevel(c, b.Grown(2), 2, true, kBronzeLight, kBronzeDark, kBronze);
        bevel(c, b, 1, false, hex(0x3a3028), hex(0x000000), hex(0x15110e));
        fill(c, b, kWell);
    }
    // a medallion with the warrior's sword between the boxes
    Vec m = {38, 50.5f};
    c.Fill([=](Vec p) { return sd_circle(p, m + Vec {1, 1}, 15); }, hex(0x000000, 0.6f));
    c.Fill([=](Vec p) { return sd_circle(p, m, 15); },
        [=](Vec p) { return lit(kBronze, dome_normal(p, m, 15, 15), 10); });
    c.Fill([=](Vec p) { return sd_circle(p, m, 12); },
        [=](Vec p) { return mix(hex(0x1a1410), hex(0x2c2119), smooth(-12, 12, m.y - p.y)); });
    Canvas emblem(c.Width(), c.Height());
    draw_sword(emblem, m + Vec {0.5f, 0.5f}, kPi / 4, 0.78f);
    emblem.Outline(with_alpha(kInk, 0.8f));
    c.Draw(emblem, 0, 0);
    rivet(c, {38, 140}, 2.5f);
    return c;
}

Canvas inventory_background()
{
    Canvas c = page(409, 144, 401);
    const Rgba carved = hex(0x5e5246);

    // the figure that the equipment slots dress, cut into the page
    auto doll = [](Vec p) {
        float d = std::min({sd_segment(p, {69, 38}, {69, 64}, 2.2f), // neck
            sd_segment(p, {62, 66}, {36, 60}, 2.6f), // arms
            sd_segment(p, {76, 66}, {104, 60}, 2.6f),
            sd_segment(p, {63, 88}, {45, 112}, 2.8f), // legs
            sd_segment(p, {75, 88}, {95, 112}, 2.8f)});
        return d;
    };
    relief(c, doll, carved);

    // what each slot holds shows round its edge
    auto sword = [](Vec p) {
        return std::min({sd_polygon(p, {{28, 32}, {31, 20}, {34, 32}, {34, 50}, {28, 50}}),
            sd_box(p, {29, 74}, {33, 86}, 1)});
    };
    auto hilt = [](Vec p) {
        return std::min(sd_box(p, {18, 37}, {44, 41}, 1.5f), sd_circle(p, {31, 88}, 3));
    };
    auto shield = [](Vec p) {
        return sd_polygon(p, {{87, 39}, {131, 39}, {131, 64}, {109, 90}, {87, 64}});
    };
    auto armour = [](Vec p) { // shoulder plates and a mail skirt
        return std::min({sd_ellipse(p, {50, 63}, 7, 6), sd_ellipse(p, {88, 63}, 7, 6),
            sd_box(p, {55, 86}, {83, 97}, 2)});
    };
    auto boot = [](Vec p) { // the cuff above, the toe out to the right
        return std::min(sd_box(p, {96, 93}, {112, 104}, 2), sd_box(p, {100, 118}, {126, 131}, 5));
    };
    auto ring = [](Vec p) { return std::fabs(sd_circle(p, {41, 116}, 20)) - 1.8f; };
    auto gem = [](Vec p) { return sd_polygon(p, {{41, 89}, {47, 95}, {41, 101}, {35, 95}}); };
    relief(c, sword, hex(0x8a8f96)); // weapon (15, 45)
    relief(c, hilt, kBronze);
    relief(c, shield, hex(0x3a5a9a)); // (93, 45)
    relief(c, armour, hex(0xa8aeb6)); // (53, 60)
    relief(c, boot, hex(0x8a5a34)); // (83, 100)
    relief(c, ring, kGold); // (25, 100)
    relief(c, gem, hex(0xc02038));
    // the helmet (53, 10): horns curving up from either side
    for (float side : {-1.0f, 1.0f}) {
        Vec prev = {69 + side * 17, 33};
        for (int i = 1; i <= 8; i++) {
            float t = i / 8.0f;
            Vec next = {69 + side * (17 + 8 * t), 33 - 25 * t * t - 3 * t};
            float w = 4.2f * (1 - t) + 0.8f;
            auto horn = [=](Vec p) { return sd_segment(p, prev, next, w); };
            relief(c, horn, hex(0xd8cba8));
            prev = next;
        }
    }

    const int equipment[6][2] = {{53, 10}, {53, 60}, {93, 45}, {15, 45}, {83, 100}, {25, 100}};
    for (auto& e : equipment)
        slot_well(c, e[0], e[1]);

    // the pack: a 3 × 3 grid in a carved frame
    bevel(c, {151, 5, 291, 139}, 2, false, hex(0x4a3f33), hex(0x0c0a08), hex(0x1f1b17));
    for (int i = 0; i < 9; i++)
        slot_well(c, 160 + 45 * (i % 3), 14 + 45 * (i / 3));

    // a satchel on the free side, with the pack's name
    auto bag = [](Vec p) {
        float strap = std::fabs(sd_circle(p, {350, 52}, 16)) - 2.5f + (p.y > 52 ? 99 : 0);
        return std::min(sd_box(p, {322, 50}, {378, 104}, 8), strap);
    };
    auto flap = [](Vec p) { return sd_box(p, {322, 50}, {378, 72}, 6); };
    relief(c, bag, hex(0x6a4a2a));
    relief(c, flap, hex(0x7a5634));
    rivet(c, {350, 70}, 2.5f);
    label(c, "Pack", 350, 122);
    return c;
}

Canvas information_background()
{
    Canvas c = page(409, 144, 501);
    // ruled lines under the skill rows (the program writes at 15·a + 10)
    for (int a = 0; a < 9; a++) {
        int y = 15 * a + 13;
        fill(c, {8, y, 300, y}, hex(0x141110));
        fill(c, {8, y + 1, 300, y + 1}, hex(0x3e352c));
    }
    fill(c, {6, 5, 6, 138}, hex(0x3e352c));
    // an open book on the free side
    auto book = [](Vec p) {
        return std::min(sd_polygon(p, {{318, 54}, {354, 62}, {354, 104}, {318, 96}}),
            sd_polygon(p, {{390, 54}, {354, 62}, {354, 104}, {390, 96}}));
    };
    relief(c, book, hex(0xb8a888));
    for (int k = 0; k < 4; k++) { // lines of writing
        float y = 68 + k * 7.0f;
        auto lines = [=](Vec p) {
            return std::min(sd_segment(p, {324, y - 4}, {348, y + 1}, 0.6f),
                sd_segment(p, {360, y + 1}, {384, y - 4}, 0.6f));
        };
        c.Fill(lines, hex(0x5a4c3a));
    }
    c.Fill([](Vec p) { return sd_segment(p, {354, 62}, {354, 104}, 0.8f); }, hex(0x3a2e22));
    label(c, "Skills", 354, 124);
    return c;
}

Canvas ground_background()
{
    Canvas c(263, 159);
    fill(c, {0, 0, 262, 158}, [](Vec p) { return ashlar(p, 16, 36, 601); });
    bevel(c, {1, 1, 261, 157}, 1, true, hex(0x5a5048), hex(0x0a0908), hex(0x2a2520));
    bevel(c, {5, 5, 152, 152}, 2, false, hex(0x4a3f33), hex(0x0c0a08), hex(0x1f1b17));
    fill(c, {5, 5, 152, 152}, hex(0x1f1b17));
    for (int k = 0; k < 9; k++)
        slot_well(c, 14 + 49 * (k % 3), 14 + 49 * (k / 3));
    // a heap of stones on the free side, and the panel's name
    Rng rng(607);
    for (int i = 0; i < 9; i++) {
        Vec at = {rng.Range(186, 226), rng.Range(70, 92)};
        float r = rng.Range(4, 7);
        Rgba colour = mix(hex(0x5e5244), hex(0x857766), rng.Next());
        auto stone = [=](Vec p) { return sd_ellipse(p, at, r * 1.3f, r); };
        relief(c, stone, colour);
    }
    label(c, "Ground", 207, 120);
    return c;
}

} // namespace pictures
