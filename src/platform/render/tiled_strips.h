// Software output: a texture repeated over a large area (the menu's drifting
// backdrop) is drawn as one wide strip per row of tiles instead of a copy per
// tile. A row of whole tiles, laid on the same pixel grid as single copies
// would be, is composed once into a strip (kept as a run image when it has
// transparent pixels, so the empty parts cost nothing to blit); each frame
// copies the part of it that shows. Scrolling then costs a few blits, and a
// tile cut by the edge of the drawing is a crop of a whole one rather than a
// new scaled copy at every step of the scroll.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/assets.h"
#include "platform/render/render_cache.h"
#include "platform/render/render_commands.h"

namespace engine {

class TiledStrips {
public:
    // A strip is made for `columns` tiles at least, and at most this many
    // pixels (past it, the tiles are drawn one by one).
    static constexpr int kMaxStripPixels = 4096 * 512;
    // Strips kept at once. A tiled drawing whose grid keeps changing (a
    // pattern growing or shrinking) would need a new one every frame: past
    // this, its tiles are drawn one by one.
    static constexpr size_t kMaxStrips = 8;

    struct Key {
        SDL_Texture* source = nullptr;  // the upload the tiles come from
        Handle owner;
        uint32_t version = 0;
        SDL_Rect area{};     // the part of the source that is one tile
        uint64_t edges = 0;  // where the tiles meet across the strip, hashed
        int columns = 0;
        int height = 0;  // of the tiles' row, output pixels
        bool operator==(const Key& o) const {
            return source == o.source && owner == o.owner && version == o.version &&
                   SDL_RectEquals(&area, &o.area) && edges == o.edges && columns == o.columns &&
                   height == o.height;
        }
    };
    struct Strip {
        Key key;
        SDL_Texture* texture = nullptr;
        int width = 0;
        bool opaque = false;
        uint64_t lastUsed = 0;
    };

    TiledStrips() = default;
    TiledStrips(const TiledStrips&) = delete;
    TiledStrips& operator=(const TiledStrips&) = delete;
    ~TiledStrips() { Clear(); }

    // The strip made for `key`, or null.
    const Strip* Find(const Key& key, uint64_t frame);
    // Composes `tiles` (copies of whole tiles recorded at y 0, side by side
    // from x 0) into a strip of `width` pixels. Null when SDL cannot, or
    // when kMaxStrips are kept already.
    const Strip* Make(const Key& key, int width, const std::vector<DrawCommand>& tiles, SDL_Renderer* sdl,
                      RenderCache& cache);
    // Drops the strips not drawn for kKeepFrames (the menu was left).
    void Evict(uint64_t frame);
    void Clear();

    bool Full() const { return strips_.size() >= kMaxStrips; }
    size_t Count() const { return strips_.size(); }
    size_t Bytes() const { return bytes_; }

private:
    static constexpr uint64_t kKeepFrames = 300;
    void Drop(Strip& s);

    std::vector<Strip> strips_;
    RenderCache* cache_ = nullptr;  // where the run images are registered
    size_t bytes_ = 0;
};

}  // namespace engine

namespace engine {

// A tiled drawing's grid in output pixels: tiles of tileWidth x tileHeight
// (unrounded) from the snapped corner (left, top), cut to [x0, x1) x [y0, y1).
struct TileGrid {
    double tileWidth = 0.0, tileHeight = 0.0;
    double left = 0.0, top = 0.0;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    int rows = 0;
    int columns = 0;  // enough for any scroll: the visible ones and one more
};

// Draws the grid of `area` (art pixels of `texture`) as strips: one copy per
// row of tiles. False when it cannot (the tiles are then drawn one by one).
template <class Im>  // Renderer::Impl, which only the painter may name
bool DrawStrips(Im& im, const Texture& texture, const Rect& area, const TileGrid& g, Color tint) {
    const int width = static_cast<int>(std::round(g.columns * g.tileWidth));
    const int widest = static_cast<int>(std::round(g.tileHeight)) + 1;
    if (g.columns < 2 || static_cast<long long>(width) * widest > TiledStrips::kMaxStripPixels) return false;
    if (g.x1 - g.left > width) return false;
    if (tint.a <= 0.0f) return true;
    const RenderCache::CachedTexture* c = im.cache.Upload(texture, false, false);
    if (!c) return true;  // nothing to draw, as for a single copy
    const float k = texture.RasterScale();
    const SDL_Rect raster{
        static_cast<int>(std::lround(area.x * k)), static_cast<int>(std::lround(area.y * k)),
        static_cast<int>(std::lround(area.width * k)), static_cast<int>(std::lround(area.height * k))};
    if (texture.IsVector() && area.width > 0.0f && area.height > 0.0f) {
        float& want = im.wanted[&texture];
        want = std::max({want, static_cast<float>(g.tileWidth / area.width),
                         static_cast<float>(g.tileHeight / area.height)});
    }
    // The tile width wobbles in its last bits as the uv rectangle moves: the
    // strip is known by the whole pixels its tiles meet at.
    Hasher edges;
    for (int column = 0; column <= g.columns; ++column) edges.Add(std::round(column * g.tileWidth));
    const SDL_Color colour{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    const size_t start = im.list.commands.size();
    for (int row = 0; row < g.rows; ++row) {
        const double ty0 = g.top + std::round(row * g.tileHeight),
                     ty1 = g.top + std::round((row + 1) * g.tileHeight);
        const double cy0 = std::max(ty0, g.y0), cy1 = std::min(ty1, g.y1);
        if (cy1 <= cy0) continue;
        const TiledStrips::Key key{c->texture, texture.GetHandle(), texture.Version(),          raster,
                                   edges.h,    g.columns,           static_cast<int>(ty1 - ty0)};
        const TiledStrips::Strip* strip = im.strips.Find(key, im.cache.frames);
        if (!strip && im.strips.Full()) {
            im.list.commands.resize(start);
            return false;
        }
        if (!strip) {
            // The row's whole tiles, recorded as single copies would be, then
            // taken off the frame's list and composed.
            const size_t mark = im.list.commands.size();
            for (int column = 0; column < g.columns; ++column) {
                const double tx0 = std::round(column * g.tileWidth),
                             tx1 = std::round((column + 1) * g.tileWidth);
                im.Copy(texture, area,
                        {static_cast<float>(tx0), 0.0f, static_cast<float>(tx1 - tx0),
                         static_cast<float>(key.height)},
                        Color::White(), false, false, 0.0f, {});
            }
            const std::vector<DrawCommand> tiles(im.list.commands.begin() + static_cast<std::ptrdiff_t>(mark),
                                                 im.list.commands.end());
            im.list.commands.resize(mark);
            strip = im.strips.Make(key, width, tiles, im.sdl, im.cache);
            if (!strip) {
                im.list.commands.resize(start);
                return false;
            }
            im.redraw.Reset();  // a new texture: the next picture is drawn whole
        }
        DrawCommand cmd;
        cmd.kind = DrawCommand::Kind::Copy;
        cmd.texture = strip->texture;
        cmd.src = {static_cast<int>(g.x0 - g.left), static_cast<int>(cy0 - ty0),
                   static_cast<int>(g.x1 - g.x0), static_cast<int>(cy1 - cy0)};
        cmd.dst = {static_cast<float>(g.x0), static_cast<float>(cy0), static_cast<float>(g.x1 - g.x0),
                   static_cast<float>(cy1 - cy0)};
        cmd.color = colour;
        cmd.blend = !strip->opaque || colour.a != 255;
        im.list.commands.push_back(cmd);
    }
    return true;
}

}  // namespace engine
