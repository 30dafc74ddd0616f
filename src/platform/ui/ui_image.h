// Images of the UI: a sprite (or a plain colour) in a rectangle, optionally
// partly filled (health bars, cooldown dials) or nine-sliced (panels); and
// raw images showing part of a texture by a uv rectangle (scrolling backdrops).
#pragma once

#include <cstdint>

#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_graphic.h"

namespace engine {

// An animator on the same object without a SpriteRenderer flips its sprite
// (animated icons).
class Image : public Graphic, public AnimationTarget {
    HF_COMPONENT(Image)
public:
    // How much of the image is shown; None draws it whole. Values in scene
    // files: 0 None, 1 Horizontal, 2 Vertical, 3 Radial360.
    enum class Fill : int32_t { None, Horizontal, Vertical, Radial360 };

    Ref<engine::Sprite> sprite;  // empty: a plain rectangle of `color`
    Fill fillMethod = Fill::None;
    // Horizontal: Left or Right; Vertical: Bottom or Top; radial: the side
    // the sweep starts from. In scene files 0 Left, 1 Right, 2 Bottom, 3 Top.
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    bool preserveAspect = false;  // fit the sprite's shape inside the rectangle
    bool sliced = false;          // nine-slice by the sprite's borders

    void Fields(FieldVisitor& f) override;

    engine::Sprite* Sprite() const { return sprite.Get(); }
    void SetSprite(engine::Sprite* s) { sprite = s; }
    void ShowAnimationFrame(const Ref<engine::Sprite>& frame) override { sprite = frame; }

    // Always within 0..1: a setter clamps (NaN counts as 0), and so does the
    // read of a value that came in from a scene file. Exact comparisons with
    // 0 and 1 after setting out-of-range values are meant to hold.
    float FillAmount() const { return ClampFill(fillAmount_); }
    void SetFillAmount(float amount) { fillAmount_ = ClampFill(amount); }
    static float ClampFill(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

    // Where the sprite lands inside `rect`, keeping its shape if asked.
    Rect DrawRect(const Rect& rect) const;
    void Draw(Painter& painter, const Rect& rect, float scale) override;

private:
    float fillAmount_ = 1.0f;
};

class RawImage : public Graphic {
    HF_COMPONENT(RawImage)
public:
    Ref<engine::Texture> texture;  // drawn when set
    Ref<engine::Sprite> sprite;    // otherwise this; neither: a plain rectangle
    // 0..1 across the texture, origin bottom-left, y up. Outside 0..1 the
    // texture repeats: scrolling a backdrop is moving uvRect.x or .y.
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Fields(FieldVisitor& f) override;

    Rect UvRect() const { return uvRect; }
    void SetUvRect(const Rect& uv) { uvRect = uv; }

    void Draw(Painter& painter, const Rect& rect, float scale) override;
};

}  // namespace engine
