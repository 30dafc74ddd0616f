// UI costs per frame: refreshing and routing a menu-sized tree while a
// finger drags, and drawing it headless.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"

namespace {

// A canvas with a scroll view of `cards` cards, each an image, a button and two labels.
void BuildMenu(engine::Scene& scene, int cards) {
    engine::SceneObject& canvas = scene.Create("Canvas");
    canvas.Add<engine::Canvas>();
    engine::SceneObject& list = scene.Create("List", &canvas);
    auto& lr = list.Add<engine::RectTransform>();
    lr.Stretch();
    list.Add<engine::Image>();
    auto& view = list.Add<engine::ScrollView>();
    // Leaves sideways scrolling only, the direction in which the cards are laid out and the drag
    // moves.
    view.vertical = false;
    engine::SceneObject& content = scene.Create("Content", &list);
    auto& cr = content.Add<engine::RectTransform>();
    // Pinned to the middle of the parent's left edge, so the content grows to the right as cards
    // are added.
    cr.anchorMin = cr.anchorMax = cr.pivot = {0.0f, 0.5f};
    cr.sizeDelta = {400.0f * static_cast<float>(cards), 1200.0f};
    view.content = &cr;
    for (int i = 0; i < cards; ++i) {
        engine::SceneObject& card = scene.Create("Card " + std::to_string(i), &content);
        auto& r = card.Add<engine::RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = {0.0f, 0.5f};
        // Cards start 400 apart and are 360 wide: card 0 spans 20 to 380 and card 1 spans 420 to
        // 780, a gap of 40 between them.
        r.anchoredPosition = {400.0f * static_cast<float>(i) + 20.0f, 0.0f};
        r.sizeDelta = {360.0f, 1100.0f};
        card.Add<engine::Image>().color = {0.2f, 0.3f, 0.4f, 1.0f};
        card.Add<engine::Button>();
        for (const char* name : {"Title", "Price"}) {
            engine::SceneObject& label = scene.Create(name, &card);
            auto& lr2 = label.Add<engine::RectTransform>();
            lr2.sizeDelta = {300.0f, 80.0f};
            auto& text = label.Add<engine::RichText>();
            text.text = "Map <b>" + std::to_string(i) + "</b> <color=#FFC861>500</color>";
            // Keeps the labels from being pointer targets, so a press on the text is left to the
            // card.
            text.raycastTarget = false;
        }
    }
}

void BM_UiFrameWhileDragging(benchmark::State& state) {
    engine::Scene scene;
    engine::Input input;
    engine::UiSystem ui(scene, input);
    const engine::SystemHandle inputSystem = scene.AddSystem(input);
    const engine::SystemHandle uiSystem = scene.AddSystem(ui);
    BuildMenu(scene, static_cast<int>(state.range(0)));
    // Pressed once and not released, so the moves in the timed loop belong to one long drag.
    input.InjectPointerDown({540, 960});
    scene.RunFrame(0.02);
    float x = 540.0f;
    for (auto _ : state) {
        // Three units left per frame. From 540 the first sweep ends at 99, then x jumps back to
        // 1000 with the pointer still down; later sweeps reach exactly 100 after 300 steps and
        // jump again.
        x = x > 100.0f ? x - 3.0f : 1000.0f;
        input.InjectPointerMove({x, 960});
        scene.RunFrame(0.02);
    }
    state.counters["cards"] = static_cast<double>(state.range(0));
    scene.RemoveSystem(ui);
    scene.RemoveSystem(input);
}
// A card is three objects, so the trees hold 63 and 603 with the canvas, list and content.
// Comparing the two shows how the cost grows with the tree.
BENCHMARK(BM_UiFrameWhileDragging)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_UiDrawHeadless(benchmark::State& state) {
    engine::Assets assets;
    auto renderer = engine::Renderer::Headless(assets, 270, 480);
    engine::Scene scene;
    // Needed to construct the UI, but not added as a system and given no events, so the timed
    // frames draw a menu that nobody touches.
    engine::Input input;
    engine::UiSystem ui(scene, input);
    const engine::SystemHandle uiSystem2 = scene.AddSystem(ui);
    const engine::SystemHandle rendererSystem = scene.AddSystem(*renderer);
    renderer->AddLayer(ui);
    BuildMenu(scene, 20);
    // Keeps the cost of the first frame out of the timing.
    scene.RunFrame(0.02);
    for (auto _ : state) scene.RunFrame(0.02);
    scene.RemoveSystem(*renderer);
    scene.RemoveSystem(ui);
}
BENCHMARK(BM_UiDrawHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
