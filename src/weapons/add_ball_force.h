// A kick zone: a trigger that kicks the ball once each time the ball enters
// it, with a force of 500 along the zone's own axes (one kick per set flag).
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class AddBallForce : public engine::Component {
    HF_COMPONENT(AddBallForce)
public:
    engine::Ref<engine::SceneObject> Ball;  // whose body is kicked
    bool Left = false;                      // along the zone's right axis, times -500
    bool Right = false;                     // along the zone's right axis, times 500
    bool Up = false;                        // along the zone's up axis, times 500
    bool Down = false;                      // along the zone's up axis, times -500

    static constexpr float kKick = 500.0f;  ///< N, applied for one fixed step

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnTriggerEnter(const engine::Contact& contact) override;
};

}  // namespace game
