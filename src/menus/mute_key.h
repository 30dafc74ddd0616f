// The desktop's quick mute: the M key silences all of the game's audio (both
// buses) and a second press brings it back. It sits on top of the settings
// switches and changes none of them. A short notice on screen says which way
// it went ("Sound off" / "Sound on").
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace engine {
class Text;
}

namespace game {

class MuteKey : public engine::Component {
    HF_COMPONENT(MuteKey)
public:
    engine::Ref<engine::SceneObject> Notice;  // shown for a moment after each press
    engine::Ref<engine::Text> NoticeText;

    static constexpr const char* kKey = "M";
    static constexpr float kNoticeSeconds = 1.5f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override {
        f("Notice", Notice);
        f("NoticeText", NoticeText);
    }

protected:
    void OnFrame() override;

private:
    void ShowNotice(bool muted);
    engine::Routine HideNotice();
};

}  // namespace game
