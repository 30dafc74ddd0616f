// Drawing: canvas letterboxing, the camera's mapping, sprite order, the
// painter's primitives and text, headless output, and how assets behave when
// they are missing or broken. Pixel checks probe a few known points of small
// headless frames; nothing compares against a stored image.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/copy_rows.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_layout.h"
#include "support/scratch.h"

using namespace engine;
using Rgba = PixelImage::Rgba;

namespace {

struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture() {
        id = Log::AddSink([this](LogLevel level, std::string_view m) {
            if (level >= LogLevel::Warning) lines.emplace_back(m);
        });
    }
    ~LogCapture() { Log::RemoveSink(id); }
    size_t Mentioning(const std::string& what) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.find(what) != std::string::npos;
        return n;
    }
};

bool Near(Rgba p, Rgba want, int tolerance = 3) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance;
}

::testing::AssertionResult PixelIs(const PixelImage& img, int x, int y, Rgba want) {
    const Rgba p = img.At(x, y);
    if (Near(p, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << int(p.r) << "," << int(p.g) << "," << int(p.b)
           << ", expected " << int(want.r) << "," << int(want.g) << "," << int(want.b);
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255}, kGrey{51, 51, 51, 255};

// A small headless frame (a tenth of the canvas: 108 x 192) over scratch
// content, with solid-colour textures made in code.
class Render : public ::testing::Test {
protected:
    void SetUp() override {
        assets = std::make_unique<Assets>(content.Root());
        renderer = Renderer::Headless(*assets, 108, 192);
        ASSERT_NE(renderer, nullptr);
        keptSystems.push_back(scene.AddSystem(*assets));
        keptSystems.push_back(scene.AddSystem(*renderer));
        Solid("red", kRed);
        Solid("green", kGreen);
        Solid("blue", kBlue);
        // Left half red, right half blue: shows flips and repeats.
        const uint8_t halves[] = {255, 0, 0, 255, 0, 0, 255, 255};
        assets->AddTexture("halves", 2, 1, halves);
        assets->AddSprite("halves", "halves", {0, 0, 2, 1}, {0.5f, 0.5f}, 2.0f);
    }
    void TearDown() override {
        scene.RemoveSystem(*renderer);
        scene.RemoveSystem(*assets);
    }

    // A 4x4 texture of one colour, as a sprite of 1 x 1 world units.
    Sprite& Solid(const std::string& name, Rgba c) {
        std::vector<uint8_t> px;
        for (int i = 0; i < 16; ++i) px.insert(px.end(), {c.r, c.g, c.b, 255});
        assets->AddTexture(name, 4, 4, px.data());
        return assets->AddSprite(name, name, {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f);
    }
    Camera& AddCamera(float size = 5.0f, Vec2 at = {}) {
        SceneObject& o = scene.Create("Camera");
        o.SetPosition(at);
        auto& c = o.Add<Camera>();
        c.orthographicSize = size;
        c.background = {0.2f, 0.2f, 0.2f, 1.0f};
        return c;
    }
    SpriteRenderer& AddSprite(const std::string& sprite, Vec2 at, Vec2 scale = {1, 1}, int layer = 0,
                              int order = 0) {
        SceneObject& o = scene.Create(sprite);
        o.SetPosition(at);
        o.SetLocalScale({scale.x, scale.y, 1.0f});
        auto& sr = o.Add<SpriteRenderer>();
        sr.sprite = assets->GetSprite(sprite);
        sr.sortingLayer = layer;
        sr.orderInLayer = order;
        return sr;
    }
    PixelImage Frame() {
        scene.RunFrame(0.02);
        return renderer->ReadPixels();
    }

    test::ScratchContent content;
    std::unique_ptr<Assets> assets;
    std::unique_ptr<Renderer> renderer;
    Scene scene;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

}  // namespace

// ---------------------------------------------------------------- mappings

// The canvas takes the screen's shape: taller screens make it taller (width
// 1080), wider ones wider (height 1920), filling the screen with no bars;
// beyond 3:4 and 9:21 it stops growing and bars take the rest.
TEST(CanvasMapping, FillStretchesTheCanvasToTheScreensShape) {
    struct Case {
        Vec2 screen;
        Vec2 canvas;
        Vec2 offset;
    };
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}, {0, 0}},    // the reference screen
        {{412, 915}, {1080, 2399}, {0, 0.0f}},   // a 20:9 phone
        {{1080, 2340}, {1080, 2340}, {0, 0}},    // 9:19.5
        {{540, 1260}, {1080, 2520}, {0, 0}},     // 9:21
        {{540, 1500}, {1080, 2520}, {0, 120}},   // taller than 9:21: bars above and below
        {{1536, 2048}, {1440, 1920}, {0, 0}},    // a 3:4 tablet
        {{1280, 1024}, {1440, 1920}, {256, 0}},  // a landscape window: bars at the sides
        {{0, 0}, {1080, 1920}, {0, 0}},          // no screen yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y);
        const CanvasMapping m = CanvasMapping::Fill(c.screen);
        EXPECT_EQ(m.canvas, c.canvas);
        EXPECT_NEAR(m.offset.x, c.offset.x, 0.5f);
        EXPECT_NEAR(m.offset.y, c.offset.y, 0.5f);
    }
}

// The camera keeps its scale on a stretched canvas and shows more of the world
// along the longer side; a half-size copy of the reference shows the same view.
TEST(CameraView, AStretchedCanvasShowsMoreAtTheSameScale) {
    Scene scene;
    SceneObject& eye = scene.Create("Camera");
    eye.SetPosition({10.0f, 20.0f, 0.0f});
    Camera& cam = eye.Add<Camera>();
    cam.orthographicSize = 8.0f;
    const Rect reference = cam.WorldView(kCanvasSize);
    EXPECT_FLOAT_EQ(reference.height, 16.0f);
    EXPECT_FLOAT_EQ(reference.width, 9.0f);
    struct Case {
        Vec2 canvas;
        float width, height, ppu;
    };
    const Case cases[] = {
        {{1080, 2520}, 9.0f, 21.0f, 120.0f},
        {{1440, 1920}, 12.0f, 16.0f, 120.0f},
        {{540, 960}, 9.0f, 16.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.canvas.x << "x" << c.canvas.y);
        const Rect view = cam.WorldView(c.canvas);
        EXPECT_FLOAT_EQ(view.width, c.width);
        EXPECT_FLOAT_EQ(view.height, c.height);
        EXPECT_FLOAT_EQ(cam.PixelsPerUnit(c.canvas), c.ppu);
        EXPECT_FLOAT_EQ(view.Center().x, 10.0f);
        EXPECT_FLOAT_EQ(view.Center().y, 20.0f);
        // The camera's centre is the canvas's centre, the view's corner its corner.
        EXPECT_EQ(cam.WorldToCanvas({10.0f, 20.0f}, c.canvas), c.canvas * 0.5f);
        const Vec2 corner = cam.CanvasToWorld({0.0f, 0.0f}, c.canvas);
        EXPECT_NEAR(corner.x, view.x, 1e-4f);
        EXPECT_NEAR(corner.y, view.y + view.height, 1e-4f);
    }
}

// A renderer makes the canvas the shape of its output, and puts the
// reference back when it goes (the next one starts clean).
TEST(CanvasSize, FollowsTheLiveRenderersOutput) {
    test::ScratchContent content;
    Assets assets(content.Root());
    {
        auto tall = Renderer::Headless(assets, 540, 1170);
        ASSERT_TRUE(tall);
        EXPECT_EQ(CanvasSize(), (Vec2{1080, 2340}));
        Scene scene;
        SceneObject& ui = scene.Create("Canvas");
        ui.Add<Canvas>();
        EXPECT_EQ(RectTransform::LayoutOf(ui).CanvasRect(), (Rect{0, 0, 1080, 2340}));
    }
    EXPECT_EQ(CanvasSize(), kCanvasSize);
}

