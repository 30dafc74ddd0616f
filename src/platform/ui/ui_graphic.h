// The base of everything the UI draws (images, raw images, text). A graphic
// fills its object's RectTransform rectangle; with raycastTarget on it also
// takes the pointer: presses on it go to the nearest pointer handler on its
// object or above, and it blocks what is behind it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/canvas.h"

namespace engine {

class Painter;

class Graphic : public Component {
public:
    engine::Color color = engine::Color::White();
    bool raycastTarget = true;

    engine::Color Color() const { return color; }
    void SetColor(engine::Color c) { color = c; }

    // A multiplier owned by whoever styles the graphic (a button's state
    // colours), so game code keeps its own `color`.
    engine::Color Tint() const { return tint_; }
    void SetTint(engine::Color t) { tint_ = t; }
    engine::Color DrawColor() const {
        return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    }

    // Draws into `rect` (canvas pixels); `scale` is canvas pixels per layout
    // unit there (sizes given in layout units, like a font size, follow it).
    virtual void Draw(Painter& painter, const Rect& rect, float scale) = 0;

private:
    engine::Color tint_ = engine::Color::White();
};

}  // namespace engine
