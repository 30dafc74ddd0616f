// The bottom navigation bar; its tab-unlock flags are raised by the battle.
#pragma once

#include "platform/component.h"

namespace game {

class ManagerFloatingBtn : public engine::Component {
    HF_COMPONENT(ManagerFloatingBtn)
public:
    bool Shop = false;
    bool Equipement = false;
    bool Death = false;
    bool Evolve = false;

    void Fields(engine::FieldVisitor& f) override {
        f("Shop", Shop);
        f("Equipement", Equipement);
        f("Death", Death);
        f("Evolve", Evolve);
    }
};

}  // namespace game
