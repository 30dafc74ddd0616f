// Labels on world objects (an enemy's hit number): drawn over the world where
// the main camera sees their object, only while the object is active, and
// forgotten when it goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/world_labels.h"

namespace {

// Remembers where it was asked to draw.
class Probe : public engine::Graphic {
    HF_COMPONENT(Probe)
public:
    // Grows by one entry for each Draw and is not cleared between frames, so its size is the
    // number of draws so far.
    std::vector<engine::Rect> drawn;
    void Draw(engine::Painter&, const engine::Rect& rect, float) override { drawn.push_back(rect); }
};

// Runs the label layer on a headless 270x480 renderer with one camera. The fixture has the same
// name as the layer it tests, hence the engine:: prefix wherever the layer is meant.
class WorldLabels : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = engine::Renderer::Headless(assets, 270, 480);
        // A failure here leaves SetUp and skips the test body, but TearDown still runs, which is
        // why it checks the renderer before using it.
        ASSERT_TRUE(renderer);
        renderer->AddLayer(layer, engine::WorldLabels::kLayerOrder);
        keptSystems.push_back(scene.AddSystem(*renderer));
        keptSystems.push_back(scene.AddSystem(layer));
        camera = &scene.Create("Camera").Add<engine::Camera>();
        camera->orthographicSize = 5.0f;
    }
    void TearDown() override {
        scene.Clear();
        if (renderer) scene.RemoveSystem(*renderer);
    }
    // Puts the probe and the label on the same object, so what the layer draws for the label ends
    // up in the probe. The reference is good only as long as that object lives.
    Probe& Label(engine::Vec3 at) {
        engine::SceneObject& o = scene.Create("HitNumber");
        o.SetPosition(at);
        auto& probe = o.Add<Probe>();
        auto& label = o.Add<engine::WorldLabel>();
        label.size = {160.0f, 64.0f};
        return probe;
    }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    std::unique_ptr<engine::Renderer> renderer;
    engine::Scene scene;
    // Has to come after the scene, which it is constructed with.
    engine::WorldLabels layer{scene};
    engine::Camera* camera{};
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

TEST_F(WorldLabels, ALabelIsDrawnCentredWhereTheCameraSeesItsObject) {
    const struct { engine::Vec3 world; } rows[] = {{{0, 0, 0}}, {{2.5f, -1.0f, 0}}, {{-4.0f, 3.0f, 0}}};
    for (const auto& r : rows) {
        Probe& probe = Label(r.world);
        scene.RunFrame(1.0 / 60.0);
        ASSERT_EQ(probe.drawn.size(), 1u);
        const engine::Vec2 want = camera->WorldToCanvas(r.world.xy());
        EXPECT_NEAR(probe.drawn[0].Center().x, want.x, 1e-3f);
        EXPECT_NEAR(probe.drawn[0].Center().y, want.y, 1e-3f);
        EXPECT_EQ(probe.drawn[0].Size(), (engine::Vec2{160.0f, 64.0f}));
        // The probe must not be touched after this. The extra frame lets the removal take effect
        // before the next row and before the final count.
        scene.Destroy(&probe.Owner());
        scene.RunFrame(1.0 / 60.0);
    }
    EXPECT_EQ(layer.Count(), 0u) << "destroyed labels are forgotten";
}

// The label is switched off before its first frame, so neither a draw nor a count can be left over
// from an earlier one. Count goes from 0 to 1 with the object's active state.
TEST_F(WorldLabels, AHiddenLabelIsNotDrawnUntilItsObjectIsShown) {
    Probe& probe = Label({1, 1, 0});
    probe.Owner().SetActive(false);
    scene.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(probe.drawn.empty());
    EXPECT_EQ(layer.Count(), 0u);
    probe.Owner().SetActive(true);  // the first hit shows the number
    scene.RunFrame(1.0 / 60.0);
    EXPECT_EQ(probe.drawn.size(), 1u);
    EXPECT_EQ(layer.Count(), 1u);
}

}  // namespace
