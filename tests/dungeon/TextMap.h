// SPDX-License-Identifier: MIT
// Small levels written as text, for the sight and path tests.
//
//   #  rock            .  floor          +  closed door     /  open door
//   M  floor with a monster (id 2)       @  floor with the player (id 1)
#pragma once

#include <string>
#include <vector>

#include "dungeon/Dungeon.h"

inline void LoadMap(Dungeon& level, const std::vector<std::string>& rows, int number = 1)
{
    delete[] level.tiles;
    level.info.width = int32(rows[0].size());
    level.info.height = int32(rows.size());
    level.info.level = number;
    level.tiles = new Tile[rows.size() * rows[0].size()];
    for (int y = 0; y < level.Height(); y++) {
        for (int x = 0; x < level.Width(); x++) {
            Tile& tile = level.tiles[x + y * level.Width()];
            switch (rows[y][x]) {
            case '#':
                tile.flags = tile_rock;
                break;
            case '+':
                tile.flags = tile_door | tile_room;
                break;
            case '/':
                tile.flags = tile_door | tile_room | tile_door_open;
                break;
            case 'M':
                tile.flags = tile_room;
                tile.creature = 2;
                break;
            case '@':
                tile.flags = tile_room;
                tile.creature = 1;
                break;
            default:
                tile.flags = tile_room;
                break;
            }
        }
    }
}

// An open level of the given size, all floor.
inline void LoadOpen(Dungeon& level, int width, int height, int number = 1)
{
    LoadMap(
        level, std::vector<std::string>(size_t(height), std::string(size_t(width), '.')), number);
}

// The level as text with every square carrying `flag` drawn as 'x'.
inline std::vector<std::string> Marks(Dungeon& level, uint32 flag)
{
    std::vector<std::string> rows;
    for (int y = 0; y < level.Height(); y++) {
        std::string row;
        for (int x = 0; x < level.Width(); x++) {
            const Tile& tile = level.tiles[x + y * level.Width()];
            if (tile.flags & flag)
                row += 'x';
            else if (tile.flags & tile_rock)
                row += '#';
            else if (tile.flags & tile_door)
                row += (tile.flags & tile_door_open) ? '/' : '+';
            else
                row += '.';
        }
        rows.push_back(row);
    }
    return rows;
}

inline int CountMarks(Dungeon& level, uint32 flag)
{
    int count = 0;
    for (int i = 0; i < level.Width() * level.Height(); i++)
        count += (level.tiles[i].flags & flag) ? 1 : 0;
    return count;
}
