// The software renderer's run-length sprites must draw exactly what SDL's own
// RLE blit of the same blended surface draws, wherever they land and however
// they are clipped.
#include "platform/render/span_image.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using namespace engine;

namespace {

// Frees the surface when the owning pointer goes, so a test that leaves early through an ASSERT
// leaks nothing.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The depth is fixed at 32 bits because At and SamePixels treat each pixel as one Uint32.
Surface Make(int w, int h, Uint32 format) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

// Rows are stepped by the pitch in bytes, since SDL may pad a row beyond w * 4. Coordinates are
// not checked.
Uint32& At(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// A sprite of transparent, opaque and translucent stretches (as art has:
// clear margins, solid bodies, soft edges and shadows).
Surface Sprite(int w, int h, std::mt19937& rng) {
    Surface s = Make(w, h, SDL_PIXELFORMAT_ARGB8888);
    std::uniform_int_distribution<int> kind(0, 2), len(1, 12), byte(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            const int k = kind(rng);
            // This loop is what advances x, and a length of at least 1 keeps the outer loop
            // moving. A stretch is cut at the end of its row, and two neighbours of one kind
            // merge, so a run can be longer than 12.
            for (int n = len(rng); n > 0 && x < w; --n, ++x) {
                // Translucent alpha stays within 1 to 254: a byte of 253 gives 254, and 254 wraps
                // round to 1.
                const Uint32 a = k == 0 ? 0u : k == 1 ? 255u : static_cast<Uint32>(1 + byte(rng) % 254);
                At(s.get(), x, y) = (a << 24) | (static_cast<Uint32>(byte(rng)) << 16) |
                                    (static_cast<Uint32>(byte(rng)) << 8) | static_cast<Uint32>(byte(rng));
            }
        }
    return s;
}

// ARGB8888 pixels are made opaque because SDL blends such surfaces by default: only with full
// alpha does blitting the backdrop copy it unchanged.
Surface Backdrop(int w, int h, Uint32 format, std::mt19937& rng) {
    Surface s = Make(w, h, format);
    std::uniform_int_distribution<Uint32> any;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            At(s.get(), x, y) = any(rng) | (format == SDL_PIXELFORMAT_ARGB8888 ? 0xff000000u : 0u);
    return s;
}

// Compares whole 32-bit values, alpha or unused byte included. Both surfaces must have the same
// size; `where` is written only at the first difference.
bool SamePixels(SDL_Surface* a, SDL_Surface* b, std::string& where) {
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (At(a, x, y) != At(b, x, y)) {
                char line[96];
                std::snprintf(line, sizeof line, "(%d, %d): 0x%08x by SDL, 0x%08x by runs", x, y, At(a, x, y),
                              At(b, x, y));
                where = line;
                return false;
            }
    return true;
}

struct Case {
    const char* name;
    SDL_Rect src;  // part of the 40x30 sprite
    int x, y;      // where it lands on the 64x48 backdrop
    SDL_Rect clip;
};

}  // namespace

TEST(SpanImage, DrawsWhatSdlsRleBlitDraws) {
    const Case cases[] = {
        {"whole, inside", {0, 0, 40, 30}, 10, 8, {0, 0, 64, 48}},
        {"a part of it", {5, 3, 20, 17}, 30, 20, {0, 0, 64, 48}},
        {"over the top-left corner", {0, 0, 40, 30}, -13, -7, {0, 0, 64, 48}},
        {"over the bottom-right corner", {0, 0, 40, 30}, 50, 35, {0, 0, 64, 48}},
        {"clipped on every side", {0, 0, 40, 30}, 4, 4, {12, 9, 17, 11}},
        {"a part, clipped", {7, 2, 30, 25}, 20, -3, {22, 0, 30, 20}},
        {"a part reaching past the sprite", {30, 20, 40, 40}, 3, 3, {0, 0, 64, 48}},
        {"wholly clipped away", {0, 0, 40, 30}, 10, 8, {60, 0, 4, 5}},
        {"an empty clip", {0, 0, 40, 30}, 10, 8, {5, 5, 0, 0}},
        {"off the destination", {0, 0, 40, 30}, 70, 10, {0, 0, 64, 48}},
    };
    for (const bool wide : {true, false})
        for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
            SpanImage::SetWideBlending(wide);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(wide ? "wide, " : "one at a time, ") +
                             SDL_GetPixelFormatName(format) + ", " + c.name);
                // Seeding anew gives each case the same sprite and the same random backdrop
                // colours, so wide and one-at-a-time blending face equal input.
                std::mt19937 rng(17);
                Surface sprite = Sprite(40, 30, rng);
                const Surface backdrop = Backdrop(64, 48, format, rng);
                // Built before RLE is switched on, as an RLE surface has to be locked before its
                // pixels are read.
                const SpanImage runs(*sprite);

