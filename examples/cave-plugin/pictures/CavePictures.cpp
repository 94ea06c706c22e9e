// SPDX-License-Identifier: MIT
// The cave plug-in's pictures, drawn by the game's picture generator library
// into the PNG files the plug-in ships in gfx/ (the build target
// cave_pictures redraws them in the game's own tree). A plug-in built out of
// tree only copies those files.
#include "../CaveKinds.h"
#include "tools/pictures/KindPictures.h"
#include "tools/pictures/Pictures.h"

#include <cmath>

namespace cave {

using namespace pictures;
using namespace pictures::palette;

namespace {

// Seen from above, wings spread, head leading.
void draw_bat(Figure& f)
{
    const Rgba membrane = hex(0x4a3a44), bone = hex(0x2a1f26), fur = hex(0x6b5446);
    for (float s : {-1.0f, 1.0f}) {
        // each wing: a scalloped membrane over three finger bones
        f.Blade({{s * 2.0f, 3.0f}, {s * 7.0f, 5.5f}, {s * 12.5f, 3.0f}, {s * 11.0f, -1.0f},
                    {s * 8.0f, -2.5f}, {s * 5.0f, -1.0f}, {s * 2.0f, -2.5f}},
            {s * 2.0f, 0.5f}, {s * 12.0f, 1.0f}, membrane, 6);
        f.Limb({s * 2.0f, 2.0f}, {s * 7.0f, 5.0f}, 0.45f, bone);
        f.Limb({s * 7.0f, 5.0f}, {s * 12.0f, 3.0f}, 0.35f, bone);
        f.Limb({s * 7.0f, 5.0f}, {s * 8.0f, -2.0f}, 0.3f, bone);
        f.Limb({s * 7.0f, 5.0f}, {s * 10.8f, -0.8f}, 0.3f, bone);
        f.Dome({s * 1.6f, 5.8f}, 1.0f, 1.6f, fur, 4); // ears
    }
    f.Dome({0, 0}, 2.6f, 4.0f, fur, 4, 0.4f);
    f.Dome({0, 3.6f}, 2.0f, 1.9f, scale(fur, 1.1f), 6, 0.3f);
    f.Spot({-0.8f, 4.6f}, 0.45f, hex(0xffd040));
    f.Spot({0.8f, 4.6f}, 0.45f, hex(0xffd040));
}

void draw_stick(Figure& f)
{
    f.Limb({0, -8.0f}, {0, 4.0f}, 1.3f, kWoodDark, 4);
    f.Limb({-1.6f, 3.0f}, {1.6f, 3.0f}, 0.7f, kIron, 10); // the binding
}

void draw_torch(Figure& f)
{
    draw_stick(f);
    f.Dome({0, 6.5f}, 2.6f, 4.0f, hex(0xe0541c), 8);
    f.Dome({0, 7.0f}, 1.7f, 2.8f, hex(0xffa52c), 12);
    f.Dome({0, 7.4f}, 0.9f, 1.5f, hex(0xfff0a0), 20);
}

void draw_burnt_torch(Figure& f)
{
    draw_stick(f);
    f.Dome({0, 5.2f}, 1.6f, 1.8f, hex(0x1c1410), 2, 0.5f);
}

const CreaturePicture kCreatures[] = {
    {picture_of::bat, 0.95f, 0.0f, draw_bat},
};

const ItemPicture kItems[] = {
    {picture_of::torch, {{16, 16}, 0.6f, 0.95f}, {{16, 16}, 0.6f, 1.2f}, draw_torch},
    {picture_of::burnt_torch, {{16, 16}, 0.6f, 0.95f}, {{16, 16}, 0.6f, 1.2f}, draw_burnt_torch},
};

const KindPictures registered("cave", kCreatures, kItems);

} // namespace

} // namespace cave
