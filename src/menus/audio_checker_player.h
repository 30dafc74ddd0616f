// On an object whose sound must not outlive the battle: it goes in the frame
// in which the screen flow asks all audio to stop (the player's death).
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class AudioCheckerPlayer : public engine::Component {
    HF_COMPONENT(AudioCheckerPlayer)
public:
    engine::Ref<engine::SceneObject> UIManager;  // "UI", found on the first frame

    void Fields(engine::FieldVisitor& f) override { f("UIManager", UIManager); }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace game