TEST(CanvasMapping, FitsThePortraitCanvasAndLetterboxes) {
    struct Case {
        Vec2 window;
        float scale;
        Vec2 offset;
    };
    const Case cases[] = {
        {{540, 960}, 0.5f, {0, 0}},             // the same shape: no bars
        {{1920, 1080}, 0.5625f, {656.25f, 0}},  // landscape: bars left and right
        {{1080, 2400}, 1.0f, {0, 240}},         // a tall phone: bars top and bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.x << "x" << c.window.y);
        const CanvasMapping m = CanvasMapping::Fit(c.window);
        EXPECT_FLOAT_EQ(m.scale, c.scale);
        EXPECT_FLOAT_EQ(m.offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(m.offset.y, c.offset.y);
        // Canvas corners land on the viewport's corners, and come back.
        EXPECT_EQ(m.ToWindow(Vec2{0, 0}), c.offset);
        const Vec2 far = m.ToWindow(kCanvasSize);
        EXPECT_FLOAT_EQ(far.x, c.window.x - c.offset.x);
        EXPECT_FLOAT_EQ(far.y, c.window.y - c.offset.y);
        const Vec2 back = m.ToCanvas(m.ToWindow(Vec2{321, 1234}));
        EXPECT_NEAR(back.x, 321, 1e-3);
        EXPECT_NEAR(back.y, 1234, 1e-3);
        EXPECT_FALSE(m.InCanvas({c.offset.x - 1, c.offset.y - 1}) && (c.offset.x > 0 || c.offset.y > 0));
    }
}

TEST_F(Render, LetterboxBarsStayBlackAroundTheCameraBackground) {
    scene.RemoveSystem(*renderer);
    renderer = Renderer::Headless(*assets, 192, 108);  // landscape: the canvas is 60.75 wide, centred
    const engine::SystemHandle rendererSystem = scene.AddSystem(*renderer);
    AddCamera();
    const PixelImage img = Frame();
    EXPECT_TRUE(PixelIs(img, 5, 54, kBlack));
    EXPECT_TRUE(PixelIs(img, 186, 54, kBlack));
    EXPECT_TRUE(PixelIs(img, 96, 54, kGrey));
}

TEST_F(Render, CameraMapsWorldToCanvas) {
    struct Case {
        Vec2 camera;
        float size;
        Vec2 world;
        Vec2 canvas;
    };
    const Case cases[] = {
        {{0, 0}, 5, {0, 0}, {540, 960}},          // the camera's centre is the canvas centre
        {{0, 0}, 5, {1, 1}, {732, 768}},          // 1920 / 10 = 192 px per unit, y up
        {{2, -3}, 5, {2, 2}, {540, 0}},           // the top edge, 5 units above the camera
        {{0, 0}, 10, {-5.625f, -10}, {0, 1920}},  // the bottom-left corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.camera.x << "," << c.camera.y << " world "
                                          << c.world.x << "," << c.world.y);
        SceneObject& o = scene.Create("Cam");
        o.SetPosition(c.camera);
        auto& cam = o.Add<Camera>();
        cam.orthographicSize = c.size;
        const Vec2 p = cam.WorldToCanvas(c.world);
        EXPECT_NEAR(p.x, c.canvas.x, 1e-3);
        EXPECT_NEAR(p.y, c.canvas.y, 1e-3);
        const Vec2 w = cam.CanvasToWorld(p);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        scene.Destroy(&o);
        scene.RunFrame(0.02);
    }
}

TEST_F(Render, TheMainCameraIsTheFirstActiveOne) {
    Camera& first = AddCamera();
    Camera& second = AddCamera();
    EXPECT_EQ(Camera::Main(scene), &first);
    first.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(scene), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::Main(scene), nullptr);
}

// ---------------------------------------------------------------- world sprites

TEST_F(Render, SpritesSortByLayerThenOrderThenCreation) {
    struct Entry {
        const char* name;
        int layer, order;
    };
    const Entry created[] = {{"a", 1, 0},
                             {"b", 0, 5},
                             {"c", 0, -2},
                             {"d", 1, 0},
                             {"e", -1, 9},
                             {"f", 0, 5},
                             {"g", INT32_MIN, INT32_MAX},  // the extremes of both keys
                             {"h", INT32_MAX, INT32_MIN}};
    std::vector<const SpriteRenderer*> list;
    for (const Entry& e : created) list.push_back(&AddSprite("red", {}, {1, 1}, e.layer, e.order));
    std::vector<const SpriteRenderer*> sorted = list;
    SortForDrawing(sorted);
    std::string order;
    for (const SpriteRenderer* s : sorted)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == s) order += created[i].name;
    EXPECT_EQ(order, "gecbfadh");
}

TEST_F(Render, LaterInTheDrawOrderCoversEarlier) {
    AddCamera();
    // Created top-first, yet the layers decide; then the order in layer; then creation.
    AddSprite("red", {0, 0}, {2, 2}, 2, 0);
    AddSprite("green", {0, 0}, {2, 2}, 1, 0);
    AddSprite("blue", {4, 0}, {1, 1}, 0, 1);  // x = 4 is off the canvas: culled
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kRed));
    EXPECT_EQ(renderer->LastFrameStats().spritesDrawn, 2);
    EXPECT_EQ(renderer->LastFrameStats().spritesCulled, 1);

    SpriteRenderer& blue = AddSprite("blue", {0, 0}, {2, 2}, 2, 0);  // same layer and order, created last
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kBlue));
    blue.orderInLayer = -1;
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kRed));
    blue.SetEnabled(false);
    blue.orderInLayer = 10;
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kRed));
}

// Sprites that come and go (disabled, their object switched off, destroyed,
// a template's) are drawn exactly while they are shown, and one that comes
// back keeps its place in creation order among equals.
TEST_F(Render, SpritesThatComeAndGoKeepTheirCreationPlace) {
    AddCamera();
    SpriteRenderer& red = AddSprite("red", {0, 0}, {2, 2});
    SpriteRenderer& green = AddSprite("green", {0, 0}, {2, 2});
    SceneObject& blueTemplate = scene.CreateTemplate("Blue");
    blueTemplate.Add<SpriteRenderer>().sprite = assets->GetSprite("blue");
    blueTemplate.SetLocalScale({3, 3, 1});
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kGreen));  // the template is never drawn
    EXPECT_EQ(renderer->LastFrameStats().spritesDrawn, 2);

    green.SetEnabled(false);
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kRed));
    green.SetEnabled(true);  // back, and still after red, which was created before it
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kGreen));
    red.Owner().SetActive(false);
    green.Owner().SetActive(false);
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kGrey));
    green.Owner().SetActive(true);
    red.Owner().SetActive(true);  // switched on last, drawn first
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kGreen));

    SceneObject& blue = scene.Clone(blueTemplate, Vec3{0, 0, 0}, 0.0f);
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kBlue));  // the clone is the newest
    scene.Destroy(&blue);
    scene.Destroy(&green.Owner());
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kBlue));  // gone at the end of the frame
    EXPECT_TRUE(PixelIs(Frame(), 54, 96, kRed));
    EXPECT_EQ(renderer->LastFrameStats().spritesDrawn, 1);
}

