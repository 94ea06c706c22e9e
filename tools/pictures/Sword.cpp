// SPDX-License-Identifier: MIT
// The sword, drawn by the sword item and by the player panel's emblem.
#include "tools/pictures/Figure.h"
#include "tools/pictures/Pictures.h"

namespace pictures {

using namespace palette;

void draw_sword(Figure& f)
{
    f.Blade({{-1.6f, -3.5f}, {1.6f, -3.5f}, {1.4f, 10.5f}, {0, 13.5f}, {-1.4f, 10.5f}}, {0, -3.5f},
        {0, 13.5f}, kSteel, 30);
    f.Limb({0, -2.5f}, {0, 9.5f}, 0.3f, hex(0x8b95a0)); // fuller
    f.Limb({-5.0f, -4.2f}, {5.0f, -4.2f}, 1.05f, kGold, 24);
    f.Dome({-5.0f, -4.2f}, 1.3f, 1.3f, kGold, 24);
    f.Dome({5.0f, -4.2f}, 1.3f, 1.3f, kGold, 24);
    f.Limb({0, -5.2f}, {0, -9.2f}, 1.15f, hex(0x5b3418), 4); // leather grip
    for (float t : {-6.2f, -7.6f})
        f.Limb({-1.1f, t}, {1.1f, t - 0.5f}, 0.3f, hex(0x2d1a0c));
    f.Dome({0, -10.6f}, 1.8f, 1.8f, kGold, 24); // pommel
    f.Dome({0, -10.6f}, 0.7f, 0.7f, hex(0xb02020), 30);
}

void draw_sword(Canvas& canvas, Vec centre, float angle, float size)
{
    Figure f(canvas, centre, angle, size);
    draw_sword(f);
}

} // namespace pictures
