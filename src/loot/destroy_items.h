// Gives a short-lived effect object (the sparkle of a collected diamond) a
// random tilt of 1 to 179 degrees and removes it after `time` seconds.
#pragma once

#include "platform/core/component.h"

namespace game {

class DestroyItems : public engine::Component {
    HF_COMPONENT(DestroyItems)
public:
    float time = 0.3f;  ///< seconds: lifetime

    static constexpr int32_t kTiltLow = 1;
    static constexpr int32_t kTiltHigh = 179;

    void Fields(engine::FieldVisitor& f) override { f("time", time); }

protected:
    void OnFirstFrame() override;

private:
    engine::Routine destroy();
};

}  // namespace game
