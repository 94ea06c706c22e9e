// SPDX-License-Identifier: MIT
// The creatures' pictures, for the picture generator: seen from above and
// turned to face their direction, so the facing reads at a glance: the head
// and the weapon lead, the back trails.
#include "stock_beasts/BeastsKinds.h"
#include "tools/pictures/KindPictures.h"
#include "tools/pictures/Pictures.h"

namespace stock_beasts {

using namespace pictures;
using namespace pictures::palette;

namespace {

// Steel and leather for the player, bright enough to stand out from the
// earth-toned monsters.
void draw_warrior(Figure& f)
{
    const Rgba cape = hex(0xa32424), tabard = hex(0x2f5fc4), leather = hex(0x4a3020);
    // cape, trailing behind
    f.Dome({0, -4.5f}, 8.0f, 6.0f, cape, 0, 0.3f);
    f.Dome({0, -7.6f}, 5.5f, 3.4f, scale(cape, 0.85f), 0, 0.3f);
    // boots stepping ahead
    f.Dome({-3.0f, 3.2f}, 2.0f, 2.8f, leather, 4);
    f.Dome({3.0f, 2.2f}, 2.0f, 2.8f, leather, 4);
    // sword in the right hand, pointing ahead
    f.Blade({{6.2f, 6.5f}, {7.8f, 6.5f}, {7.6f, 12.6f}, {7.0f, 14.4f}, {6.4f, 12.6f}}, {7.0f, 6.5f},
        {7.0f, 14.4f}, kSteel, 30);
    f.Limb({4.8f, 6.2f}, {9.2f, 6.2f}, 0.9f, kGold, 20); // cross-guard
    f.Limb({7.0f, 2.0f}, {7.0f, 5.5f}, 1.6f, hex(0x7d8690), 12); // arm
    f.Dome({7.0f, 5.0f}, 1.8f, 1.8f, hex(0x6d7680), 12); // gauntlet
    // shield on the left arm
    f.Limb({-6.5f, 0.5f}, {-7.0f, 3.5f}, 1.6f, hex(0x7d8690), 12);
    f.Dome({-7.2f, 4.6f}, 5.2f, 4.4f, hex(0xc89a3a), 12);
    f.Dome({-7.2f, 4.6f}, 4.1f, 3.4f, tabard, 6);
    f.Dome({-7.2f, 4.6f}, 1.3f, 1.3f, kGold, 24);
    // shoulders: blue tabard over mail, steel pauldrons
    f.Dome({0, 0}, 7.5f, 4.6f, tabard, 4);
    f.Limb({-4.5f, 0.8f}, {4.5f, 0.8f}, 0.6f, kGold, 12); // the tabard's hem
    f.Dome({-6.0f, -0.2f}, 2.5f, 2.7f, hex(0x9aa4ae), 18);
    f.Dome({6.0f, -0.2f}, 2.5f, 2.7f, hex(0x9aa4ae), 18);
    // the face under the helmet's brim looks ahead
    f.Dome({0, 2.9f}, 3.2f, 3.3f, hex(0xe0b088), 4);
    f.Spot({-1.3f, 4.7f}, 0.6f, hex(0x2a1a10));
    f.Spot({1.3f, 4.7f}, 0.6f, hex(0x2a1a10));
    // the helmet, set back on the head, with a red crest
    f.Dome({0, -0.2f}, 4.2f, 3.8f, hex(0xaeb6bf), 30);
    f.Limb({0, -3.4f}, {0, 2.0f}, 0.9f, hex(0xc83030), 8);
}

void draw_orc(Figure& f)
{
    const Rgba skin = hex(0x5f8f32), hide = hex(0x5a3b22), iron = hex(0x55575d);
    f.Dome({-3.6f, 3.4f}, 2.3f, 3.0f, hex(0x2e1f14), 2);
    f.Dome({3.6f, 2.4f}, 2.3f, 3.0f, hex(0x2e1f14), 2);
    // a broad cleaver in the right hand
    f.Blade({{6.4f, 7.0f}, {10.2f, 7.0f}, {11.0f, 11.6f}, {9.6f, 13.8f}, {7.0f, 13.0f}},
        {7.2f, 7.0f}, {7.8f, 13.2f}, iron, 12);
    f.Limb({10.4f, 7.5f}, {10.8f, 11.6f}, 0.5f, hex(0x9a9da3), 20); // its honed edge
    f.Limb({8.8f, 5.5f}, {8.8f, 7.5f}, 0.9f, hex(0x3b2a1b));
    f.Limb({8.5f, 0.5f}, {8.6f, 5.0f}, 2.5f, skin, 6); // arms
    f.Dome({8.6f, 5.2f}, 2.5f, 2.3f, scale(skin, 0.92f), 6);
    f.Limb({-8.5f, 0.5f}, {-8.2f, 5.2f}, 2.5f, skin, 6);
    f.Dome({-8.2f, 5.8f}, 2.6f, 2.4f, scale(skin, 0.92f), 6);
    // hunched shoulders in dark hide with an iron pauldron on the weapon side
    f.Dome({0, -0.8f}, 9.0f, 5.8f, hide, 4, 0.6f);
    f.Limb({-6.5f, -3.5f}, {5.5f, 2.5f}, 0.8f, hex(0x2a1b10)); // baldric
    f.Dome({6.8f, -0.8f}, 3.3f, 3.3f, iron, 14);
    // the head thrust forward, set off from the shoulders by its shadow:
    // ears out to the sides, a braid behind, tusks and red eyes ahead
    const Rgba face = hex(0x74a03e);
    f.Dome({0, 3.0f}, 5.7f, 5.8f, hex(0x1a2410));
    f.Blade({{-3.8f, 1.8f}, {-8.6f, 3.0f}, {-3.6f, 4.8f}}, {-3.8f, 3.3f}, {-8.6f, 3.0f},
        scale(face, 0.8f), 0);
    f.Blade({{3.8f, 1.8f}, {8.6f, 3.0f}, {3.6f, 4.8f}}, {3.8f, 3.3f}, {8.6f, 3.0f},
        scale(face, 0.8f), 0);
    f.Limb({0, 0.5f}, {0.6f, -4.0f}, 1.2f, hex(0x1c140e), 6);
    f.Dome({0.6f, -4.4f}, 1.4f, 1.4f, hex(0x1c140e), 6);
    f.Dome({0, 3.2f}, 4.9f, 5.0f, face, 8, 0.3f);
    f.Limb({-2.8f, 5.6f}, {2.8f, 5.6f}, 0.75f, hex(0x3c5c1f)); // brow
    f.Spot({-1.7f, 6.5f}, 0.85f, hex(0xff4020));
    f.Spot({1.7f, 6.5f}, 0.85f, hex(0xff4020));
    f.Limb({-1.7f, 7.6f}, {-1.4f, 9.0f}, 0.6f, hex(0xf2ead0));
    f.Limb({1.7f, 7.6f}, {1.4f, 9.0f}, 0.6f, hex(0xf2ead0));
}

void draw_white_rat(Figure& f)
{
    const Rgba fur = hex(0xebe6dc), pink = hex(0xe09a9e);
    // the long tail swings behind
    Vec prev = {0, -6.0f};
    for (int i = 1; i <= 8; i++) {
        float t = i / 8.0f;
        Vec next = {2.6f * std::sin(t * 3.0f), -6.0f - t * 7.5f};
        f.Limb(prev, next, 0.95f - 0.45f * t, pink, 6);
        prev = next;
    }
    for (float s : {-3.6f, 3.6f}) { // paws
        f.Dome({s, 3.5f}, 1.3f, 1.3f, pink);
        f.Dome({s * 1.05f, -3.5f}, 1.4f, 1.4f, pink);
    }
    f.Dome({0, -1.0f}, 4.8f, 6.6f, fur, 6, 0.35f);
    f.Dome({0, 4.6f}, 3.5f, 3.8f, fur, 6, 0.35f);
    f.Dome({0, 7.6f}, 2.1f, 2.9f, fur, 6, 0.2f);
    for (float s : {-2.9f, 2.9f}) { // ears
        f.Dome({s, 3.6f}, 1.9f, 1.8f, hex(0xf1e9e2), 2);
        f.Dome({s, 3.8f}, 1.2f, 1.1f, pink, 2);
    }
    f.Spot({-1.5f, 6.6f}, 0.75f, hex(0xc8141e));
    f.Spot({1.5f, 6.6f}, 0.75f, hex(0xc8141e));
    f.Dome({0, 10.2f}, 0.9f, 0.8f, hex(0xd86f78), 10);
    for (float s : {-1.0f, 1.0f}) // whiskers
        f.Limb({s * 1.2f, 9.2f}, {s * 4.6f, 10.6f}, 0.22f, hex(0xd8d2c8));
}

// The player is drawn a little larger than the monsters.
const CreaturePicture kCreatures[] = {
    {picture_of::warrior, 1.1f, 1.4f, draw_warrior},
    {picture_of::orc, 1.0f, 2.2f, draw_orc},
    {picture_of::white_rat, 1.0f, 0.5f, draw_white_rat},
};

const KindPictures registered("stock_beasts", kCreatures, {});

} // namespace

} // namespace stock_beasts
