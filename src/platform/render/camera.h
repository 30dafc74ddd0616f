// An orthographic 2D camera: centred on its object, showing `orthographicSize`
// world units above and below the centre over the reference canvas's height.
// A canvas stretched to a taller or wider screen keeps that scale and shows
// more of the world along its longer side; a smaller copy of the reference
// (a half-size screenshot) shows the same view. The main camera is the first
// active, enabled Camera in creation order.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/canvas.h"

namespace engine {

class Scene;

class Camera : public Component {
    HF_COMPONENT(Camera)
public:
    float orthographicSize = 5.0f;  ///< world units: half of the visible height
    Color background{0.08f, 0.09f, 0.11f, 1.0f};

    void Fields(FieldVisitor& f) override {
        f("orthographicSize", orthographicSize);
        f("background", background);
    }

    static Camera* Main(const Scene& scene);

    // Canvas pixels per world unit.
    float PixelsPerUnit(Vec2 canvas = CanvasSize()) const;
    // World (y up, centre at the camera) <-> canvas (y down, origin top-left).
    Vec2 WorldToCanvas(Vec2 world, Vec2 canvas = CanvasSize()) const;
    Vec2 CanvasToWorld(Vec2 canvasPoint, Vec2 canvas = CanvasSize()) const;
    // The visible world rectangle: x/y are the left/bottom edges, y up.
    Rect WorldView(Vec2 canvas = CanvasSize()) const;
};

}  // namespace engine
