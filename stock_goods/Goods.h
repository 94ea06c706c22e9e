// The shipped item kinds: a health potion, the remains of the dead and a sword.
#pragma once

#include "addons/ObjectAddon.h"
#include "creatures/Object.h"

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

class HealthPotionInfo : public ObjectInfo {
public:
    HealthPotionInfo();
    Object* Create() override;
};

class BloodyMessInfo : public ObjectInfo {
public:
    BloodyMessInfo();
    Object* Create() override;
    bool ShouldPlace(int level) override;
};

class SwordInfo : public ObjectInfo {
public:
    SwordInfo();
    Object* Create() override;
    bool ShouldPlace(int level) override;
};

class BasicObjectBuilder : public ObjectBuilder {
public:
    BasicObjectBuilder();

    HealthPotionInfo potion;
    BloodyMessInfo mess;
    SwordInfo sword;
    ObjectInfo* table[4];
};

} // namespace stock_goods
