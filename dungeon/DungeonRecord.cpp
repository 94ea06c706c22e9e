// The level's record in a saved game.
#include "dungeon/Dungeon.h"

int Dungeon::Save(BFile*)
{
    return -1;
}

int Dungeon::Load(BFile*)
{
    return -1;
}
