// One needle: homes in on the enemy of the tag lookup at 10 units a second,
// nose first, and stays on it (it has no contact of its own: the enemy dies
// of the touch). It vanishes in the first frame with no enemy on the map.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics.h"

namespace game {

class BattleHub;

class aigule : public engine::Component {
    HF_COMPONENT(aigule)
public:
    engine::Ref<engine::SceneObject> manager;  // "GameManager", looked up on the first frame
    engine::Ref<engine::RigidBody> rb;         // the needle's own body

    static constexpr float kSpeed = 10.0f;  ///< world units per second

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Ref<BattleHub> hub_;
};

}  // namespace game
