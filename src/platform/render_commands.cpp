/*
 * Appends fills and clips to one ordered command list and hashes it, so that frames or stretches
 * of them can be compared by a single number.
 */
#include "platform/render_commands.h"

namespace engine {

void CommandList::Fill(SDL_FRect r, Color color) {
    if (color.a <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return;
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Fill;
    cmd.dst = r;
    cmd.color = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    commands.push_back(cmd);
}

// An empty rectangle is recorded too, unlike in Fill: dropping it would leave the previous clip in
// force for what follows.
void CommandList::Clip(SDL_Rect r) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Clip;
    cmd.clip = r;
    commands.push_back(cmd);
}

uint64_t CommandList::Key(const DrawCommand& c) const {
    Hasher h;
    h.Add(c.kind), h.Add(c.texture);
    h.Add(c.src.x), h.Add(c.src.y), h.Add(c.src.w), h.Add(c.src.h);
    h.Add(c.dst.x), h.Add(c.dst.y), h.Add(c.dst.w), h.Add(c.dst.h);
    h.Add(c.angle), h.Add(c.center.x), h.Add(c.center.y);
    h.Add(c.color.r), h.Add(c.color.g), h.Add(c.color.b), h.Add(c.color.a), h.Add(c.blend);
    h.Add(c.clip.x), h.Add(c.clip.y), h.Add(c.clip.w), h.Add(c.clip.h);
    // Vertices go in by value and their offset does not, so the same triangle stored at 0 or at 30
    // gives the same key.
    for (uint32_t v = c.first; v < c.first + c.count; ++v) {
        const SDL_Vertex& p = vertices[v];
        h.Add(p.position.x), h.Add(p.position.y), h.Add(p.tex_coord.x), h.Add(p.tex_coord.y);
        h.Add(p.color.r), h.Add(p.color.g), h.Add(p.color.b), h.Add(p.color.a);
    }
    return h.h;
}

uint64_t CommandList::Fingerprint(const CanvasMapping& m, uint64_t generation) const {
    Hasher h;
    h.Add(m.scale);
    h.Add(m.target.x);
    h.Add(m.target.y);
    h.Add(generation);
    for (const DrawCommand& c : commands) h.Add(Key(c));
    return h.h;
}

// An end past the list is cut to its size. A clip set before begin does not show in the result.
uint64_t CommandList::Fingerprint(size_t begin, size_t end) const {
    Hasher h;
    for (size_t i = begin; i < end && i < commands.size(); ++i) h.Add(Key(commands[i]));
    return h.h;
}

}  // namespace engine
