// Keeps its object on another object's x and y (its own z stays): weapons
// that ride with the player without being his children, so they neither
// turn with him nor end up under his physics body.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class Tether : public engine::Component {
    HF_COMPONENT(Tether)
public:
    engine::Ref<engine::SceneObject> Target;

    void Fields(engine::FieldVisitor& f) override { f("Target", Target); }

    // Moves the object onto the target now.
    void Pull();

protected:
    // Switched on, a weapon appears at once where the target is.
    void OnEnable() override { Pull(); }
    void OnFrame() override { Pull(); }
};

}  // namespace game
