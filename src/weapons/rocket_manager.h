// One drone rocket. Pushed out along its nose when it is launched, it homes
// on the first enemy of the tag lookup and explodes on contact with an enemy.
// With no enemy on the map it picks one of the "PosNulled" places at random,
// keeps it for life, and explodes on arrival there. Every rocket leaves
// exactly one explosion, under "RocketContainer".
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace game {

class RocketManager : public engine::Component {
    HF_COMPONENT(RocketManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Explosion;               // cloned where the rocket ends
    ObjectRef Manager;                 // "GameManager": EnemyAvailable
    ObjectRef SpawenrLocalisation;     // "RocketContainer": parent of the explosions
    std::vector<ObjectRef> SpawenPos;  // the "PosNulled" places, collected when choosing
    ObjectRef Enemy;                   // the enemy homed on this frame
    engine::Vec3 PosDirect;            // the destination while no enemy exists
    bool CheckingPlaces = true;        // the destination is still to be chosen
    bool StartPos = false;             // the destination is known

    static constexpr float kPush = 10.0f;
    static constexpr float kSpeed = 8.0f;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;

private:
    // Moves towards `target` (x and y, z = 0) with the nose on it.
    void FlyTowards(engine::Vec3 target);
    void Explode();
    engine::Routine CheckingInactivePlace();
};

}  // namespace game
