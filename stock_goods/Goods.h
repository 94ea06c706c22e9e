// SPDX-License-Identifier: MIT
// The shipped item kinds: a health potion, the remains of the dead and a sword.
#pragma once

#include "addons/ObjectAddon.h"
#include "creatures/Object.h"
#include "stock_goods/GoodsKinds.h"

namespace stock_goods {

class BloodyMess : public Object {
public:
    BloodyMess();
};

class HealthPotion : public Object {
public:
    HealthPotion();
    void Use(Creature* target, Creature* user) override;
    // The flag byte, then the base record.
    status_t Load(BFile* file) override;
    status_t Save(BFile* file) override;

    bool empty;
};

class Sword : public Object {
public:
    Sword();
    void Use(Creature* target, Creature* user) override;
};

// The descriptors.
using HealthPotionInfo = ObjectKind<HealthPotion, kind::potion>;
using BloodyMessInfo = ObjectKind<BloodyMess, kind::bloody_mess, place_never>;
using SwordInfo = ObjectKind<Sword, kind::sword, place_one_in<5>>;

class BasicObjectBuilder : public ObjectBuilder {
public:
    BasicObjectBuilder();

    // In registration order.
    KindTable<ObjectInfo, HealthPotionInfo, BloodyMessInfo, SwordInfo> kinds;
};

} // namespace stock_goods
