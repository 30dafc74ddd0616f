// Art, fonts and sounds, loaded by name from the content directory:
//   content/art/<name>.svg or .png   textures (each is also a whole-texture sprite)
//   content/art/<name>.json          optional sprite settings: {"pivot": [x, y],
//                                    "pixelsPerUnit": n, "border": [l, b, r, t]}
//   content/fonts/<name>.ttf         fonts; DejaVu from the system as a fallback
//   content/sounds/<name>.wav, .ogg  sound effects (decoded), with optional <name>.json settings
//   content/music/<name>.ogg         music (streamed)
// Anything missing or broken is logged once, naming the file, and replaced by
// a placeholder (a magenta square, a silent clip, measured-but-invisible text):
// a bad asset never stops the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/asset_state.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/render/canvas.h"

struct SDL_Surface;
struct _TTF_Font;

namespace engine {

// Pixels of a texture, held in memory; the renderer uploads them when drawn.
// SVG art is rasterised at its own size times the raster scale, so it stays
// crisp at any window size, and only when it is first drawn or preloaded:
// loading a scene reads the sizes, not the pixels (on a phone's screen the
// pixels of a whole menu take seconds).
class Texture final : public Object {
public:
    ~Texture() override;
    std::string RefName() const override { return "texture:" + name_; }
    const std::string& Name() const { return name_; }

    /// art pixels (an SVG's declared size, a PNG's pixel size)
    Vec2 Size() const { return size_; }
    /// raster pixels per art pixel, of the current pixels
    float RasterScale() const { return rasterScale_; }
    bool IsPlaceholder() const { return placeholder_; }
    bool IsVector() const { return svg_; }
    // Changes whenever the pixels change (a new raster scale), so caches can follow.
    uint32_t Version() const { return version_; }
    // Loading while the pixels at the current raster scale are still to be
    // made (older ones may still be drawn meanwhile); Failed for a placeholder.
    AssetState State() const;
    /// raster pixels: the width and height of the pixels held now; zero when none
    Vec2 PixelSize() const;
    // Pixels at the current raster scale are still to be made (Assets::Realise).
    bool Owed() const { return owed_; }

private:
    friend class Assets;
    friend struct AssetMedia;
    std::string name_;
    std::filesystem::path file_;  // empty for built-in textures
    bool svg_ = false;
    bool placeholder_ = false;
    bool owed_ = false;
    Vec2 size_;
    float rasterScale_ = 1.0f;
    uint32_t version_ = 1;
    SDL_Surface* surface_ = nullptr;
};

// The nine-slice borders of a sprite, in art pixels.
struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    constexpr bool IsZero() const { return left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f; }
};

// A rectangle of a texture with a pivot and a world scale.
class Sprite final : public Object {
public:
    std::string RefName() const override { return "sprite:" + name_; }
    const std::string& Name() const { return name_; }

    const Texture& GetTexture() const { return *texture_; }
    // Where in the texture, in art pixels, top-left origin.
    Rect SourceRect() const { return source_; }
    Vec2 Size() const { return source_.Size(); }
    // The point the sprite turns about and is placed by: 0..1 across the
    // sprite, (0, 0) the bottom-left corner, (0.5, 0.5) the centre.
    Vec2 Pivot() const { return pivot_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in world units at scale 1.
    Vec2 WorldSize() const { return source_.Size() / pixelsPerUnit_; }
    const SpriteBorder& Border() const { return border_; }
    bool IsPlaceholder() const { return texture_->IsPlaceholder(); }

private:
    friend class Assets;
    std::string name_;
    Texture* texture_ = nullptr;
    Rect source_;
    Vec2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
    SpriteBorder border_;
};

// Where to put text inside its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextMetrics {
    Vec2 size;                // of the whole block, in canvas pixels
    float lineHeight = 0.0f;  // distance between baselines
    int lines = 0;
};

// A typeface with a regular and a bold file; sizes are opened on demand.
class Font final : public Object {
public:
    ~Font() override;
    std::string RefName() const override { return "font:" + name_; }
    const std::string& Name() const { return name_; }
    bool IsPlaceholder() const { return placeholder_; }

    // The lines `text` breaks into at `size` pixels: on '\n', and between
    // words when wider than `wrapWidth` (0: no wrapping). Each entry is one line.
    std::vector<std::string> BreakLines(std::string_view text, float size, bool bold,
                                        float wrapWidth = 0.0f) const;
    TextMetrics Measure(std::string_view text, float size, bool bold, float wrapWidth = 0.0f,
                        float lineSpacing = 1.0f) const;
    /// canvas pixels
    float LineHeight(float size, bool bold, float lineSpacing = 1.0f) const;
    /// canvas pixels
    float LineWidth(std::string_view line, float size, bool bold) const;

