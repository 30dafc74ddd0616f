// Draws a sprite at its object's place in the world. Its size in world units
// is the sprite's pixel size over its pixels per unit, times the object's
// world scale; it turns with the object's world rotation about the sprite's pivot.
#pragma once

#include <climits>
#include <compare>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/assets.h"

namespace engine {

class SpriteRenderer : public Component {
    HF_COMPONENT(SpriteRenderer)
public:
    SpriteRenderer();
    ~SpriteRenderer() override;
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;

    Ref<Sprite> sprite;
    Color color = Color::White();  // multiplies the sprite's pixels
    bool flipX = false;
    bool flipY = false;
    // Draw order: lower layers first; within a layer lower orders first;
    // ties in creation order.
    int32_t sortingLayer = 0;
    int32_t orderInLayer = 0;

    void Fields(FieldVisitor& f) override {
        f("sprite", sprite);
        f("color", color);
        f("flipX", flipX);
        f("flipY", flipY);
        f("sortingLayer", sortingLayer);
        f("orderInLayer", orderInLayer);
    }

    // World-space corners of the drawn sprite, (bottom-left, bottom-right,
    // top-right, top-left); all at the object's position without a sprite.
    struct Quad {
        Vec2 corners[4];
    };
    Quad WorldQuad() const;

    // The sprite renderers between their enable and disable hooks (enabled,
    // on an active object of a running scene), of every scene, in no order:
    // the renderer draws from this list instead of looking through every
    // component of the scene on each frame.
    static const std::vector<SpriteRenderer*>& Shown();
    // Counts up as sprite renderers are made, so it gives their creation order.
    uint64_t CreationStamp() const { return stamp_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Hide();

    uint64_t stamp_ = 0;
    int64_t shownAt_ = -1;  // place in Shown(), -1 when not there
};

// A sprite renderer's place in the draw order: layer, then order in layer,
// then creation order. Taken once per sprite, it compares without going back
// to the sprite (thousands of them, all over memory).
struct DrawOrder {
    int64_t key = 0;     // layer and order in layer as one number that sorts the same way
    uint64_t stamp = 0;  // CreationStamp()
    auto operator<=>(const DrawOrder&) const = default;
};
inline DrawOrder DrawOrderOf(const SpriteRenderer& s) {
    return {static_cast<int64_t>(s.sortingLayer) * (int64_t{1} << 32) + (int64_t{s.orderInLayer} - INT32_MIN),
            s.CreationStamp()};
}
// Sorts a set of sprite renderers into their draw order.
void SortForDrawing(std::vector<const SpriteRenderer*>& list);

}  // namespace engine
