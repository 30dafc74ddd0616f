// Accelerated output's batching: small art drawn from shared atlas pages,
// copies as vertices, neighbours that share a page in one call. The frames
// are played by SDL's software renderer (Renderer::HeadlessAccelerated), so
// the batched pictures are compared with the same frames drawn one copy at
// a time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_batch.h"
#include "support/scratch.h"

using namespace engine;
using Rgba = PixelImage::Rgba;

namespace {

// The share of pixels of `a` that have no pixel within `tolerance` (in
// every channel) at the same place or a pixel away in `b`: SDL's software
// renderer fills triangles by its own rules, not quite as it copies
// rectangles, so edges and seams may move a pixel; a wrong part of the art,
// a wrong colour or a wrong order shows over whole areas.
double Mismatch(const PixelImage& a, const PixelImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
    const auto near = [&](Rgba p, Rgba q) {
        return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
               std::abs(p.b - q.b) <= tolerance;
    };
    size_t unmatched = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int bx = x + dx, by = y + dy;
                    found =
                        bx >= 0 && by >= 0 && bx < b.width && by < b.height && near(a.At(x, y), b.At(bx, by));
                }
            unmatched += !found;
        }
    return static_cast<double>(unmatched) / static_cast<double>(a.pixels.size());
}

class Batching : public ::testing::Test {
protected:
    void SetUp() override {
        assets = std::make_unique<Assets>(content.Root());
        renderer = Renderer::HeadlessAccelerated(*assets, 216, 384);
        ASSERT_NE(renderer, nullptr);
        keptSystems.push_back(scene.AddSystem(*assets));
        keptSystems.push_back(scene.AddSystem(*renderer));
        SceneObject& o = scene.Create("Camera");
        auto& c = o.Add<Camera>();
        c.orthographicSize = 5.0f;
        c.background = {0.2f, 0.2f, 0.2f, 1.0f};
    }
    void TearDown() override {
        scene.RemoveSystem(*renderer);
        scene.RemoveSystem(*assets);
    }

    // An 8x8 texture: four quadrants of different colours (so flips and
    // turns show) with a transparent corner pixel, as a sprite of 1 x 1
    // world units; `sheet` also adds its right half as a sprite of its own.
    void Art(const std::string& name, Rgba a, Rgba b, Rgba c, Rgba d) {
        std::vector<uint8_t> px;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const Rgba q = y < 4 ? (x < 4 ? a : b) : (x < 4 ? c : d);
                px.insert(px.end(), {q.r, q.g, q.b, static_cast<uint8_t>(x == 0 && y == 0 ? 0 : 255)});
            }
        assets->AddTexture(name, 8, 8, px.data());
        assets->AddSprite(name, name, {0, 0, 8, 8}, {0.5f, 0.5f}, 8.0f);
        assets->AddSprite(name + "-right", name, {4, 0, 4, 8}, {0.5f, 0.5f}, 8.0f);
    }
    SpriteRenderer& Add(const std::string& sprite, Vec2 at, int order = 0) {
        SceneObject& o = scene.Create(sprite);
        o.SetPosition(at);
        auto& sr = o.Add<SpriteRenderer>();
        sr.sprite = assets->GetSprite(sprite);
        sr.orderInLayer = order;
        return sr;
    }
    PixelImage Frame(bool atlas) {
        renderer->SetSpriteAtlas(atlas);
        scene.RunFrame(0.02);
        return renderer->ReadPixels();
    }

    test::ScratchContent content;
    std::unique_ptr<Assets> assets;
    std::unique_ptr<Renderer> renderer;
    Scene scene;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255};

}  // namespace

