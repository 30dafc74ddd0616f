// A translucent fill blended straight onto software output must leave the
// pixels SDL's own software renderer leaves, for any colour, rectangle and clip.
#include "platform/render/blend_fill.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "support/surfaces.h"

using namespace engine;
using test::At;
using test::Surface;

namespace {

// The size matches the full-surface rectangle and clip in the case table. The generator belongs to
// the caller, so the same seed gives the same pixels again.
Surface Noise(Uint32 format, std::mt19937& rng) {
    return test::Noise(61, 37, format, rng);
}

struct Case {
    const char* name;
    SDL_FRect rect;
    SDL_Rect clip;
    SDL_Color color;
};

}  // namespace

TEST(BlendFill, LeavesWhatSdlsSoftwareRendererLeaves) {
    // Alphas 1 and 254 sit next to the two ends of the range, where a rounding slip would show.
    // The fractional row spans x from 2.6 to 36.3, so both engines must agree on which edge pixels
    // count as covered.
    const Case cases[] = {
        {"the whole surface, a faint flash", {0, 0, 61, 37}, {0, 0, 61, 37}, {255, 214, 120, 31}},
        {"half way", {3, 2, 40, 30}, {0, 0, 61, 37}, {10, 200, 90, 128}},
        {"nearly opaque", {5, 5, 50, 20}, {0, 0, 61, 37}, {250, 1, 77, 254}},
        {"nearly clear", {5, 5, 50, 20}, {0, 0, 61, 37}, {250, 1, 77, 1}},
        {"fractional edges", {2.6f, 1.4f, 33.7f, 20.9f}, {0, 0, 61, 37}, {40, 90, 140, 100}},
        {"thinner than a pixel", {10.2f, 3.5f, 0.4f, 0.3f}, {0, 0, 61, 37}, {200, 100, 50, 150}},
        {"clipped", {0, 0, 61, 37}, {7, 9, 20, 11}, {0, 0, 0, 160}},
        {"over the edges", {-8, -5, 80, 60}, {0, 0, 61, 37}, {255, 255, 255, 60}},
        {"outside the clip", {0, 0, 10, 10}, {30, 20, 5, 5}, {255, 0, 0, 90}},
    };
    for (const bool wide : {true, false})
        for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
            // This setting outlives the call, so it is chosen before each pass through the table
            // and put back after the loops.
            SetWideBlendFill(wide);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(wide ? "wide, " : "one at a time, ") +
                             SDL_GetPixelFormatName(format) + ", " + c.name);
                std::mt19937 rng(5);
                Surface bySdl = Noise(format, rng);
                // Seeding again with the same number gives both surfaces identical pixels, so a
                // later difference can only come from the fills.
                rng.seed(5);
                Surface byFill = Noise(format, rng);

                SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(bySdl.get());
                ASSERT_NE(sdl, nullptr) << SDL_GetError();
                SDL_RenderSetClipRect(sdl, &c.clip);
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(sdl, &c.rect);
                // SDL may queue draw commands, so the flush makes sure the fill has reached the
                // surface before its pixels are compared.
                SDL_RenderFlush(sdl);
                SDL_DestroyRenderer(sdl);

                ASSERT_TRUE(BlendFill(*byFill, c.rect, c.color, c.clip));
                int differ = 0;
                char first[96] = "";
                // Every mismatch is counted, but only the first is formatted, because differ++ ==
                // 0 holds just once.
                for (int y = 0; y < bySdl->h; ++y)
                    for (int x = 0; x < bySdl->w; ++x)
                        if (At(bySdl.get(), x, y) != At(byFill.get(), x, y) && differ++ == 0)
                            std::snprintf(first, sizeof first, "(%d, %d): 0x%08x by SDL, 0x%08x here", x, y,
                                          At(bySdl.get(), x, y), At(byFill.get(), x, y));
                EXPECT_EQ(differ, 0) << first;
            }
        }
    SetWideBlendFill(true);
}

TEST(BlendFill, LeavesOtherLayoutsAlone) {
    Surface bgr(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888));
    SDL_FillRect(bgr.get(), nullptr, 0x11223344u);
    // Pixel (2, 2) lies inside both the rectangle and the clip, so a blend of half-opaque red
    // would have changed it. Returning false must go with untouched pixels.
    EXPECT_FALSE(BlendFill(*bgr, {0, 0, 4, 4}, {255, 0, 0, 128}, {0, 0, 4, 4}));
    EXPECT_EQ(At(bgr.get(), 2, 2), 0x11223344u);
}
