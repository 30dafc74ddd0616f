/*
 * Looks up its target, fire parent and sound object by name once, then lets FlyThrown move it each
 * frame until arrival ends the flight.
 */
#include "weapons/rany_route.h"

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "weapons/ranshone.h"

namespace game {

void RanyRoute::Fields(engine::FieldVisitor& f) {
    f("SpawenPoint", SpawenPoint);
    f("FireContainer", FireContainer);
    f("Effect", Effect);
    f("Fire", Fire);
}

void RanyRoute::OnFirstFrame() {
    engine::Scene& scene = GetScene();
    SpawenPoint = scene.Find(ranshone::kTargetName);
    FireContainer = scene.Find("FireContainer");
    Effect = scene.Find("GaseBloomb");
    Vec = SpawenPoint->Position();
}

void RanyRoute::OnFrame() {
    engine::SceneObject& self = Owner();
    if (!FlyThrown(self, Vec, GetScene().Time().delta)) return;
    // The fire takes the template's rotation, since the projectile's own has been turned by the
    // spin on every frame.
    GetScene().Clone(*Fire, self.Position(), Fire->Rotation(), FireContainer.Get());
    Effect->Get<engine::AudioSource>()->Play();
    GetScene().Destroy(&self);
}

}  // namespace game
