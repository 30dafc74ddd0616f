// What the software output's own pixel loops (span_image, blend_fill,
// copy_rows, baked_rows) share: the pixel layout they write, and the choice
// between their eight-pixels-at-a-time and one-at-a-time forms.
#pragma once

#include <SDL.h>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#define HF_PIXELS_AVX2 1
// The eight-at-a-time form of a loop where it is built, else its plain form.
#define HF_AVX2_OR(wide, plain) wide
#else
#define HF_AVX2_OR(wide, plain) plain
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

// A pixel loop in its two forms: eight pixels at a time where the processor
// runs AVX2, else one at a time (`wide` names the plain form again where
// AVX2 is not built, as in the browser: HF_AVX2_OR). Tests turn the wide
// form off to check the other one too; both forms draw the same pixels.
template <class Loop>
class PixelLoop {
public:
    PixelLoop(Loop plain, Loop wide) : plain_(plain), wide_(HasAvx2() ? wide : plain), chosen_(wide_) {}
    Loop Chosen() const { return chosen_; }
    void SetWide(bool wide) { chosen_ = wide ? wide_ : plain_; }

private:
    Loop plain_, wide_, chosen_;
};

}  // namespace engine
