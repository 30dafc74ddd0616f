// The weapon offer: the hub raises ActivateWeapon when the level bar is full.
#pragma once

#include "platform/component.h"

namespace game {

class ManagerWeapons : public engine::Component {
    HF_COMPONENT(ManagerWeapons)
public:
    bool ActivateWeapon = false;

    void Fields(engine::FieldVisitor& f) override { f("ActivateWeapon", ActivateWeapon); }
};

}  // namespace game
