/*
 * Fills a rectangle by working out the colour's share once, as a Tint, and then running one row
 * loop over the part inside both clip and surface. The destination is scaled by keep and the
 * ready-made add is put on top, so no pixel needs the colour's alpha again. The AVX2 loop gives
 * the same values as the plain one and leaves it the end of each row.
 */
#include "platform/render/blend_fill.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/pixel_loops.h"

namespace engine {

namespace {

// SDL's blended fill, channel by channel: the destination times (255 - a),
// divided by 255 and rounded down, plus the colour premultiplied by a.
struct Tint {
    uint32_t keep = 0;       // 255 - a
    uint32_t add[4] = {};    // b, g, r, a of the colour, premultiplied
    uint32_t alphaMask = 0;  // 0 when the destination has no alpha (SDL writes none)
};

// The scaled destination is at most 255 - a and the added part at most a, so a channel can't pass
// 255 and spill into its neighbour. With a = 128, colour 200 and destination 50: add is 100, 127 *
// 50 / 255 is 24, and 124 is written.
void FillRowPlain(uint32_t* row, int n, const Tint& t) {
    for (int i = 0; i < n; ++i) {
        const uint32_t d = row[i];
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t v = (d >> (8 * c)) & 0xffu;
            out |= (t.keep * v / 255 + t.add[c]) << (8 * c);
        }
        row[i] = out & (0x00ffffffu | t.alphaMask);
    }
}

#ifdef HF_PIXELS_AVX2
__attribute__((target("avx2"))) void FillRowAvx2(uint32_t* row, int n, const Tint& t) {
    const __m256i keep = _mm256_set1_epi16(static_cast<short>(t.keep));
    // The words lie in the order b, g, r, a, matching a pixel's bytes once they are widened.
    const __m256i add =
        _mm256_set1_epi64x(static_cast<long long>((uint64_t{t.add[0]}) | (uint64_t{t.add[1]} << 16) |
                                                  (uint64_t{t.add[2]} << 32) | (uint64_t{t.add[3]} << 48)));
    // The constant is negative as a short, so the high half must come from the unsigned multiply;
    // that drops 16 bits and the later shift the other 7.
    const __m256i magic = _mm256_set1_epi16(static_cast<short>(0x8081));  // x / 255 = (x * 0x8081) >> 23
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(0x00ffffffu | t.alphaMask));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + i);
        const __m256i d = _mm256_loadu_si256(at);
        // Products reach at most 255 * 255 = 65025, which fits 16 unsigned bits. Unpacking and
        // packing both work within 128-bit halves, so the pixels come back in their order.
        __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep);
        __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep);
        lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(lo, magic), 7), add);
        hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(hi, magic), 7), add);
        _mm256_storeu_si256(at, _mm256_and_si256(_mm256_packus_epi16(lo, hi), mask));
    }
    FillRowPlain(row + i, n - i, t);
}
#endif

using FillRow = void (*)(uint32_t*, int, const Tint&);
PixelLoop<FillRow> fillRow{FillRowPlain, HF_AVX2_OR(FillRowAvx2, FillRowPlain)};

}  // namespace

void SetWideBlendFill(bool wide) {
    fillRow.SetWide(wide);
}

bool CanBlendFillOnto(const SDL_PixelFormat& f) {
    return IsRgb32(f);
}

// True also covers a fill that shows nothing, so false only means the format can't be handled
// here.
bool BlendFill(SDL_Surface& dst, const SDL_FRect& rect, SDL_Color color, const SDL_Rect& clip) {
    if (!dst.format || !CanBlendFillOnto(*dst.format)) return false;
    // The software renderer truncates the rectangle to whole pixels, at least one wide.
    SDL_Rect area{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
                  std::max(static_cast<int>(rect.h), 1)};
    const SDL_Rect bounds{0, 0, dst.w, dst.h};
    SDL_Rect inside;
    // Cutting to the surface as well as the clip keeps the row pointers below inside the pixels.
    if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&area, &inside, &area)) return true;
    Tint t;
    t.keep = 255u - color.a;
    t.add[0] = uint32_t{color.b} * color.a / 255;
    t.add[1] = uint32_t{color.g} * color.a / 255;
    t.add[2] = uint32_t{color.r} * color.a / 255;
    t.add[3] = color.a;
    t.alphaMask = dst.format->Amask;
    const FillRow fill = fillRow.Chosen();
    // The pitch counts bytes, so it is applied before the cast, and area.x counts pixels, so it
    // comes after.
    for (int y = area.y; y < area.y + area.h; ++y)
        fill(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.pixels) + y * dst.pitch) + area.x, area.w,
             t);
    return true;
}

}  // namespace engine
