// SPDX-License-Identifier: MIT
// The Extended dungeon's pictures, drawn by the game's picture generator
// library into the PNG files the plug-in ships in gfx/ (the build target
// draw_extended_pictures redraws them in the game's own tree). Creatures are
// seen from above, head and weapon leading, as the shipped ones are; items
// lie on the floor and show as slot icons.
#include "../ExtendedKinds.h"
#include "tools/pictures/KindPictures.h"
#include "tools/pictures/Pictures.h"

#include <cmath>
#include <numbers>

namespace extended {

using namespace pictures;
using namespace pictures::palette;

namespace {

// Paints each creature and item as a stack of shapes on a Figure, later calls covering earlier
// ones, so the order of calls is part of the picture. In a creature's frame y points ahead and x
// to its right hand. What a family shares sits in one helper, such as the body of the classes or
// the flask of the potions, and thin wrappers pass in colours or sizes. The two tables near the
// end pair each drawing function with a picture name and its placement. The last constant hands
// both tables to the generator library during start-up.
constexpr float kPi = std::numbers::pi_v<float>;

// ---- The classes: a body, arms, a head; what sets them apart on top ----

void draw_body(Figure& f, Rgba cloak, Rgba tunic, Rgba skin, Rgba hair)
{
    // The cloak comes first because the tunic must cover its front: it spans y -9.5 to 1.5, and
    // only the part behind the tunic's rear edge at -4.4 stays in sight.
    f.Dome({0, -4.0f}, 7.5f, 5.5f, cloak, 0, 0.3f);
    // The left boot reaches y 5.6 and the right one 4.6, which makes the stride. The tunic,
    // painted next, hides all but the toes.
    f.Dome({-3.0f, 3.0f}, 1.9f, 2.6f, hex(0x3a2618), 4); // boots stepping ahead
    f.Dome({3.0f, 2.0f}, 1.9f, 2.6f, hex(0x3a2618), 4);
    f.Dome({0, 0}, 7.0f, 4.4f, tunic, 4);
    f.Dome({0, 2.8f}, 3.1f, 3.2f, skin, 4); // the face looks ahead
    f.Spot({-1.2f, 4.5f}, 0.55f, hex(0x2a1a10));
    f.Spot({1.2f, 4.5f}, 0.55f, hex(0x2a1a10));
    // The hair ends at y 3.2, short of the eyes at 4.5, so the face stays open. Headgear that a
    // class paints afterwards has to respect the same limit.
    f.Dome({0, 0.6f}, 3.3f, 2.6f, hair, 6);
}

void draw_warrior(Figure& f)
{
    const Rgba steel = hex(0x9aa4ae);
    draw_body(f, hex(0x7a2a1a), hex(0x8b5a2b), hex(0xe0b088), hex(0x5a3a1c));
    // a short sword ahead in the right hand
    f.Blade({{6.2f, 6.0f}, {7.8f, 6.0f}, {7.5f, 11.0f}, {7.0f, 12.4f}, {6.5f, 11.0f}}, {7.0f, 6.0f},
        {7.0f, 12.4f}, kSteel, 30);
    f.Limb({5.2f, 5.8f}, {8.8f, 5.8f}, 0.8f, kGold, 20);
    // The arm is painted after the sword and ends at the crossguard, so the hand appears to close
    // over the hilt.
    f.Limb({6.5f, 1.0f}, {7.0f, 5.2f}, 1.5f, steel, 12);
    // a round shield on the left arm
    f.Dome({-7.0f, 3.8f}, 4.6f, 4.2f, hex(0x6b4526), 6, 0.3f);
    f.Dome({-7.0f, 3.8f}, 1.2f, 1.2f, kIron, 24);
    f.Dome({-5.8f, -0.2f}, 2.4f, 2.6f, steel, 18); // pauldrons
    f.Dome({5.8f, -0.2f}, 2.4f, 2.6f, steel, 18);
    // At 4.0 by 3.6 it covers the hair, which is 3.3 by 2.6, yet stops at y 3.4 and leaves the
    // eyes showing.
    f.Dome({0, -0.2f}, 4.0f, 3.6f, hex(0xaeb6bf), 30); // an open helmet
}

void draw_rogue(Figure& f)
{
    const Rgba hood = hex(0x2c3b2a);
    // The hood's colour doubles as the hair colour, so hair that peeps out from under the hood
    // blends in with it.
    draw_body(f, hex(0x1f2a1e), hex(0x3a4a34), hex(0xd9a47c), hood);
    // a dagger held low and ahead
    f.Blade({{5.8f, 5.0f}, {7.0f, 5.0f}, {6.6f, 9.0f}, {6.4f, 10.0f}, {6.2f, 9.0f}}, {6.4f, 5.0f},
        {6.4f, 10.0f}, kSteel, 30);
    f.Limb({5.4f, 4.8f}, {7.4f, 4.8f}, 0.55f, kIron, 10);
    f.Limb({6.0f, 0.5f}, {6.4f, 4.4f}, 1.3f, hood, 4);
    f.Limb({-6.0f, 0.5f}, {-5.0f, 3.8f}, 1.3f, hood, 4);
    // the hood drawn over the head, a pointed tail behind
    f.Dome({0, 1.0f}, 3.8f, 3.6f, hood, 4, 0.2f);
    // The tail starts under the hood, whose rear edge is at y -2.6, and so joins it without a gap
    // before running back to -5.5.
    f.Blade({{-2.0f, -1.0f}, {2.0f, -1.0f}, {0, -5.5f}}, {0, -1.0f}, {0, -5.5f}, hood, 2);
    // These must follow the hood: it reaches y 4.6 and would cover eyes placed at 3.6.
    f.Spot({-1.1f, 3.6f}, 0.5f, hex(0xe8e0a0)); // eyes in the hood's shadow
    f.Spot({1.1f, 3.6f}, 0.5f, hex(0xe8e0a0));
}

void draw_priest(Figure& f)
{
    const Rgba robe = hex(0xd8d0bc);
    draw_body(f, hex(0xb8ac90), robe, hex(0xe4b490), hex(0x8a7a66));
    // a mace in the right hand, a golden sun on the chest
    f.Limb({6.6f, 0.5f}, {6.8f, 5.0f}, 1.4f, robe, 4);
    f.Limb({6.8f, 5.0f}, {6.8f, 10.0f}, 0.55f, kWoodDark, 4);
    f.Dome({6.8f, 10.6f}, 1.8f, 1.8f, kIron, 20);
    f.Limb({-6.6f, 0.5f}, {-5.4f, 4.2f}, 1.4f, robe, 4);
    f.Dome({0, -1.6f}, 1.7f, 1.7f, kGold, 24);
    // Eight rays, 45 degrees apart around the disc's centre at y -1.6. Ray 0 runs from (1.9, -1.6)
    // to (2.8, -1.6), starting just outside the disc's radius of 1.7.
    for (int i = 0; i < 8; i++) {
        float a = i * kPi / 4;
        f.Limb({1.9f * std::cos(a), -1.6f + 1.9f * std::sin(a)},
            {2.8f * std::cos(a), -1.6f + 2.8f * std::sin(a)}, 0.3f, kGold, 20);
    }
    // Smaller than the hair beneath it, 2.4 by 2.2 against 3.3 by 2.6, so a ring of hair remains.
    // The colour repeats the skin passed to draw_body; change both together.
    f.Dome({0, 0.4f}, 2.4f, 2.2f, hex(0xe4b490), 8); // a tonsure
}

// ---- Monsters ----

void draw_bat(Figure& f)
{
    const Rgba membrane = hex(0x3d3140), bone = hex(0x241b22), fur = hex(0x5a4838);
    // One pass for each side: s mirrors the x coordinates, so a change to the numbers keeps the
    // wings symmetrical.
    for (float s : {-1.0f, 1.0f}) {
        // The rear edge alternates between y -2.5 and -1, which gives the scalloped membrane. The
        // bone to (7.5, -2.0) ends just inside one of its points.
        f.Blade({{s * 2.0f, 3.0f}, {s * 7.0f, 5.5f}, {s * 12.0f, 3.0f}, {s * 10.5f, -1.0f},
                    {s * 7.5f, -2.5f}, {s * 4.5f, -1.0f}, {s * 2.0f, -2.5f}},
            {s * 2.0f, 0.5f}, {s * 11.5f, 1.0f}, membrane, 6);
        f.Limb({s * 2.0f, 2.0f}, {s * 7.0f, 5.0f}, 0.4f, bone);
        f.Limb({s * 7.0f, 5.0f}, {s * 11.5f, 3.0f}, 0.3f, bone);
        f.Limb({s * 7.0f, 5.0f}, {s * 7.5f, -2.0f}, 0.3f, bone);
        // The ears span y 4.0 to 7.0. The head, painted later and ending at 5.2, hides their roots
        // and leaves the tips.
        f.Dome({s * 1.5f, 5.5f}, 0.9f, 1.5f, fur, 4);
    }
    f.Dome({0, 0}, 2.4f, 3.8f, fur, 4, 0.4f);
    f.Dome({0, 3.4f}, 1.9f, 1.8f, scale(fur, 1.1f), 6, 0.3f);
    f.Spot({-0.8f, 4.4f}, 0.45f, hex(0xff5030));
    f.Spot({0.8f, 4.4f}, 0.45f, hex(0xff5030));
}

void draw_goblin(Figure& f)
{
    const Rgba skin = hex(0x8aa23a), rag = hex(0x6a4a2a);
    f.Dome({-2.6f, 2.6f}, 1.6f, 2.2f, hex(0x2e1f14), 2);
    f.Dome({2.6f, 1.8f}, 1.6f, 2.2f, hex(0x2e1f14), 2);
    // a knobbly club ahead
    f.Limb({6.0f, 3.0f}, {6.8f, 10.0f}, 0.9f, kWoodDark, 4);
    f.Dome({6.9f, 10.5f}, 1.9f, 2.2f, hex(0x6a4526), 4, 0.5f);
    // The arms go over the club's handle but under the rag, which is 5.8 wide on each side and so
    // covers the shoulders at 5.5.
    f.Limb({5.5f, 0}, {6.0f, 3.5f}, 1.4f, skin, 6);
    f.Limb({-5.5f, 0}, {-5.0f, 3.5f}, 1.4f, skin, 6);
    f.Dome({0, -0.6f}, 5.8f, 4.0f, rag, 2, 0.6f);
    // a big head with long ears out to the sides
    f.Blade({{-2.5f, 2.0f}, {-7.5f, 4.8f}, {-2.5f, 4.2f}}, {-2.5f, 3.1f}, {-7.5f, 4.8f},
        scale(skin, 0.85f), 0);
    f.Blade({{2.5f, 2.0f}, {7.5f, 4.8f}, {2.5f, 4.2f}}, {2.5f, 3.1f}, {7.5f, 4.8f},
        scale(skin, 0.85f), 0);
    // Painted after the ears to hide their roots at x 2.5. With the head 3.6 wide on each side,
    // the ears show from there out to 7.5.
    f.Dome({0, 3.0f}, 3.6f, 3.6f, skin, 8, 0.3f);
    f.Spot({-1.3f, 5.0f}, 0.7f, hex(0xffd020));
    f.Spot({1.3f, 5.0f}, 0.7f, hex(0xffd020));
    f.Dome({0, 6.0f}, 0.8f, 0.9f, scale(skin, 0.8f), 4); // the nose
}

void draw_giant_rat(Figure& f)
{
    const Rgba fur = hex(0x6a5444), pink = hex(0xc98a88);
    // The tail begins inside the body, whose rear edge lies at y -8.6, so no gap can open when the
    // body is painted over it.
    Vec prev = {0, -7.0f};
    // Each segment starts where the last one ended, and the curve comes from the sine. Halfway, at
    // i = 4, the tail is at about (3.2, -10.25) and 0.85 thick; at i = 8 it ends at about (0.45,
    // -13.5), 0.6 thick.
    for (int i = 1; i <= 8; i++) {
        float t = i / 8.0f;
        Vec next = {3.2f * std::sin(t * 3.0f), -7.0f - t * 6.5f};
        f.Limb(prev, next, 1.1f - 0.5f * t, pink, 6);
        prev = next;
    }
    // Here s is the sideways offset itself, not just a sign. The paws come before the body, which
    // covers their inner halves so that only the outer edges stick out.
    for (float s : {-4.2f, 4.2f}) {
        f.Dome({s, 4.0f}, 1.5f, 1.5f, pink);
        f.Dome({s * 1.05f, -4.0f}, 1.6f, 1.6f, pink);
    }
    f.Dome({0, -1.0f}, 5.8f, 7.6f, fur, 6, 0.5f);
    f.Dome({0, 5.4f}, 4.0f, 4.2f, fur, 6, 0.5f);
    f.Dome({0, 8.8f}, 2.4f, 3.0f, scale(fur, 1.1f), 6, 0.3f);
    for (float s : {-3.3f, 3.3f}) {
        f.Dome({s, 4.6f}, 2.0f, 1.9f, scale(fur, 1.2f), 2);
        f.Dome({s, 4.8f}, 1.2f, 1.1f, pink, 2);
    }
    f.Spot({-1.6f, 7.6f}, 0.8f, hex(0x100808));
    f.Spot({1.6f, 7.6f}, 0.8f, hex(0x100808));
    // The snout ends at y 11.8, so the teeth start on it and stick out 0.4 beyond.
    f.Limb({-0.6f, 11.2f}, {-0.5f, 12.2f}, 0.45f, hex(0xf2ead0)); // teeth
    f.Limb({0.6f, 11.2f}, {0.5f, 12.2f}, 0.45f, hex(0xf2ead0));
}

void draw_skeleton(Figure& f)
{
    const Rgba bone = hex(0xe6dcc2), dark = hex(0x2a2420);
    f.Dome({-2.8f, 2.8f}, 1.2f, 2.0f, bone, 6);
    f.Dome({2.8f, 1.8f}, 1.2f, 2.0f, bone, 6);
    // a notched, rusty sword
    f.Blade({{6.0f, 5.5f}, {7.6f, 5.5f}, {7.4f, 11.5f}, {6.8f, 13.0f}, {6.2f, 11.5f}}, {6.8f, 5.5f},
        {6.8f, 13.0f}, hex(0x8a6a4a), 12);
    f.Limb({5.0f, 5.4f}, {8.6f, 5.4f}, 0.7f, kIron, 10);
    f.Limb({5.5f, 0}, {6.8f, 5.0f}, 0.7f, bone, 8);
    f.Limb({-5.5f, 0}, {-5.0f, 4.5f}, 0.7f, bone, 8);
    // ribs across the chest, the spine behind
    f.Limb({0, -6.0f}, {0, 1.0f}, 0.8f, bone, 8);
    // The ribs lie at y -3.5, -2.1, -0.7 and 0.7 and shrink from 4.6 to 3.7 on each side. No torso
    // is painted beneath them, so the gaps between the bones stay open.
    for (int i = 0; i < 4; i++) {
        float y = -3.5f + 1.4f * i;
        f.Limb({-4.6f + 0.3f * i, y}, {4.6f - 0.3f * i, y}, 0.55f, bone, 8);
    }
    f.Limb({-5.8f, 0.2f}, {5.8f, 0.2f}, 0.7f, bone, 8); // collar bones
    // The skull starts at y 0.1, so it hides the front end of the spine at 1.0 and must be painted
    // after it.
    f.Dome({0, 3.4f}, 3.0f, 3.3f, bone, 12);
    f.Spot({-1.2f, 4.4f}, 0.9f, dark);
    f.Spot({1.2f, 4.4f}, 0.9f, dark);
    f.Spot({0, 5.8f}, 0.4f, dark);
}

void draw_spider(Figure& f)
{
    const Rgba body = hex(0x2a2030), leg = hex(0x1a141e), mark = hex(0xc02020);
    for (float s : {-1.0f, 1.0f}) {
        // Leg by leg from front to back, y falls from 3 to -3 and the knee leans further back. For
        // s = 1 the front leg goes from (1.5, 2.5) over a knee at (7.5, 5.5) to (10.5, 1.5); the
        // last goes from (1.5, -0.5) over (7.5, -2.9) to (10.5, -6.3).
        for (int i = 0; i < 4; i++) {
            float y = 3.0f - 2.0f * i;
            Vec knee = {s * 7.5f, y + 2.5f - 0.8f * i};
            f.Limb({s * 1.5f, y * 0.5f + 1.0f}, knee, 0.55f, leg, 6);
            f.Limb(knee, {s * 10.5f, y - 1.5f - 0.6f * i}, 0.45f, leg, 6);
        }
    }
    // The abdomen and the head follow the legs, to cover the ends where these join the body.
    f.Dome({0, -4.0f}, 4.8f, 5.8f, body, 14, 0.3f);
    f.Blade(
        {{0, -1.5f}, {1.4f, -4.0f}, {0, -6.5f}, {-1.4f, -4.0f}}, {0, -1.5f}, {0, -6.5f}, mark, 10);
    f.Dome({0, 2.6f}, 2.8f, 2.8f, scale(body, 1.2f), 14);
    // s is an offset again: the inner eyes sit at 0.9, the outer pair at 1.62, and the fangs
    // narrow from 0.72 to 0.54.
    for (float s : {-0.9f, 0.9f}) {
        f.Spot({s, 4.0f}, 0.45f, hex(0xff4040));
        f.Spot({s * 1.8f, 3.5f}, 0.35f, hex(0xff4040));
        f.Limb({s * 0.8f, 5.0f}, {s * 0.6f, 6.4f}, 0.45f, hex(0x60504a), 10); // fangs
    }
}

void draw_troll(Figure& f)
{
    const Rgba skin = hex(0x5d7a6a), hide = hex(0x4a3a2a);
    f.Dome({-4.0f, 3.6f}, 2.6f, 3.2f, scale(skin, 0.7f), 2);
    f.Dome({4.0f, 2.6f}, 2.6f, 3.2f, scale(skin, 0.7f), 2);
    // long arms with claws, reaching ahead
    for (float s : {-1.0f, 1.0f}) {
        f.Limb({s * 9.0f, 0}, {s * 9.6f, 7.0f}, 2.4f, skin, 4);
        // Three claws to a hand. The factor 1.3 spreads their tips: on the right they start at x
        // 8.4, 9.6 and 10.8 and end at about 8.0, 9.6 and 11.2.
        for (float c : {-1.2f, 0.0f, 1.2f})
            f.Limb({s * 9.6f + c, 8.5f}, {s * 9.6f + c * 1.3f, 10.8f}, 0.45f, hex(0xe8e0c8), 10);
    }
    // Wide enough, at 10 on each side, to cover the shoulder ends of the arms at 9.
    f.Dome({0, -1.0f}, 10.0f, 6.4f, skin, 4, 0.6f);
    f.Dome({0, -3.0f}, 6.0f, 3.0f, hide, 2, 0.5f);
    f.Dome({0, 3.6f}, 4.4f, 4.2f, scale(skin, 1.1f), 6, 0.4f);
    f.Limb({-2.4f, 5.2f}, {2.4f, 5.2f}, 0.8f, scale(skin, 0.7f)); // brow
    f.Spot({-1.5f, 6.0f}, 0.7f, hex(0xffa020));
    f.Spot({1.5f, 6.0f}, 0.7f, hex(0xffa020));
    f.Dome({0, 7.2f}, 1.2f, 1.0f, scale(skin, 0.9f), 4);
}

void draw_ghost(Figure& f)
{
    // pale, see-through, a ragged tail drifting behind
    f.Shape(
        [](Vec l) {
            // The smaller of two distances joins the two ellipses into one outline: a body from y
            // -6.5 to 6.5 and a narrower tail back to -12.
            float d = std::min(
                sd_ellipse(l, {0, 0}, 6.0f, 6.5f), sd_ellipse(l, {0, -6.0f}, 4.0f, 6.0f));
            // Distances are negative inside a shape, so adding noise moves the edge in and out
            // unevenly. Subtracting 0.5 lets it go both ways.
            return d + (fbm(l * 1.2f + Vec {9, 3}, 3, 64, 77, 2) - 0.5f) * 2.0f;
        },
        [](Vec l) {
            // The term in y makes the body denser towards the head, while the base of 0.55 keeps
            // the tail from vanishing.
            float a = 0.55f + 0.3f * smooth(-12, 4, l.y);
            return hex(0xd8e4f0, a);
        });
    f.Shape(
        [](Vec l) {
            return sd_ellipse(l, {0, 2.0f}, 4.2f, 4.4f);
        },
        [](Vec) { return hex(0xf4f8ff, 0.7f); });
    f.Spot({-1.6f, 4.0f}, 1.0f, hex(0x1a2030, 0.9f));
    f.Spot({1.6f, 4.0f}, 1.0f, hex(0x1a2030, 0.9f));
    f.Shape(
        [](Vec l) {
            return sd_ellipse(l, {0, 6.0f}, 1.0f, 0.7f);
        },
        [](Vec) { return hex(0x1a2030, 0.8f); });
    for (float s : {-1.0f, 1.0f})
        f.Limb({s * 5.0f, 1.0f}, {s * 7.5f, 5.5f}, 1.1f, hex(0xe0ecf8), 4);
}

void draw_guardian(Figure& f)
{
    const Rgba armour = hex(0x3a3448), trim = hex(0xb08a2a);
    f.Dome({-3.4f, 3.2f}, 2.2f, 3.0f, hex(0x222028), 10);
    f.Dome({3.4f, 2.2f}, 2.2f, 3.0f, hex(0x222028), 10);
    // a halberd across the front
    f.Limb({-6.0f, 3.0f}, {8.5f, 12.0f}, 0.6f, kWoodDark, 4);
    f.Blade({{6.0f, 9.5f}, {10.5f, 9.0f}, {11.0f, 13.5f}, {8.0f, 13.0f}}, {7.0f, 10.5f},
        {10.5f, 13.2f}, kSteel, 30);
    f.Limb({7.0f, 0}, {6.5f, 7.5f}, 1.9f, armour, 14);
    f.Limb({-7.0f, 0}, {-5.0f, 5.0f}, 1.9f, armour, 14);
    // Unlike the cloak in draw_body, this one follows the arms and hides their shoulder ends. The
    // armour painted next leaves it visible from y -10 to -4.8.
    f.Dome({0, -4.5f}, 8.5f, 5.5f, hex(0x5a1a2a), 0, 0.3f); // a dark red cloak
    f.Dome({0, 0}, 8.0f, 4.8f, armour, 16);
    f.Limb({-6.0f, 1.0f}, {6.0f, 1.0f}, 0.6f, trim, 20);
    f.Dome({-6.8f, 0}, 2.8f, 2.8f, trim, 24);
    f.Dome({6.8f, 0}, 2.8f, 2.8f, trim, 24);
    // a closed helm with a glowing slit and horns
    for (float s : {-1.0f, 1.0f})
        f.Blade({{s * 2.5f, 1.5f}, {s * 6.5f, 5.5f}, {s * 3.2f, 3.0f}}, {s * 2.5f, 2.0f},
            {s * 6.5f, 5.5f}, hex(0xe8dcc0), 10);
    // The helm goes over the roots of the horns at x 2.5 and under the slit, which would be lost
    // if painted before it.
    f.Dome({0, 2.4f}, 3.6f, 3.8f, hex(0x4a4458), 24);
    f.Limb({-1.8f, 4.4f}, {1.8f, 4.4f}, 0.45f, hex(0x60f0ff));
}

// ---- Items: weapons lie diagonally, tip to the upper right ----

void draw_blade(Figure& f, float length, float width, Rgba metal, Rgba grip)
{
    // length counts from the origin, not from the guard: a short sword with length 9 has 11 units
    // of blade, from -2 to 9. It tapers from 1.4 to 1.12 at y 6.5 and then to the point. A length
    // of 0.5 or less would put the shoulders at or behind the base.
    f.Blade({{-width, -2.0f}, {width, -2.0f}, {width * 0.8f, length - 2.5f}, {0, length},
                {-width * 0.8f, length - 2.5f}},
        {0, -2.0f}, {0, length}, metal, 30);
    // The guard stands out 1.6 past each edge of the blade. From here down the hilt has fixed
    // lengths, so every weapon made by this helper ends at y -8.6.
    f.Limb({-width - 1.6f, -2.3f}, {width + 1.6f, -2.3f}, 0.7f, kGold, 20);
    f.Limb({0, -7.0f}, {0, -2.8f}, 0.8f, grip, 4);
    f.Dome({0, -7.6f}, 1.0f, 1.0f, kGold, 20);
}

void draw_dagger(Figure& f)
{
    draw_blade(f, 6.0f, 1.1f, kSteel, hex(0x2a1a10));
}

void draw_short_sword(Figure& f)
{
    draw_blade(f, 9.0f, 1.4f, kSteel, hex(0x5a3a1c));
}

void draw_long_sword(Figure& f)
{
    // With the hilt this is 21.6 units from end to end, against 14.6 for the dagger, which is why
    // its table entry uses smaller scales than the shared frames.
    draw_blade(f, 13.0f, 1.3f, hex(0xd0d8e4), hex(0x1c2a5a));
}

void draw_mace(Figure& f)
{
    f.Limb({0, -9.0f}, {0, 4.0f}, 0.8f, kWoodDark, 4);
    f.Dome({0, 6.0f}, 3.0f, 3.0f, kIron, 20);
    // Six studs centred on the rim of the head, the first at (3, 6), so that about half of each
    // sticks out.
    for (int i = 0; i < 6; i++) {
        float a = i * kPi / 3;
        f.Dome({3.0f * std::cos(a), 6.0f + 3.0f * std::sin(a)}, 0.9f, 0.9f, hex(0x70727a), 20);
    }
}

void draw_battle_axe(Figure& f)
{
    f.Limb({0, -10.0f}, {0, 8.0f}, 0.8f, kWoodDark, 4);
    // Both bits start at x 0 and meet on the haft, covering it between y 3 and 7.
    for (float s : {-1.0f, 1.0f})
        f.Blade({{0, 3.0f}, {s * 6.0f, 1.0f}, {s * 7.0f, 5.0f}, {s * 6.0f, 9.0f}, {0, 7.0f}},
            {0, 5.0f}, {s * 7.0f, 5.0f}, kSteel, 30);
}

void draw_helmet(Figure& f)
{
    f.Dome({0, 0}, 7.5f, 7.0f, hex(0xaeb6bf), 30);
    f.Limb({-7.0f, -2.0f}, {7.0f, -2.0f}, 1.0f, hex(0x7d8690), 16);
    f.Limb({0, -1.0f}, {0, 6.5f}, 0.9f, hex(0x7d8690), 16); // the nose guard's ridge
}

void draw_leather_armour(Figure& f)
{
    const Rgba leather = hex(0x7a4a24);
    f.Blade({{-6.0f, 8.0f}, {-2.0f, 9.0f}, {2.0f, 9.0f}, {6.0f, 8.0f}, {8.5f, 5.0f}, {6.0f, 3.0f},
                {5.5f, -9.0f}, {-5.5f, -9.0f}, {-6.0f, 3.0f}, {-8.5f, 5.0f}},
        {0, 9.0f}, {0, -9.0f}, leather, 6);
    f.Limb({-5.0f, -2.0f}, {5.0f, -2.0f}, 0.6f, hex(0x4a2a10), 4);
    f.Limb({-5.0f, -5.0f}, {5.0f, -5.0f}, 0.6f, hex(0x4a2a10), 4);
}

void draw_chain_mail(Figure& f)
{
    // The outline repeats the ten points of the leather armour; alter both to keep the same cut.
    f.Blade({{-6.0f, 8.0f}, {-2.0f, 9.0f}, {2.0f, 9.0f}, {6.0f, 8.0f}, {8.5f, 5.0f}, {6.0f, 3.0f},
                {5.5f, -9.0f}, {-5.5f, -9.0f}, {-6.0f, 3.0f}, {-8.5f, 5.0f}},
        {0, 9.0f}, {0, -9.0f}, hex(0x8a929c), 20);
    // Odd rows shift by 1, half the spacing of 2, so the links interlock. Even rows run from x -4
    // to 4 and odd ones from -3 to 5, which still fits inside the right edge.
    for (int row = 0; row < 7; row++)
        for (int col = 0; col < 5; col++)
            f.Spot(
                {-4.0f + 2.0f * col + (row % 2) * 1.0f, -7.5f + 2.3f * row}, 0.5f, hex(0x4a4e56));
}

void draw_shield(Figure& f)
{
    // The smaller blue disc on top leaves a rim 1.4 wide, and the cross stops at 6, inside the
    // blue field's 6.6.
    f.Dome({0, 0}, 8.0f, 8.0f, hex(0xc89a3a), 12);
    f.Dome({0, 0}, 6.6f, 6.6f, hex(0x2f5fc4), 6);
    f.Limb({-6.0f, 0}, {6.0f, 0}, 1.0f, kGold, 16);
    f.Limb({0, -6.0f}, {0, 6.0f}, 1.0f, kGold, 16);
    f.Dome({0, 0}, 1.6f, 1.6f, kGold, 24);
}

void draw_boots(Figure& f)
{
    for (float s : {-1.0f, 1.0f}) {
        f.Limb({s * 3.5f, -6.0f}, {s * 3.5f, 2.0f}, 2.4f, hex(0x5a3a20), 6);
        f.Dome({s * 3.5f, 4.0f}, 2.6f, 4.0f, hex(0x4a2e18), 6);
        // The cuff is centred on its own boot: x 1.2 to 5.8 on the right, mirrored on the left.
        f.Limb({s * 3.5f - 2.3f, -6.0f}, {s * 3.5f + 2.3f, -6.0f}, 0.6f, hex(0x2a1a0c), 4);
    }
}

void draw_ring(Figure& f, Rgba stone)
{
    f.Shape(
        [](Vec l) {
            // The absolute value turns the disc's edge into a band reaching 1.2 to either side of
            // radius 5, so from 3.8 to 6.2.
            return std::fabs(sd_circle(l, {0, -1.0f}, 5.0f)) - 1.2f;
        },
        [](Vec l) {
            // Doubling the angle gives two bright arcs, at 45 and 225 degrees, and two dark ones.
            // It also keeps the shade continuous where atan2 jumps from pi to -pi.
            float shine = 0.5f + 0.5f * std::sin(std::atan2(l.y + 1.0f, l.x) * 2.0f);
            return mix(hex(0x9a7420), hex(0xffe08a), shine);
        });
    // Centred at y 4.5, the stone sits on the band, which crosses there between 2.8 and 5.2.
    f.Dome({0, 4.5f}, 2.4f, 2.4f, stone, 40);
}

void draw_ring_protection(Figure& f)
{
    draw_ring(f, hex(0x3060e0));
}

void draw_ring_regeneration(Figure& f)
{
    draw_ring(f, hex(0x30c050));
}

void draw_holy_symbol(Figure& f)
{
    f.Limb({-4.0f, 10.0f}, {0, 5.5f}, 0.3f, hex(0x8a6a3a)); // the cord
    f.Limb({4.0f, 10.0f}, {0, 5.5f}, 0.3f, hex(0x8a6a3a));
    f.Dome({0, 0}, 4.0f, 4.0f, kGold, 30);
    // Twelve rays, 30 degrees apart, beginning just outside the disc's radius of 4. The one at i =
    // 3 points straight up and covers the knot where the cords meet at y 5.5.
    for (int i = 0; i < 12; i++) {
        float a = i * kPi / 6;
        f.Limb({4.2f * std::cos(a), 4.2f * std::sin(a)}, {6.5f * std::cos(a), 6.5f * std::sin(a)},
            0.5f, kGold, 30);
    }
    f.Dome({0, 0}, 1.6f, 1.6f, hex(0xfff4c0), 40);
}

void draw_amulet(Figure& f)
{
    f.Shape(
        [](Vec l) {
            return std::fabs(sd_ellipse(l, {0, 4.0f}, 6.0f, 6.5f)) - 0.4f;
        },
        [](Vec) { return hex(0xd9a93f); });
    // The pendant follows the chain so that it covers the bottom of the loop, near y -2.5.
    f.Blade(
        {{0, -8.0f}, {4.5f, -2.5f}, {0, 3.0f}, {-4.5f, -2.5f}}, {0, 3.0f}, {0, -8.0f}, kGold, 30);
    f.Dome({0, -2.5f}, 2.4f, 2.8f, hex(0xc01830), 50);
    f.Spot({-0.7f, -1.6f}, 0.6f, hex(0xffc0c8));
}

void draw_scroll(Figure& f, Rgba seal)
{
    const Rgba paper = hex(0xe8dcb8);
    f.Shape(
        [](Vec l) {
            return sd_box(l, {-5.0f, -6.5f}, {5.0f, 6.5f});
        },
        [=](Vec l) { return scale(paper, 0.95f + 0.1f * std::sin(l.y * 1.3f)); });
    // The rolls lie on the sheet's two ends at y 6.5 and -6.5 and overhang its sides by 1.5, so
    // they have to come after it.
    f.Limb({-6.5f, 6.5f}, {6.5f, 6.5f}, 1.4f, hex(0xd0c098), 6); // the rolls
    f.Limb({-6.5f, -6.5f}, {6.5f, -6.5f}, 1.4f, hex(0xd0c098), 6);
    // Lines of writing at y 3.5, 1.3, -0.9 and -3.1. Every second one stops at x 2.0 instead of
    // 3.5, for a ragged margin.
    for (int i = 0; i < 4; i++)
        f.Limb({-3.5f, 3.5f - 2.2f * i}, {3.5f - (i % 2) * 1.5f, 3.5f - 2.2f * i}, 0.3f,
            hex(0x3a2a1a));
    f.Dome({3.0f, -5.0f}, 1.8f, 1.8f, seal, 20);
}

void draw_scroll_teleport(Figure& f)
{
    draw_scroll(f, hex(0x8a30c0));
}

void draw_scroll_mapping(Figure& f)
{
    draw_scroll(f, hex(0x2080b0));
}

// A round flask of a coloured draught.
void draw_potion(Figure& f, Rgba draught)
{
    const Vec belly = {0, -2.5f};
    const float r = 6.5f;
    // The larger of the two distances keeps only what lies in both: a disc 0.6 smaller than the
    // flask, cut off flat at y 0.8 as the liquid's surface.
    f.Shape([=](Vec l) { return std::max(sd_circle(l, belly, r - 0.6f), l.y - 0.8f); },
        [=, &f](Vec l) {
            float x = (l.x - belly.x) / r, y = (l.y - belly.y) / r;
            // The height of a unit sphere over this point, for shading the draught as a ball.
            // Inside the liquid it stays above 0.17; the test below guards points beyond the
            // sphere, where the root would be NaN.
            float z2 = 1 - x * x - y * y;
            return lit(draught, f.World(x, y, z2 > 0 ? std::sqrt(z2) : 0));
        });
    // The glass goes over the draught. Its outer 1.1 is nearly opaque and overlaps the liquid's
    // edge by 0.5, so no gap shows; further in, 0.16 lets the colour through.
    f.Shape([=](Vec l) { return sd_circle(l, belly, r); },
        [=](Vec l) { return hex(0xcfe6ee, -sd_circle(l, belly, r) < 1.1f ? 0.95f : 0.16f); });
    f.Shape(
        [](Vec l) {
            // The neck begins at y 3, inside the belly that ends at 4, so the two join.
            return sd_box(l, {-1.6f, 3.0f}, {1.6f, 8.0f});
        },
        [](Vec l) { return hex(0xcfe6ee, std::fabs(l.x) > 0.8f ? 0.8f : 0.3f); });
    f.Limb({-1.9f, 8.2f}, {1.9f, 8.2f}, 0.7f, hex(0xdbeef4), 20);
    f.Shape(
        [](Vec l) {
            return sd_ellipse(l, {-2.8f, 0.2f}, 1.1f, 2.0f);
        },
        [](Vec) { return hex(0xffffff, 0.85f); });
    f.Limb({0, 9.0f}, {0, 10.6f}, 1.3f, hex(0xa0703c), 4);
}

void draw_potion_red(Figure& f)
{
    draw_potion(f, hex(0xd02828));
}

void draw_potion_green(Figure& f)
{
    draw_potion(f, hex(0x30b040));
}

void draw_potion_gold(Figure& f)
{
    draw_potion(f, hex(0xe0a820));
}

// The heroes a little larger than the monsters, the guardian and the troll larger still.
const CreaturePicture kCreatures[] = {
    {picture_of::warrior, 1.1f, 1.4f, draw_warrior},
    {picture_of::rogue, 1.1f, 1.0f, draw_rogue},
    {picture_of::priest, 1.1f, 1.2f, draw_priest},
    {picture_of::bat, 0.95f, 0.0f, draw_bat},
    {picture_of::goblin, 0.95f, 1.0f, draw_goblin},
    {picture_of::giant_rat, 0.95f, 1.5f, draw_giant_rat},
    {picture_of::skeleton, 1.0f, 1.6f, draw_skeleton},
    {picture_of::spider, 1.0f, 0.0f, draw_spider},
    {picture_of::troll, 1.05f, 1.2f, draw_troll},
    {picture_of::ghost, 1.0f, -1.0f, draw_ghost},
    {picture_of::guardian, 1.1f, 1.8f, draw_guardian},
};

// A frame holds a position, a turn in radians and a scale. The dagger's 14.6 units become about
// 13.9 on the floor and 17.5 in a slot.
constexpr ItemFrame kDiagonalFloor = {{16.5f, 17.0f}, kPi / 4, 0.95f};
constexpr ItemFrame kDiagonalIcon = {{16.5f, 16.5f}, kPi / 4, 1.2f};
constexpr ItemFrame kUprightFloor = {{16, 17}, 0, 0.85f};
constexpr ItemFrame kUprightIcon = {{16, 16.5f}, 0, 1.2f};
// A flask reaches further ahead of its origin, past y 10.6 at the cork, than the 9 behind it, so
// its origin is shifted from that of the upright frames.
constexpr ItemFrame kFlaskFloor = {{16, 19}, 0, 0.8f};
constexpr ItemFrame kFlaskIcon = {{16, 17.5f}, 0, 1.25f};

// Each row gives the floor frame first, then the icon frame. The potion functions are named by
// colour, so it is here that red comes to mean healing, green cure and gold strength.
const ItemPicture kItems[] = {
    {picture_of::dagger, kDiagonalFloor, kDiagonalIcon, draw_dagger},
    {picture_of::short_sword, kDiagonalFloor, kDiagonalIcon, draw_short_sword},
    {picture_of::long_sword, {{16.5f, 17.0f}, kPi / 4, 0.85f}, {{16.5f, 16.5f}, kPi / 4, 1.05f},
        draw_long_sword},
    {picture_of::mace, kDiagonalFloor, {{16.5f, 16.5f}, kPi / 4, 1.1f}, draw_mace},
    {picture_of::axe, {{16.5f, 17.0f}, kPi / 4, 0.85f}, {{16.5f, 16.5f}, kPi / 4, 1.1f},
        draw_battle_axe},
    {picture_of::helmet, kUprightFloor, kUprightIcon, draw_helmet},
    {picture_of::leather_armour, kUprightFloor, kUprightIcon, draw_leather_armour},
    {picture_of::chain_mail, kUprightFloor, kUprightIcon, draw_chain_mail},
    {picture_of::shield, kUprightFloor, kUprightIcon, draw_shield},
    {picture_of::boots, kUprightFloor, kUprightIcon, draw_boots},
    {picture_of::ring_protection, {{16, 17}, 0, 0.7f}, {{16, 17}, 0, 1.1f}, draw_ring_protection},
    {picture_of::ring_regeneration, {{16, 17}, 0, 0.7f}, {{16, 17}, 0, 1.1f},
        draw_ring_regeneration},
    {picture_of::holy_symbol, {{16, 16}, 0, 0.9f}, {{16, 16}, 0, 1.2f}, draw_holy_symbol},
    {picture_of::amulet, {{16, 18}, 0, 0.9f}, {{16, 17.5f}, 0, 1.2f}, draw_amulet},
    {picture_of::scroll_teleport, kUprightFloor, kUprightIcon, draw_scroll_teleport},
    {picture_of::scroll_mapping, kUprightFloor, kUprightIcon, draw_scroll_mapping},
    {picture_of::potion_healing, kFlaskFloor, kFlaskIcon, draw_potion_red},
    {picture_of::potion_cure, kFlaskFloor, kFlaskIcon, draw_potion_green},
    {picture_of::potion_strength, kFlaskFloor, kFlaskIcon, draw_potion_gold},
};

// Keep this below both tables: objects in one file are initialised in the order they are defined.
// The drawing functions are local to this file and are reached only through these tables.
const KindPictures registered("extended", kCreatures, kItems);

} // namespace

} // namespace extended
