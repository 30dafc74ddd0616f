#include "platform/render/span_image.h"

#include <algorithm>

#include "platform/render/pixel_loops.h"

namespace engine {

namespace {

// Transparent pixels shorter than this inside a run are drawn through (they
// leave the destination as it is): starting a run costs more than that.
constexpr int kSplitGap = 8;

// One pixel of SDL's RLE blit: clear pixels leave the destination alone,
// opaque ones replace it, translucent ones blend by SDL's integer formula
// (red and blue in one word, green in another) into an opaque pixel.
inline uint32_t Over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t rb = ((d & 0xff00ffu) + (((s & 0xff00ffu) - (d & 0xff00ffu)) * a >> 8)) & 0xff00ffu;
    const uint32_t g = ((d & 0xff00u) + (((s & 0xff00u) - (d & 0xff00u)) * a >> 8)) & 0xff00u;
    return rb | g | 0xff000000u;
}

void OverPlain(uint32_t* to, const uint32_t* from, int n) {
    for (int i = 0; i < n; ++i) to[i] = Over(from[i], to[i]);
}

#ifdef HF_PIXELS_AVX2
// Over, eight pixels at a time; the last few through masked loads and stores.
__attribute__((target("avx2"))) void OverAvx2(uint32_t* to, const uint32_t* from, int n) {
    const __m256i rbMask = _mm256_set1_epi32(0x00ff00ff), gMask = _mm256_set1_epi32(0x0000ff00);
    const __m256i top = _mm256_set1_epi32(static_cast<int>(0xff000000u)), full = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256();
    const auto over = [&](__m256i s, __m256i d) __attribute__((target("avx2"))) {
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i drb = _mm256_and_si256(d, rbMask), dg = _mm256_and_si256(d, gMask);
        const __m256i rb = _mm256_and_si256(
            _mm256_add_epi32(
                drb, _mm256_srli_epi32(
                         _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_and_si256(s, rbMask), drb), a), 8)),
            rbMask);
        const __m256i g = _mm256_and_si256(
            _mm256_add_epi32(
                dg, _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(_mm256_and_si256(s, gMask), dg), a),
                                      8)),
            gMask);
        __m256i out = _mm256_or_si256(_mm256_or_si256(rb, g), top);
        out = _mm256_blendv_epi8(out, s, _mm256_cmpeq_epi32(a, full));
        return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(a, zero));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(to + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        _mm256_storeu_si256(at, over(s, _mm256_loadu_si256(at)));
    }
    if (i < n) {
        const __m256i lanes = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
        auto* at = reinterpret_cast<int*>(to + i);
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(from + i), mask);
        _mm256_maskstore_epi32(at, mask, over(s, _mm256_maskload_epi32(at, mask)));
    }
}
#endif

using OverRun = void (*)(uint32_t*, const uint32_t*, int);
PixelLoop<OverRun> overRun{OverPlain, HF_AVX2_OR(OverAvx2, OverPlain)};

}  // namespace

void SpanImage::SetWideBlending(bool wide) {
    overRun.SetWide(wide);
}

SpanImage::SpanImage(const SDL_Surface& argb) {
    static uint64_t made = 0;
    serial_ = ++made;
    if (!argb.format || argb.format->format != SDL_PIXELFORMAT_ARGB8888 || !argb.pixels) return;
    width_ = argb.w;
    height_ = argb.h;
    rowStart_.reserve(static_cast<size_t>(height_) + 1);
    for (int y = 0; y < height_; ++y) {
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb.pixels) + y * argb.pitch);
        const auto shows = [&](int x) { return (row[x] >> 24) != 0; };
        for (int x = 0; x < width_; ++x) {
            if (!shows(x)) continue;
            // A run goes on over gaps shorter than kSplitGap and ends at its last showing pixel.
            const int start = x;
            int last = x;
            for (int at = x + 1; at < width_ && at - last <= kSplitGap; ++at)
                if (shows(at)) last = at;
            runs_.push_back({start, last - start + 1, static_cast<uint32_t>(pixels_.size())});
            pixels_.insert(pixels_.end(), row + start, row + last + 1);
            x = last;
        }
    }
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    runs_.shrink_to_fit();
    pixels_.shrink_to_fit();
}

size_t SpanImage::Bytes() const {
    return rowStart_.size() * sizeof(uint32_t) + runs_.size() * sizeof(Run) +
           pixels_.size() * sizeof(uint32_t);
}

bool SpanImage::CanDrawOnto(const SDL_PixelFormat& f) {
    return IsRgb32(f);
}

bool SpanImage::Blit(const SDL_Rect& src, SDL_Surface& dst, int x, int y, const SDL_Rect& clip) const {
    if (!dst.format || !CanDrawOnto(*dst.format)) return false;
    // The part of the image asked for, then where it lands, cut to the clip
    // and to the destination.
    SDL_Rect part{0, 0, width_, height_};
    if (!SDL_IntersectRect(&src, &part, &part)) return true;
    x += part.x - src.x;
    y += part.y - src.y;
    SDL_Rect area{x, y, part.w, part.h};
    const SDL_Rect bounds{0, 0, dst.w, dst.h};
    SDL_Rect inside;
    if (!SDL_IntersectRect(&clip, &bounds, &inside) || !SDL_IntersectRect(&area, &inside, &area)) return true;
    const int sx0 = part.x + (area.x - x), sx1 = sx0 + area.w;
    const int sy0 = part.y + (area.y - y);
    const int dx = area.x - sx0;  // destination column of image column 0
    const OverRun draw = overRun.Chosen();
    for (int row = 0; row < area.h; ++row) {
        const size_t sy = static_cast<size_t>(sy0 + row);
        auto* line =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.pixels) + (area.y + row) * dst.pitch);
        for (uint32_t i = rowStart_[sy]; i < rowStart_[sy + 1]; ++i) {
            const Run& r = runs_[i];
            if (r.x >= sx1) break;
            const int from = std::max(r.x, sx0), to = std::min(r.x + r.count, sx1);
            if (from < to) draw(line + from + dx, pixels_.data() + r.first + (from - r.x), to - from);
        }
    }
    return true;
}

}  // namespace engine
