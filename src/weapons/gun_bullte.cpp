#include "weapons/gun_bullte.h"

#include "platform/core/scene.h"
#include "shared/motion.h"

namespace game {

void GunBullte::Fields(engine::FieldVisitor& f) {
    f("FollowPoint", FollowPoint);
    f("Sec1", Sec1);
    f("Sec2", Sec2);
    f("Sec3", Sec3);
    f("Sec4", Sec4);
    f("Sec5", Sec5);
    f("Sec6", Sec6);
}

void GunBullte::OnFirstFrame() {
    // The lifetime runs whatever the target turns out to be.
    StartRoutine("Destri", Destri());
    engine::Scene& scene = GetScene();
    const bool flags[] = {Sec1, Sec2, Sec3, Sec4, Sec5, Sec6};
    for (size_t i = 0; i < kTargetNames.size(); ++i)
        if (flags[i]) FollowPoint = scene.Find(kTargetNames[i]);
    engine::SceneObject& self = Owner();
    // A bullet fired in the very frame the gun went away finds no target
    // point (they are the gun's children): it simply ends where it is.
    if (!FollowPoint) {
        Pos = self.Position();
        scene.Destroy(&self);
        return;
    }
    Pos = FollowPoint->Position();
}

void GunBullte::OnFrame() {
    engine::SceneObject& self = Owner();
    const engine::Vec3 from = self.Position();
    const engine::Vec2 next = StepTowards(engine::Vec2{from.x, from.y}, engine::Vec2{Pos.x, Pos.y},
                                          kSpeed * GetScene().Time().delta);
    const engine::Vec3 position{next.x, next.y, 0.0f};
    self.SetPosition(position);
    // Nose on the target; the body takes the pose at the next physics step.
    self.SetRotation(AimAngleDegrees(position, Pos));
    if (HasArrived(position, Pos)) GetScene().Destroy(&self);
}

void GunBullte::OnTriggerEnter(const engine::Contact& contact) {
    if (contact.otherTag == "Enemy") GetScene().Destroy(&Owner());
}

engine::Routine GunBullte::Destri() {
    co_await engine::WaitSeconds(kLifetime);
    GetScene().Destroy(&Owner());
}

}  // namespace game
