// Mirrors the sound, music and vibration switches onto the three objects
// that carry them, every frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class BooleanManager;

class AudioManager : public engine::Component {
    HF_COMPONENT(AudioManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<BooleanManager> BoolM;
    ObjectRef Sound, Music, Vibration;

    void Fields(engine::FieldVisitor& f) override {
        f("BoolM", BoolM);
        f("Sound", Sound);
        f("Music", Music);
        f("Vibration", Vibration);
    }

protected:
    void OnFrame() override;
};

}  // namespace game
