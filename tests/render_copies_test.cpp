// Software output draws sprites from copies pre-scaled and pre-turned to the
// size they are drawn at. What a copy shows must not depend on what was
// drawn before it: a renderer that has drawn a zooming, turning horde for a
// while shows each frame as a fresh renderer shows it. And a copy of
// megabytes is made only at a size that holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "support/scratch.h"

using namespace engine;

namespace {

class RenderCopies : public ::testing::Test {
protected:
    void SetUp() override {
        assets = std::make_unique<Assets>(content.Root());
        kept.push_back(scene.AddSystem(*assets));
        // 24 x 24: a transparent margin, a gradient, a hard edge, so scaling
        // and turning have something to get wrong.
        std::vector<uint8_t> px;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const bool inside = x >= 3 && x < 21 && y >= 2 && y < 22;
                px.insert(px.end(), {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10),
                                     static_cast<uint8_t>(x < 12 ? 40 : 220),
                                     static_cast<uint8_t>(inside ? (y < 6 ? 128 : 255) : 0)});
            }
        assets->AddTexture("piece", 24, 24, px.data());
        assets->AddSprite("piece", "piece", {0, 0, 24, 24}, {0.5f, 0.5f}, 24.0f);
        SceneObject& cam = scene.Create("Camera");
        camera = &cam.Add<Camera>();
        camera->orthographicSize = 5.0f;
    }
    Renderer& AddRenderer(int w, int h) {
        Added& a = added.emplace_back();
        a.renderer = Renderer::Headless(*assets, w, h);
        a.handle = scene.AddSystem(*a.renderer);
        return *a.renderer;
    }
    void DropRenderer(Renderer& r) {
        std::erase_if(added, [&r](const Added& a) { return a.renderer.get() == &r; });
    }
    SpriteRenderer& AddSprite(const std::string& name, Vec2 at) {
        SceneObject& o = scene.Create(name);
        o.SetPosition(at);
        auto& sr = o.Add<SpriteRenderer>();
        sr.sprite = assets->GetSprite(name);
        return sr;
    }
    static int Differing(const PixelImage& a, const PixelImage& b) {
        int n = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) n += !(a.pixels[i] == b.pixels[i]);
        return n;
    }
    // Draws the next frame with `kept` (which has drawn every frame so far)
    // and with a renderer that draws only this one; the pixels that differ.
    int AgainstAFreshRenderer(Renderer& steady, int w, int h) {
        Renderer& fresh = AddRenderer(w, h);
        scene.RunFrame(0.02);
        const int n = Differing(steady.ReadPixels(), fresh.ReadPixels());
        DropRenderer(fresh);
        return n;
    }

    test::ScratchContent content;
    std::unique_ptr<Assets> assets;
    Scene scene;
    Camera* camera = nullptr;
    std::vector<SystemHandle> kept;
    struct Added {
        std::unique_ptr<Renderer> renderer;
        SystemHandle handle;  // after the renderer: it leaves the scene first
    };
    std::vector<Added> added;  // last, so the renderers leave before the assets
};

}  // namespace

TEST_F(RenderCopies, ATurnedSpriteLooksTheSameWhateverWasTurnedBeforeIt) {
    Renderer& steady = AddRenderer(216, 384);
    SpriteRenderer& piece = AddSprite("piece", {0.3f, -0.2f});
    // Angles at one size, then another size, then the first again: the
    // scaled pixels kept for turning must follow the size.
    struct Step {
        float degrees, scale;
    };
    const Step steps[] = {{10, 1.0f},   {24, 1.0f}, {46, 1.0f},   {90, 1.0f},  {134, 1.0f}, {200, 1.37f},
                          {212, 1.37f}, {46, 1.0f}, {300, 0.61f}, {318, 1.0f}, {358, 2.2f}, {2, 2.2f}};
    for (const Step& s : steps) {
        piece.Owner().SetRotation(s.degrees);
        piece.Owner().SetLocalScale({s.scale, s.scale, 1.0f});
        EXPECT_EQ(AgainstAFreshRenderer(steady, 216, 384), 0) << s.degrees << " degrees at " << s.scale;
    }
}