    // Loading until a face has been opened; Failed when the file cannot be
    // (text is then measured but not drawn).
    AssetState State() const;
    // Opens the regular face now: a font file that cannot be opened shows
    // only when a face is asked for.
    AssetState Open() const;

private:
    friend class Assets;
    friend struct AssetMedia;
    _TTF_Font* Face(int pixelSize, bool bold) const;
    std::string name_;
    std::filesystem::path regular_;
    std::filesystem::path bold_;
    mutable bool placeholder_ = false;
    mutable bool boldWarned_ = false;
    mutable std::unordered_map<int, _TTF_Font*> faces_;  // key: size * 2 + bold
    // Layout measures the same labels every frame; shaping them is not free.
    mutable std::unordered_map<std::string, float> widths_;
};

struct LoadProgress {
    size_t done = 0;  // assets handled so far, this one included
    size_t total = 0;
    std::string kind;  // "texture", "sprite", "font", "clip"
    std::string name;
    bool failed = false;  // replaced by a placeholder
};

// One file of the content directory to load: kind "sprite", "font" or "clip".
struct AssetJob {
    std::string kind;
    std::string name;
};

struct LoadReport {
    size_t loaded = 0;
    std::vector<std::string> errors;  // one line per failed asset, naming the file
};

// The asset service. Registered with the scene (as a System with no frame
// work) so components can find it: scene.GetSystem<Assets>().
class Assets : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Media; }
    // The default font: DejaVu Sans, with its bold face.
    static constexpr std::string_view kDefaultFont = "DejaVuSans";
    // A built-in 4x4 white sprite, for plain coloured images.
    static constexpr std::string_view kWhite = "white";

    explicit Assets(std::filesystem::path contentDir = DefaultContentDir());
    ~Assets() override;
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    // $HORDEFALL_CONTENT, else a "content" folder next to the executable (or
    // in ../share/hordefall), else the source tree's content folder.
    static std::filesystem::path DefaultContentDir();
    const std::filesystem::path& ContentDir() const { return contentDir_; }

    // Lazily loaded, never null: missing assets come back as placeholders.
    Texture* GetTexture(std::string_view name);
    Sprite* GetSprite(std::string_view name);
    Font* GetFont(std::string_view name = kDefaultFont);
    AudioClip* GetClip(std::string_view name);
    // Already loaded, without loading: null when not there.
    Sprite* FindSprite(std::string_view name) const;

    // A sprite cut from part of a texture (sprite sheets, atlases).
    Sprite& AddSprite(std::string name, std::string_view texture, Rect sourcePixels,
                      Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f, SpriteBorder border = {});
    // A texture made in code from RGBA8 pixels (row-major, top row first).
    Texture& AddTexture(std::string name, int width, int height, const uint8_t* rgba);

    // For the scene loader: kind "sprite", "texture", "clip" or "font".
    // Unknown kinds return null (the loader reports them); unknown names
    // return the placeholder.
    Object* Resolve(std::string_view kind, std::string_view name);

    // Loads every texture, font and clip in the content directory now (a
    // splash screen's work), reporting each one as it goes.
    LoadReport LoadAll(const std::function<void(const LoadProgress&)>& progress = {});
    // The same work one file at a time (a loader that spreads it over frames):
    // every file of the content directory, in LoadAll's order, and the
    // loading of one of them, returning the errors it met (empty: loaded).
    std::vector<AssetJob> ContentJobs() const;
    std::vector<std::string> LoadJob(const AssetJob& job);

    // Raster pixels per art pixel for SVG art, normally the canvas's output
    // scale. SVGs already loaded are owed new pixels when it changes by more
    // than a tenth (made as each is drawn again).
    void SetRasterScale(float scale);
    // Makes the pixels an SVG is owed, now (the renderer before it draws one,
    // the loader to spread the work over a loading screen).
    void Realise(const Texture& texture);
    float RasterScale() const { return rasterScale_; }
    // One SVG drawn larger than its pixels (a sprite seen close up) gets
    // more: at most 4 raster pixels per art pixel, never fewer than now.
    void EnsureRasterScale(const Texture& texture, float scale);
    // Back to the common raster scale: a close-up that is no longer drawn
    // close gives its extra pixels back (the renderer calls this when it
    // stops drawing the texture).
    void ReleaseRasterScale(const Texture& texture);
    // Pixels held by all loaded textures, in bytes.
    size_t RasterBytes() const;

    // Errors met so far (the same lines as the warnings).
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T>
    using Table = std::unordered_map<std::string, std::unique_ptr<T>, StringHash, std::equal_to<>>;

    Texture* LoadTexture(std::string_view name, bool* failed);
    bool Rasterise(Texture& t, float scale);
    bool ReadSvgSize(Texture& t);
    void MakePlaceholderPixels(Texture& t);
    void ApplySpriteSettings(Sprite& s, const std::filesystem::path& json);
    void ApplyClipSettings(AudioClip& c, const std::filesystem::path& json);
    void Fail(std::string message);

    std::filesystem::path contentDir_;
    float rasterScale_ = 1.0f;
    bool ttfReady_ = false;
    Table<Texture> textures_;
    Table<Sprite> sprites_;
    Table<Font> fonts_;
    Table<AudioClip> clips_;
    std::vector<std::string> errors_;
};

}  // namespace engine