TEST_F(Render, SpriteSizeFollowsPixelsPerUnitScaleAndPivot) {
    AddCamera();  // 19.2 output pixels per world unit in this small frame
    // 1 x 1 units scaled to 2 x 1, centred on (0, 0): 38.4 x 19.2 px around (54, 96).
    AddSprite("red", {0, 0}, {2, 1});
    PixelImage img = Frame();
    EXPECT_TRUE(PixelIs(img, 54 - 17, 96, kRed));
    EXPECT_TRUE(PixelIs(img, 54 + 17, 96, kRed));
    EXPECT_TRUE(PixelIs(img, 54, 96 - 12, kGrey));
    EXPECT_TRUE(PixelIs(img, 54 - 22, 96, kGrey));

    // A pivot at the bottom-left corner puts the sprite up and to the right of its position.
    assets->AddSprite("corner", "green", {0, 0, 4, 4}, {0, 0}, 4.0f);
    AddSprite("corner", {-2, -2}, {1, 1}, 5);
    img = Frame();
    const int x = 54 - 2 * 19 + 10,
              y = 96 + 2 * 19 - 10;  // the middle of the unit square above-right of (-2, -2)
    EXPECT_TRUE(PixelIs(img, x, y, kGreen));
    EXPECT_TRUE(PixelIs(img, x - 19, y, kGrey));
}

TEST_F(Render, FlipsAndRotationTurnTheSprite) {
    AddCamera();
    struct Case {
        bool flipX;
        float rotation;
        float xScale;
        Rgba left, right;  // probes 7 px either side of the centre, on the centre row
        Rgba above;        // 7 px above the centre
    };
    const Case cases[] = {
        {false, 0, 1, kRed, kBlue, kGrey},
        {true, 0, 1, kBlue, kRed, kGrey},
        {false, 0, -1, kBlue, kRed, kGrey},  // a negative scale mirrors like a flip
        {false, 180, 1, kBlue, kRed, kGrey},
        {false, 90, 1, kGrey, kGrey, kBlue},  // counter-clockwise: the right half points up
    };
    // "halves" is 1 x 0.5 units: 19.2 x 9.6 px at this size.
    SpriteRenderer& sr = AddSprite("halves", {0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "flipX " << c.flipX << " rotation " << c.rotation << " scale " << c.xScale);
        sr.flipX = c.flipX;
        sr.Owner().SetRotation(c.rotation);
        sr.Owner().SetLocalScale({c.xScale, 1, 1});
        const PixelImage img = Frame();
        EXPECT_TRUE(PixelIs(img, 47, 96, c.left));
        EXPECT_TRUE(PixelIs(img, 61, 96, c.right));
        EXPECT_TRUE(PixelIs(img, 54, 89, c.above));
    }
}

TEST_F(Render, HeadlessFramesAreDeterministicAndWriteAPng) {
    auto build = [this](Scene& s) {
        SceneObject& cam = s.Create("Camera");
        cam.Add<Camera>().background = {0.1f, 0.3f, 0.5f, 1};
        for (int i = 0; i < 12; ++i) {
            SceneObject& o = s.Create("S");
            o.SetPosition({-2.5f + 0.45f * static_cast<float>(i), 2.0f - 0.35f * static_cast<float>(i), 0});
            o.SetRotation(15.0f * static_cast<float>(i));
            auto& sr = o.Add<SpriteRenderer>();
            sr.sprite = assets->GetSprite(i % 2 ? "halves" : "green");
            sr.color = {1, 1, 1, i % 3 ? 1.0f : 0.5f};
            sr.orderInLayer = i % 4;
        }
    };
    auto checksum = [](const PixelImage& img) {
        uint64_t h = 1469598103934665603ull;
        for (const Rgba& p : img.pixels)
            for (uint8_t b : {p.r, p.g, p.b, p.a}) h = (h ^ b) * 1099511628211ull;
        return h;
    };
    build(scene);
    const PixelImage first = Frame();
    ASSERT_EQ(first.width, 108);
    ASSERT_EQ(first.height, 192);

    // Another scene, another renderer: the same pixels.
    Scene other;
    auto second = Renderer::Headless(*assets, 108, 192);
    const engine::SystemHandle secondSystem = other.AddSystem(*second);
    build(other);
    other.RunFrame(0.02);
    EXPECT_EQ(checksum(second->ReadPixels()), checksum(first));
    other.RemoveSystem(*second);

    // The PNG is a real image of the frame: read back through the asset loader.
    ASSERT_TRUE(renderer->Screenshot(content.Root() / "art" / "shot.png"));
    Assets reader(content.Root());
    const Texture* shot = reader.GetTexture("shot");
    ASSERT_FALSE(shot->IsPlaceholder());
    EXPECT_EQ(shot->Size(), (Vec2{108, 192}));
    int differing = 0;
    for (const Rgba& p : first.pixels) differing += !(p == first.pixels.front());
    EXPECT_GT(differing, 500);  // not a blank frame
}

TEST_F(Render, ScreenshotAtFrameWritesThatFrame) {
    AddCamera();
    const auto path = content.Root() / "frame3.png";
    renderer->ScreenshotAtFrame(3, path);
    scene.RunFrame(0.02);
    scene.RunFrame(0.02);
    EXPECT_FALSE(std::filesystem::exists(path));
    scene.RunFrame(0.02);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST_F(Render, PartialRedrawsMatchFullRedraws) {
    // Two outputs of one scene: one redraws only what changed, one everything.
    auto whole = Renderer::Headless(*assets, 108, 192);
    const engine::SystemHandle wholeSystem = scene.AddSystem(*whole);
    renderer->SetPartialRedraw(true);
    AddCamera();
    for (int i = 0; i < 6; ++i)
        AddSprite(i % 2 ? "green" : "blue", {-2.0f + 0.8f * static_cast<float>(i), 3.0f}, {0.6f, 0.6f});
    SpriteRenderer& mover = AddSprite("halves", {-2, 0}, {2, 2}, 1);
    SpriteRenderer& spinner = AddSprite("red", {1.5f, 1.7f}, {1, 1}, 2);  // where the mover ends up
    int frame = 0;
    const int overlay = renderer->AddOverlay([&frame](Painter& p) {
        p.FillRect({40, 1500, 400, 60}, {0.2f, 0.4f, 0.9f, 0.7f});
        if (frame < 8) p.FillRect({600, 1500, 300, 300}, {1, 1, 0, 1});  // goes away later
        p.DrawText(frame < 12 ? "Wave 1" : "Wave 2", {40, 1700, 900, 120}, TextStyle{});
    });
    const int same = whole->AddOverlay([&frame](Painter& p) {
        p.FillRect({40, 1500, 400, 60}, {0.2f, 0.4f, 0.9f, 0.7f});
        if (frame < 8) p.FillRect({600, 1500, 300, 300}, {1, 1, 0, 1});
        p.DrawText(frame < 12 ? "Wave 1" : "Wave 2", {40, 1700, 900, 120}, TextStyle{});
    });
    int partialFrames = 0, skippedFrames = 0;
    for (frame = 0; frame < 24; ++frame) {
        if (frame < 16) mover.Owner().Translate({0.23f, 0.11f, 0});
        if (frame % 3 == 0 && frame < 18) spinner.Owner().Rotate(17.0f);
        if (frame == 18) mover.sortingLayer = 3;  // a change of order alone: now over the spinner
        scene.RunFrame(0.02);
        const auto& stats = renderer->LastFrameStats();
        partialFrames += stats.regions > 0;
        skippedFrames += stats.skipped;
        const PixelImage a = renderer->ReadPixels(), b = whole->ReadPixels();
        int differing = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) differing += !(a.pixels[i] == b.pixels[i]);
        ASSERT_EQ(differing, 0) << "frame " << frame;
    }
    EXPECT_GT(partialFrames, 10);
    EXPECT_GT(skippedFrames, 3);  // frames that change nothing
    renderer->RemoveOverlay(overlay);
    whole->RemoveOverlay(same);
    scene.RemoveSystem(*whole);
}

