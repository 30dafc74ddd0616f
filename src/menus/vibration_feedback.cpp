#include "menus/vibration_feedback.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace game {

void VibrationFeedback::OnEnable() {
    lastHealth_ = -1.0f;
}

void VibrationFeedback::OnDisable() {
    TakeBack();
    shakeLeft_ = 0.0f;
}

// The camera follows the player in its after-frame hook; the shake is put on
// after that and taken off again before it, so the follow never sees it.
void VibrationFeedback::TakeBack() {
    if (ShakeView && (applied_.x != 0.0f || applied_.y != 0.0f))
        ShakeView->Translate(engine::Vec3{} - applied_);
    applied_ = {};
}

void VibrationFeedback::OnFrame() {
    TakeBack();
    const float dt = GetScene().Time().delta;
    sinceLast_ += dt;
    shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    const float health = Manager->Health;
    const bool hit = lastHealth_ >= 0.0f && health < lastHealth_;
    lastHealth_ = health;
    if (!hit || sinceLast_ < kPause) return;
    sinceLast_ = 0.0f;
    shakeLeft_ = kSeconds;
    if (auto* input = GetScene().GetSystem<engine::Input>()) input->Rumble(kRumble, kSeconds);
}

void VibrationFeedback::OnAfterFrame() {
    if (shakeLeft_ <= 0.0f || !ShakeView) return;
    const float t = kSeconds - shakeLeft_;
    const float fade = shakeLeft_ / kSeconds;
    applied_ = {kAmplitude * fade * std::sin(t * 90.0f), kAmplitude * fade * std::cos(t * 70.0f), 0.0f};
    ShakeView->Translate(applied_);
}

}  // namespace game
