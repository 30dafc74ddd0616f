// What the renderer and the assets hold on to over a long run: label
// textures, uploads and finer rasters of close-ups must come and go with
// what is drawn, so memory stays flat however long the game plays.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/render/asset_media.h"
#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "support/scratch.h"

using namespace engine;

namespace {

class Overlay : public UiLayer {
public:
    std::function<void(Painter&)> draw;
    void Draw(Painter& p) override {
        if (draw) draw(p);
    }
};

size_t PixelBytes(const Texture& t) {
    return static_cast<size_t>(AssetMedia::Pixels(t)->pitch) * static_cast<size_t>(AssetMedia::Pixels(t)->h);
}

}  // namespace

TEST(RenderMemory, LabelsThatChangeEveryFrameStayWithinTheBudget) {
    test::ScratchContent content;
    Assets assets(content.Root());
    auto renderer = Renderer::Headless(assets);  // the whole canvas: labels at full size
    ASSERT_NE(renderer, nullptr);
    Scene scene;
    const engine::SystemHandle rendererSystem = scene.AddSystem(*renderer);
    int frame = 0;
    Overlay layer;
    layer.draw = [&](Painter& p) {
        TextStyle s;
        s.size = 90;
        for (int i = 0; i < 8; ++i)  // a clock and counters: new text every frame
            p.DrawText("Time " + std::to_string(frame * 8 + i) + " of the horde", {0, i * 200.0f, 1080, 200},
                       s);
    };
    renderer->AddLayer(layer);
    size_t peak = 0;
    for (frame = 0; frame < 40; ++frame) {
        scene.RunFrame(0.02);
        ASSERT_EQ(renderer->LastFrameStats().textRendered, 8) << "frame " << frame;
        const RenderCacheStats c = renderer->CacheStats();
        peak = std::max(peak, c.labelBytes);
        EXPECT_LE(c.labelBytes, Renderer::kLabelBudgetBytes) << "frame " << frame;
    }
    // The budget was reached (so it is what bounds the cache), and labels
    // of this frame were kept: they are drawn from the cache next time.
    EXPECT_GT(peak, Renderer::kLabelBudgetBytes / 2);
    --frame;
    scene.RunFrame(0.02);
    EXPECT_EQ(renderer->LastFrameStats().textCached, 8);
    EXPECT_EQ(renderer->LastFrameStats().textRendered, 0);
    renderer->RemoveLayer(layer);
    scene.RemoveSystem(*renderer);
}

TEST(RenderMemory, ArtNoLongerDrawnIsDroppedAndCloseUpsGiveTheirPixelsBack) {
    struct Case {
        const char* name;
        int drawEvery;  // the game draws every frame; a soak one in 30
    };
    for (const Case& c : {Case{"every frame", 1}, Case{"one frame in 30", 30}}) {
        SCOPED_TRACE(c.name);
        test::ScratchContent content;
        content.Svg("floor", 100, 100, "#336633");
        Assets assets(content.Root());
        auto renderer = Renderer::Headless(assets, 270, 480);  // output scale 0.25
        ASSERT_NE(renderer, nullptr);
        Scene scene;
        Sprite& floor = *assets.GetSprite("floor");
        const Texture& tex = floor.GetTexture();
        assets.Realise(tex);
        ASSERT_EQ(AssetMedia::Pixels(tex)->w, 25);
        const size_t rasterBefore = assets.RasterBytes();
        const size_t uploadsBefore = renderer->CacheStats().uploads;

        bool drawn = true;
        Overlay layer;
        layer.draw = [&](Painter& p) {
            if (drawn) p.DrawSprite(floor, {0, 0, 1000, 1000});  // 250 output px: ten times its raster
        };
        renderer->AddLayer(layer);
        auto advance = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                scene.RunFrame(0.02);
                if (scene.Time().frame % static_cast<uint64_t>(c.drawEvery) == 0) renderer->Render(scene);
            }
        };
        advance(3 * c.drawEvery);
        ASSERT_EQ(AssetMedia::Pixels(tex)->w, 250);  // a close-up: rasterised finer
        EXPECT_EQ(assets.RasterBytes(), rasterBefore + PixelBytes(tex) - 25 * 25 * 4);
        EXPECT_EQ(renderer->CacheStats().uploads, uploadsBefore + 1);
        // Software drawing scales from the texture's own pixels, not a copy of them.
        EXPECT_EQ(AssetMedia::Pixels(tex)->refcount, 2);

        drawn = false;
        advance(static_cast<int>(Renderer::kUploadKeepFrames) - 2 * c.drawEvery);
        EXPECT_EQ(renderer->CacheStats().uploads, uploadsBefore + 1) << "dropped too early";
        advance(3 * c.drawEvery);
        EXPECT_EQ(renderer->CacheStats().uploads, uploadsBefore);
        EXPECT_EQ(AssetMedia::Pixels(tex)->w, 25);  // back to the usual raster
        EXPECT_EQ(AssetMedia::Pixels(tex)->refcount, 1);
        EXPECT_EQ(assets.RasterBytes(), rasterBefore);

        drawn = true;  // drawn close again: fine pixels again
        advance(3 * c.drawEvery);
        EXPECT_EQ(AssetMedia::Pixels(tex)->w, 250);
        renderer->RemoveLayer(layer);
    }
}

