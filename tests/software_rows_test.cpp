// The software output's row loops for 1:1 copies (opaque or blended) and
// baked tinted copies must leave the pixels SDL's own software renderer
// leaves (or the one-at-a-time form of the same loop), for any placement,
// clip and format.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/render/baked_rows.h"
#include "platform/render/copy_rows.h"
#include "support/surfaces.h"

using namespace engine;
using test::At;
using test::Noise;
using test::Surface;

namespace {

// The first differing pixel of two surfaces of one size, or "".
std::string FirstDifference(SDL_Surface* a, SDL_Surface* b, int* count) {
    std::string first;
    *count = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            if (At(a, x, y) != At(b, x, y) && (*count)++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): 0x%08x by SDL, 0x%08x here", x, y, At(a, x, y),
                              At(b, x, y));
                first = text;
            }
    return first;
}

}  // namespace

// Art of 23 x 17 pixels: opaque, or with clear, opaque and every alpha
// between (clear and opaque stretches eight pixels long too, as art has).
Surface Art(bool opaque, std::mt19937& rng) {
    Surface art = Noise(23, 17, SDL_PIXELFORMAT_ARGB8888, rng, opaque ? 0xFF000000u : 0u);
    if (!opaque)
        for (int y = 0; y < art->h; ++y)
            for (int x = 0; x < art->w; ++x) {
                const int i = y * art->w + x;
                const Uint32 a = y % 4 == 1 ? 0u : y % 4 == 3 ? 255u : static_cast<Uint32>(i % 256);
                At(art.get(), x, y) = (At(art.get(), x, y) & 0x00FFFFFFu) | a << 24;
            }
    return art;
}

TEST(CopyRows, DrawWhatSdlsSoftwareRendererDraws) {
    struct Case {
        const char* name;
        SDL_Rect src;
        int x, y;
        SDL_Rect clip;
    };
    const Case cases[] = {
        {"the whole image", {0, 0, 23, 17}, 4, 3, {0, 0, 61, 37}},
        {"a part of it", {5, 2, 9, 11}, 30, 20, {0, 0, 61, 37}},
        {"clipped", {0, 0, 23, 17}, 10, 10, {14, 12, 6, 9}},
        {"off the top left", {0, 0, 23, 17}, -7, -5, {0, 0, 61, 37}},
        {"off the bottom right", {0, 0, 23, 17}, 50, 30, {0, 0, 61, 37}},
        {"the image's far corner", {15, 10, 8, 7}, 2, 2, {0, 0, 61, 37}},
        {"wholly outside the clip", {0, 0, 23, 17}, 0, 0, {40, 25, 10, 10}},
        {"one pixel", {22, 16, 1, 1}, 60, 36, {0, 0, 61, 37}},
    };
    for (const bool blended : {false, true})
        for (const bool wide : {true, false})
            for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888})
                for (const Case& c : cases) {
                    if (!blended && !wide) continue;  // the opaque copy has one form
                    SCOPED_TRACE(std::string(blended ? "blended, " : "opaque, ") +
                                 (wide ? "" : "one pixel at a time, ") + SDL_GetPixelFormatName(format) +
                                 ", " + c.name);
                    std::mt19937 rng(3);
                    const Surface art = Art(!blended, rng);
                    const RowPixels pixels{art->pixels, art->pitch, art->w, art->h};
                    rng.seed(9);
                    Surface bySdl = Noise(61, 37, format, rng);
                    rng.seed(9);
                    Surface byRows = Noise(61, 37, format, rng);

                    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(bySdl.get());
                    ASSERT_NE(sdl, nullptr) << SDL_GetError();
                    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, art.get());
                    ASSERT_NE(texture, nullptr) << SDL_GetError();
                    SDL_SetTextureBlendMode(texture, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                    SDL_RenderSetClipRect(sdl, &c.clip);
                    const SDL_Rect dst{c.x, c.y, c.src.w, c.src.h};
                    SDL_RenderCopy(sdl, texture, &c.src, &dst);
                    SDL_RenderFlush(sdl);
                    SDL_DestroyTexture(texture);
                    SDL_DestroyRenderer(sdl);

                    SetWideRowBlending(wide);
                    ASSERT_TRUE(blended ? BlendRows(pixels, c.src, *byRows, c.x, c.y, c.clip)
                                        : CopyOpaqueRows(pixels, c.src, *byRows, c.x, c.y, c.clip));
                    SetWideRowBlending(true);
                    int differ = 0;
                    const std::string first = FirstDifference(bySdl.get(), byRows.get(), &differ);
                    EXPECT_EQ(differ, 0) << first;
                }
}

TEST(CopyRows, LeaveOtherLayoutsAlone) {
    Surface bgr(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888));
    SDL_FillRect(bgr.get(), nullptr, 0x11223344u);
    const Uint32 red = 0x80FF0000u;
    EXPECT_FALSE(CopyOpaqueRows({&red, 4, 1, 1}, {0, 0, 1, 1}, *bgr, 1, 1, {0, 0, 4, 4}));
    EXPECT_FALSE(BlendRows({&red, 4, 1, 1}, {0, 0, 1, 1}, *bgr, 1, 1, {0, 0, 4, 4}));
    EXPECT_EQ(At(bgr.get(), 1, 1), 0x11223344u);
}

// Eight at a time or one at a time, a baked row blends to the same pixels,
// for every alpha, lengths that leave any tail, and output with or without
// alpha. (That the renderer's baked copies give SDL's own picture is the
// render test's to check.)
TEST(BakedRows, WideAndPlainBlendAlike) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint32_t> any;
    for (const bool alphaOut : {true, false})
        for (int n = 0; n <= 300; n += n < 20 ? 1 : 37) {
            SCOPED_TRACE(std::to_string(n) + (alphaOut ? " pixels, alpha out" : " pixels"));
            std::vector<uint32_t> colour(static_cast<size_t>(n)), row(static_cast<size_t>(n));
            std::vector<uint8_t> alpha(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                // Premultiplied: no channel above its alpha; every alpha, clear and opaque included.
                const uint32_t a = static_cast<uint32_t>(i * 7 + n) % 256;
                const auto part = [&] { return a ? any(rng) % (a + 1) : 0u; };
                alpha[static_cast<size_t>(i)] = static_cast<uint8_t>(a);
                colour[static_cast<size_t>(i)] = part() << 16 | part() << 8 | part();
                row[static_cast<size_t>(i)] = any(rng);
            }
            std::vector<uint32_t> wide = row, plain = row;
            SetWideBakedRows(true);
            BlendBakedRow(wide.data(), colour.data(), alpha.data(), n, alphaOut);
            SetWideBakedRows(false);
            BlendBakedRow(plain.data(), colour.data(), alpha.data(), n, alphaOut);
            SetWideBakedRows(true);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(wide[static_cast<size_t>(i)], plain[static_cast<size_t>(i)]) << "pixel " << i;
                if (!alpha[static_cast<size_t>(i)]) {
                    ASSERT_EQ(plain[static_cast<size_t>(i)], row[static_cast<size_t>(i)]) << "pixel " << i;
                }
            }
        }
}
