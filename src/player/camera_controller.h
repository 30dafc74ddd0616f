// On the camera: follows the player with a damped spring, after every frame,
// in the menu as in battle; and widens the view once when the spinner blades
// come into play.
//
// The engine's camera is orthographic. The view is kept as a field of view
// (60 degrees to start with) and the orthographic size follows it as a
// perspective camera's view would at a fixed distance: the visible height
// grows with tan(fieldOfView / 2).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace game {

class CameraController : public engine::Component {
    HF_COMPONENT(CameraController)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Player;
    ObjectRef Spinner;       // the spinner weapon; its activation widens the view
    float SpeedMove = 0.0f;  ///< seconds: smoothing time of the follow
    engine::Vec3 Offest;     // of the camera from the player
    engine::Vec3 rb;         // the follow's velocity
    bool Manage = true;      // the widening is still to come

    static constexpr float kFieldOfView = 60.0f;  // degrees, the view a battle starts with
    static constexpr float kWideFieldOfView = 85.0f;
    static constexpr float kWideningStep = 0.5f;  // degrees per frame

    void Fields(engine::FieldVisitor& f) override;
    void RuntimeState(engine::FieldVisitor& f) override { f("fieldOfView", fieldOfView_); }

    float FieldOfView() const { return fieldOfView_; }
    // Sets the view and with it the camera's orthographic size.
    void SetFieldOfView(float degrees);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    float fieldOfView_ = kFieldOfView;
    float sizeAtStart_ = -1.0f;  // the camera's orthographic size at kFieldOfView; < 0 until known
};

}  // namespace game
