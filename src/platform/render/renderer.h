// Module render (floor 3): the window, the canvas, the renderer, sprites,
// animators and cameras, the assets and their loading, and the presentation
// that ties them to a scene. It includes core and the modules of floor 2.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// Draws the frame: the world's sprites through the main camera, then the UI
// layers in canvas pixels (top-left origin, y down; the canvas takes the
// output's shape, see canvas.h), scaled into the output. Runs in System::Render, after the frame's script
// work.
//
// Output is either a window (Renderer::ForWindow) or, headless, a software
// renderer drawing into memory (Renderer::Headless): no display, no GPU.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/render/assets.h"
#include "platform/render/canvas.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class Window;
class Camera;
class Renderer;

// How a partly filled image is cut (health bars, cooldown dials).
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where the fill starts: Left/Right for horizontal, Bottom/Top for vertical,
// and the side the sweep starts from for radial.
enum class FillOrigin { Left, Right, Bottom, Top };

struct SpriteDrawOptions {
    bool flipX = false;
    bool flipY = false;
    float rotation = 0.0f;   // degrees, counter-clockwise on screen
    Vec2 pivot{0.5f, 0.5f};  // turning point, 0..1 across the rectangle, (0, 0) top-left
};

struct TextStyle {
    const Font* font = nullptr;  // null: the default font
    float size = 36.0f;          // canvas pixels
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;  // break lines at the rectangle's width
    float lineSpacing = 1.0f;
};

// Pixels read back from the output, RGBA8.
struct PixelImage {
    struct Rgba {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        constexpr bool operator==(const Rgba&) const = default;
    };
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // row-major, top row first

    Rgba At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    bool Empty() const { return pixels.empty(); }
};

// The UI's drawing API. Every position and size is in canvas pixels.
// A Painter is only valid during the Draw call it is handed to.
class Painter {
public:
    void FillRect(const Rect& r, Color color);
    void DrawRectOutline(const Rect& r, Color color, float thickness = 2.0f);

    // The whole sprite stretched over `dst`, tinted (colour times pixels).
    void DrawSprite(const Sprite& sprite, const Rect& dst, Color tint = Color::White(),
                    const SpriteDrawOptions& options = {});
    // Nine-slice: the sprite's borders keep their size (times borderScale),
    // the middle stretches. Without borders this is DrawSprite.
    void DrawSliced(const Sprite& sprite, const Rect& dst, Color tint = Color::White(),
                    float borderScale = 1.0f);
    // Part of a sprite by a uv rectangle (0..1 across the sprite, origin
    // bottom-left, y up). Outside 0..1 the sprite repeats, so scrolling a
    // backdrop is moving uv.x / uv.y.
    void DrawSpriteUv(const Sprite& sprite, const Rect& dst, const Rect& uv, Color tint = Color::White());
    // The same for a whole texture (raw images).
    void DrawTexture(const Texture& texture, const Rect& dst, const Rect& uv = {0, 0, 1, 1},
                     Color tint = Color::White());
    // A partly filled sprite: `amount` 0..1 of it is drawn, from `origin`.
    // Radial fills sweep clockwise unless `clockwise` is false.
    void DrawFilled(const Sprite& sprite, const Rect& dst, Color tint, FillMethod method, FillOrigin origin,
                    float amount, bool clockwise = true);

    TextMetrics MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0.0f);
    // Text placed in `rect` by the style's alignment; it may overflow the
    // rectangle (clip with PushClip when it must not).
    void DrawText(std::string_view text, const Rect& rect, const TextStyle& style);

    // Drawing is limited to the intersection of the pushed rectangles.
    void PushClip(const Rect& r);
    void PopClip();

    const CanvasMapping& Mapping() const;
    Assets& GetAssets() const;

private:
    friend class Renderer;
    explicit Painter(Renderer& r) : renderer_(r) {}
    Renderer& renderer_;
};

// Something that draws UI after the world (the UI toolkit's canvases).
class UiLayer {
public:
    virtual ~UiLayer() = default;
    virtual void Draw(Painter& painter) = 0;
};

struct RenderStats {
    int spritesDrawn = 0;
    int spritesCulled = 0;
    int textRendered = 0;      // labels rasterised this frame (cache misses)
    int textCached = 0;        // labels drawn from the cache
    bool skipped = false;      // the window's frame matched the last one and was not redrawn
    int regions = 0;           // partial redraw: the rectangles redrawn (0: the whole frame)
    bool worldChanged = true;  // windowed: the world's part of the picture differs from the last frame's
    int drawCalls = 0;         // the SDL drawing calls the frame took (copies, fills, geometry, blits)
};

