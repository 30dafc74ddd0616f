// Headless software rendering of a busy frame: 2,000 sprites and 50 labels
// at 540x960. Labels whose text did not change come from the text cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace {

using namespace engine;

struct BusyFrame {
    Assets assets;
    std::unique_ptr<Renderer> renderer = Renderer::Headless(assets, 540, 960);
    Scene scene;
    int overlay = 0;

    BusyFrame(int sprites, float rotatedShare, int labels, float scale = 0.5f) {
        keptSystems.push_back(scene.AddSystem(assets));
        keptSystems.push_back(scene.AddSystem(*renderer));
        scene.Create("Camera").Add<Camera>();
        Random rng(42);
        const char* art[] = {"demo_walk_0", "demo_walk_2", "demo_orb", "demo_crate"};
        for (int i = 0; i < sprites; ++i) {
            SceneObject& o = scene.Create("Sprite");
            o.SetPosition({rng.Range(-2.8f, 2.8f), rng.Range(-5.0f, 5.0f), 0.0f});
            o.SetLocalScale({scale, scale, 1.0f});
            if (rng.Range(0.0f, 1.0f) < rotatedShare) o.SetRotation(rng.Range(0.0f, 360.0f));
            auto& sr = o.Add<SpriteRenderer>();
            sr.sprite = assets.GetSprite(art[i % 4]);
            sr.flipX = i % 3 == 0;
            sr.orderInLayer = i % 7;
        }
        overlay = renderer->AddOverlay([labels](Painter& p) {
            TextStyle style;
            style.size = 30;
            for (int i = 0; i < labels; ++i)
                p.DrawText(
                    "Label " + std::to_string(i),
                    {static_cast<float>(20 + (i % 5) * 210), static_cast<float>(40 + (i / 5) * 180), 200, 40},
                    style);
        });
        scene.RunFrame(0.02);  // uploads and the first text rendering happen outside the timing
    }
    ~BusyFrame() {
        renderer->RemoveOverlay(overlay);
        scene.RemoveSystem(*renderer);
        scene.RemoveSystem(assets);
    }
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

void BM_Render2000Sprites50Labels(benchmark::State& state) {
    BusyFrame f(2000, 0.0f, 50);
    for (auto _ : state) f.scene.RunFrame(0.02);
    state.counters["drawn"] = f.renderer->LastFrameStats().spritesDrawn;
    state.counters["textRendered"] = f.renderer->LastFrameStats().textRendered;
}
BENCHMARK(BM_Render2000Sprites50Labels)->Unit(benchmark::kMillisecond);

// Smaller sprites (about 30 x 40 pixels, bullets and distant enemies): the
// cost follows the pixels blended, so this shows the fixed part.
void BM_Render2000SmallSprites50Labels(benchmark::State& state) {
    BusyFrame f(2000, 0.0f, 50, 0.25f);
    for (auto _ : state) f.scene.RunFrame(0.02);
}
BENCHMARK(BM_Render2000SmallSprites50Labels)->Unit(benchmark::kMillisecond);

// The same with a tenth of the sprites turned: the software renderer's slow path.
void BM_Render2000SpritesTenthRotated(benchmark::State& state) {
    BusyFrame f(2000, 0.1f, 50);
    for (auto _ : state) f.scene.RunFrame(0.02);
}
BENCHMARK(BM_Render2000SpritesTenthRotated)->Unit(benchmark::kMillisecond);

// Twenty labels whose text changes every frame (clocks, counters): each
// frame rasterises them anew, and the cache trims itself to its budget.
void BM_RenderChangingLabels(benchmark::State& state) {
    BusyFrame f(0, 0.0f, 0);
    int frame = 0;
    const int overlay = f.renderer->AddOverlay([&frame](Painter& p) {
        TextStyle style;
        style.size = 60;
        for (int i = 0; i < 20; ++i)
            p.DrawText("Time " + std::to_string(frame * 20 + i),
                       {20, static_cast<float>(20 + i * 90), 1000, 80}, style);
    });
    for (auto _ : state) {
        ++frame;
        f.scene.RunFrame(0.02);
    }
    const RenderCacheStats c = f.renderer->CacheStats();
    state.counters["labels"] = static_cast<double>(c.labels);
    state.counters["labelMiB"] = static_cast<double>(c.labelBytes) / (1 << 20);
    f.renderer->RemoveOverlay(overlay);
}
BENCHMARK(BM_RenderChangingLabels)->Unit(benchmark::kMillisecond);

}  // namespace
