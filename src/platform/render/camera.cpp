#include "platform/render/camera.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace engine {

Camera* Camera::Main(const Scene& scene) {
    // Asked several times a frame: walked without closing up the list.
    return static_cast<Camera*>(scene.FirstComponent([](Component& c) {
        const Camera* cam = ComponentCast<Camera>(&c);
        return cam && cam->IsActiveAndEnabled();
    }));
}

float Camera::PixelsPerUnit(Vec2 canvas) const {
    // How much of the reference the canvas holds: 1 for the reference stretched
    // to any shape, 0.5 for a half-size copy of it.
    const float reference = std::min(canvas.x / kCanvasSize.x, canvas.y / kCanvasSize.y);
    return reference * kCanvasSize.y / (2.0f * std::max(orthographicSize, 1e-4f));
}

Vec2 Camera::WorldToCanvas(Vec2 world, Vec2 canvas) const {
    const Vec2 eye = Owner().Position().xy();
    const float ppu = PixelsPerUnit(canvas);
    return {canvas.x * 0.5f + (world.x - eye.x) * ppu, canvas.y * 0.5f - (world.y - eye.y) * ppu};
}

Vec2 Camera::CanvasToWorld(Vec2 canvasPoint, Vec2 canvas) const {
    const Vec2 eye = Owner().Position().xy();
    const float ppu = PixelsPerUnit(canvas);
    return {eye.x + (canvasPoint.x - canvas.x * 0.5f) / ppu, eye.y - (canvasPoint.y - canvas.y * 0.5f) / ppu};
}

Rect Camera::WorldView(Vec2 canvas) const {
    const Vec2 eye = Owner().Position().xy();
    const float ppu = PixelsPerUnit(canvas);
    const float halfW = canvas.x * 0.5f / ppu, halfH = canvas.y * 0.5f / ppu;
    return {eye.x - halfW, eye.y - halfH, 2.0f * halfW, 2.0f * halfH};
}

}  // namespace engine
