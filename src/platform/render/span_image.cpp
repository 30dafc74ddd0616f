#include "platform/render/span_image.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// The blend loop gets a clone for AVX2 where the compiler can make one and
// the processor is picked when the program loads.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#define HF_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define HF_WIDE_CLONES
#endif

// Source over destination, SDL's integer formula for translucent RLE runs
// (red and blue in one word, green in another); the result is opaque.
HF_WIDE_CLONES void BlendRun(uint32_t* __restrict to, const uint32_t* __restrict from, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = from[i], d = to[i], a = s >> 24;
        const uint32_t rb = ((d & 0xff00ffu) + (((s & 0xff00ffu) - (d & 0xff00ffu)) * a >> 8)) & 0xff00ffu;
        const uint32_t g = ((d & 0xff00u) + (((s & 0xff00u) - (d & 0xff00u)) * a >> 8)) & 0xff00u;
        to[i] = rb | g | 0xff000000u;
    }
}

}  // namespace

SpanImage::SpanImage(const SDL_Surface& argb) {
    if (!argb.format || argb.format->format != SDL_PIXELFORMAT_ARGB8888 || !argb.pixels) return;
    width_ = argb.w;
    height_ = argb.h;
    rowStart_.reserve(static_cast<size_t>(height_) + 1);
    for (int y = 0; y < height_; ++y) {
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb.pixels) + y * argb.pitch);
        for (int x = 0; x < width_;) {
            const uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            Run run;
            run.x = x;
            run.opaque = a == 255;
            run.first = static_cast<uint32_t>(pixels_.size());
            for (; x < width_; ++x) {
                const uint32_t b = row[x] >> 24;
                if (b == 0 || (b == 255) != run.opaque) break;
                pixels_.push_back(row[x]);
            }
            run.count = x - run.x;
            runs_.push_back(run);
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
    return f.BytesPerPixel == 4 && f.Rmask == 0x00ff0000u && f.Gmask == 0x0000ff00u &&
           f.Bmask == 0x000000ffu && (f.Amask == 0 || f.Amask == 0xff000000u);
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
    for (int row = 0; row < area.h; ++row) {
        const int sy = sy0 + row;
        auto* line =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.pixels) + (area.y + row) * dst.pitch);
        for (uint32_t i = rowStart_[static_cast<size_t>(sy)]; i < rowStart_[static_cast<size_t>(sy) + 1];
             ++i) {
            const Run& r = runs_[i];
            const int from = std::max(r.x, sx0), to = std::min(r.x + r.count, sx1);
            if (from >= to) {
                if (r.x >= sx1) break;
                continue;
            }
            const uint32_t* pixels = pixels_.data() + r.first + (from - r.x);
            if (r.opaque)
                std::memcpy(line + from + dx, pixels, static_cast<size_t>(to - from) * 4);
            else
                BlendRun(line + from + dx, pixels, to - from);
        }
    }
    return true;
}

}  // namespace engine
