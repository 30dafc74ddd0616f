// The in-battle weapon display: one slot per weapon switched on in this
// battle, showing its icon, in the order the weapons came. Leaving the
// battle switches them all off, and the slots empty again.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_image.h"

namespace game {

class SpriteWeapons;

class ArsenalDisplay : public engine::Component {
    HF_COMPONENT(ArsenalDisplay)
public:
    engine::Ref<SpriteWeapons> Weapons;
    std::vector<engine::Ref<engine::Image>> Icons;  // one per slot, left to right; hidden while empty

    void Fields(engine::FieldVisitor& f) override {
        f("Weapons", Weapons);
        f("Icons", Icons);
    }
    void RuntimeState(engine::FieldVisitor& f) override;

protected:
    void OnFrame() override;

private:
    std::vector<int> shown_;  // weapon numbers, in the order they came
};

}  // namespace game
