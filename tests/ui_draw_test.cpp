// What the UI draws, read back from the headless renderer: colours, fills,
// uv rectangles, draw order, dimmed buttons, scroll view clipping and text
// alignment. The output is a quarter of the canvas size: canvas pixel (x, y)
// is output pixel (x / 4, y / 4).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"
#include "support/ui_rig.h"

using engine::Color;
using engine::Image;
using engine::PixelImage;
using engine::Rect;
using engine::SceneObject;
using test::UiRig;

namespace {

class UiDraw : public ::testing::Test {
protected:
    // The output is 270 by 480, a quarter of 1080 by 1920. If the renderer cannot be made, the
    // ASSERT ends SetUp and the test body is skipped, but TearDown still runs, which is why it
    // checks the pointer.
    void SetUp() override {
        renderer = engine::Renderer::Headless(assets, 270, 480);
        ASSERT_TRUE(renderer);
        renderer->AddLayer(rig.ui);
        keptSystems.push_back(rig.scene.AddSystem(*renderer));
        canvas = &rig.Canvas();
    }
    void TearDown() override {
        if (renderer) rig.scene.RemoveSystem(*renderer);
    }

    Image& Box(SceneObject& parent, const std::string& name, Rect r, Color c) {
        Image& image = UiRig::Box(parent, name, r).Add<Image>();
        image.color = c;
        return image;
    }

    // Draws lazily: the first call runs a frame and reads the pixels back, and later calls reuse
    // that picture. After changing anything, call Redraw first or the old pixels are checked.
    // Coordinates are truncated, so canvas 450 reads output pixel 112.
    PixelImage::Rgba At(float canvasX, float canvasY) {
        if (frame.Empty()) {
            rig.Frame();
            frame = renderer->ReadPixels();
        }
        return frame.At(static_cast<int>(canvasX / 4), static_cast<int>(canvasY / 4));
    }
    // Only drops the kept picture; the next At or Lit does the drawing.
    void Redraw() { frame = {}; }

    // Lit pixels (any channel over 60) in a canvas rectangle.
    int Lit(Rect r) {
        // Called just to make sure the frame is filled, since the loop below reads it directly.
        At(0, 0);
        int n = 0;
        // The right and bottom edges are excluded, so {200, 200, 400, 400} scans output pixels 50
        // to 149 each way, 10000 in all.
        for (int y = static_cast<int>(r.y / 4); y < static_cast<int>(r.Bottom() / 4); ++y)
            for (int x = static_cast<int>(r.x / 4); x < static_cast<int>(r.Right() / 4); ++x) {
                const auto p = frame.At(x, y);
                n += p.r > 60 || p.g > 60 || p.b > 60;
            }
        return n;
    }

