// What the software output's own pixel loops (span_image, blend_fill) share:
// the pixel layout they write and whether the processor runs their
// eight-pixels-at-a-time forms.
#pragma once

#include <SDL.h>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#define HF_PIXELS_AVX2 1
#endif

namespace engine {

// 32-bit RGB in the usual byte order (red on top), with or without alpha.
inline bool IsRgb32(const SDL_PixelFormat& f) {
    return f.BytesPerPixel == 4 && f.Rmask == 0x00ff0000u && f.Gmask == 0x0000ff00u &&
           f.Bmask == 0x000000ffu && (f.Amask == 0 || f.Amask == 0xff000000u);
}

// Whether every pixel of an ARGB8888 surface is at full alpha.
inline bool IsOpaque(const SDL_Surface& s) {
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

inline bool HasAvx2() {
#ifdef HF_PIXELS_AVX2
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace engine
