/*
 * Keeps the one shared canvas size, falling back to the reference unless both sides are positive.
 */
#include "platform/render/canvas.h"

namespace engine {

namespace {
Vec2& Current() {
    static Vec2 size = kCanvasSize;
    return size;
}
}  // namespace

Vec2 CanvasSize() {
    return Current();
}
void SetCanvasSize(Vec2 size) {
    Current() = size.x > 0.0f && size.y > 0.0f ? size : kCanvasSize;
}

}  // namespace engine