    // Handed to the renderer when it is made, and declared before it so that it is destroyed after
    // it.
    engine::Assets assets;
    std::unique_ptr<engine::Renderer> renderer;
    UiRig rig;
    SceneObject* canvas = nullptr;
    PixelImage frame;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

using Px = PixelImage::Rgba;
constexpr Px kBlack{0, 0, 0, 255};
constexpr Px kRed{255, 0, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};

TEST_F(UiDraw, ImagesInHierarchyOrderLaterOnTop) {
    Box(*canvas, "Back", {100, 100, 400, 400}, {1, 0, 0, 1});
    Box(*canvas, "Front", {300, 300, 400, 400}, {0, 0, 1, 1});
    // Back covers 100 to 500 and Front 300 to 700 on both axes, so the four points are Back alone,
    // the overlap, Front alone and neither.
    EXPECT_EQ(At(200, 200), kRed);
    EXPECT_EQ(At(400, 400), kBlue);
    EXPECT_EQ(At(600, 600), kBlue);
    EXPECT_EQ(At(800, 800), kBlack);
}

TEST_F(UiDraw, FillsCutTheImage) {
    struct Case {
        Image::Fill method;
        engine::FillOrigin origin;
        float amount;
        engine::Vec2 lit, dark;  // canvas points inside the 400x400 box at (200, 200)
    };
    // The box spans 200 to 600. Left at 0.5 fills x 200 to 400, so 250 is lit and 550 dark; Right
    // at 0.25 fills only x 500 to 600, so 550 is lit and 450 dark. With no fill nothing inside is
    // dark, so that case takes its dark point outside the box.
    const Case cases[] = {
        {Image::Fill::Horizontal, engine::FillOrigin::Left, 0.5f, {250, 400}, {550, 400}},
        {Image::Fill::Horizontal, engine::FillOrigin::Right, 0.25f, {550, 400}, {450, 400}},
        {Image::Fill::Vertical, engine::FillOrigin::Bottom, 0.5f, {400, 550}, {400, 250}},
        {Image::Fill::Vertical,
         engine::FillOrigin::Left,
         0.5f,
         {400, 550},
         {400, 250}},  // Left reads as Bottom
        {Image::Fill::Radial360,
         engine::FillOrigin::Top,
         0.5f,
         {550, 400},
         {250, 400}},  // clockwise from the top
        {Image::Fill::None, engine::FillOrigin::Left, 0.0f, {250, 250}, {100, 100}},  // no fill: whole
    };
    Image& image = Box(*canvas, "Bar", {200, 200, 400, 400}, {1, 0, 0, 1});
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.SetFillAmount(c.amount);
        Redraw();
        const std::string what =
            std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(static_cast<int>(c.origin));
        EXPECT_EQ(At(c.lit.x, c.lit.y), kRed) << what;
        EXPECT_EQ(At(c.dark.x, c.dark.y), kBlack) << what;
    }
    // An amount of zero with a fill method draws nothing at all, whereas the last case above, with
    // no method, ignores the same zero and draws the whole image.
    image.fillMethod = Image::Fill::Horizontal;
    image.SetFillAmount(0.0f);
    Redraw();
    EXPECT_EQ(Lit({200, 200, 400, 400}), 0);
}

TEST_F(UiDraw, RawImageShowsItsUvRectangle) {
    // Two RGBA texels side by side, red then blue, so the colour at a point tells which half of
    // the texture was sampled.
    const uint8_t redBlue[] = {255, 0, 0, 255, 0, 0, 255, 255};
    engine::Texture& texture = assets.AddTexture("ui_test_red_blue", 2, 1, redBlue);
    auto& raw = UiRig::Box(*canvas, "Backdrop", {0, 0, 400, 400}).Add<engine::RawImage>();
    raw.texture = &texture;
    EXPECT_EQ(At(50, 200), kRed);
    EXPECT_EQ(At(350, 200), kBlue);
    // Canvas x 50 is an eighth of the way across the 400 wide box. It samples u = 0.5 + 0.125 *
    // 0.5 = 0.5625, which is in the blue half; with the next rectangle it is 1.0625, which wraps
    // to 0.0625 and is red again.
    raw.uvRect = {0.5f, 0.0f, 0.5f, 1.0f};  // only the right half, stretched over the whole box
    Redraw();
    EXPECT_EQ(At(50, 200), kBlue);
    raw.uvRect = {1.0f, 0.0f, 0.5f, 1.0f};  // past the edge: it repeats from the left
    Redraw();
    EXPECT_EQ(At(50, 200), kRed);
}

TEST_F(UiDraw, ANonInteractableButtonIsDimmed) {
    Image& image = Box(*canvas, "Play", {0, 0, 400, 400}, Color::White());
    auto& button = image.Owner().Add<engine::Button>();
    EXPECT_EQ(At(200, 200), (Px{255, 255, 255, 255}));
    button.SetInteractable(false);
    Redraw();
    const Px dim = At(200, 200);  // white times (0.6, 0.6, 0.6, 0.5) over black
    // 255 * 0.6 * 0.5 is 76.5; the margin of 2 allows for rounding in the blend.
    EXPECT_NEAR(dim.r, 77, 2);
    EXPECT_EQ(dim.r, dim.g);
}

TEST_F(UiDraw, AScrollViewClipsItsContentToTheViewport) {
    SceneObject& list = UiRig::Box(*canvas, "List", {200, 200, 400, 400});
    auto& view = list.Add<engine::ScrollView>();
    SceneObject& viewport = rig.scene.Create("Viewport", &list);
    viewport.Add<engine::RectTransform>().Stretch();
    // Placed relative to the viewport, which starts at 200, so the content begins at canvas 0 and
    // runs to 1200. It would cover every point tested below, so the black ones can only come from
    // clipping.
    Image& content = Box(viewport, "Content", {-200, -200, 1200, 1200}, {1, 0, 0, 1});
    view.viewport = viewport.Get<engine::RectTransform>();
    view.content = content.Owner().Get<engine::RectTransform>();
    view.movementType = engine::ScrollView::Movement::Unrestricted;
    EXPECT_EQ(At(400, 400), kRed);
    EXPECT_EQ(At(100, 100), kBlack);
    EXPECT_EQ(At(700, 700), kBlack);
    // The viewport is 400 canvas units on a side, which is 100 output pixels; a clip edge off by
    // one pixel would change the count.
    EXPECT_EQ(Lit({0, 0, 1080, 1920}), 100 * 100);  // exactly the viewport
}

TEST_F(UiDraw, TextFollowsItsAlignment) {
    auto& label = UiRig::Box(*canvas, "Label", {0, 0, 1080, 300}).Add<engine::Text>();
    label.text = "Hordefall";
    label.fontSize = 80;
    struct Case {
        engine::TextAnchor anchor;
        Rect lit, dark;
    };
    // The regions are thirds of the 1080 wide label and, where height matters, its halves.
    // LowerCenter is dark across the full width down to 110, which checks the vertical placement,
    // while MiddleRight checks only the side.
    const Case cases[] = {
        {engine::TextAnchor::UpperLeft, {0, 0, 360, 150}, {720, 0, 360, 300}},
        {engine::TextAnchor::MiddleRight, {720, 0, 360, 300}, {0, 0, 360, 300}},
        {engine::TextAnchor::LowerCenter, {360, 150, 360, 150}, {0, 0, 1080, 110}},
    };
    for (const Case& c : cases) {
        label.alignment = c.anchor;
        Redraw();
        // A low threshold, so the test depends on where the glyphs fall and not on their exact
        // shape or smoothing.
        EXPECT_GT(Lit(c.lit), 20) << static_cast<int>(c.anchor);
        EXPECT_EQ(Lit(c.dark), 0) << static_cast<int>(c.anchor);
    }
}

TEST_F(UiDraw, RichTextDrawsEachRunInItsColour) {
    auto& label = UiRig::Box(*canvas, "Label", {0, 0, 1080, 200}).Add<engine::RichText>();
    label.text = "<color=#FF0000>RED</color> <color=#0000FF>BLUE</color>";
    label.fontSize = 100;
    label.alignment = engine::TextAnchor::MiddleCenter;
    // Fills frame, which the loops below read directly in output pixels. Their 50 rows of 270
    // cover the whole 1080 by 200 label.
    At(0, 0);
    int red = 0, blue = 0;
    // Start values that the first matching pixel replaces. With no coloured pixels at all the
    // comparison 0 < 1080 would pass by itself, so the two counts have to be checked as well.
    float redRight = 0, blueLeft = 1080;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 270; ++x) {
            const Px p = frame.At(x, y);
            // Needs one channel strong and the other weak, so dim edge pixels count for neither
            // word and cannot shift the measured limits.
            if (p.r > 120 && p.b < 60) {
                ++red;
                redRight = std::max(redRight, static_cast<float>(x * 4));
            }
            if (p.b > 120 && p.r < 60) {
                ++blue;
                blueLeft = std::min(blueLeft, static_cast<float>(x * 4));
            }
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    EXPECT_LT(redRight, blueLeft);       // the red word comes first
    EXPECT_EQ(frame.At(5, 25), kBlack);  // centred: nothing at the far left
}

}  // namespace
