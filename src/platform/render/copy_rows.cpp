#include "platform/render/copy_rows.h"

#include <algorithm>

#include "platform/render/pixel_loops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

bool rowCopies = true;

// A row of pixels with only the bits of `keep`, four pixels at a time where
// the processor can (for these short rows that beats memcpy too).
void CopyRow(Uint32* out, const Uint32* in, int n, Uint32 keep) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i bits = _mm_set1_epi32(static_cast<int>(keep));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), bits));
#endif
    for (; i < n; ++i) out[i] = in[i] & keep;
}

// SDL blends a pixel's alpha byte as a fourth colour whose source value is 255.
void BlendRowPlain(Uint32* out, const Uint32* in, int n) {
    for (int i = 0; i < n; ++i) {
        const Uint32 s = in[i], a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            out[i] = s;
            continue;
        }
        const Uint32 d = out[i];
        Uint32 blended = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const Uint32 sc = shift == 24 ? 255 : (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            blended |= (((sc * a) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
        }
        out[i] = blended;
    }
}

#ifdef HF_PIXELS_AVX2
// Four pixels widened to 16 bits a byte: s * a / 256 + d * (255 - a) / 256,
// the source's alpha words taken as 255.
__attribute__((target("avx2"))) inline __m256i BlendWords(__m256i s, __m256i d) {
    const __m256i sourceAlpha = _mm256_set1_epi64x(0x00FF000000000000LL);  // the fourth word of each pixel
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);  // each pixel's alpha
    const __m256i k = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_or_si256(s, sourceAlpha), a), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, k), 8));
}

__attribute__((target("avx2"))) void BlendRowAvx2(Uint32* out, const Uint32* in, int n) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i alpha = _mm256_and_si256(s, full);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero), opaque = _mm256_cmpeq_epi32(alpha, full);
        if (_mm256_movemask_epi8(clear) == -1) continue;  // nothing to draw here
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        const __m256i lo = BlendWords(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = BlendWords(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        __m256i blended = _mm256_packus_epi16(lo, hi);
        blended = _mm256_blendv_epi8(blended, s, opaque);
        blended = _mm256_blendv_epi8(blended, d, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), blended);
    }
    BlendRowPlain(out + i, in + i, n - i);
}
#endif

// Where a 1:1 copy lands, as SDL_BlitSurface places it: the part is cut to
// the image, then the destination to the clip and the surface, each cut
// moving the other. False when nothing shows.
struct Placement {
    int sx, sy;          // the first source pixel drawn
    int x0, y0, x1, y1;  // the destination pixels drawn, [x0, x1) x [y0, y1)
};
bool Place(const RowPixels& from, const SDL_Rect& src, const SDL_Surface& dst, int x, int y,
           const SDL_Rect& clip, Placement& p) {
    int sx = src.x, sy = src.y, w = src.w, h = src.h;
    if (sx < 0) w += sx, x -= sx, sx = 0;
    if (sy < 0) h += sy, y -= sy, sy = 0;
    w = std::min(w, from.width - sx);
    h = std::min(h, from.height - sy);
    const SDL_Rect bounds{0, 0, dst.w, dst.h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&clip, &bounds, &area)) return false;
    p.x0 = std::max(x, area.x), p.y0 = std::max(y, area.y);
    p.x1 = std::min(x + w, area.x + area.w), p.y1 = std::min(y + h, area.y + area.h);
    p.sx = sx + p.x0 - x, p.sy = sy + p.y0 - y;
    return p.x1 > p.x0 && p.y1 > p.y0;
}

template <class RowLoop>
bool ForEachRow(const RowPixels& from, const SDL_Rect& src, SDL_Surface& dst, int x, int y,
                const SDL_Rect& clip, RowLoop row) {
    if (!CanCopyRowsOnto(*dst.format) || !from.pixels) return false;
    Placement p{};
    if (!Place(from, src, dst, x, y, clip, p)) return true;
    for (int at = p.y0; at < p.y1; ++at) {
        const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from.pixels) +
                                                         (p.sy + at - p.y0) * from.pitch) +
                         p.sx;
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst.pixels) + at * dst.pitch) + p.x0;
        row(out, in, p.x1 - p.x0);
    }
    return true;
}

using BlendRow = void (*)(Uint32*, const Uint32*, int);
PixelLoop<BlendRow> blendRow{BlendRowPlain, HF_AVX2_OR(BlendRowAvx2, BlendRowPlain)};

}  // namespace

void SetRowCopies(bool on) {
    rowCopies = on;
}

bool RowCopies() {
    return rowCopies;
}

void SetWideRowBlending(bool wide) {
    blendRow.SetWide(wide);
}

bool CanCopyRowsOnto(const SDL_PixelFormat& format) {
    return IsRgb32(format);
}

bool CopyOpaqueRows(const RowPixels& from, const SDL_Rect& src, SDL_Surface& dst, int x, int y,
                    const SDL_Rect& clip) {
    // Without alpha bits SDL keeps only the colour of each pixel.
    const Uint32 keep = dst.format->Amask ? 0xFFFFFFFFu : 0x00FFFFFFu;
    return ForEachRow(from, src, dst, x, y, clip,
                      [keep](Uint32* out, const Uint32* in, int n) { CopyRow(out, in, n, keep); });
}

bool BlendRows(const RowPixels& from, const SDL_Rect& src, SDL_Surface& dst, int x, int y,
               const SDL_Rect& clip) {
    return ForEachRow(from, src, dst, x, y, clip, blendRow.Chosen());
}

}  // namespace engine
