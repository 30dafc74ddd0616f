// Accelerated output: small art (a horde's animation frames, the loot, the
// bolts) shares a few big textures, so sprites drawn one after another in
// the draw order usually share one too and go out as one batch
// (sprite_batch.h) instead of a draw call and texture bind each.
//
// Each texture's raster sits in a cell of a page with a border of its own
// edge pixels copied outwards, so filtering at the cell's edge reads what
// a texture of its own would (clamped to its edge), not the neighbour's art.
// Cells are packed in shelves and never moved: a frame's commands may point
// at any cell until they are played. When every page is full, art that finds
// no room keeps its own texture for the rest of the frame, and the next frame
// starts the atlas again: at most once every kRestartFrames frames, so that
// more art than the pages hold does not pack them anew on every frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"

namespace engine {

class Texture;

class SpriteAtlas {
public:
    static constexpr int kPageSize = 2048;  ///< raster pixels: a page's width and height
    static constexpr int kMaxSide = 256;    ///< raster pixels: bigger art keeps a texture of its own
    static constexpr int kPad = 1;          ///< raster pixels: the copied edge round each cell
    static constexpr int kMaxPages = 4;
    static constexpr uint64_t kRestartFrames = 300;

    struct Cell {
        SDL_Texture* page = nullptr;
        SDL_Rect rect{};  // raster pixels of the art, inside the page (its border outside)
    };

    SpriteAtlas() = default;
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;
    ~SpriteAtlas();

    // Whether art of w x h raster pixels is small enough for a cell.
    static bool Fits(int w, int h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }
    // The cell of `t`'s current pixels (`pixels`, ARGB8888), packed on first
    // use and again whenever they change; null when it cannot have one (then
    // it is drawn from its own texture).
    const Cell* Place(const Texture& t, SDL_Surface* pixels);
    // Called before a frame is recorded: a full atlas starts again here,
    // where no recorded command points at it.
    void BeginFrame();

    SDL_Renderer* sdl = nullptr;
    bool enabled = true;
    uint64_t restarts = 0;  // times every page was full and the atlas started again
    uint64_t packed = 0;    // cells packed: the pages' pixels changed
    size_t Pages() const { return pages_.size(); }
    size_t Cells() const { return cells_.size(); }

private:
    struct Entry {
        Handle owner;
        uint32_t version = 0;
        uint64_t generation = 0;  // the atlas's, when packed
        Cell cell;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        int shelfY = 0, shelfHeight = 0, x = 0;  // the open shelf
    };

    bool Pack(int w, int h, Cell& cell);
    bool PackOn(Page& page, int w, int h, Cell& cell);
    void Restart();

    std::vector<Page> pages_;
    std::unordered_map<uint32_t, Entry> cells_;  // key: the texture's handle index
    uint64_t generation_ = 1;
    bool full_ = false;                       // art found no room
    uint64_t sinceRestart_ = kRestartFrames;  // frames
    std::vector<uint32_t> scratch_;           // a cell's pixels with their border
};

}  // namespace engine