TEST(RenderMemory, NewRastersReplaceTheOldPixels) {
    test::ScratchContent content;
    content.Svg("a", 64, 32, "#ff0000");
    content.Svg("b", 20, 40, "#0000ff");
    Assets assets(content.Root());
    const Texture& a = *assets.GetTexture("a");
    const Texture& b = *assets.GetTexture("b");
    assets.Realise(a);
    assets.Realise(b);
    const size_t start = assets.RasterBytes();
    struct Step {
        const char* what;
        float scale;    // the common raster scale
        float closeUp;  // asked for "a" alone (0: nothing)
        bool release;
        int aWidth;
    };
    const Step steps[] = {
        {"hi-DPI", 2.0f, 0.0f, false, 128},   {"back", 1.0f, 0.0f, false, 64},
        {"close-up", 1.0f, 3.0f, false, 192}, {"finer still", 1.0f, 4.0f, false, 256},
        {"released", 1.0f, 0.0f, true, 64},   {"released twice", 1.0f, 0.0f, true, 64},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        assets.SetRasterScale(s.scale);
        assets.Realise(a);  // as when they are drawn next
        assets.Realise(b);
        if (s.closeUp > 0.0f) assets.EnsureRasterScale(a, s.closeUp);
        if (s.release) assets.ReleaseRasterScale(a);
        EXPECT_EQ(AssetMedia::Pixels(a)->w, s.aWidth);
        // Only the current pixels are held: the two textures at their scales, plus the white built-in.
        const size_t want = start + static_cast<size_t>(s.aWidth * s.aWidth / 2 * 4) - 64 * 32 * 4 +
                            static_cast<size_t>(20 * 40 * 4 * (s.scale * s.scale - 1.0f));
        EXPECT_EQ(assets.RasterBytes(), want);
    }
}

// Loading a scene costs sizes, not pixels: art is rasterised when the
// loading screen's loader reaches it or when it is first drawn, and a new
// raster scale (a window moved to a finer screen) re-rasterises only what
// is drawn again.
TEST(RenderMemory, ArtIsRasterisedWhenPreloadedOrFirstDrawn) {
    test::ScratchContent content;
    content.Svg("menu", 100, 100, "#336633");
    content.Svg("hidden", 100, 100, "#663333");
    Assets assets(content.Root());
    auto renderer = Renderer::Headless(assets, 270, 480);  // output scale 0.25
    ASSERT_NE(renderer, nullptr);
    Sprite& menu = *assets.GetSprite("menu");
    Sprite& hidden = *assets.GetSprite("hidden");
    EXPECT_TRUE(menu.GetTexture().Owed());
    EXPECT_TRUE(hidden.GetTexture().Owed());
    EXPECT_EQ(menu.GetTexture().Size(), (Vec2{100, 100}));

    EXPECT_TRUE(assets.LoadJob({"sprite", "hidden"}).empty());
    EXPECT_FALSE(hidden.GetTexture().Owed());
    EXPECT_EQ(AssetMedia::Pixels(hidden.GetTexture())->w, 25);
    EXPECT_TRUE(menu.GetTexture().Owed());

    Scene scene;
    Overlay layer;
    layer.draw = [&](Painter& p) { p.DrawSprite(menu, {0, 0, 100, 100}); };
    renderer->AddLayer(layer);
    scene.RunFrame(0.02);
    renderer->Render(scene);
    EXPECT_FALSE(menu.GetTexture().Owed());
    EXPECT_EQ(AssetMedia::Pixels(menu.GetTexture())->w, 25);

    assets.SetRasterScale(0.5f);
    scene.RunFrame(0.02);
    renderer->Render(scene);
    EXPECT_EQ(AssetMedia::Pixels(menu.GetTexture())->w, 50) << "drawn: rasterised again";
    EXPECT_TRUE(hidden.GetTexture().Owed()) << "not drawn: its old pixels wait";
    EXPECT_EQ(AssetMedia::Pixels(hidden.GetTexture())->w, 25);
    renderer->RemoveLayer(layer);
}