TEST_F(Render, AScreenThatMovesEverywhereIsDrawnWholeThenComparedAgain) {
    // A horde of small squares moving all over the screen, then standing still:
    // drawn whole while it moves, skipped again once it stands, and frame by
    // frame the picture is the one drawn in full.
    auto whole = Renderer::Headless(*assets, 108, 192);
    const engine::SystemHandle wholeSystem = scene.AddSystem(*whole);
    renderer->SetPartialRedraw(true);
    int frame = 0;
    const auto draw = [&frame](Painter& p) {
        const float shift = 10.0f * static_cast<float>(std::min(frame, 12));
        for (int i = 0; i < 1100; ++i) {
            const float x = static_cast<float>(i % 33) * 32.0f + shift,
                        y = static_cast<float>(i / 33) * 56.0f;
            p.FillRect({x, y, 20, 20}, {0.9f, 0.3f, 0.2f, 1});
        }
    };
    const int a = renderer->AddOverlay(draw), b = whole->AddOverlay(draw);
    int wholeWhileMoving = 0, skippedAtTheEnd = 0;
    for (frame = 0; frame < 40; ++frame) {
        scene.RunFrame(0.02);
        const RenderStats& stats = renderer->LastFrameStats();
        if (frame >= 5 && frame <= 12) wholeWhileMoving += !stats.skipped && stats.regions == 0;
        if (frame >= 32) skippedAtTheEnd += stats.skipped;
        const PixelImage mine = renderer->ReadPixels(), full = whole->ReadPixels();
        int differing = 0;
        for (size_t i = 0; i < mine.pixels.size(); ++i) differing += !(mine.pixels[i] == full.pixels[i]);
        ASSERT_EQ(differing, 0) << "frame " << frame;
    }
    EXPECT_EQ(wholeWhileMoving, 8);
    EXPECT_EQ(skippedAtTheEnd, 8);
    renderer->RemoveOverlay(a);
    whole->RemoveOverlay(b);
    scene.RemoveSystem(*whole);
}

TEST_F(Render, EditsAnywhereInAListOfDrawsAreRedrawn) {
    // A row of squares, edited at its head, in its middle, at its tail, with
    // twins (the same square twice) and growing or shrinking: redrawn in
    // parts, every frame is the one drawn in full.
    struct Square {
        float x, y;
        Color colour;
    };
    const Color red{0.9f, 0.1f, 0.1f, 1}, teal{0.1f, 0.7f, 0.6f, 0.8f}, gold{0.95f, 0.7f, 0.2f, 1};
    std::vector<Square> squares;
    for (int i = 0; i < 12; ++i)
        squares.push_back(
            {40.0f + 80.0f * static_cast<float>(i % 6), 200.0f + 300.0f * static_cast<float>(i / 6), red});
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Edit> edits = {
        {"unchanged", [] {}},
        {"the middle one moves", [&] { squares[6].x += 30; }},
        {"the first one turns teal", [&] { squares.front().colour = teal; }},
        {"the last one goes", [&] { squares.pop_back(); }},
        {"one is added at the end",
         [&] {
             squares.push_back({700, 1500, gold});
         }},
        {"one is added at the start",
         [&] {
             squares.insert(squares.begin(), {500, 1200, gold});
         }},
        {"a twin of the third, right after it", [&] { squares.insert(squares.begin() + 3, squares[2]); }},
        {"the twin goes", [&] { squares.erase(squares.begin() + 3); }},
        {"head and tail change together",
         [&] {
             squares.front().y += 40;
             squares.back().colour = teal;
         }},
        {"all but one go", [&] { squares.resize(1); }},
    };
    auto whole = Renderer::Headless(*assets, 108, 192);
    const engine::SystemHandle wholeSystem = scene.AddSystem(*whole);
    renderer->SetPartialRedraw(true);
    const auto draw = [&](Painter& p) {
        for (const Square& q : squares) p.FillRect({q.x, q.y, 60, 60}, q.colour);
    };
    const int a = renderer->AddOverlay(draw), b = whole->AddOverlay(draw);
    scene.RunFrame(0.02);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.apply();
        scene.RunFrame(0.02);
        const PixelImage mine = renderer->ReadPixels(), full = whole->ReadPixels();
        int differing = 0;
        for (size_t i = 0; i < mine.pixels.size(); ++i) differing += !(mine.pixels[i] == full.pixels[i]);
        EXPECT_EQ(differing, 0);
    }
    renderer->RemoveOverlay(a);
    whole->RemoveOverlay(b);
    scene.RemoveSystem(*whole);
}

TEST_F(Render, CoveredAndScrollingDrawsMatchFullDraws) {
    // A pattern scrolling by fractions of a pixel, and a bar that fills behind
    // an opaque panel until the panel goes: redrawn in parts (or not at all),
    // the picture is still the one drawn in full, frame by frame.
    auto whole = Renderer::Headless(*assets, 108, 192);
    const engine::SystemHandle wholeSystem2 = scene.AddSystem(*whole);
    renderer->SetPartialRedraw(true);
    const Texture& pattern = *assets->GetTexture("halves");
    const Sprite& bar = *assets->GetSprite("green");
    const Sprite& panel = *assets->GetSprite("blue");
    int frame = 0;
    float scroll = 0.0f;
    const auto draw = [&](Painter& p) {
        p.DrawTexture(pattern, {0, 0, 1080, 1920}, {scroll, scroll * 0.6f, 3.3f, 5.1f});
        p.DrawSprite(bar, {300, 700, 20.0f + 20.0f * static_cast<float>(frame), 40});
        if (frame < 14) p.DrawSprite(panel, {100, 400, 800, 800});
    };
    const int a = renderer->AddOverlay(draw), b = whole->AddOverlay(draw);
    for (frame = 0; frame < 26; ++frame) {
        if (frame < 6 || frame >= 18) scroll += frame < 6 ? 0.004f : 0.05f;
        scene.RunFrame(0.02);
        if (frame >= 7 && frame < 14) {
            // Only the covered bar changes: nothing to draw.
            EXPECT_TRUE(renderer->LastFrameStats().skipped) << "frame " << frame;
        }
        const PixelImage mine = renderer->ReadPixels(), full = whole->ReadPixels();
        int differing = 0;
        for (size_t i = 0; i < mine.pixels.size(); ++i) differing += !(mine.pixels[i] == full.pixels[i]);
        ASSERT_EQ(differing, 0) << "frame " << frame;
    }
    renderer->RemoveOverlay(a);
    whole->RemoveOverlay(b);
    scene.RemoveSystem(*whole);
}

// ---------------------------------------------------------------- painter

namespace {
// Runs `draw` as the only UI layer of one frame.
class Overlay : public UiLayer {
public:
    std::function<void(Painter&)> draw;
    void Draw(Painter& p) override { draw(p); }
};
}  // namespace

