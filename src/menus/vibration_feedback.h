// What stands in for a phone's vibration on the desktop: when the player is
// hit, a short rumble of the gamepad (if one is connected) and a short shake
// of the camera. It lives on the vibration switch's object, so switching
// vibration off switches it off.
#pragma once

#include "battle/battle_hub.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace game {

class VibrationFeedback : public engine::Component {
    HF_COMPONENT(VibrationFeedback)
public:
    engine::Ref<BattleHub> Manager;              // the player's health
    engine::Ref<engine::SceneObject> ShakeView;  // the camera

    static constexpr float kSeconds = 0.2f;
    static constexpr float kAmplitude = 0.12f;  // world units
    static constexpr float kRumble = 0.6f;
    static constexpr float kPause = 0.6f;  // a steady stream of hits is one buzz, not a blur

    void Fields(engine::FieldVisitor& f) override {
        f("Manager", Manager);
        f("ShakeView", ShakeView);
    }

    // Seconds of shake left (0: still).
    float Shaking() const { return shakeLeft_; }
    engine::Vec3 Offset() const { return applied_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    void TakeBack();

    float lastHealth_ = -1.0f;
    float shakeLeft_ = 0.0f;
    float sinceLast_ = kPause;
    engine::Vec3 applied_;
};

}  // namespace game
