#include "weapons/gun_manager.h"

#include "platform/core/scene.h"

namespace game {

void GunManager::Fields(engine::FieldVisitor& f) {
    f("Audio", Audio);
    f("Pos0", Pos0);
    f("Pos1", Pos1);
    f("Pos2", Pos2);
    f("Pos3", Pos3);
    f("Pos4", Pos4);
    f("Pos5", Pos5);
    f("Bullet0", Bullet0);
    f("Bullet1", Bullet1);
    f("Bullet2", Bullet2);
    f("Bullet3", Bullet3);
    f("Bullet4", Bullet4);
    f("Bullet5", Bullet5);
    f("ContainerBolt", ContainerBolt);
}

void GunManager::OnFirstFrame() {
    firstFrameDone_ = true;
    StartVolleys();
}

void GunManager::OnEnable() {
    // The first switch-on waits for the first frame, so the first volley
    // comes at the end of that frame whenever in a frame the gun went on.
    if (firstFrameDone_) StartVolleys();
}

void GunManager::StartVolleys() {
    // Only the loop's own routine runs on this component: one loop at a time,
    // even if the component alone was switched off and on meanwhile.
    if (!Routines().empty()) return;
    StartRoutine("SpaweningBolt", SpaweningBolt());
}

void GunManager::Volley() {
    if (engine::AudioSource* audio = Audio.Get()) audio->Play();
    const ObjectRef* muzzles[kBullets] = {&Pos0, &Pos1, &Pos2, &Pos3, &Pos4, &Pos5};
    const ObjectRef* bullets[kBullets] = {&Bullet0, &Bullet1, &Bullet2, &Bullet3, &Bullet4, &Bullet5};
    engine::Scene& scene = GetScene();
    const float rotation = Owner().Rotation();
    for (int n = 0; n < kBullets; ++n)
        scene.Clone(**bullets[n], (*muzzles[n])->Position(), rotation, ContainerBolt.Get());
}

engine::Routine GunManager::SpaweningBolt() {
    co_await engine::WaitEndOfFrame();
    Volley();
    co_await engine::WaitSeconds(kVolleyPause);
    StartRoutine("SpaweningBolt", SpaweningBolt());
}

}  // namespace game