// A tiled drawing of many tiles is drawn as strips, one per row of tiles:
// the picture is still the grid of whole tiles, each where a single copy of
// it would go, cut by the drawing's edges, at any scroll.
TEST_F(Render, ATiledDrawingIsTheGridOfItsWholeTilesAtAnyScroll) {
    std::vector<uint8_t> px;  // every pixel its own colour: a tile out of place shows
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 32), static_cast<uint8_t>(y * 32), 128, 255});
    const Texture& tile = assets->AddTexture("tile", 8, 8, px.data());
    struct Case {
        float u, v;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.37f, 0.81f}, Case{2.93f, -1.45f}, Case{-0.9f, 0.07f}}) {
        SCOPED_TRACE("scroll " + std::to_string(c.u) + ", " + std::to_string(c.v));
        Overlay tiled, single;
        tiled.draw = [&](Painter& p) { p.DrawTexture(tile, {0, 0, 1080, 1920}, {c.u, c.v, 4.2f, 7.5f}); };
        single.draw = [&](Painter& p) {
            // The grid in output pixels (a tenth of the canvas), top-left tile
            // first; uv has y up, so the rows start from the top of v.
            const float u0 = c.u, u1 = c.u + 4.2f, v0 = c.v, v1 = c.v + 7.5f;
            const int i0 = static_cast<int>(std::floor(u0)), i1 = static_cast<int>(std::ceil(u1));
            const int j0 = static_cast<int>(std::floor(v0)), j1 = static_cast<int>(std::ceil(v1));
            const double tw = 108.0 / (static_cast<double>(u1) - u0),
                         th = 192.0 / (static_cast<double>(v1) - v0);
            const double left = std::round(-(u0 - i0) * tw), top = std::round(-(j1 - v1) * th);
            for (int row = 0; row < j1 - j0; ++row)
                for (int column = 0; column < i1 - i0; ++column) {
                    const double x0 = left + std::round(column * tw),
                                 x1 = left + std::round((column + 1) * tw);
                    const double y0 = top + std::round(row * th), y1 = top + std::round((row + 1) * th);
                    p.DrawTexture(tile,
                                  {static_cast<float>(x0 * 10), static_cast<float>(y0 * 10),
                                   static_cast<float>((x1 - x0) * 10), static_cast<float>((y1 - y0) * 10)});
                }
        };
        renderer->AddLayer(tiled);
        const PixelImage strips = Frame();
        EXPECT_GT(renderer->CacheStats().composed, 0u);
        renderer->RemoveLayer(tiled);
        renderer->AddLayer(single);
        const PixelImage tiles = Frame();
        renderer->RemoveLayer(single);
        int differing = 0;
        for (size_t i = 0; i < tiles.pixels.size(); ++i) differing += !(strips.pixels[i] == tiles.pixels[i]);
        EXPECT_EQ(differing, 0);
    }
}

// A tinted copy drawn again is drawn from a copy baked with its tint, by
// SDL's own arithmetic: the picture is the one SDL's blitter drew the first
// time, to the last bit, whole, clipped or half off the screen; for art with
// every alpha, for small art (icons, a button's corners) and for opaque art
// copied over with a tinted colour (a button's middle).
TEST_F(Render, TintedCopiesDrawnAgainAreTheSamePictureAsSdlsBlend) {
    std::vector<uint8_t> ground;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ground.insert(ground.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(255 - y * 4),
                                         static_cast<uint8_t>(x * y / 16), 255});
    const Texture& back = assets->AddTexture("ground", 64, 64, ground.data());
    struct Art {
        const char* name;
        int size;  // output pixels a side
        bool opaque;
    };
    const Art arts[] = {{"every alpha", 64, false}, {"small", 20, false}, {"opaque", 64, true}};
    struct Case {
        const char* name;
        Color tint;
    };
    const Case cases[] = {{"faint and warm", {0.97f, 0.91f, 0.82f, 0.08f}},
                          {"colour only", {1.0f, 0.5f, 0.2f, 1.0f}},
                          {"alpha only", {1, 1, 1, 0.6f}},
                          {"dark", {0.3f, 0.3f, 0.3f, 0.9f}}};
    for (const Art& a : arts) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < a.size; ++y)
            for (int x = 0; x < a.size; ++x)
                // Every alpha from clear to opaque, and colours that round differently.
                pixels.insert(pixels.end(),
                              {static_cast<uint8_t>(y * 4), static_cast<uint8_t>(x * 3 + 7),
                               static_cast<uint8_t>(200 - x * y / 21),
                               static_cast<uint8_t>(a.opaque ? 255 : x * 4 + (x > 60 ? 3 : 0))});
        const Texture& tinted =
            assets->AddTexture(std::string("art ") + a.name, a.size, a.size, pixels.data());
        const float side = 10.0f * static_cast<float>(a.size);  // canvas units: 1:1 on the output
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(a.name) + ", " + c.name);
            Overlay layer;
            layer.draw = [&](Painter& p) {
                p.DrawTexture(back, {0, 0, 1080, 1920}, {0, 0, 1, 1});  // stretched: under every pixel
                p.DrawTexture(tinted, {200, 200, side, side}, {0, 0, 1, 1}, c.tint);
                p.DrawTexture(tinted, {1080 - side / 2, 1500, side, side}, {0, 0, 1, 1}, c.tint);  // half off
                p.PushClip({200, 900, side / 3, side});
                p.DrawTexture(tinted, {200, 900, side, side}, {0, 0, 1, 1}, c.tint);  // clipped
                p.PopClip();
            };
            renderer->AddLayer(layer);
            const PixelImage bySdl = Frame();  // first seen: SDL draws it
            const size_t before = renderer->CacheStats().composed;
            Frame();
            const PixelImage baked = Frame();
            EXPECT_EQ(renderer->CacheStats().composed, before + 1)
                << "not baked";  // the three placements share one bake
            renderer->RemoveLayer(layer);
            int differing = 0;
            for (size_t i = 0; i < baked.pixels.size(); ++i)
                differing += !(baked.pixels[i] == bySdl.pixels[i]);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_F(Render, CopiesDrawnAsRowsAreTheSamePictureAsSdlsCopies) {
    // Opaque art drawn 1:1 (an upload), scaled (a pre-scaled copy), clipped
    // and half off the screen, and translucent art drawn 1:1 over and under
    // it: the frame is the same whether SDL draws them or their rows are
    // copied and blended.
    std::vector<uint8_t> opaque, soft;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) {
            opaque.insert(opaque.end(), {static_cast<uint8_t>(x * 12), static_cast<uint8_t>(y * 8),
                                         static_cast<uint8_t>(x * y), 255});
            soft.insert(soft.end(),
                        {200, static_cast<uint8_t>(x * 9), 40, static_cast<uint8_t>(y < 29 ? y * 8 : 255)});
        }
    const Texture& wall = assets->AddTexture("wall", 20, 30, opaque.data());
    const Texture& mist = assets->AddTexture("mist", 20, 30, soft.data());
    AddCamera();
    AddSprite("red", {0, 0}, {3, 3});  // a solid sprite scaled up: a pre-scaled opaque copy
    Overlay layer;
    layer.draw = [&](Painter& p) {
        p.DrawTexture(mist, {0, 0, 1080, 1920}, {0, 0, 1, 1});
        p.DrawTexture(wall, {100, 100, 200, 300}, {0, 0, 1, 1});   // 20 x 30 output pixels: 1:1
        p.DrawTexture(wall, {600, 900, 330, 470}, {0, 0, 1, 1});   // scaled
        p.DrawTexture(wall, {950, 1750, 200, 300}, {0, 0, 1, 1});  // half off the screen
        p.PushClip({120, 1200, 90, 150});
        p.DrawTexture(wall, {100, 1150, 200, 300}, {0, 0, 1, 1});  // clipped
        p.PopClip();
        p.DrawTexture(mist, {150, 150, 200, 300}, {0, 0, 1, 1});  // over an opaque copy
    };
    renderer->AddLayer(layer);
    SetRowCopies(false);
    const PixelImage bySdl = Frame();
    SetRowCopies(true);
    const PixelImage byRows = Frame();
    renderer->RemoveLayer(layer);
    ASSERT_EQ(bySdl.pixels.size(), byRows.pixels.size());
    int differing = 0;
    for (size_t i = 0; i < byRows.pixels.size(); ++i) differing += !(byRows.pixels[i] == bySdl.pixels[i]);
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(PixelIs(byRows, 11, 11, {12, 8, 1, 255}));  // the wall's corner where it was put
}

