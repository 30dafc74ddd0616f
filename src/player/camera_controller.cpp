/*
 * Widens the view during the frame and moves the camera after it, so the follow aims at where the
 * player ended up. Both the size and the angle are kept: sizeAtStart_ is the reference from which
 * SetFieldOfView scales.
 */
#include "player/camera_controller.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "shared/damped_follow.h"

namespace game {

void CameraController::Fields(engine::FieldVisitor& f) {
    f("Player", Player);
    f("Spinner", Spinner);
    f("SpeedMove", SpeedMove);
    f("Offest", Offest);
    f("rb", rb);
    f("Manage", Manage);
}

void CameraController::OnFirstFrame() {
    if (auto* camera = Owner().Get<engine::Camera>()) sizeAtStart_ = camera->orthographicSize;
}

void CameraController::SetFieldOfView(float degrees) {
    fieldOfView_ = degrees;
    auto* camera = Owner().Get<engine::Camera>();
    if (!camera) return;
    if (sizeAtStart_ < 0.0f) sizeAtStart_ = camera->orthographicSize;
    const float half = 0.5f * engine::kDegToRad;
    // Scales from the starting size, not the current one, so repeated calls don't compound: a size
    // of 5 at 60 degrees becomes about 7.94 at 85.
    camera->orthographicSize = sizeAtStart_ * std::tan(degrees * half) / std::tan(kFieldOfView * half);
}

void CameraController::OnFrame() {
    // no spinner in the scene yet: nothing to widen for
    engine::SceneObject* spinner = Spinner.Get();
    if (!spinner || !spinner->ActiveSelf() || !Manage) return;
    // Stops on reaching the wide view, also from a view that is off the half-degree steps.
    const float wider = fieldOfView_ + kWideningStep;
    // Assigning the constant itself makes the exact comparison below hold. From 60 degrees the
    // widening takes 50 frames.
    SetFieldOfView(wider < kWideFieldOfView ? wider : kWideFieldOfView);
    if (fieldOfView_ == kWideFieldOfView) Manage = false;
}

void CameraController::OnAfterFrame() {
    const engine::Vec3 target = Player->Position() + Offest;
    Owner().SetPosition(
        DampedFollow(Owner().Position(), target, rb, SpeedMove, kUnlimitedSpeed, GetScene().Time().delta));
}

}  // namespace game
