/*
 * Keeps the list of sprite renderers that are switched on, works out where a sprite's corners fall
 * in the world, and sorts renderers for drawing. The list and shownAt_ must agree: OnEnable
 * appends and notes the place, Hide fills the gap with the last entry. That shuffles the list, so
 * SortForDrawing takes its order from DrawOrderOf alone.
 */
#include "platform/render/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/scene_object.h"

namespace engine {

namespace {
std::vector<SpriteRenderer*> shown;
uint64_t stamps = 0;
}  // namespace

SpriteRenderer::SpriteRenderer() : stamp_(++stamps) {}

SpriteRenderer::~SpriteRenderer() {
    Hide();  // torn down without its disable hook (a scene cleared at exit)
}

const std::vector<SpriteRenderer*>& SpriteRenderer::Shown() {
    return shown;
}

void SpriteRenderer::OnEnable() {
    if (shownAt_ >= 0) return;
    shownAt_ = static_cast<int64_t>(shown.size());
    shown.push_back(this);
}

void SpriteRenderer::OnDisable() {
    Hide();
}

void SpriteRenderer::Hide() {
    if (shownAt_ < 0) return;
    // The last one takes this one's place.
    SpriteRenderer* last = shown.back();
    shown[static_cast<size_t>(shownAt_)] = last;
    // With A, B, C shown, hiding A leaves C, B with C at place 0. Hiding the last one writes it
    // over itself, so shownAt_ becomes -1 only after this.
    last->shownAt_ = shownAt_;
    shown.pop_back();
    shownAt_ = -1;
}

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
    // A 2 by 1 sprite with pivot (0.5, 0) gets offsets (-1, 0), (1, 0), (1, 1), (-1, 1) before
    // turning.
    const Vec2 local[4] = {
        {-pivot.x, -pivot.y}, {1 - pivot.x, -pivot.y}, {1 - pivot.x, 1 - pivot.y}, {-pivot.x, 1 - pivot.y}};
    for (int i = 0; i < 4; ++i) q.corners[i] = at + Rotate({local[i].x * sx, local[i].y * sy}, rotation);
    return q;
}

void SortForDrawing(std::vector<const SpriteRenderer*>& list) {
    struct Keyed {
        DrawOrder order;
        const SpriteRenderer* sprite;
    };
    static thread_local std::vector<Keyed> keyed;
    keyed.clear();
    keyed.reserve(list.size());
    for (const SpriteRenderer* s : list) keyed.push_back({DrawOrderOf(*s), s});
    // Creation stamps differ, so no two renderers tie and an unstable sort will do.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.order < b.order; });
    for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].sprite;
}

}  // namespace engine