TEST_F(Render, StripsAndBakedCopiesGoOnceNotDrawn) {
    const uint8_t px[] = {200, 40, 40, 120, 40, 200, 40, 255, 40, 40, 200, 0, 250, 250, 250, 60};
    const Texture& t = assets->AddTexture("mottled", 2, 2, px);
    std::vector<uint8_t> big(64 * 64 * 4, 90);
    const Texture& wide = assets->AddTexture("wide", 64, 64, big.data());
    bool drawn = true;
    Overlay layer;
    layer.draw = [&](Painter& p) {
        if (!drawn) return;
        p.DrawTexture(t, {0, 0, 1080, 1920}, {0, 0, 6, 9});
        p.DrawTexture(wide, {100, 100, 640, 640}, {0, 0, 1, 1}, {1, 0.5f, 0.5f, 0.5f});
    };
    renderer->AddLayer(layer);
    for (int i = 0; i < 3; ++i) Frame();
    const RenderCacheStats held = renderer->CacheStats();
    EXPECT_GT(held.composed, 1u);
    EXPECT_GT(held.composedBytes, 0u);
    drawn = false;
    for (uint64_t i = 0; i < Renderer::kUploadKeepFrames + 2; ++i) Frame();
    EXPECT_EQ(renderer->CacheStats().composed, 0u);
    EXPECT_EQ(renderer->CacheStats().composedBytes, 0u);
    renderer->RemoveLayer(layer);
}

TEST_F(Render, UiLayersDrawInOrderAfterTheWorld) {
    AddCamera();
    AddSprite("red", {0, 0}, {10, 10});
    Overlay low, high;
    low.draw = [](Painter& p) { p.FillRect({0, 0, 1080, 960}, {0, 1, 0, 1}); };
    high.draw = [](Painter& p) { p.FillRect({0, 0, 540, 1920}, {0, 0, 1, 1}); };
    renderer->AddLayer(high, 5);
    renderer->AddLayer(low, 0);
    const int plain = renderer->AddOverlay([](Painter& p) { p.FillRect({0, 0, 100, 100}, {1, 1, 1, 1}); }, 5);
    PixelImage img = Frame();
    EXPECT_TRUE(PixelIs(img, 80, 50, kGreen));  // low over the world
    EXPECT_TRUE(PixelIs(img, 20, 50, kBlue));   // high over low
    EXPECT_TRUE(PixelIs(img, 20, 150, kBlue));
    EXPECT_TRUE(PixelIs(img, 80, 150, kRed));  // the world where no UI is
    EXPECT_TRUE(PixelIs(img, 5, 5, kWhite));   // same order: the one added later on top
    renderer->RemoveOverlay(plain);
    renderer->RemoveLayer(high);
    img = Frame();
    EXPECT_TRUE(PixelIs(img, 20, 50, kGreen));
    EXPECT_TRUE(PixelIs(img, 5, 5, kGreen));
}

TEST_F(Render, ClipsNestAndUnwind) {
    Overlay layer;
    layer.draw = [](Painter& p) {
        p.PushClip({0, 0, 540, 1920});
        p.PushClip({0, 0, 1080, 960});  // the overlap: the top-left quarter
        p.FillRect({0, 0, 1080, 1920}, {1, 0, 0, 1});
        p.PopClip();
        p.FillRect({0, 960, 1080, 960}, {0, 0, 1, 1});  // the left half only
        p.PopClip();
        p.FillRect({1000, 1800, 80, 120}, {0, 1, 0, 1});  // no clip left
    };
    renderer->AddLayer(layer);
    const PixelImage img = Frame();
    EXPECT_TRUE(PixelIs(img, 20, 20, kRed));
    EXPECT_TRUE(PixelIs(img, 80, 20, kBlack));
    EXPECT_TRUE(PixelIs(img, 20, 150, kBlue));
    EXPECT_TRUE(PixelIs(img, 80, 150, kBlack));
    EXPECT_TRUE(PixelIs(img, 105, 188, kGreen));
    renderer->RemoveLayer(layer);
}

TEST_F(Render, FilledImagesCoverTheRightPart) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        bool clockwise;
        // Probes in canvas pixels of a 1000 x 1000 image at (40, 460): filled or not.
        std::vector<std::pair<Vec2, bool>> probes;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.25f, true, {{{100, 960}, true}, {{400, 960}, false}}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, true, {{{100, 960}, false}, {{980, 960}, true}}},
        {FillMethod::Vertical, FillOrigin::Bottom, 0.5f, true, {{{540, 1400}, true}, {{540, 500}, false}}},
        {FillMethod::Vertical, FillOrigin::Top, 0.5f, true, {{{540, 1400}, false}, {{540, 500}, true}}},
        // From the top, a quarter turn clockwise: the top-right quarter.
        {FillMethod::Radial360,
         FillOrigin::Top,
         0.25f,
         true,
         {{{800, 700}, true}, {{300, 700}, false}, {{800, 1200}, false}}},
        {FillMethod::Radial360,
         FillOrigin::Top,
         0.25f,
         false,
         {{{800, 700}, false}, {{300, 700}, true}, {{300, 1200}, false}}},
        // Three quarters from the bottom, clockwise: all but the bottom-right quarter.
        {FillMethod::Radial360,
         FillOrigin::Bottom,
         0.75f,
         true,
         {{{300, 1200}, true}, {{300, 700}, true}, {{800, 700}, true}, {{800, 1200}, false}}},
        {FillMethod::Horizontal, FillOrigin::Left, 0.0f, true, {{{100, 960}, false}}},
        {FillMethod::Radial360, FillOrigin::Left, 1.0f, true, {{{800, 1200}, true}, {{300, 700}, true}}},
    };
    const Sprite& white = *assets->GetSprite(Assets::kWhite);
    const Case* current = nullptr;
    Overlay layer;
    layer.draw = [&](Painter& p) {
        p.DrawFilled(white, {40, 460, 1000, 1000}, {1, 0, 0, 1}, current->method, current->origin,
                     current->amount, current->clockwise);
    };
    renderer->AddLayer(layer);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << static_cast<int>(c.method) << " origin " << static_cast<int>(c.origin)
                     << " amount " << c.amount << " clockwise " << c.clockwise);
        current = &c;
        const PixelImage img = Frame();
        for (const auto& [at, filled] : c.probes) {
            const Vec2 px = renderer->Mapping().ToWindow(at);
            EXPECT_TRUE(PixelIs(img, static_cast<int>(px.x), static_cast<int>(px.y), filled ? kRed : kBlack))
                << "at canvas " << at.x << "," << at.y;
        }
    }
    renderer->RemoveLayer(layer);
}

TEST_F(Render, UvRectanglesRepeatTheTexture) {
    const Sprite& halves = *assets->GetSprite("halves");
    Rect uv{0, 0, 2, 1};
    Overlay layer;
    layer.draw = [&](Painter& p) { p.DrawSpriteUv(halves, {0, 0, 1080, 1920}, uv); };
    renderer->AddLayer(layer);
    // Two repeats across: red, blue, red, blue in quarters of 27 px.
    PixelImage img = Frame();
    const Rgba twice[] = {kRed, kBlue, kRed, kBlue};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(PixelIs(img, 13 + 27 * i, 96, twice[i])) << "quarter " << i;
    // Scrolled by half a repeat: the halves swap.
    uv.x = 0.5f;
    img = Frame();
    const Rgba shifted[] = {kBlue, kRed, kBlue, kRed};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(PixelIs(img, 13 + 27 * i, 96, shifted[i])) << "quarter " << i;
    renderer->RemoveLayer(layer);
}

