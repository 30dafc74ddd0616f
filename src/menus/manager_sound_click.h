// A click sound that is silent while the object gating it (the sound
// switch's object) is off.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class ManagerSoundClick : public engine::Component {
    HF_COMPONENT(ManagerSoundClick)
public:
    engine::Ref<engine::SceneObject> Sound;
    float Value = 1.0f;  ///< 0..1: the volume while Sound is on

    void Fields(engine::FieldVisitor& f) override {
        f("Sound", Sound);
        f("Value", Value);
    }

protected:
    void OnFrame() override;
};

}  // namespace game
