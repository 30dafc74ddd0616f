// The brick launcher: rides with the player and releases a brick one second
// after it is switched on, then every six seconds, along its own up axis.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class Brick : public engine::Component {
    HF_COMPONENT(Brick)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Bricking;           // the brick template
    ObjectRef LocalisationBrick;  // parent of every brick released

    static constexpr float kFirstRelease = 1.0f;  ///< seconds
    static constexpr float kRest = 5.0f;          ///< seconds

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    engine::Routine SpaweningBrick();

    // Switching the launcher off ends its loop for good; every time it comes
    // back on, the loop starts again with its first frame.
    bool loopDue_ = false;
};

}  // namespace game