// A crowd of sprites of a few textures, interleaved in the draw order,
// flipped, turned, stretched, tinted, faded and cut from a sheet: batched,
// it is the picture drawn one copy at a time, in far fewer calls.
TEST_F(Batching, BatchedSpritesDrawTheSamePictureInFewerCalls) {
    Art("one", kRed, kGreen, kBlue, kWhite);
    Art("two", kYellow, kCyan, kRed, kBlue);
    for (int i = 0; i < 60; ++i) {
        const char* names[] = {"one", "two", "one-right"};
        SpriteRenderer& sr = Add(names[i % 3], {-2.0f + 0.8f * (i % 6), -3.6f + 0.8f * (i / 6)}, i % 4);
        sr.flipX = i % 5 == 1;
        sr.flipY = i % 7 == 2;
        sr.Owner().SetRotation(i % 3 == 0 ? 0.0f : 17.0f * i);
        sr.Owner().SetLocalScale({0.5f + 0.03f * (i % 6), 0.5f, 1.0f});
        if (i % 4 == 3) sr.color = {1.0f, 0.5f, 0.25f, 0.6f};
    }
    const PixelImage single = Frame(false);
    const int singleCalls = renderer->LastFrameStats().drawCalls;
    const PixelImage batched = Frame(true);
    const int batchedCalls = renderer->LastFrameStats().drawCalls;
    // Edges of turned copies move a pixel here and there (0.2% of the
    // pixels); one art's flip lost is 3%.
    EXPECT_LT(Mismatch(single, batched, 24), 0.006);
    EXPECT_LT(Mismatch(batched, single, 24), 0.006);
    EXPECT_GE(singleCalls, 60);
    // All the art on one page, so the background and one run.
    EXPECT_EQ(batchedCalls, 2);
}

// Batching never changes the draw order: a sprite of another texture
// between two of the same page splits their run and stays between them.
TEST_F(Batching, ASpriteOfItsOwnTextureBetweenTwoStaysBetween) {
    Art("small", kRed, kRed, kRed, kRed);
    // Too big for a cell: it keeps its own texture.
    const int big = 300;
    std::vector<uint8_t> px(static_cast<size_t>(big) * big * 4, 255);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 2] = 0;  // green
    assets->AddTexture("big", big, big, px.data());
    assets->AddSprite("big", "big", {0, 0, big, big}, {0.5f, 0.5f}, big / 0.6f);  // 0.6 world units
    Add("small", {-0.4f, 0}, 0);
    Add("big", {0, 0}, 1);
    SpriteRenderer& top = Add("small", {0.4f, 0}, 2);
    top.Owner().SetLocalScale({0.5f, 0.5f, 1.0f});
    const PixelImage img = Frame(true);
    const auto at = [&](float wx) {
        const int x = static_cast<int>(std::lround(108 + wx * 38.4f));
        return img.At(x, 192);
    };
    const auto is = [](Rgba p, Rgba want) { return p.r == want.r && p.g == want.g && p.b == want.b; };
    EXPECT_TRUE(is(at(-0.8f), kRed));
    EXPECT_TRUE(is(at(-0.2f), kGreen));  // the green one covers the first red one's right side
    EXPECT_TRUE(is(at(0.2f), kRed));     // and the last red one covers the green one
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 4);  // background, red, green, red
}

