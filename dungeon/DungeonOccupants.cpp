// Who stands and lies where on a level, the monsters' turn and population.
#include "dungeon/Dungeon.h"

void Dungeon::Populate(float)
{
}

bool Dungeon::MoveCreature(uint32, Pos, Pos)
{
    return false;
}

Creature* Dungeon::FindCreature(uint32)
{
    return nullptr;
}

Object* Dungeon::FindObject(uint32)
{
    return nullptr;
}

void Dungeon::AddObject(Object*, Pos)
{
}

void Dungeon::AddObject(Object*)
{
}

Object* Dungeon::CreateObject(const char*)
{
    return nullptr;
}

void Dungeon::DeleteObject(Object*)
{
}

void Dungeon::DeleteObject(uint32)
{
}

void Dungeon::DoAI()
{
}
