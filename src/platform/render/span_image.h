// A sprite's pixels kept as runs, row by row, for software output: long
// transparent stretches are skipped, the rest is drawn source over
// destination. It draws the same pixels as SDL's RLE blit of a blended ARGB
// surface, but eight pixels at a time where the processor can (a horde's
// shadows and soft edges are most of what a software frame blends).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SpanImage {
public:
    // The runs of an ARGB8888 surface; an empty image for any other format.
    explicit SpanImage(const SDL_Surface& argb);

    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Bytes() const;
    // Unique to this image for the life of the process: tells an image apart
    // from a later one made for a texture at the same address.
    uint64_t Serial() const { return serial_; }

    // Whether Blit can draw onto pixels of this format (32-bit RGB in the
    // usual byte order, with or without alpha).
    static bool CanDrawOnto(const SDL_PixelFormat& format);
    // Draws the part `src` of the image with its top-left corner at (x, y)
    // of `dst`, inside `clip` (as SDL_BlitSurface with `clip` as the
    // destination's clip rectangle). False, and nothing drawn, when
    // CanDrawOnto says no.
    bool Blit(const SDL_Rect& src, SDL_Surface& dst, int x, int y, const SDL_Rect& clip) const;

    // Whether runs are drawn eight pixels at a time (when the processor can);
    // tests turn it off to check the one-at-a-time path too.
    static void SetWideBlending(bool wide);

private:
    struct Run {
        int32_t x = 0;  // first pixel of the run in its row
        int32_t count = 0;
        uint32_t first = 0;  // index of its first pixel in pixels_
    };
    int width_ = 0, height_ = 0;
    uint64_t serial_ = 0;
    std::vector<uint32_t> rowStart_;  // runs of row y: [rowStart_[y], rowStart_[y + 1])
    std::vector<Run> runs_;
    std::vector<uint32_t> pixels_;  // the pixels of every run, ARGB
};

}  // namespace engine
