/*
 * Records fills and clips into a frame's command list, and hashes recorded commands so that the
 * renderer can tell whether a frame, or its world part, differs from the last.
 */
#include "platform/render/render_commands.h"

namespace engine {

// Hashed whole: padding bytes would make equal values hash apart.
static_assert(sizeof(SDL_Rect) == 4 * sizeof(int) && sizeof(SDL_FRect) == 4 * sizeof(float));
static_assert(sizeof(SDL_FPoint) == 2 * sizeof(float) && sizeof(SDL_Color) == 4);
static_assert(sizeof(SDL_Vertex) == 2 * sizeof(SDL_FPoint) + sizeof(SDL_Color));

void CommandList::Fill(SDL_FRect r, Color color) {
    // An invisible or empty fill leaves no command, so it neither shifts later indices nor alters
    // the fingerprint.
    if (color.a <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Fill;
    cmd.dst = r;
    cmd.color = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    commands.push_back(cmd);
}

// Recorded even when empty, since it governs the commands after it until the next clip.
void CommandList::Clip(SDL_Rect r) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Clip;
    cmd.clip = r;
    commands.push_back(cmd);
}

uint64_t CommandList::Key(const DrawCommand& c) const {
    // Whole SDL structs where they have no padding: fewer, wider steps.
    Hasher h;
    h.Add(c.kind), h.Add(c.blend), h.Add(c.texture);
    h.Add(c.src), h.Add(c.dst), h.Add(c.angle), h.Add(c.center), h.Add(c.color), h.Add(c.clip);
    // `first` itself is left out: the same vertices stored at another offset give the same key.
    for (uint32_t v = c.first; v < c.first + c.count; ++v) h.Add(vertices[v]);
    return h.h;
}

CommandList::Fingerprints CommandList::Fingerprint(const CanvasMapping& m, uint64_t generation,
                                                   size_t worldEnd) const {
    Hasher frame, world;
    frame.Add(m.scale);
    frame.Add(m.target.x);
    frame.Add(m.target.y);
    // Keys hold only the texture's pointer, which stays equal when its pixels change.
    frame.Add(generation);
    for (size_t i = 0; i < commands.size(); ++i) {
        const uint64_t key = Key(commands[i]);
        frame.Add(key);
        // With `worldEnd` 3, commands 0 to 2 enter both hashes and later ones only `frame`.
        if (i < worldEnd) world.Add(key);
    }
    return {frame.h, world.h};
}

}  // namespace engine
