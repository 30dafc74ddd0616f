// The needle launcher: rides with the player and releases a homing needle
// one second after it is switched on, then every eleven seconds.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class AiguleManager : public engine::Component {
    HF_COMPONENT(AiguleManager)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Aigule;           // the needle template
    ObjectRef ContainerAigule;  // parent of every needle released

    static constexpr float kFirstRelease = 1.0f;  ///< seconds
    static constexpr float kRest = 10.0f;         ///< seconds

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    engine::Routine CheckSpose();

    // Switching the launcher off ends its loop for good; every time it comes
    // back on, the loop starts again with its first frame.
    bool loopDue_ = false;
};

}  // namespace game
