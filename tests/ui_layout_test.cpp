// RectTransform maths: anchors, pivots, sizes, nesting and scale, at two
// canvas reference sizes, and pointer positions from two window sizes.
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_layout.h"
#include "support/ui_rig.h"

using engine::Rect;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;

namespace {

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

struct Placement {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect inCanvas;  // on a 1080x1920 canvas at reference resolution
};

// Layout values are y-up from the bottom-left; results are top-left canvas pixels.
const Placement kPlacements[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {440, 910, 200, 100}},
    {"moved up and right",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {200, 100},
     {540, 860, 200, 100}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 1850, 100, 50}},
    {"top-right by pivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {300, 150}, {780, 0, 300, 150}},
    {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {20, 50, 1040, 1820}},
    {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 120}, {0, 10, 1080, 120}},
    {"left half, pivot ignored by stretch", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 540, 1920}},
};

TEST(UiLayout, AnchorsPivotAndSizeGiveTheCanvasRectangle) {
    engine::Scene scene;
    SceneObject& canvas = scene.Create("Canvas");
    canvas.Add<engine::Canvas>();
    for (const Placement& p : kPlacements) {
        SceneObject& o = scene.Create(p.what, &canvas);
        auto& rt = o.Add<RectTransform>();
        rt.anchorMin = p.anchorMin;
        rt.anchorMax = p.anchorMax;
        rt.pivot = p.pivot;
        rt.anchoredPosition = p.anchoredPosition;
        rt.sizeDelta = p.sizeDelta;
        ExpectRect(rt.CanvasRect(), p.inCanvas, p.what);
        EXPECT_NEAR(rt.Size().x, p.inCanvas.width, 1e-3f) << p.what;
    }
}

TEST(UiLayout, AReferenceResolutionScalesTheLayoutUniformly) {
    struct Case {
        Vec2 reference;
        Rect centredBox;  // 200x100 at the centre, moved (100, 50)
        Rect stretched;   // the whole canvas, whatever the scale
        Vec2 layoutSize;
    };
    const Case cases[] = {
        {{1080, 1920}, {540, 860, 200, 100}, {0, 0, 1080, 1920}, {1080, 1920}},
        {{540, 960}, {540, 760, 400, 200}, {0, 0, 1080, 1920}, {540, 960}},
        // Wider than the canvas: fitted by width, the layout area grows in height.
        {{2160, 1920}, {540, 910, 100, 50}, {0, 0, 1080, 1920}, {2160, 3840}},
    };
    for (const Case& c : cases) {
        engine::Scene scene;
        SceneObject& canvas = scene.Create("Canvas");
        canvas.Add<engine::Canvas>().referenceResolution = c.reference;
        auto& box = scene.Create("Box", &canvas).Add<RectTransform>();
        box.anchoredPosition = {100, 50};
        box.sizeDelta = {200, 100};
        auto& full = scene.Create("Full", &canvas).Add<RectTransform>();
        full.Stretch();
        const std::string what = "reference " + std::to_string(c.reference.x);
        ExpectRect(box.CanvasRect(), c.centredBox, what);
        ExpectRect(full.CanvasRect(), c.stretched, what);
        EXPECT_NEAR(full.Size().x, c.layoutSize.x, 1e-3f) << what;
        EXPECT_NEAR(full.Size().y, c.layoutSize.y, 1e-3f) << what;
    }
}

TEST(UiLayout, NestedParentsAndScaleAboutThePivot) {
    engine::Scene scene;
    SceneObject& canvas = scene.Create("Canvas");
    canvas.Add<engine::Canvas>();
    // A 400x400 panel whose bottom-left sits at canvas (100, 1800).
    SceneObject& panel = test::UiRig::Box(canvas, "Panel", {100, 1400, 400, 400});
    // A grouping object without a RectTransform passes the panel's rectangle on.
    SceneObject& group = scene.Create("Group", &panel);
    SceneObject& inner = scene.Create("Inner", &group);
    auto& rt = inner.Add<RectTransform>();
    rt.anchorMin = {0.5f, 0.0f};
    rt.anchorMax = {1.0f, 0.5f};
    rt.sizeDelta = {-20, -20};
    ExpectRect(rt.CanvasRect(), {310, 1610, 180, 180}, "inner, unscaled");

    panel.SetLocalScale({0.5f, 0.5f, 1});  // about the panel's pivot, its top-left corner
    ExpectRect(panel.Get<RectTransform>()->CanvasRect(), {100, 1400, 200, 200}, "panel, half size");
    ExpectRect(rt.CanvasRect(), {205, 1505, 90, 90}, "inner follows the panel's scale");
    EXPECT_NEAR(rt.Size().x, 180.0f, 1e-3f);  // the size is in the parent's units, before scale

    inner.SetLocalScale({2, 2, 1});  // about its own pivot, the centre
    ExpectRect(rt.CanvasRect(), {160, 1460, 180, 180}, "scaled back up about its centre");
}

TEST(UiLayout, SetSizePositionAndLocalPoints) {
    engine::Scene scene;
    SceneObject& canvas = scene.Create("Canvas");
    canvas.Add<engine::Canvas>().referenceResolution = {540, 960};  // 2 canvas pixels per unit
    auto& bar = scene.Create("Bar", &canvas).Add<RectTransform>();
    bar.anchorMin = {0.0f, 0.5f};
    bar.anchorMax = {1.0f, 0.5f};

    bar.SetSize({500, 30});  // stretched along x: the size delta makes up the difference
    EXPECT_NEAR(bar.sizeDelta.x, -40.0f, 1e-4f);
    EXPECT_NEAR(bar.sizeDelta.y, 30.0f, 1e-4f);
    EXPECT_NEAR(bar.Size().x, 500.0f, 1e-4f);

    auto& knob = scene.Create("Knob", &canvas).Add<RectTransform>();
    knob.sizeDelta = {50, 50};
    knob.SetCanvasPosition({300, 400});
    EXPECT_NEAR(knob.CanvasPivot().x, 300.0f, 1e-3f);
    EXPECT_NEAR(knob.CanvasPivot().y, 400.0f, 1e-3f);
    EXPECT_NEAR(knob.anchoredPosition.x, -120.0f, 1e-3f);  // (300 - 540) / 2
    EXPECT_NEAR(knob.anchoredPosition.y, 280.0f, 1e-3f);   // (960 - 400) / 2, y up

    const Vec2 local = knob.CanvasToLocal({320, 380});  // right of and above the pivot
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    EXPECT_NEAR(local.y, 10.0f, 1e-3f);
}

TEST(UiLayout, PressesFromTwoWindowSizesLandOnTheSameButton) {
    test::UiRig rig;
    SceneObject& canvas = rig.Canvas();
    int clicks = 0;
    test::UiRig::ButtonAt(canvas, "Play", {340, 1500, 400, 160}, &clicks);
    // Canvas point (540, 1580), the button's centre, seen through each window's letterbox.
    struct Window {
        Vec2 size;
        Vec2 centre;
    };
    const Window windows[] = {{{540, 960}, {270, 790}}, {{1280, 1024}, {640, 842.6667f}}};
    for (const Window& w : windows) {
        rig.input.SetMapping(
            [m = engine::CanvasMapping::Fit(w.size)](engine::Vec2 p) { return m.ToCanvas(p); });
        const Vec2 at = rig.input.WindowToCanvas(w.centre);
        EXPECT_NEAR(at.x, 540.0f, 1e-2f);
        EXPECT_NEAR(at.y, 1580.0f, 1e-2f);
        rig.Tap(at);
    }
    EXPECT_EQ(clicks, 2);
}

}  // namespace
