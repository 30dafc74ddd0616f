#include "platform/render/sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"

namespace engine {

SpriteRenderer::Quad SpriteRenderer::WorldQuad() const {
    Quad q;
    const SceneObject& o = Owner();
    const Vec2 at = o.Position().xy();
    const Sprite* s = sprite.Get();
    if (!s) {
        for (Vec2& c : q.corners) c = at;
        return q;
    }
    const Vec3 scale = o.LossyScale();
    const Vec2 size = s->WorldSize();
    // Flipping mirrors about the pivot, as does a negative scale.
    const float sx = size.x * scale.x * (flipX ? -1.0f : 1.0f);
    const float sy = size.y * scale.y * (flipY ? -1.0f : 1.0f);
    const Vec2 pivot = s->Pivot();
    const float rotation = o.Rotation();
    const Vec2 local[4] = {
        {-pivot.x, -pivot.y}, {1 - pivot.x, -pivot.y}, {1 - pivot.x, 1 - pivot.y}, {-pivot.x, 1 - pivot.y}};
    for (int i = 0; i < 4; ++i) q.corners[i] = at + Rotate({local[i].x * sx, local[i].y * sy}, rotation);
    return q;
}

void SortForDrawing(std::vector<const SpriteRenderer*>& list) {
    std::stable_sort(list.begin(), list.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->orderInLayer < b->orderInLayer;
    });
}

}  // namespace engine
