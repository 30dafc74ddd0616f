// SDL surfaces for the tests of the software output's own pixel loops:
// owned, addressed pixel by pixel, and filled with seeded noise.
#pragma once

#include <SDL.h>

#include <memory>
#include <random>

namespace test {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

inline Uint32& At(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// A w x h surface of random pixels (with `orBits` set in each).
inline Surface Noise(int w, int h, Uint32 format, std::mt19937& rng, Uint32 orBits = 0) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
    std::uniform_int_distribution<Uint32> any;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) At(s.get(), x, y) = any(rng) | orBits;
    return s;
}

}  // namespace test