TEST_F(Render, NineSliceKeepsItsBorders) {
    // 12 x 12 art pixels: a 4 px red frame around green; borders of 4.
    std::vector<uint8_t> px;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool edge = x < 4 || y < 4 || x >= 8 || y >= 8;
            px.insert(px.end(),
                      {static_cast<uint8_t>(edge ? 255 : 0), static_cast<uint8_t>(edge ? 0 : 255), 0, 255});
        }
    assets->AddTexture("frame", 12, 12, px.data());
    const Sprite& frame =
        assets->AddSprite("frame", "frame", {0, 0, 12, 12}, {0.5f, 0.5f}, 100, {4, 4, 4, 4});
    Overlay layer;
    layer.draw = [&](Painter& p) { p.DrawSliced(frame, {0, 0, 1080, 1920}, Color::White(), 10.0f); };
    renderer->AddLayer(layer);
    const PixelImage img = Frame();
    // Borders are 40 canvas px = 4 output px, whatever the stretch.
    EXPECT_TRUE(PixelIs(img, 2, 96, kRed));
    EXPECT_TRUE(PixelIs(img, 6, 96, kGreen));
    EXPECT_TRUE(PixelIs(img, 54, 2, kRed));
    EXPECT_TRUE(PixelIs(img, 54, 6, kGreen));
    EXPECT_TRUE(PixelIs(img, 105, 189, kRed));
    renderer->RemoveLayer(layer);
}

// ---------------------------------------------------------------- text

TEST(Assets, AFontIsReadyOnceAFaceIsOpen) {
    test::ScratchContent content;
    Assets assets(content.Root());
    const Font& font = *assets.GetFont();  // DejaVu from the system
    EXPECT_EQ(font.State(), AssetState::Loading);
    EXPECT_EQ(font.Open(), AssetState::Ready);
    EXPECT_EQ(font.State(), AssetState::Ready);
}

TEST_F(Render, TextWrapsMeasuresAndAligns) {
    Font& font = *assets->GetFont();
    ASSERT_FALSE(font.IsPlaceholder()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const TextMetrics one = font.Measure(text, 40, false);
    EXPECT_EQ(one.lines, 1);
    const TextMetrics wrapped = font.Measure(text, 40, false, one.size.x / 2.5f);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(wrapped.size.x, one.size.x / 2.5f);
    EXPECT_NEAR(wrapped.size.y, one.size.y + (wrapped.lines - 1) * wrapped.lineHeight, 1.0f);
    EXPECT_EQ(font.BreakLines("a\nb\n\nc", 40, false).size(), 4u);
    EXPECT_GT(font.Measure("BOLD", 40, true).size.x, font.Measure("BOLD", 40, false).size.x);

    // Where the ink lands: right-aligned text sits in the right half, left in the left.
    TextStyle style;
    style.size = 200;  // 20 output pixels in this small frame
    style.color = {1, 1, 1, 1};
    Overlay layer;
    layer.draw = [&](Painter& p) { p.DrawText("WW", {0, 0, 1080, 400}, style); };
    renderer->AddLayer(layer);
    auto inkColumns = [](const PixelImage& img) {
        int left = 0, right = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.At(x, y).r > 128) (x < img.width / 2 ? left : right)++;
        return std::pair{left, right};
    };
    auto [l1, r1] = inkColumns(Frame());
    EXPECT_GT(l1, 20);
    EXPECT_EQ(r1, 0);
    style.alignment = TextAnchor::UpperRight;
    auto [l2, r2] = inkColumns(Frame());
    EXPECT_EQ(l2, 0);
    EXPECT_GT(r2, 20);
    renderer->RemoveLayer(layer);
}

TEST_F(Render, UnchangedLabelsComeFromTheCache) {
    std::string score = "Score 10";
    Overlay layer;
    layer.draw = [&](Painter& p) {
        TextStyle s;
        p.DrawText("Title", {0, 0, 1080, 100}, s);
        p.DrawText(score, {0, 100, 1080, 100}, s);
    };
    renderer->AddLayer(layer);
    Frame();
    EXPECT_EQ(renderer->LastFrameStats().textRendered, 2);
    Frame();
    EXPECT_EQ(renderer->LastFrameStats().textRendered, 0);
    EXPECT_EQ(renderer->LastFrameStats().textCached, 2);
    score = "Score 20";
    Frame();
    EXPECT_EQ(renderer->LastFrameStats().textRendered, 1);
    EXPECT_EQ(renderer->LastFrameStats().textCached, 1);
    renderer->RemoveLayer(layer);
}

// A frame drawn like the last one finds its labels and scaled copies by
// their place in the frame. Whatever changes between frames (order, text,
// colour, size, art dropped while not drawn), each picture is the one a
// fresh renderer draws, and only new labels are rasterised.
TEST_F(Render, LabelsAndCopiesFoundByTheirPlaceInTheFrameStayRight) {
    struct Item {
        std::string text;  // empty: a scaled sprite instead
        Color colour;
        float width;  // of the label's rectangle or of the sprite
    };
    struct Step {
        const char* what;
        std::vector<Item> items;
        int idle = 0;  // frames drawn with nothing first, so the caches drop what is unused
        int rendered;  // labels rasterised in the step's frame
    };
    const Color white = Color::White(), gold{0.95f, 0.65f, 0.2f, 1};
    const std::vector<Step> steps = {
        {"first", {{"Title", white, 1080}, {"Score 10", white, 1080}, {"", white, 300}}, 0, 2},
        {"the same", {{"Title", white, 1080}, {"Score 10", white, 1080}, {"", white, 300}}, 0, 0},
        {"order swapped", {{"Score 10", white, 1080}, {"", white, 300}, {"Title", white, 1080}}, 0, 0},
        {"a new colour", {{"Score 10", gold, 1080}, {"", white, 300}, {"Title", white, 1080}}, 0, 1},
        {"a narrower rectangle breaks the line",
         {{"Score 10", gold, 90}, {"", white, 420}, {"Title", white, 1080}},
         0,
         1},
        {"after everything was dropped",
         {{"Score 10", gold, 90}, {"", white, 420}, {"Title", white, 1080}},
         400,
         2},
    };
    const Sprite& art = *assets->GetSprite("halves");
    const std::vector<Item>* drawing = nullptr;
    Overlay layer;
    layer.draw = [&](Painter& p) {
        if (!drawing) return;
        float y = 0;
        for (const Item& item : *drawing) {
            if (item.text.empty()) {
                p.DrawSprite(art, {40, y, item.width, 150}, item.colour);
            } else {
                TextStyle style;
                style.color = item.colour;
                p.DrawText(item.text, {0, y, item.width, 150}, style);
            }
            y += 300;
        }
    };
    renderer->AddLayer(layer);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        drawing = nullptr;
        for (int i = 0; i < step.idle; ++i) Frame();
        drawing = &step.items;
        const PixelImage mine = Frame();
        EXPECT_EQ(renderer->LastFrameStats().textRendered, step.rendered);

        Scene other;
        auto fresh = Renderer::Headless(*assets, 108, 192);
        const engine::SystemHandle freshSystem = other.AddSystem(*fresh);
        fresh->AddLayer(layer);
        other.RunFrame(0.02);
        const PixelImage expected = fresh->ReadPixels();
        int differing = 0;
        for (size_t i = 0; i < mine.pixels.size(); ++i) differing += !(mine.pixels[i] == expected.pixels[i]);
        EXPECT_EQ(differing, 0);
        fresh->RemoveLayer(layer);
        other.RemoveSystem(*fresh);
    }
    renderer->RemoveLayer(layer);
}

// ---------------------------------------------------------------- assets

