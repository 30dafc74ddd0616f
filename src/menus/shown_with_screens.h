// Keeps an object (the navigation bar) on exactly while one of the menu's
// screens is on, so it is there in the menu and nowhere else.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class ShownWithScreens : public engine::Component {
    HF_COMPONENT(ShownWithScreens)
public:
    engine::Ref<engine::SceneObject> Target;
    std::vector<engine::Ref<engine::SceneObject>> Screens;

    void Fields(engine::FieldVisitor& f) override {
        f("Target", Target);
        f("Screens", Screens);
    }

protected:
    // After the frame's screen changes, so the bar follows them in the same frame.
    void OnAfterFrame() override;
};

}  // namespace game
