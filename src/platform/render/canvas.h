// The game's drawing surface: a portrait canvas built on the 1080x1920
// reference (origin top-left, y down), scaled to fit the window. The canvas
// takes the window's shape: a taller screen makes it taller (width stays
// 1080), a wider one wider (height stays 1920), so phones from 3:4 to 9:21
// are filled edge to edge; only shapes beyond those get black bars.
// UI layout, pointer positions and the Painter all work in canvas pixels.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace engine {

inline constexpr Vec2 kCanvasSize{1080.0f, 1920.0f};  // the reference canvas
// The shapes the canvas can take (height over width); beyond them, bars.
inline constexpr float kWidestShape = 4.0f / 3.0f;    // 3:4, a tablet
inline constexpr float kTallestShape = 21.0f / 9.0f;  // 9:21

// The reference canvas stretched along one axis to the target's shape (within
// the shapes above), in whole pixels.
inline Vec2 CanvasFor(Vec2 target) {
    if (target.x <= 0.0f || target.y <= 0.0f) return kCanvasSize;
    const float shape = std::clamp(target.y / target.x, kWidestShape, kTallestShape);
    const float reference = kCanvasSize.y / kCanvasSize.x;
    if (shape >= reference) return {kCanvasSize.x, std::round(kCanvasSize.x * shape)};
    return {std::round(kCanvasSize.y / shape), kCanvasSize.y};
}

// The canvas the game lays out and draws on now: the reference until a
// renderer takes the shape of its output (Renderer sets it every frame and
// puts the reference back when it goes).
Vec2 CanvasSize();
void SetCanvasSize(Vec2 size);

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
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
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
// scale plus an offset that centres the canvas, leaving black bars where the
// canvas's shape differs from the target's.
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

    // The canvas shaped after the target (CanvasFor), fitted to it.
    static CanvasMapping Fill(Vec2 target) { return Fit(target, CanvasFor(target)); }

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
