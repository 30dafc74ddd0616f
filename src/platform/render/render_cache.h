// What the renderer keeps between frames, each part bounded: art uploaded
// as textures, rasterised labels, and (software output) copies of sprites
// pre-scaled and pre-turned to the size they are drawn at. Entries unused
// for a while go; labels and copies also have a byte budget, past which the
// least recently used go first.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/assets.h"
#include "platform/render/copy_rows.h"
#include "platform/render/render_commands.h"
#include "platform/render/span_image.h"

namespace engine {

// What a frame asked the cache for, in the order it asked: a screen drawn as
// the last one (an idle menu) asks for the same things in the same order and
// finds each at its place, without a lookup. Each `Entry` keeps what chose
// it and `drops`, the cache's count of entries dropped when it was kept: any
// entry dropped since makes them all stale, so nothing freed is handed out.
template <class Entry, size_t kKept>
class AskedInOrder {
public:
    // This ask's place in frame `frame`, counted from 0 in each new frame.
    size_t Next(uint64_t frame) {
        if (frame_ != frame) frame_ = frame, next_ = 0;
        return next_++;
    }
    // What was asked at `place` in the last frame, unless entries were dropped since.
    Entry* At(size_t place, uint64_t drops) {
        return place < entries_.size() && entries_[place].drops == drops ? &entries_[place] : nullptr;
    }
    // Where to keep what was asked at `place` for the next frame; null past kKept.
    Entry* Keep(size_t place) {
        if (place >= kKept) return nullptr;
        if (place >= entries_.size()) entries_.resize(place + 1);
        return &entries_[place];
    }

private:
    std::vector<Entry> entries_;
    size_t next_ = 0;
    uint64_t frame_ = 0;
};

class RenderCache {
public:
    struct CachedTexture {
        Handle owner;
        uint32_t version = 0;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool opaque = false;
        uint64_t lastUsed = 0;
        size_t bytes = 0;  // the upload, and the software copy when it is not the texture's own
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
        size_t bytes = 0;  // the texture and its software twin
    };
    // Software renderers blend unscaled copies with SIMD but scaled ones
    // pixel by pixel, several times slower: sprites drawn at a steady size
    // get a copy pre-scaled (with filtering) to that size.
    struct Scaled {
        SDL_Texture* texture = nullptr;  // null: fully transparent
        SDL_Rect part{};                 // where the copy's pixels sit in the w x h box
        bool opaque = false;             // every pixel of the part at full alpha
        uint64_t lastUsed = 0;
        size_t bytes = 0;
    };

    // The time limits and budgets are the renderer's (renderer.h).
    static constexpr int kTurnStep = 2;                 // software: turned copies are made every 2 degrees
    static constexpr int kMaxCopyPixels = 1024 * 1024;  // the biggest pre-scaled copy...
    static constexpr int kMaxOpaqueCopyPixels = 2048 * 2048;  // ...and of opaque art (no run-length twin)

    RenderCache() = default;
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;
    ~RenderCache();

    // The texture of `t` (flipped as asked) ready to draw; null when it has no pixels.
    const CachedTexture* Upload(const Texture& t, bool flipX, bool flipY);
    // A copy of `src` of `texture` at w x h pixels, made once, trimmed of
    // its transparent margins (fewer pixels to blend); null when not worth it.
    // With an angle, the copy is turned about its centre (clockwise, y down)
    // and `part` is relative to the turned bounding box, which is centred
    // where the unturned rectangle's centre was.
    // `opaque`: the source has no transparent pixels, so a bigger copy is allowed.
    const Scaled* PreScaled(SDL_Texture* texture, const SDL_Rect& src, int w, int h, int angle = 0,
                            bool opaque = false);
    // Software: the run-length twin of a copy or label, blitted straight
    // onto the pixels (opaque runs are copied, transparent ones skipped).
    const SpanImage* RunsOf(SDL_Texture* texture) const {
        auto it = runs.find(texture);
        return it == runs.end() ? nullptr : &it->second;
    }

    // Software: the pixels of an upload or of an opaque pre-scaled copy, for
    // row copies of it where it is drawn 1:1 (copy_rows.h); none for other textures.
    RowPixels PixelsOf(SDL_Texture* texture) const;

    void EvictText();
    void EvictScaled();
    // Drops uploads not drawn for a while; returns the textures that lost their last one.
    std::vector<Handle> EvictUploads();
    // Pixels freed since memory was last handed back to the system; hands it
    // back once that is worth it.
    void ReturnFreedMemoryPastThreshold();

