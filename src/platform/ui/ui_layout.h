// UI layout: a Canvas marks the root of a UI tree; RectTransforms place the
// rectangles of the objects below it.
//
// Two coordinate systems:
//   - Layout values (anchors, pivot, anchoredPosition, sizeDelta) have y UP:
//     anchor (0, 0) is the parent's bottom-left corner, (1, 1) its top-right,
//     a positive anchoredPosition.y moves up. Units are the canvas's
//     reference pixels.
//   - Results (CanvasRect, CanvasPivot, pointer positions, drawing) are in
//     canvas pixels: the renderer's canvas (CanvasSize()), origin top-left, y down.
// With a Canvas whose reference resolution is 1080x1920 (the usual case) a
// layout unit is a canvas pixel, only y is flipped, and the root rectangle
// grows along the canvas's longer side.
//
// The object's local scale scales its rectangle about its pivot, and with it
// everything below. Rotation and the object's position do not take part in
// layout. An object without a RectTransform inside a UI tree passes its
// parent's rectangle on to its children unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/canvas.h"

namespace engine {

class SceneObject;

// The root of a UI tree. Its rectangle is the whole canvas, whatever its
// RectTransform says. When the reference resolution differs from the canvas
// size the layout is scaled uniformly so the reference area just fits, and
// the layout area grows along the other axis to cover the canvas.
class Canvas : public Component {
    HF_COMPONENT(Canvas)
public:
    Vec2 referenceResolution = kCanvasSize;  ///< canvas pixels
    int32_t sortOrder = 0;                   // higher draws later, on top, and gets the pointer first

    void Fields(FieldVisitor& f) override {
        f("referenceResolution", referenceResolution);
        f("sortOrder", sortOrder);
    }

    // Canvas pixels per layout unit.
    float ScaleFactor() const;
    // The root rectangle's size in layout units.
    Vec2 LayoutSize() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// Clips what the object's descendants draw, and where they can be pressed,
// to the object's rectangle.
class RectMask : public Component {
    HF_COMPONENT(RectMask)
};

// A layout frame: a box in layout units (y up) and the map from those units
// to canvas pixels (scale per axis, then offset; the y scale is negative).
struct UiLayout {
    Vec2 min;  // bottom-left
    Vec2 max;  // top-right
    Vec2 scale{1.0f, -1.0f};
    Vec2 offset{0.0f, kCanvasSize.y};

    Vec2 ToCanvas(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
    Vec2 FromCanvas(Vec2 c) const;
    Vec2 Size() const { return max - min; }
    Rect CanvasRect() const;

    // A whole canvas (or the default frame of a UI object outside any canvas).
    static UiLayout Root(const Canvas* canvas);
};

class RectTransform : public Component {
    HF_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;           ///< canvas pixels: of the pivot, from the anchors' reference point
    Vec2 sizeDelta{100.0f, 100.0f};  ///< canvas pixels: the size beyond the anchors' span

    void Fields(FieldVisitor& f) override {
        f("anchorMin", anchorMin);
        f("anchorMax", anchorMax);
        f("pivot", pivot);
        f("anchoredPosition", anchoredPosition);
        f("sizeDelta", sizeDelta);
    }

    // Stretches over the whole parent (anchors 0..1, no size delta).
    void Stretch();

    // The rectangle in canvas pixels.
    Rect CanvasRect() const;
    // The pivot in canvas pixels.
    Vec2 CanvasPivot() const;
    bool Contains(Vec2 canvasPoint) const { return CanvasRect().Contains(canvasPoint); }

    // The rectangle's size in layout units (before any scale).
    Vec2 Size() const;
    // Sets sizeDelta so the rectangle gets this size with the current anchors.
    void SetSize(Vec2 size);

    // Moves the object (through anchoredPosition) so its pivot lands on a canvas point.
    void SetCanvasPosition(Vec2 canvasPoint);
    // Moves the object by a distance in canvas pixels.
    void MoveByCanvasPixels(Vec2 delta);
    // A canvas point in this rectangle's own units: y up, origin at the pivot.
    Vec2 CanvasToLocal(Vec2 canvasPoint) const;

    // The canvas at the root of this object's UI tree, if any.
    Canvas* RootCanvas() const;

    // The layout frame of any object: its own box, or what it passes on.
    static UiLayout LayoutOf(const SceneObject& object);
    // The frame of `child` from its parent's frame.
    static UiLayout ChildLayout(const UiLayout& parent, const SceneObject& child);
    // The same for a child already known to sit under a canvas (so it is no
    // root of a UI tree): a walk down a canvas's tree need not look up.
    static UiLayout NestedLayout(const UiLayout& parent, const SceneObject& child);
    static Canvas* RootCanvasOf(const SceneObject& object);
    // Is this the root of a UI tree (a Canvas with no Canvas above it)?
    static bool IsRootCanvas(const SceneObject& object);

private:
    UiLayout ParentLayout() const;
};

}  // namespace engine
