// The M45-7A: rides with the player (its Tether), turns with the joystick,
// and fires a volley of six bullets every two seconds on its own, one from
// each muzzle point, each bullet flying to its own target point.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class GunManager : public engine::Component {
    HF_COMPONENT(GunManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    static constexpr int kBullets = 6;
    static constexpr float kVolleyPause = 2.0f;  ///< seconds

    engine::Ref<engine::AudioSource> Audio;  // the shot, once per volley
    // Muzzle points: bullet N leaves from PosN.
    ObjectRef Pos0, Pos1, Pos2, Pos3, Pos4, Pos5;
    // Bullet templates: BulletN is cloned at PosN.
    ObjectRef Bullet0, Bullet1, Bullet2, Bullet3, Bullet4, Bullet5;
    ObjectRef ContainerBolt;  // parent of every bullet in flight

    void Fields(engine::FieldVisitor& f) override;

protected:
    // The volley loop runs while the gun's object is active: it starts on the
    // first frame and again whenever the gun is switched back on (leaving a
    // battle switches it off, which ends the loop).
    void OnEnable() override;
    void OnFirstFrame() override;

private:
    void StartVolleys();
    void Volley();
    engine::Routine SpaweningBolt();

    bool firstFrameDone_ = false;
};

}  // namespace game
