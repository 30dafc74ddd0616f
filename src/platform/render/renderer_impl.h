// The renderer's insides, shared by the conductor (renderer.cpp) and the
// painter (painter.cpp): the frame's command list, the caches, the partial
// redraw's memory of the last frame, and the output they draw to.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/partial_redraw.h"
#include "platform/render/render_cache.h"
#include "platform/render/render_commands.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "platform/render/tiled_strips.h"
#include "platform/render/tinted_copies.h"

namespace engine {

// The SDL renderer and, headless, the surface it draws into. Declared first
// in Impl so it goes last, after every texture made with it.
struct RenderOutput {
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* target = nullptr;  // headless: what the software renderer draws into
    RenderOutput() = default;
    RenderOutput(const RenderOutput&) = delete;
    RenderOutput& operator=(const RenderOutput&) = delete;
    ~RenderOutput() {
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(target);
    }
};

struct Renderer::Impl {
    struct Layer {
        int id = 0;
        int order = 0;
        UiLayer* layer = nullptr;
        std::function<void(Painter&)> draw;
    };

    RenderOutput output;
    SDL_Renderer* sdl = nullptr;    // output.sdl
    SDL_Surface* direct = nullptr;  // software: the pixels being drawn, for blits past the renderer
    bool software = false;
    bool vsync = false;
    RenderCache cache;
    SpriteAtlas atlas;    // accelerated: small art shares pages, so copies batch
    TiledStrips strips;   // software: tiled drawings as one copy per row
    TintedCopies tinted;  // software: tinted copies blended from a baked copy
    CommandList list;
    PartialRedraw redraw;
    bool partial = false;  // redraw only what changed (software windows)
    // Partial redraw gives way to whole frames for kWholeFramesAfterBusy
    // frames once kBusyInARow compared frames of kBusyCommands commands or
    // more each changed nearly everywhere.
    static constexpr int kWholeFramesAfterBusy = 15;
    static constexpr int kBusyInARow = 3;
    static constexpr size_t kBusyCommands = 1000;
    int busyInARow = 0;
    int wholeFrames = 0;  // frames still to draw whole

    int drawCalls = 0;        // made by Play this frame
    std::vector<Rect> clips;  // canvas pixels, already intersected
    uint64_t lastSceneFrame = 0;
    uint64_t lastFingerprint = 0;
    bool haveFingerprint = false;
    int lastWidth = 0, lastHeight = 0;
    uint64_t lastWorld = 0;  // the world's part of the last frame, hashed
    bool haveWorld = false;

    std::vector<Layer> layers;
    int nextLayerId = 1;

    // A world sprite that reaches into the view: where it goes, its place in
    // the draw order, and what drawing it needs, taken in the culling pass
    // (after the sort the walk goes in draw order, all over memory, and would
    // miss the sprite renderers' lines again).
    struct Placed {
        DrawOrder order;
        const Sprite* art;
        Color color;
        SDL_FRect dst;
        float angleCw;
        bool flipX, flipY;
    };
    std::vector<Placed> placed;
    std::unordered_map<const Texture*, float> wanted;  // SVGs drawn this frame: output pixels per art pixel

    std::optional<std::filesystem::path> screenshotNext;
    std::vector<std::pair<uint64_t, std::filesystem::path>> screenshotAt;

    // Records a copy of `src` (art pixels of `t`, unflipped) over `dst`
    // (output pixels); on software output, from a pre-scaled or pre-turned copy.
    void Copy(const Texture& t, Rect src, SDL_FRect dst, Color tint, bool flipX, bool flipY, float angleCw,
              SDL_FPoint center);
    // Accelerated: the same copy from `t`'s cell in the atlas, as vertices
    // that batch with their neighbours; false when `t` has no cell.
    bool CopyFromAtlas(const Texture& t, Rect src, SDL_FRect dst, Color tint, bool flipX, bool flipY,
                       float angleCw, SDL_FPoint center);
    // Plays the commands; with a region, only what touches it, clipped to it
    // (the rest of the picture is kept from the last frame).
    void Play(const SDL_Rect* region = nullptr);
    RowPixels RowsOf(const DrawCommand& c) const;
    // Whether the world's part of the frame (hashed as `key`) differs from the last one's.
    bool NoteWorld(uint64_t key) {
        const bool changed = !haveWorld || key != lastWorld;
        lastWorld = key;
        haveWorld = true;
        return changed;
    }
};

}  // namespace engine