TEST(Assets, MissingOrBrokenAssetsBecomePlaceholdersWithOneWarning) {
    test::ScratchContent content;
    content.Write("art/broken.svg", "<svg this is not finished");
    content.Write("art/garbage.png", "definitely not a png");
    content.Write("sounds/noise.wav", "RIFF....WAVEjunk");
    Assets assets(content.Root());
    LogCapture log;

    struct Case {
        std::string kind, name, file;
    };
    const Case cases[] = {
        {"sprite", "nothing_here", "nothing_here.svg"},
        {"sprite", "broken", "broken.svg"},
        {"texture", "garbage", "garbage.png"},
        {"clip", "silence", "silence.wav"},
        {"clip", "noise", "noise.wav"},
        {"font", "NoSuchFace", "NoSuchFace.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + ":" + c.name);
        Object* first = assets.Resolve(c.kind, c.name);
        Object* again = assets.Resolve(c.kind, c.name);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, again);
        EXPECT_EQ(first->RefName(), c.kind + ":" + c.name);
        EXPECT_EQ(log.Mentioning(c.file), 1u);  // once, naming the file
    }
    EXPECT_TRUE(assets.GetSprite("nothing_here")->IsPlaceholder());
    EXPECT_TRUE(assets.GetSprite("broken")->IsPlaceholder());
    EXPECT_EQ(assets.GetSprite("broken")->Size(), (Vec2{64, 64}));
    EXPECT_TRUE(assets.GetClip("noise")->IsPlaceholder());
    EXPECT_EQ(assets.GetClip("silence")->Length(), 0.0f);
    EXPECT_TRUE(assets.GetFont("NoSuchFace")->IsPlaceholder());
    EXPECT_GT(assets.GetFont("NoSuchFace")->Measure("abc", 30, false).size.x, 0.0f);  // layout still works
    // Whatever the kind, a placeholder reads as failed.
    EXPECT_EQ(assets.GetTexture("garbage")->State(), AssetState::Failed);
    EXPECT_EQ(assets.GetSprite("broken")->GetTexture().State(), AssetState::Failed);
    EXPECT_EQ(assets.GetClip("noise")->State(), AssetState::Failed);
    EXPECT_EQ(assets.GetFont("NoSuchFace")->Open(), AssetState::Failed);
    EXPECT_EQ(assets.Resolve("bogus", "x"), nullptr);

    // The placeholder is drawn, magenta, rather than nothing.
    auto renderer = Renderer::Headless(assets, 108, 192);
    Overlay layer;
    layer.draw = [&](Painter& p) { p.DrawSprite(*assets.GetSprite("nothing_here"), {0, 0, 1080, 1920}); };
    renderer->AddLayer(layer);
    Scene scene;
    const engine::SystemHandle rendererSystem2 = scene.AddSystem(*renderer);
    scene.RunFrame(0.02);
    const PixelImage img = renderer->ReadPixels();
    int magenta = 0;
    for (const Rgba& p : img.pixels) magenta += p.r > 200 && p.g < 50 && p.b > 200;
    EXPECT_GT(magenta, static_cast<int>(img.pixels.size()) / 3);
    scene.RemoveSystem(*renderer);
}

TEST(Assets, SvgArtIsRasterisedAtTheRequestedScale) {
    test::ScratchContent content;
    content.Svg("box", 40, 20, "#00ff00");
    content.Write("art/box.json", R"({"pivot": [0.5, 0], "pixelsPerUnit": 20, "border": [1, 2, 3, 4]})");
    Assets assets(content.Root());
    Sprite& box = *assets.GetSprite("box");
    const Texture& tex = box.GetTexture();
    EXPECT_EQ(tex.Size(), (Vec2{40, 20}));
    EXPECT_EQ(box.WorldSize(), (Vec2{2, 1}));
    EXPECT_EQ(box.Pivot(), (Vec2{0.5f, 0.0f}));
    EXPECT_EQ(box.Border().top, 4.0f);
    // Loading reads the size; the pixels wait until the art is drawn or preloaded.
    EXPECT_TRUE(tex.Owed());
    EXPECT_EQ(tex.State(), AssetState::Loading);
    EXPECT_EQ(tex.PixelSize(), (Vec2{0, 0}));
    assets.Realise(tex);
    EXPECT_FALSE(tex.Owed());
    ASSERT_EQ(tex.State(), AssetState::Ready);
    EXPECT_EQ(tex.PixelSize(), (Vec2{40, 20}));
    const uint32_t version = tex.Version();

    assets.SetRasterScale(2.0f);  // a hi-DPI window: twice the pixels, the same art size
    EXPECT_TRUE(tex.Owed());
    EXPECT_EQ(tex.State(), AssetState::Loading);
    EXPECT_EQ(tex.PixelSize().x, 40) << "the old pixels stay drawable until the new ones are made";
    assets.Realise(tex);
    EXPECT_EQ(tex.State(), AssetState::Ready);
    EXPECT_EQ(tex.PixelSize(), (Vec2{80, 40}));
    EXPECT_EQ(tex.Size(), (Vec2{40, 20}));
    EXPECT_NE(tex.Version(), version);
    assets.SetRasterScale(2.05f);  // small changes are not worth a new raster
    EXPECT_FALSE(tex.Owed());
    EXPECT_EQ(tex.PixelSize().x, 80);

    // One texture can get more pixels than the rest, never fewer, at most 4 per art pixel.
    struct Case {
        float asked;
        int width;
    };
    for (const Case& c : {Case{3.0f, 120}, Case{3.2f, 120}, Case{1.0f, 120}, Case{9.0f, 160}}) {
        assets.EnsureRasterScale(tex, c.asked);
        EXPECT_EQ(tex.PixelSize().x, c.width) << "asked for " << c.asked;
    }

    // The renderer asks by itself for art it draws larger than its pixels.
    Assets fresh(content.Root());
    auto renderer = Renderer::Headless(fresh, 540, 960);  // output scale 0.5: rasterised at half size
    Sprite& big = *fresh.GetSprite("box");
    fresh.Realise(big.GetTexture());
    ASSERT_EQ(big.GetTexture().PixelSize().x, 20);
    const int overlay = renderer->AddOverlay([&](Painter& p) {
        p.DrawSprite(big, {0, 0, 240, 120});
    });  // 3x the art
    Scene scene;
    const engine::SystemHandle rendererSystem3 = scene.AddSystem(*renderer);
    scene.RunFrame(0.02);
    EXPECT_EQ(big.GetTexture().PixelSize().x, 120);  // 240 canvas px are 120 output px: one raster px each
    renderer->RemoveOverlay(overlay);
    scene.RemoveSystem(*renderer);
}

TEST(Assets, LoadAllReportsProgressAndFailures) {
    test::ScratchContent content;
    content.Svg("a", 8, 8, "#ff0000");
    content.Svg("b", 8, 8, "#0000ff");
    content.Write("art/c.svg", "not svg at all");
    content.Wav("beep", 0.25f);
    Assets assets(content.Root());
    LogCapture log;
    std::vector<LoadProgress> seen;
    const LoadReport report = assets.LoadAll([&](const LoadProgress& p) { seen.push_back(p); });
    ASSERT_EQ(seen.size(), 5u);  // three pieces of art, the default font, one sound
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].done, i + 1);
        EXPECT_EQ(seen[i].total, 5u);
    }
    EXPECT_EQ(seen[2].name, "c");
    EXPECT_TRUE(seen[2].failed);
    EXPECT_EQ(report.loaded, 4u);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("c.svg"), std::string::npos);
    EXPECT_NEAR(assets.GetClip("beep")->Length(), 0.25f, 1e-3);
    EXPECT_NE(assets.FindSprite("b"), nullptr);  // loaded up front
}

TEST(Assets, ContentDirectoryCanBeOverridden) {
    test::ScratchContent content;
    ::setenv("HORDEFALL_CONTENT", content.Root().c_str(), 1);
    EXPECT_EQ(Assets::DefaultContentDir(), content.Root());
    ::unsetenv("HORDEFALL_CONTENT");
    EXPECT_TRUE(std::filesystem::is_directory(Assets::DefaultContentDir() / "art"));
}
