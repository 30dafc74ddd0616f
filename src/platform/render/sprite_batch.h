// Accelerated output: copies as triangles in the frame's vertex list, so
// neighbours in the draw order that share a texture (an atlas page,
// sprite_atlas.h) go to the GPU as one geometry call. The colour and alpha
// of each copy ride on its vertices; flips and turns are in the corners.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/render/render_commands.h"

namespace engine {

// The corners of a texture's part to draw, as shares of the texture's size.
struct TexturePart {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// Appends the two triangles of a copy of `part` over `dst` (output pixels),
// turned `angleCw` degrees clockwise about `center` (relative to dst's
// corner) and mirrored as asked, as SDL's own copy would draw it.
void AppendQuad(std::vector<SDL_Vertex>& out, const SDL_FRect& dst, TexturePart part, SDL_Color color,
                float angleCw, SDL_FPoint center, bool flipX, bool flipY);

// Where the run of geometry commands that starts at `first` ends: the
// commands after it that draw from the same texture, with their vertices
// following on, are drawn by the same call.
size_t GeometryRunEnd(const CommandList& list, size_t first);

}  // namespace engine