// What the renderer keeps between frames, to watch its memory. Every cache
// is bounded: entries unused for a while go, and labels and software copies
// also have a byte budget (past it the least recently used go first).
struct RenderCacheStats {
    size_t uploads = 0;  // art textures uploaded for drawing
    size_t uploadBytes = 0;
    size_t labels = 0;  // rasterised labels
    size_t labelBytes = 0;
    size_t copies = 0;  // software: pre-scaled and turned copies of sprites
    size_t copyBytes = 0;
    size_t composed = 0;  // software: tiled drawings' strips and tinted copies baked with their tint
    size_t composedBytes = 0;
    size_t atlasPages = 0;  // accelerated: the pages small art shares
    size_t atlasBytes = 0;
    uint64_t atlasRestarts = 0;  // times the pages were full and were packed anew
    size_t Bytes() const { return uploadBytes + labelBytes + copyBytes + composedBytes + atlasBytes; }
};

class Renderer : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Media; }
    // Uploads not drawn for this many frames are dropped (and art rasterised
    // finer for a close-up goes back to its usual pixels).
    static constexpr uint64_t kUploadKeepFrames = 300;
    static constexpr size_t kLabelBudgetBytes = size_t{32} << 20;
    static constexpr size_t kCopyBudgetBytes = size_t{128} << 20;

    // Null (with an error logged) when the window has no usable renderer.
    // `software`: SDL's software renderer straight away (the GL is known to
    // draw on the CPU); otherwise an accelerated one when there is a real GPU.
    static std::unique_ptr<Renderer> ForWindow(Window& window, Assets& assets, bool software = false);
    // Software rendering into memory at `width` x `height` output pixels.
    static std::unique_ptr<Renderer> Headless(Assets& assets, int width = static_cast<int>(kCanvasSize.x),
                                              int height = static_cast<int>(kCanvasSize.y));
    // Into memory too, but recording frames as for a GPU (what a window with
    // an accelerated renderer or the browser draws: plain copies and batched
    // geometry, none of the software output's pre-scaled copies), played by
    // SDL's software renderer, so that path can be seen in pixels.
    static std::unique_ptr<Renderer> HeadlessAccelerated(Assets& assets, int width, int height);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Render(Scene& scene) override;

    // UI layers draw in ascending order; equal orders in the order added.
    void AddLayer(UiLayer& layer, int order = 0);
    void RemoveLayer(UiLayer& layer);
    int AddOverlay(std::function<void(Painter&)> draw, int order = 0);
    void RemoveOverlay(int id);

    // Canvas <-> output pixels (the window's drawable pixels when windowed).
    const CanvasMapping& Mapping() const { return mapping_; }
    Vec2 OutputSize() const { return mapping_.target; }
    bool IsHeadless() const { return window_ == nullptr; }
    Assets& GetAssets() const { return assets_; }
    const RenderStats& LastFrameStats() const { return stats_; }
    RenderCacheStats CacheStats() const;

    // Pixels of the last rendered frame. Headless only: a window's back
    // buffer is gone after presenting (empty image then).
    PixelImage ReadPixels() const;
    // Writes the last rendered frame as PNG (headless), or the next one (windowed).
    bool Screenshot(const std::filesystem::path& png);
    // Writes frame `frame` (Scene::Time().frame) as PNG when it is rendered.
    void ScreenshotAtFrame(uint64_t frame, std::filesystem::path png);
    // How many screenshots have been written, and how many could not be (each logged as an error).
    uint64_t ScreenshotsWritten() const { return screenshotsWritten_; }
    uint64_t ScreenshotsFailed() const { return screenshotsFailed_; }

    // Windowed: skip drawing and presenting a frame identical to the last one
    // (on by default; keeps an idle window cheap).
    void SetSkipUnchangedFrames(bool skip) { skipUnchanged_ = skip; }
    // Software output keeps its pixels between frames, so only the parts
    // that changed need drawing (on by default for software windows; off
    // headless, where every frame is drawn whole).
    void SetPartialRedraw(bool partial);
    // Accelerated output: small art is drawn from shared atlas pages, so
    // neighbours in the draw order batch into one call (on by default).
    void SetSpriteAtlas(bool on);

private:
    friend class Painter;
    struct Impl;

    Renderer(Assets& assets, Window* window, SDL_Renderer* sdl, SDL_Surface* target);
    void PlaceSprites(const Scene& scene, const Camera& camera, const Rect& view);

    std::unique_ptr<Impl> impl_;
    Assets& assets_;
    Window* window_ = nullptr;
    CanvasMapping mapping_;
    RenderStats stats_;
    bool skipUnchanged_ = true;
    uint64_t screenshotsWritten_ = 0;
    uint64_t screenshotsFailed_ = 0;
};

}  // namespace engine
