/*
 * Shifts the image's UV rectangle by speed times frame time, so 0.5 over 0.02 s moves it 0.01.
 */
#include "menus/transform_face.h"

#include "platform/core/scene.h"
#include "platform/ui/ui_image.h"

namespace game {

void transformFace::OnFrame() {
    engine::RawImage* image = Get<engine::RawImage>();
    const float dt = GetScene().Time().delta;
    engine::Rect uv = image->UvRect();
    uv.x += ValueX * dt;
    uv.y += ValueY * dt;
    image->SetUvRect(uv);
}

}  // namespace game
