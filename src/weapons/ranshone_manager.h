// A fire launcher ("Fire Cup", "Fire Gase"): rides with the player and throws
// four spinning projectiles in quick succession every seven seconds, each from
// the launch point and with its heading.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class RanshoneManager : public engine::Component {
    HF_COMPONENT(RanshoneManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    static constexpr float kFirstThrow = 2.0f;
    static constexpr float kRest = 5.0f;

    ObjectRef RanshonePerf;       // the projectile template
    ObjectRef LocalisationFrom;   // launch point: position and rotation of every throw
    ObjectRef LocalisationRansh;  // parent of the projectiles

    void Fields(engine::FieldVisitor& f) override;

protected:
    // The throwing loop runs while the launcher's object is active. It starts
    // on the first frame and again each time the launcher is switched back on
    // (leaving a battle switches it off, which ends the loop).
    void OnEnable() override;
    void OnFirstFrame() override;

private:
    void StartThrowing();
    void Throw();
    engine::Routine CheckPlace();

    bool firstFrameDone_ = false;
};

}  // namespace game
