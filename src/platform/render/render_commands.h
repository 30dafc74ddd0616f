// A frame as a list of drawing commands in output pixels, recorded first and
// played to SDL afterwards. A command's key (a hash of everything it draws)
// is what tells an unchanged frame, or the parts of one that changed.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/canvas.h"

namespace engine {

// Mixes each value added into 64 bits, eight bytes at a time: thousands of
// commands are hashed every frame, so a byte at a time costs too much.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
        for (size_t at = 0; at < sizeof(T); at += 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + at, std::min<size_t>(8, sizeof(T) - at));
            h = (h ^ word) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
    }
};

inline Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

struct DrawCommand {
    enum class Kind : uint8_t { Copy, CopyEx, Fill, Geometry, Clip };
    Kind kind = Kind::Copy;
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    float angle = 0.0f;   // clockwise, SDL's way
    SDL_FPoint center{};  // relative to dst
    SDL_Color color{255, 255, 255, 255};
    bool blend = true;   // false for opaque pixels at full alpha: a plain copy
    uint32_t first = 0;  // geometry: vertices
    uint32_t count = 0;
    SDL_Rect clip{};  // clip: the rectangle, in output pixels
};

struct CommandList {
    std::vector<DrawCommand> commands;
    std::vector<SDL_Vertex> vertices;

    void Clear() {
        commands.clear();
        vertices.clear();
    }
    void Fill(SDL_FRect r, Color color);
    void Clip(SDL_Rect r);

    // Everything command `c` draws (its vertices included), as one hash.
    uint64_t Key(const DrawCommand& c) const;
    // The whole frame's fingerprint (equal fingerprints, equal pictures;
    // `generation` changes whenever a texture the commands may point at
    // changes) and that of its first `worldEnd` commands, each command
    // hashed once.
    struct Fingerprints {
        uint64_t frame = 0, world = 0;
    };
    Fingerprints Fingerprint(const CanvasMapping& m, uint64_t generation, size_t worldEnd) const;
};

}  // namespace engine
