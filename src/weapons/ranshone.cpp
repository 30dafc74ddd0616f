/*
 * Holds the flight step shared with the gas projectile, and the fire cup built on it: the target
 * is looked up once, then each frame moves the cup until FlyThrown reports arrival, which triggers
 * fire, sound and removal.
 */
#include "weapons/ranshone.h"

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "shared/motion.h"

namespace game {

bool FlyThrown(engine::SceneObject& self, engine::Vec3 target, float dt) {
    // The spin ignores dt while the step scales with it: at 50 frames a second they come to 150
    // degrees and 3 units per second.
    self.Rotate(ranshone::kSpin);
    const engine::Vec3 at = self.Position();
    const engine::Vec2 next =
        StepTowards(engine::Vec2{at.x, at.y}, engine::Vec2{target.x, target.y}, ranshone::kSpeed * dt);
    const engine::Vec3 position{next.x, next.y, 0.0f};
    self.SetPosition(position);
    return HasArrived(position, target);
}

void ranshone::Fields(engine::FieldVisitor& f) {
    f("SpawenPoint", SpawenPoint);
    f("Fire", Fire);
    f("Audio", Audio);
}

void ranshone::OnFirstFrame() {
    engine::Scene& scene = GetScene();
    SpawenPoint = scene.Find(kTargetName);
    Audio = scene.Find("Ransha");
    Vec = SpawenPoint->Position();
}

void ranshone::OnFrame() {
    engine::SceneObject& self = Owner();
    if (!FlyThrown(self, Vec, GetScene().Time().delta)) return;
    // The fire stays where the cup burst, whatever happens to the launcher.
    GetScene().Clone(*Fire, self.Position(), Fire->Rotation());
    Audio->Get<engine::AudioSource>()->Play();
    GetScene().Destroy(&self);
}

}  // namespace game
