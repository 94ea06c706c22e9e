#include "stock_goods/Goods.h"

#include <cstdlib>

namespace stock_goods {

HealthPotionInfo::HealthPotionInfo()
{
    name = "potion_health";
}

Object* HealthPotionInfo::Create()
{
    Object* object = new HealthPotion();
    object->kind = name;
    return object;
}

BloodyMessInfo::BloodyMessInfo()
{
    name = "bloody_mess";
}

Object* BloodyMessInfo::Create()
{
    Object* object = new BloodyMess();
    object->kind = name;
    return object;
}

bool BloodyMessInfo::ShouldPlace(int)
{
    return false;
}

SwordInfo::SwordInfo()
{
    name = "sword_basic";
}

Object* SwordInfo::Create()
{
    Object* object = new Sword();
    object->kind = name;
    return object;
}

bool SwordInfo::ShouldPlace(int)
{
    return random() % 5 == 0;
}

BasicObjectBuilder::BasicObjectBuilder()
    : ObjectBuilder("BasicObjectBuilder"), table {&potion, &mess, &sword, nullptr}
{
    infos = table;
}

} // namespace stock_goods

extern "C" ObjectBuilder* CreateObjectBuilder()
{
    return new stock_goods::BasicObjectBuilder();
}
