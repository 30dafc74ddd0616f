// The diamond rain of the menu: every cycle clones ten diamonds of each
// colour template along a horizontal band around the emitter, 0.09 s apart,
// and starts again for as long as the emitter's object is active. It starts
// each time its screen is shown: hiding the screen stops the rain for good,
// and a launch hides the home screen in the frame it first shows it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class dropDowenEffect : public engine::Component {
    HF_COMPONENT(dropDowenEffect)
public:
    engine::Ref<engine::SceneObject> Diamond;
    engine::Ref<engine::SceneObject> DiamondRed;

    // Horizontal offsets of the clones from the emitter, both included.
    static constexpr int32_t kOffsetMin = -490;
    static constexpr int32_t kOffsetMax = 489;
    static constexpr int kDropsPerCycle = 10;
    static constexpr float kDropInterval = 0.09f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnEnable() override;

private:
    engine::Routine DropDiamonds();
    void DropOne(const engine::SceneObject& original);
};

}  // namespace game