    SDL_Renderer* sdl = nullptr;
    bool software = false;
    Assets* assets = nullptr;        // makes the pixels that art is owed before it is uploaded
    uint64_t frames = 0;             // the clock: game frames, counted at each drawn one
    uint64_t textureGeneration = 0;  // bumped whenever an uploaded texture changes
    size_t freedBytes = 0;           // since memory was last handed back

    std::unordered_map<uint64_t, CachedTexture> textures;  // key: handle index * 4 + flips
    std::unordered_map<std::string, CachedText> text;
    // The labels drawn in the last frame, with what chose their cache entry:
    // a label drawn as before is found without breaking its lines and
    // building its key again.
    struct AskedLabel {
        std::string text;
        const void* font = nullptr;
        float size = 0.0f, scale = 0.0f, wrapWidth = 0.0f, lineSpacing = 0.0f;
        bool bold = false;
        int align = 0;
        SDL_Color ink{};
        CachedText* entry = nullptr;
        uint64_t drops = 0;
    };
    AskedInOrder<AskedLabel, 1024> askedLabels;
    uint64_t textDrops = 0;  // labels taken out of `text` so far
    size_t textBytes = 0;    // of all labels in `text`
    size_t scaledBytes = 0;  // of all copies in `scaled`
    std::string textKey;     // scratch for building a label's key
    std::unordered_map<SDL_Texture*, SpanImage> runs;

    size_t Copies() const { return scaled.size(); }

private:
    struct ScaledKey {
        SDL_Texture* source;
        SDL_Rect src;
        int w, h;
        int angle = 0;  // whole degrees clockwise, for turned copies
        bool operator==(const ScaledKey& o) const {
            return source == o.source && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w &&
                   src.h == o.src.h && w == o.w && h == o.h && angle == o.angle;
        }
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const {
            Hasher h;
            h.Add(k.source), h.Add(k.src), h.Add(k.w), h.Add(k.h), h.Add(k.angle);
            return static_cast<size_t>(h.h);
        }
    };
    using ScaledMap = std::unordered_map<ScaledKey, Scaled, ScaledKeyHash>;

    bool SteadyBigSize(const ScaledKey& key);
    bool MakeRoomPastLimit(const ScaledKey& key);
    void TrimScaled();
    SDL_Texture* StreamedCopy(const SDL_Surface& part);
    ScaledMap::iterator DropScaled(ScaledMap::iterator it);
    std::unordered_map<std::string, CachedText>::iterator DropText(
        std::unordered_map<std::string, CachedText>::iterator it);
    void DestroyScaled(SDL_Texture* t);
    void Forget(SDL_Texture* texture);
    static SDL_Surface* Stretched(SDL_Surface* from, SDL_Rect src, int w, int h);
    SDL_Surface* Turned(SDL_Texture* texture, SDL_Rect region, int w, int h, int angle);
    static SDL_Surface* TurnedOneToOne(SDL_Surface* from, SDL_Rect src, int w, int h, int angle);

    ScaledMap scaled;
    uint64_t lastScaledSweep = 0;
    std::unordered_map<SDL_Texture*, std::vector<ScaledKey>> sizesOf;  // per source: its upright copies
    size_t SizesOf(SDL_Texture* source) const {
        auto it = sizesOf.find(source);
        return it == sizesOf.end() ? 0 : it->second.size();
    }
    std::unordered_map<SDL_Texture*, int> turnedCount;  // per source: how many turned copies
    struct BigAsk {
        ScaledKey key{};
        uint64_t frame = 0;
    };
    std::unordered_map<SDL_Texture*, BigAsk> bigAsks;  // per source: the last big copy asked for, and when
    struct LastCopy {
        ScaledKey key{};
        const Scaled* copy = nullptr;
    };
    LastCopy last;  // the copy handed out last, found again without a lookup
    // The copies handed out in the last frame, found again without a lookup.
    struct Asked {
        ScaledKey key{};
        Scaled* copy = nullptr;
        uint64_t drops = 0;
    };
    AskedInOrder<Asked, 4096> asked;
    uint64_t scaledDrops = 0;  // copies taken out of `scaled` so far
    // Per source: the frame it last had no size to spare.
    std::unordered_map<SDL_Texture*, uint64_t> fullSince;
    std::unordered_map<SDL_Texture*, SDL_Surface*> sourcePixels;  // per uploaded texture, for scaling
    std::unordered_map<SDL_Texture*, SDL_Point> opaqueCopies;  // software: pre-scaled opaque copies, by size
    struct TurnSource {
        SDL_Rect region{};
        int w = 0, h = 0;
        SDL_Surface* pixels = nullptr;  // region scaled to w x h
    };
    std::unordered_map<SDL_Texture*, TurnSource> turnSources;  // the last size each source was turned at
};

}  // namespace engine
