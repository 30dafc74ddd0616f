/*
 * Blends one row through a function pointer: BlendBakedRow asks blendRow for the chosen loop,
 * either the plain one or the AVX2 one where it is built. The wide loop takes whole groups of
 * eight and hands the rest of the row to the plain loop. Both round down at the same points, so a
 * switch by SetWideBakedRows leaves the pixels the same.
 */
#include "platform/render/baked_rows.h"

#include "platform/render/pixel_loops.h"

namespace engine {

namespace {

// Colour must not exceed its alpha, and its top byte must be 0: then each sum stays within 255 and
// can't carry into the next channel. With alpha 128, colour 64 and a row value of 200, k is 127,
// 127 * 200 / 255 gives 99, and the result is 163.
void BlendPlain(uint32_t* row, const uint32_t* colour, const uint8_t* alpha, int n, bool alphaOut) {
    for (int x = 0; x < n; ++x) {
        const uint32_t sa = alpha[x];
        if (!sa) continue;
        const uint32_t p = row[x], s = colour[x], k = 255 - sa;
        const uint32_t r = (s >> 16) + k * ((p >> 16) & 0xFF) / 255;
        const uint32_t g = ((s >> 8) & 0xFF) + k * ((p >> 8) & 0xFF) / 255;
        const uint32_t b = (s & 0xFF) + k * (p & 0xFF) / 255;
        const uint32_t a = alphaOut ? sa + k * (p >> 24) / 255 : 0;
        row[x] = a << 24 | r << 16 | g << 8 | b;
    }
}

#ifdef HF_PIXELS_AVX2
// x / 255 for 0 <= x <= 65535, exactly: (x * 32897) >> 23.
__attribute__((target("avx2"))) inline __m256i Div255(__m256i x) {
    // The product can pass 2^31 near the top of the range, so the shift has to be the unsigned
    // one.
    return _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(32897)), 23);
}

__attribute__((target("avx2"))) void BlendAvx2(uint32_t* row, const uint32_t* colour, const uint8_t* alpha,
                                               int n, bool alphaOut) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sa = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + x)));
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + x));
        const __m256i k = _mm256_sub_epi32(byte, sa);
        const __m256i pr = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
        const __m256i pg = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte);
        const __m256i pb = _mm256_and_si256(p, byte);
        const __m256i r = _mm256_add_epi32(_mm256_srli_epi32(s, 16), Div255(_mm256_mullo_epi32(k, pr)));
        const __m256i g = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(s, 8), byte),
                                           Div255(_mm256_mullo_epi32(k, pg)));
        const __m256i b = _mm256_add_epi32(_mm256_and_si256(s, byte), Div255(_mm256_mullo_epi32(k, pb)));
        const __m256i a = alphaOut
                              ? _mm256_add_epi32(sa, Div255(_mm256_mullo_epi32(k, _mm256_srli_epi32(p, 24))))
                              : _mm256_setzero_si256();
        __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                                      _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        // Clear pixels keep what is there.
        const __m256i clear = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
        // Needed because the sums above would still add the colour at alpha 0, and would zero the
        // top byte when alphaOut is false.
        out = _mm256_blendv_epi8(out, p, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), out);
    }
    // Zero to seven pixels are left: a row of 19 takes two wide rounds and leaves 3.
    BlendPlain(row + x, colour + x, alpha + x, n - x, alphaOut);
}
#endif

using BakedRow = void (*)(uint32_t*, const uint32_t*, const uint8_t*, int, bool);
PixelLoop<BakedRow> blendRow{BlendPlain, HF_AVX2_OR(BlendAvx2, BlendPlain)};

}  // namespace

void SetWideBakedRows(bool wide) {
    blendRow.SetWide(wide);
}

void BlendBakedRow(uint32_t* row, const uint32_t* colour, const uint8_t* alpha, int n, bool alphaOut) {
    if (n <= 0) return;
    blendRow.Chosen()(row, colour, alpha, n, alphaOut);
}

}  // namespace engine
