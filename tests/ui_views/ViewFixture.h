// SPDX-License-Identifier: MIT
// A hand-made level for the view tests.
//
// The level is a small grid whose squares the test sets up one by one; the
// player and the items are plain base-class creatures and objects in the two
// game-wide sets. Pictures never come from disk: solid or half-transparent
// bitmaps are put straight into the picture cache under the names the views
// ask for, so every pixel a view draws has a known colour.
#pragma once

#include "creatures/Creature.h"
#include "creatures/Object.h"
#include "dungeon/Dungeon.h"
#include "platform/interface/Bitmap.h"
#include "ui/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace views_test {

inline rgb_color rgb(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
    return rgb_color {r, g, b, a};
}

// Puts a 32 x 32 picture of one colour into the cache. With inset > 0 only the
// middle square (inset pixels in from each edge) is painted; the border stays
// fully transparent, so what lies below shows through there.
inline BBitmap* add_picture(const std::string& name, rgb_color color, int inset = 0)
{
    BBitmap* bitmap = new BBitmap(BRect(0, 0, 31, 31), B_RGBA32);
    uint8* bits = static_cast<uint8*>(bitmap->Bits());
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            uint8* p = bits + y * bitmap->BytesPerRow() + 4 * x;
            bool inside = x >= inset && x < 32 - inset && y >= inset && y < 32 - inset;
            p[0] = color.blue;
            p[1] = color.green;
            p[2] = color.red;
            p[3] = inside ? color.alpha : 0;
        }
    }
    BitmapHolder* holder = new BitmapHolder;
    holder->name = name.c_str();
    holder->bitmap = bitmap;
    g_bitmaps.AddItem(holder);
    return bitmap;
}

// The colour of one pixel of a B_RGB32/B_RGBA32 buffer (blue, green, red, alpha).
inline rgb_color pixel_of(const void* bits, int32 bytesPerRow, int x, int y)
{
    const uint8* p = static_cast<const uint8*>(bits) + y * bytesPerRow + 4 * x;
    return rgb_color {p[2], p[1], p[0], 255};
}

// A creature of no kind; only its fields matter to the views.
class Dummy : public Creature {
public:
    Dummy(const char* picture) : Creature("dummy", "dummy")
    {
        strncpy(this->picture, picture, sizeof this->picture - 1);
    }
};

class Item : public Object {
public:
    Item(const char* picture, uint32 slotBits = 0) : Object("an item")
    {
        strncpy(this->picture, picture, sizeof this->picture - 1);
        slots = slotBits;
    }
};

// A level of width x height squares, all seen and lit room floor ("t/floor"),
// with the player (creature 1) at `at`, made current.
class TestLevel {
public:
    TestLevel(int width, int height, Pos at = Pos(1, 1, 1), int number = 1)
    {
        level.Setup(nullptr, nullptr, nullptr, &creatures, &objects);
        level.info.width = width;
        level.info.height = height;
        level.info.level = number;
        level.tiles = new Tile[width * height];
        for (int i = 0; i < width * height; i++) {
            level.tiles[i].flags = tile_room | tile_seen | tile_lit;
            strcpy(level.tiles[i].picture, "t/floor");
        }
        player = new Dummy("t/player");
        player->id = 1;
        creatures.Add(player, false);
        Place(player, Pos(at.x, at.y, number));
        current_dungeon = &level;
    }
    ~TestLevel()
    {
        if (current_dungeon == &level)
            current_dungeon = nullptr;
    }

    Tile& At(int x, int y) { return *level.TileAt(Pos(x, y, level.Level())); }

    void Place(Creature* creature, Pos where)
    {
        if (creature->pos.level == level.Level())
            if (Tile* old = level.TileAt(creature->pos))
                old->creature = 0;
        creature->pos = where;
        At(where.x, where.y).creature = creature->id;
    }

    Creature* AddMonster(const char* picture, Pos where, int facing)
    {
        Creature* monster = new Dummy(picture);
        creatures.Add(monster, true);
        monster->facing = facing;
        Place(monster, Pos(where.x, where.y, level.Level()));
        return monster;
    }

    // An item in the object set, lying nowhere yet.
    Object* NewItem(const char* picture, uint32 slotBits = 0)
    {
        Object* item = new Item(picture, slotBits);
        objects.Add(item);
        return item;
    }

    Object* DropItem(const char* picture, int x, int y, uint32 slotBits = 0)
    {
        Object* item = NewItem(picture, slotBits);
        At(x, y).AddItem(item->id);
        return item;
    }

    bool Holds(const IdSet& set, uint32 id) const
    {
        for (int i = 0; set.ID(i) != 0; i++)
            if (set.ID(i) == id)
                return true;
        return false;
    }

    CreatureSet creatures;
    ObjectSet objects;
    Dungeon level;
    Creature* player;
};

// Empties the picture cache after each test, so no test sees another's pictures.
class PictureTest : public ::testing::Test {
protected:
    void TearDown() override { Graphics().UnloadAll(); }
};

} // namespace views_test
