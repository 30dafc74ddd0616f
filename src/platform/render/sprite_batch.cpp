/*
 * Turns sprite copies into triangles and finds how many neighbouring commands one geometry call
 * can draw. AppendQuad writes six vertices per copy, and GeometryRunEnd joins commands whose
 * vertex ranges follow on without a gap.
 */
#include "platform/render/sprite_batch.h"

#include <cmath>
#include <utility>

namespace engine {

void AppendQuad(std::vector<SDL_Vertex>& out, const SDL_FRect& dst, TexturePart part, SDL_Color color,
                float angleCw, SDL_FPoint center, bool flipX, bool flipY) {
    // Mirroring swaps texture shares and leaves the corners alone, so it happens within dst,
    // before the turn.
    if (flipX) std::swap(part.u0, part.u1);
    if (flipY) std::swap(part.v0, part.v1);
    SDL_FPoint corners[4] = {
        {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
    if (angleCw != 0.0f) {
        // y goes down, so this turns clockwise on the screen.
        const float radians = static_cast<float>(3.14159265358979323846 * angleCw / 180.0);
        const float s = std::sin(radians), c = std::cos(radians);
        const float cx = dst.x + center.x, cy = dst.y + center.y;
        for (SDL_FPoint& p : corners) {
            const float x = p.x - cx, y = p.y - cy;
            // At 90 degrees s is 1 and c is 0, so a corner offset of (1, 0) goes to (0, 1),
            // straight down.
            p = {x * c - y * s + cx, x * s + y * c + cy};
        }
    }
    const SDL_FPoint uv[4] = {{part.u0, part.v0}, {part.u1, part.v0}, {part.u1, part.v1}, {part.u0, part.v1}};
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({corners[i], color, uv[i]});
}

size_t GeometryRunEnd(const CommandList& list, size_t first) {
    const DrawCommand& head = list.commands[first];
    size_t end = first + 1;
    // The head's own kind is not checked, so `first` must index a geometry command. If it covers
    // vertices 0 to 5, the next must start at 6.
    uint32_t next = head.first + head.count;
    while (end < list.commands.size()) {
        const DrawCommand& c = list.commands[end];
        if (c.kind != DrawCommand::Kind::Geometry || c.texture != head.texture || c.first != next) break;
        next += c.count;
        ++end;
    }
    return end;
}

}  // namespace engine
