#include "platform/render/opaque_rows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/pixel_loops.h"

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
}  // namespace

void SetOpaqueRowCopies(bool on) {
    rowCopies = on;
}

bool OpaqueRowCopies() {
    return rowCopies;
}

bool CanCopyOpaqueRowsOnto(const SDL_PixelFormat& format) {
    return IsRgb32(format);
}

bool CopyOpaqueRows(const OpaquePixels& from, const SDL_Rect& src, SDL_Surface& dst, int x, int y,
                    const SDL_Rect& clip) {
    if (!CanCopyOpaqueRowsOnto(*dst.format) || !from.pixels) return false;
    // As SDL_BlitSurface: the part is cut to the image, then the
    // destination to the clip and the surface, each cut moving the other.
    int sx = src.x, sy = src.y, w = src.w, h = src.h;
    if (sx < 0) w += sx, x -= sx, sx = 0;
    if (sy < 0) h += sy, y -= sy, sy = 0;
    w = std::min(w, from.width - sx);
    h = std::min(h, from.height - sy);
    SDL_Rect bounds{0, 0, dst.w, dst.h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&clip, &bounds, &area)) return true;
    const int x0 = std::max(x, area.x), y0 = std::max(y, area.y);
    const int x1 = std::min(x + w, area.x + area.w), y1 = std::min(y + h, area.y + area.h);
    if (x1 <= x0 || y1 <= y0) return true;
    const int n = x1 - x0;
    // Without alpha bits SDL keeps only the colour of each pixel.
    const Uint32 keep = dst.format->Amask ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (int row = y0; row < y1; ++row) {
        const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from.pixels) +
                                                         (sy + row - y) * from.pitch) +
                         (sx + x0 - x);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst.pixels) + row * dst.pitch) + x0;
        CopyRow(out, in, n, keep);
    }
    return true;
}

}  // namespace engine
