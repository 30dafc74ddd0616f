// Keeps its object at the height of another: x and z stay its own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class followPoint : public engine::Component {
    HF_COMPONENT(followPoint)
public:
    engine::Ref<engine::SceneObject> FollowPoint;

    void Fields(engine::FieldVisitor& f) override { f("FollowPoint", FollowPoint); }

protected:
    void OnFrame() override;
};

}  // namespace game
