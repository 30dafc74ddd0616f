/*
 * Re-places a UI rectangle through a self-renewing routine: Pin waits for the end of the frame,
 * calls Place and starts its successor, until the component is disabled.
 */
#include "player/screen_pin.h"

#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_layout.h"

namespace game {

void ScreenPin::OnEnable() {
    // Stopping first keeps a single chain running, however often the component is enabled.
    StopRoutines("Pin");
    StartRoutine("Pin", Pin());
}

void ScreenPin::OnDisable() {
    StopRoutines("Pin");
}

void ScreenPin::Place() {
    auto* rect = Owner().Get<engine::RectTransform>();
    const engine::Camera* camera = engine::Camera::Main(GetScene());
    // Without a rectangle or main camera this frame is skipped, but Pin carries on and tries
    // again.
    if (!rect || !camera) return;
    rect->SetCanvasPosition(camera->WorldToCanvas(Owner().Position().xy()));
}

engine::Routine ScreenPin::Pin() {
    co_await engine::WaitEndOfFrame();
    Place();
    StartRoutine("Pin", Pin());
}

}  // namespace game
