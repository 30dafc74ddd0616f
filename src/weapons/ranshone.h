// A "Fire Cup" projectile: spins as it flies slowly to where "PointFollowF"
// stood on its first frame, and bursts there into a fire with the "Ransha"
// sound. The target never changes after that first frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace game {

// One frame of a thrown projectile's flight: spin, step towards `target` at
// z = 0, and tell whether it has arrived (over x, y and z, so a target off
// the z = 0 plane is reached but never arrived at).
bool FlyThrown(engine::SceneObject& self, engine::Vec3 target, float dt);

class ranshone : public engine::Component {
    HF_COMPONENT(ranshone)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    static constexpr float kSpeed = 3.0f;  // units per second
    static constexpr float kSpin = 3.0f;   // degrees per frame
    static constexpr const char* kTargetName = "PointFollowF";

    ObjectRef SpawenPoint;  // "PointFollowF"
    ObjectRef Fire;         // the fire left on arrival
    ObjectRef Audio;        // "Ransha": its audio source plays on arrival
    engine::Vec3 Vec;       // the target, fixed on the first frame

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace game