                Surface bySdl = Make(64, 48, format), byRuns = Make(64, 48, format);
                SDL_BlitSurface(backdrop.get(), nullptr, bySdl.get(), nullptr);
                SDL_BlitSurface(backdrop.get(), nullptr, byRuns.get(), nullptr);
                SDL_SetSurfaceBlendMode(sprite.get(), SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceRLE(sprite.get(), 1);
                // Set only after the backdrop is in place; earlier, it would leave the pixels
                // outside the clip unfilled in this surface alone.
                SDL_SetClipRect(bySdl.get(), &c.clip);
                // SDL reads only the position here and writes the clipped rectangle back, hence a
                // fresh variable for each blit.
                SDL_Rect to{c.x, c.y, 0, 0};
                SDL_BlitSurface(sprite.get(), &c.src, bySdl.get(), &to);

                // True is expected even where nothing lands, as with the empty clip. For the
                // source reaching past the sprite, only 10 x 10 pixels exist (40 - 30 by 30 - 20).
                ASSERT_TRUE(runs.Blit(c.src, *byRuns, c.x, c.y, c.clip));
                std::string where;
                EXPECT_TRUE(SamePixels(bySdl.get(), byRuns.get(), where)) << where;
            }
        }
    // The setting is static and the loop leaves it off, so it is turned on again for later tests
    // in this process.
    SpanImage::SetWideBlending(true);
}

TEST(SpanImage, KeepsOnlyThePixelsThatShowAndRefusesOtherLayouts) {
    Surface sprite = Make(32, 8, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(sprite.get(), nullptr, 0);
    At(sprite.get(), 1, 0) = 0xff102030u;  // opaque
    At(sprite.get(), 2, 0) = 0x80102030u;
    At(sprite.get(), 7, 1) = 0x01000000u;
    const SpanImage runs(*sprite);
    // The size stays that of the full surface, though the rightmost visible pixel is in column 7.
    EXPECT_EQ(runs.Width(), 32);
    EXPECT_EQ(runs.Height(), 8);
    // The limit is 256 bytes, a quarter of the 1024 that the full rectangle takes.
    EXPECT_LT(runs.Bytes(), size_t{32 * 8 * 4} / 4);  // three pixels and their runs, not the whole rectangle

    // Not ARGB8888: nothing to draw.
    Surface other = Make(4, 4, SDL_PIXELFORMAT_ABGR8888);
    const SpanImage none(*other);
    EXPECT_EQ(none.Width(), 0);

    // A destination in another byte order is left alone.
    Surface bgr = Make(8, 2, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(bgr.get(), nullptr, 0x11223344u);
    EXPECT_FALSE(runs.Blit({0, 0, 8, 2}, *bgr, 0, 0, {0, 0, 8, 2}));
    // The sprite's opaque pixel would land exactly here, so any write would show.
    EXPECT_EQ(At(bgr.get(), 1, 0), 0x11223344u);
}
