// SPDX-License-Identifier: MIT
// The items' pictures, for the picture generator: each drawn once in its own
// frame, small with a shadow where it lies on the floor, and large for the
// 32 × 32 slot icon (the slot is black).
#include "stock_goods/GoodsKinds.h"
#include "tools/pictures/KindPictures.h"
#include "tools/pictures/Pictures.h"

#include <numbers>

namespace stock_goods {

using namespace pictures;
using namespace pictures::palette;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// An upright round flask: t up, its belly round the origin.
void draw_flask(Figure& f, bool full)
{
    const Vec belly = {0, -2.5f};
    const float r = 6.5f;
    if (full) {
        const float level = 0.8f; // the surface, a little above the belly's middle
        f.Shape([=](Vec l) { return std::max(sd_circle(l, belly, r - 0.6f), l.y - level); },
            [=, &f](Vec l) {
                float x = (l.x - belly.x) / r, y = (l.y - belly.y) / r;
                float z2 = 1 - x * x - y * y;
                Normal n = f.World(x, y, z2 > 0 ? std::sqrt(z2) : 0);
                Rgba c = lit(hex(0x2d62f0), n);
                // a glow from within: brighter towards the bottom
                return mix(c, hex(0x7fb2ff), 0.25f * smooth(0, -8, l.y));
            });
        f.Shape(
            [=](Vec l) {
                float w = std::sqrt(std::max(
                    0.0f, (r - 0.6f) * (r - 0.6f) - (level - belly.y) * (level - belly.y)));
                return sd_segment(l, {-w + 0.6f, level}, {w - 0.6f, level}, 0.5f);
            },
            [](Vec) { return hex(0x9cc8ff); });
    } else {
        // a last dried drop in the bottom
        f.Shape(
            [=](Vec l) {
                return sd_ellipse(l, {0, belly.y - r + 1.6f}, 2.8f, 0.9f);
            },
            [](Vec) { return hex(0x35508a, 0.8f); });
    }
    // the glass over it: faint, with a rim that catches the light
    f.Shape([=](Vec l) { return sd_circle(l, belly, r); },
        [=](Vec l) {
            float edge = -sd_circle(l, belly, r);
            float a = edge < 1.1f ? 0.95f : 0.16f;
            return hex(0xcfe6ee, a);
        });
    f.Shape(
        [=](Vec l) {
            return sd_box(l, {-1.6f, 3.0f}, {1.6f, 8.0f});
        },
        [](Vec l) { return hex(0xcfe6ee, std::fabs(l.x) > 0.8f ? 0.8f : 0.3f); });
    f.Limb({-1.9f, 8.2f}, {1.9f, 8.2f}, 0.7f, hex(0xdbeef4), 20); // lip
    f.Shape(
        [=](Vec l) {
            return sd_ellipse(l, {-2.8f, 0.2f}, 1.1f, 2.0f);
        },
        [](Vec) { return hex(0xffffff, 0.85f); }); // highlight, towards the light
    if (full)
        f.Limb({0, 9.0f}, {0, 10.6f}, 1.3f, hex(0xa0703c), 4); // cork
}

void draw_bloody_mess(Figure& f, uint32_t seed)
{
    Rng rng(seed);
    // the pool, an uneven stain
    f.Shape(
        [](Vec l) {
            float d = std::min(
                {sd_ellipse(l, {0, 0}, 10.0f, 6.5f), sd_ellipse(l, {-5.0f, -3.0f}, 5.0f, 4.0f),
                    sd_ellipse(l, {6.0f, 2.5f}, 4.5f, 3.5f)});
            return d + (fbm(l * 1.0f + Vec {40, 40}, 4, 64, 131, 2) - 0.5f) * 3.0f;
        },
        [](Vec) { return hex(0x5e0808, 0.92f); });
    // torn lumps, wet and dark
    for (int i = 0; i < 4; i++) {
        Vec at = {rng.Range(-7, 7), rng.Range(-4, 4)};
        float r = rng.Range(1.6f, 2.6f);
        Rgba flesh = mix(hex(0x7e1010), hex(0xb04040), rng.Next());
        f.Dome(at, r * 1.15f, r, flesh, 6);
    }
    // a bone across it
    f.Limb({-6.0f, 2.0f}, {4.0f, -2.5f}, 0.95f, hex(0xe6dcc2), 4);
    for (Vec end : {Vec {-6.0f, 2.0f}, Vec {4.0f, -2.5f}}) {
        f.Dome(end + Vec {0.5f, 0.9f}, 1.3f, 1.3f, hex(0xe6dcc2), 4);
        f.Dome(end - Vec {0.5f, 0.9f}, 1.3f, 1.3f, hex(0xe6dcc2), 4);
    }
    f.Dome({3.5f, 2.8f}, 1.5f, 1.1f, hex(0xd9c7a8), 4); // a knuckle
}

void draw_full_potion(Figure& f)
{
    draw_flask(f, true);
}

void draw_empty_potion(Figure& f)
{
    draw_flask(f, false);
}

void draw_remains(Figure& f)
{
    draw_bloody_mess(f, 17);
}

// The sword lies diagonally, tip to the upper right.
const ItemPicture kItems[] = {
    {picture_of::sword, {{16.5f, 17.0f}, kPi / 4, 0.95f}, {{16.5f, 16.5f}, kPi / 4, 1.28f},
        draw_sword},
    {picture_of::blue_potion, {{16, 19}, 0, 0.8f}, {{16, 17.5f}, 0, 1.25f}, draw_full_potion},
    {picture_of::empty_potion, {{16, 19}, 0, 0.8f}, {{16, 17.5f}, 0, 1.25f}, draw_empty_potion},
    {picture_of::bloody_mess, {{16, 16.5f}, 0, 1.05f}, {{16, 16.5f}, 0, 1.2f}, draw_remains},
};

const KindPictures registered("stock_goods", {}, kItems);

} // namespace

} // namespace stock_goods
