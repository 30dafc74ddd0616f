// One map's three levels: keeps the level buttons and their done and lock
// markers in step with the done flags (a done level unlocks the next one).
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"

namespace game {

class FirsProcess : public engine::Component {
    HF_COMPONENT(FirsProcess)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Done1, Done2, Done3;           // shown once the level is done
    ObjectRef NotDone1, NotDone2, NotDone3;  // lock markers, hidden once the level is playable
    engine::Ref<engine::Button> Btn1, Btn2, Btn3;
    bool LevOneDone = false, LevTwoDone = false, LevThreeDone = false;  // set by ProcessManagerment

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace game