TEST_F(RenderCopies, ATurnedOpaqueSquareKeepsItsWholeArea) {
    // Each row of a turned copy is worked out only where the turned
    // rectangle can reach: nothing of the square may be cut off.
    std::vector<uint8_t> px;
    for (int i = 0; i < 20 * 20; ++i) px.insert(px.end(), {250, 250, 250, 255});
    assets->AddTexture("square", 20, 20, px.data());
    assets->AddSprite("square", "square", {0, 0, 20, 20}, {0.5f, 0.5f}, 20.0f);
    Renderer& r = AddRenderer(216, 384);
    camera->background = {0, 0, 0, 1};
    SpriteRenderer& square = AddSprite("square", {0, 0});
    square.Owner().SetLocalScale({3.0f, 3.0f, 1.0f});  // 3 units: 64.8 output pixels a side
    scene.RunFrame(0.02);
    const auto lit = [](const PixelImage& img) {
        double sum = 0;
        for (const PixelImage::Rgba& p : img.pixels) sum += p.r / 250.0;
        return sum;
    };
    const double upright = lit(r.ReadPixels());
    for (float degrees : {2.0f, 17.0f, 30.0f, 45.0f, 71.0f, 89.0f, 133.0f, 181.0f, 269.0f, 334.0f}) {
        square.Owner().SetRotation(degrees);
        scene.RunFrame(0.02);
        // The same light, give or take a blurred edge...
        const PixelImage img = r.ReadPixels();
        EXPECT_NEAR(lit(img), upright, upright * 0.05) << degrees << " degrees";
        // ...and the same on both sides: turned about its centre, a square
        // looks the same turned half round (a row cut short at one end would not).
        int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.At(x, y).r > 0)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        int asymmetric = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                asymmetric += std::abs(img.At(x, y).r - img.At(x0 + x1 - x, y0 + y1 - y).r) > 3;
        EXPECT_EQ(asymmetric, 0) << degrees << " degrees";
    }
}

TEST_F(RenderCopies, AHordeThatZoomsIsDrawnFromCopiesFrameByFrame) {
    // The camera widens a little each frame: every frame the horde's sprites
    // have a new size, far more sizes than one source keeps. Sizes not drawn
    // for two frames make room for the new ones, so the picture is the one a
    // fresh renderer draws, not SDL's scaling on the fly.
    Renderer& steady = AddRenderer(216, 384);
    for (int i = 0; i < 60; ++i)
        AddSprite("piece",
                  {-4.0f + 0.9f * static_cast<float>(i % 10), -6.0f + 2.1f * static_cast<float>(i / 10)});
    scene.RunFrame(0.02);
    for (int frame = 0; frame < 30; ++frame) {
        camera->orthographicSize = 5.0f + 0.11f * static_cast<float>(frame + 1);
        ASSERT_EQ(AgainstAFreshRenderer(steady, 216, 384), 0) << "frame " << frame;
    }
}

TEST_F(RenderCopies, ACopyOfMegabytesWaitsForItsSizeToHold) {
    // Opaque art drawn bigger than a million pixels (a map's ground): while
    // its size changes every frame the part in view is scaled on the fly; a
    // frame after the size holds, it has its copy and looks as a fresh
    // renderer draws it.
    std::vector<uint8_t> px;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 90, 255});
    assets->AddTexture("ground", 64, 64, px.data());
    assets->AddSprite("ground", "ground", {0, 0, 64, 64}, {0.5f, 0.5f}, 4.0f);  // 16 units
    Renderer& steady = AddRenderer(540, 960);
    AddSprite("ground", {0, 0});
    scene.RunFrame(0.02);
    const size_t first = steady.CacheStats().copyBytes;
    EXPECT_GT(first, size_t{4} << 20) << "the first frame has its copy at once";
    for (int frame = 0; frame < 6; ++frame) {
        camera->orthographicSize = 5.0f - 0.05f * static_cast<float>(frame + 1);
        scene.RunFrame(0.02);
        EXPECT_LE(steady.CacheStats().copyBytes, first) << "zooming, frame " << frame;
    }
    scene.RunFrame(0.02);  // the same size again: now it holds
    EXPECT_GT(steady.CacheStats().copyBytes, first);
    EXPECT_EQ(AgainstAFreshRenderer(steady, 540, 960), 0);
}
