// What a battle leaves outside its level: rockets and their blasts, bolts,
// bullets, needles, bricks, fire and shield rings in the world's containers,
// and the loose diamonds, gems and effects cloned at the top of the scene.
// Leaving the battle sweeps them all, so the next one starts clean.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class BattleLeftovers : public engine::Component {
    HF_COMPONENT(BattleLeftovers)
public:
    std::vector<engine::Ref<engine::SceneObject>> Containers;  // emptied at every sweep

    void Fields(engine::FieldVisitor& f) override { f("Containers", Containers); }

    // Destroys every child of the containers and every clone at the top of the scene.
    void Sweep();
};

}  // namespace game
