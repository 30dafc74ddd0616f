// The game's drawing surface: a portrait reference canvas of 1080x1920
// pixels (origin top-left, y down), scaled to fit the window and letterboxed.
// UI layout, pointer positions and the Painter all work in canvas pixels.
#pragma once

#include <algorithm>

#include "platform/math.h"

namespace engine {

inline constexpr Vec2 kCanvasSize{1080.0f, 1920.0f};

// An axis-aligned rectangle, top-left corner plus size (y grows downwards).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr bool operator==(const Rect&) const = default;

    constexpr float Left() const { return x; }
    constexpr float Top() const { return y; }
    constexpr float Right() const { return x + width; }
    constexpr float Bottom() const { return y + height; }
    constexpr Vec2 Position() const { return {x, y}; }
    constexpr Vec2 Size() const { return {width, height}; }
    constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Empty() const { return width <= 0.0f || height <= 0.0f; }
    // Half-open on the far edges, so neighbouring rectangles never both contain a point.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    constexpr bool Overlaps(const Rect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
    // The overlap of two rectangles; empty (zero size) when they do not meet.
    constexpr Rect Intersect(const Rect& o) const {
        const float l = std::max(x, o.x), t = std::max(y, o.y);
        const float r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{l, t, 0.0f, 0.0f};
    }
    static constexpr Rect FromEdges(float left, float top, float right, float bottom) {
        return {left, top, right - left, bottom - top};
    }
};

// How canvas pixels map onto a target (window or drawable pixels): uniform
// scale plus an offset that centres the canvas, leaving black bars.
struct CanvasMapping {
    float scale = 1.0f;
    Vec2 offset;                // top-left of the canvas in target pixels
    Vec2 canvas = kCanvasSize;  // canvas size in canvas pixels
    Vec2 target = kCanvasSize;  // target size in its own pixels

    // The largest scale at which the whole canvas fits the target.
    static CanvasMapping Fit(Vec2 target, Vec2 canvas = kCanvasSize) {
        CanvasMapping m;
        m.canvas = canvas;
        m.target = target;
        if (canvas.x <= 0.0f || canvas.y <= 0.0f || target.x <= 0.0f || target.y <= 0.0f) return m;
        m.scale = std::min(target.x / canvas.x, target.y / canvas.y);
        m.offset = {(target.x - canvas.x * m.scale) * 0.5f, (target.y - canvas.y * m.scale) * 0.5f};
        return m;
    }

    Vec2 ToCanvas(Vec2 targetPoint) const { return (targetPoint - offset) / scale; }
    Vec2 ToWindow(Vec2 canvasPoint) const { return canvasPoint * scale + offset; }
    Rect ToCanvas(const Rect& r) const {
        const Vec2 p = ToCanvas(r.Position());
        return {p.x, p.y, r.width / scale, r.height / scale};
    }
    Rect ToWindow(const Rect& r) const {
        const Vec2 p = ToWindow(r.Position());
        return {p.x, p.y, r.width * scale, r.height * scale};
    }
    // The canvas area in target pixels (everything else is letterbox).
    Rect Viewport() const { return {offset.x, offset.y, canvas.x * scale, canvas.y * scale}; }
    bool InCanvas(Vec2 targetPoint) const { return Viewport().Contains(targetPoint); }
};

}  // namespace engine