// More art than the pages hold: what finds no room is drawn from its own
// texture (the picture stays right), and the atlas starts again on the next
// frame, but not on every frame after.
TEST_F(Batching, AFullAtlasFallsBackToOwnTexturesAndStartsAgain) {
    const int side = 256;  // 49 cells a page (with their borders): four pages hold 196
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
    for (int i = 0; i < 200; ++i) {
        for (size_t p = 0; p < px.size(); p += 4) {
            px[p] = static_cast<uint8_t>(i);
            px[p + 1] = static_cast<uint8_t>(255 - i);
            px[p + 2] = 128;
            px[p + 3] = 255;
        }
        const std::string name = "art" + std::to_string(i);
        assets->AddTexture(name, side, side, px.data());
        assets->AddSprite(name, name, {0, 0, side, side}, {0.5f, 0.5f}, static_cast<float>(side));
        SpriteRenderer& sr = Add(name, {-2.5f + 0.025f * i, -4.0f + 0.04f * i}, i);
        sr.Owner().SetLocalScale({0.3f, 0.3f, 1.0f});
    }
    const PixelImage single = Frame(false);
    const PixelImage first = Frame(true);
    EXPECT_LT(Mismatch(single, first, 24), 0.006);
    EXPECT_EQ(renderer->CacheStats().atlasPages, 4u);
    EXPECT_EQ(renderer->CacheStats().atlasRestarts, 0u);
    const int firstCalls = renderer->LastFrameStats().drawCalls;
    EXPECT_GE(firstCalls, 1 + 1 + 4);  // the background, the pages' run, the four left over
    const PixelImage second = Frame(true);
    EXPECT_LT(Mismatch(single, second, 24), 0.006);
    EXPECT_EQ(renderer->CacheStats().atlasRestarts, 1u);
    EXPECT_EQ(renderer->CacheStats().atlasPages, 4u);  // the same pages, packed anew
    const PixelImage third = Frame(true);
    EXPECT_LT(Mismatch(single, third, 24), 0.006);
    EXPECT_EQ(renderer->CacheStats().atlasRestarts, 1u);
}

// The corners of one copy: where each lands and which part of the texture
// it shows, for the flips and a quarter turn.
TEST(SpriteBatch, AQuadsCornersFollowFlipsAndTurns) {
    struct Case {
        bool flipX, flipY;
        float angle;
        SDL_FPoint firstAt;  // where the top-left corner of the art goes
        SDL_FPoint firstUv;  // what the first vertex shows
    };
    const Case cases[] = {
        {false, false, 0.0f, {10, 20}, {0.25f, 0.5f}},
        {true, false, 0.0f, {10, 20}, {0.75f, 0.5f}},
        {false, true, 0.0f, {10, 20}, {0.25f, 1.0f}},
        {true, true, 0.0f, {10, 20}, {0.75f, 1.0f}},
        // A quarter turn clockwise about the centre (20, 25): the top-left
        // corner (10, 20) goes to the top right of the turned box.
        {false, false, 90.0f, {25, 15}, {0.25f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flips " << c.flipX << c.flipY << " angle " << c.angle);
        std::vector<SDL_Vertex> v;
        AppendQuad(v, {10, 20, 20, 10}, {0.25f, 0.5f, 0.75f, 1.0f}, {1, 2, 3, 4}, c.angle, {10, 5}, c.flipX,
                   c.flipY);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[0].position.x, c.firstAt.x, 1e-4);
        EXPECT_NEAR(v[0].position.y, c.firstAt.y, 1e-4);
        EXPECT_FLOAT_EQ(v[0].tex_coord.x, c.firstUv.x);
        EXPECT_FLOAT_EQ(v[0].tex_coord.y, c.firstUv.y);
        EXPECT_EQ(v[5].color.a, 4);
    }
}

// Runs end where the texture changes or the vertices do not follow on.
TEST(SpriteBatch, ARunEndsAtAnotherTextureOrAGapInTheVertices) {
    auto* a = reinterpret_cast<SDL_Texture*>(0x10);
    auto* b = reinterpret_cast<SDL_Texture*>(0x20);
    CommandList list;
    auto geometry = [&](SDL_Texture* t, uint32_t first) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::Geometry;
        c.texture = t;
        c.first = first;
        c.count = 6;
        list.commands.push_back(c);
    };
    geometry(a, 0);
    geometry(a, 6);
    geometry(a, 12);
    geometry(b, 18);
    geometry(b, 30);  // a gap: not the same call
    list.Fill({0, 0, 1, 1}, Color::White());
    geometry(b, 36);
    EXPECT_EQ(GeometryRunEnd(list, 0), 3u);
    EXPECT_EQ(GeometryRunEnd(list, 1), 3u);
    EXPECT_EQ(GeometryRunEnd(list, 3), 4u);
    EXPECT_EQ(GeometryRunEnd(list, 4), 5u);
    EXPECT_EQ(GeometryRunEnd(list, 6), 7u);
}
