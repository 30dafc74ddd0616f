// Removes a short-lived effect object (blood, hit sparks) after `time` seconds.
#pragma once

#include "platform/core/component.h"

namespace game {

class DestroyEffect : public engine::Component {
    HF_COMPONENT(DestroyEffect)
public:
    float time = 0.3f;  ///< seconds

    void Fields(engine::FieldVisitor& f) override { f("time", time); }

protected:
    void OnFirstFrame() override;

private:
    engine::Routine Destroying();
};

}  // namespace game
