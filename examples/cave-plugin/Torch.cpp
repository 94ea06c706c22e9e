// SPDX-License-Identifier: MIT
#include "Cave.h"

#include "core/GameMessage.h"
#include "platform/storage/File.h"

#include <cstring>

namespace cave {

namespace {

constexpr rgb_color kFlameColor = {255, 170, 60, 255};

} // namespace

Torch::Torch() : Object("a torch"), fuel(kFullFuel)
{
    strcpy(picture, picture_of::torch);
    slots = equip_off_hand;
}

void Torch::WornTurn(Creature* wearer)
{
    // Fuel is unsigned, so without this test a burnt-out torch would wrap from 0 to 4294967295 and
    // light up again.
    if (fuel == 0)
        return;
    fuel--;
    // Reached with 0 only on the turn that burns the last unit, so the message comes once.
    if (fuel == 0) {
        strcpy(picture, picture_of::burnt_torch);
        if (wearer)
            game_message(wearer->pos, "The torch burns out.", TextMode::bold, kFlameColor);
    }
}

float Torch::Light()
{
    return fuel > 0 ? 1.0f : 0.0f;
}

status_t Torch::Save(BFile* file)
{
    // Shifts fix the byte order on any host: 250 is written as 250, 0, 0, 0.
    uint8 bytes[4] = {uint8(fuel), uint8(fuel >> 8), uint8(fuel >> 16), uint8(fuel >> 24)};
    if (!file || file->Write(bytes, sizeof(bytes)) != ssize_t(sizeof(bytes)))
        return -1;
    return Object::Save(file);
}

status_t Torch::Load(BFile* file)
{
    uint8 bytes[4];
    if (!file || file->Read(bytes, sizeof(bytes)) != ssize_t(sizeof(bytes)))
        return -1;
    // Widened before shifting: a byte of 128 or more, promoted to int, would overflow at 24 bits.
    fuel = uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16
        | uint32(bytes[3]) << 24;
    return Object::Load(file);
}

} // namespace cave
