/*
 * Packs small rasters into shared page textures and hands out their cells. Place answers from
 * cells_ while handle, version and generation still match; otherwise Pack finds shelf room,
 * opening a page if needed, and the padded pixels are uploaded there. A failed Pack sets full_,
 * which stops further packing until BeginFrame restarts the atlas.
 */
#include "platform/render/sprite_atlas.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/assets.h"

namespace engine {

SpriteAtlas::~SpriteAtlas() {
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
}

void SpriteAtlas::BeginFrame() {
    ++sinceRestart_;
    // sinceRestart_ begins at kRestartFrames, so the first restart need not wait; later ones do,
    // with full_ staying set meanwhile.
    if (full_ && sinceRestart_ >= kRestartFrames) {
        Restart();
        sinceRestart_ = 0;
        full_ = false;
    }
}

void SpriteAtlas::Restart() {
    ++restarts;
    ++generation_;
    cells_.clear();
    // The page textures are kept; only their shelves are emptied.
    for (Page& p : pages_) p.shelfY = p.shelfHeight = p.x = 0;
}

bool SpriteAtlas::PackOn(Page& page, int w, int h, Cell& cell) {
    // Sizes here include the border: 32 by 32 art takes 34 by 34, so 60 fit on a shelf (2040
    // pixels) and the 61st opens the next one at y 34.
    if (page.x + w > kPageSize) {  // the next shelf
        page.shelfY += page.shelfHeight;
        page.shelfHeight = 0;
        page.x = 0;
    }
    if (page.shelfY + h > kPageSize) return false;
    cell.page = page.texture;
    cell.rect = {page.x + kPad, page.shelfY + kPad, w - 2 * kPad, h - 2 * kPad};
    page.x += w;
    page.shelfHeight = std::max(page.shelfHeight, h);
    return true;
}

bool SpriteAtlas::Pack(int w, int h, Cell& cell) {
    for (Page& p : pages_)
        if (PackOn(p, w, h, cell)) return true;
    if (pages_.size() >= kMaxPages) return false;
    Page page;
    page.texture =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
    if (!page.texture) {
        Log::Warning(std::string("The sprite atlas cannot grow: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
    pages_.push_back(page);
    return PackOn(pages_.back(), w, h, cell);
}

const SpriteAtlas::Cell* SpriteAtlas::Place(const Texture& t, SDL_Surface* pixels) {
    if (!enabled || !sdl || !pixels || !Fits(pixels->w, pixels->h) ||
        pixels->format->format != SDL_PIXELFORMAT_ARGB8888)
        return nullptr;
    // A new entry has generation 0 and generation_ starts at 1, so it cannot pass for a hit.
    Entry& e = cells_[t.GetHandle().index];
    if (e.owner == t.GetHandle() && e.version == t.Version() && e.generation == generation_) return &e.cell;
    const int w = pixels->w + 2 * kPad, h = pixels->h + 2 * kPad;
    // Changed pixels get a new cell; the old one is left untouched, as commands already recorded
    // this frame may still draw from it.
    Cell cell;
    if (full_ || !Pack(w, h, cell)) {
        full_ = true;
        cells_.erase(t.GetHandle().index);
        return nullptr;
    }
    // The art with its edge pixels repeated outwards.
    scratch_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - kPad, 0, pixels->h - 1);
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + sy * pixels->pitch);
        Uint32* to = scratch_.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) to[x] = row[std::clamp(x - kPad, 0, pixels->w - 1)];
    }
    const SDL_Rect whole{cell.rect.x - kPad, cell.rect.y - kPad, w, h};
    if (SDL_UpdateTexture(cell.page, &whole, scratch_.data(), w * 4) != 0) {
        cells_.erase(t.GetHandle().index);
        return nullptr;
    }
    // Callers get a pointer into the map: it survives rehashing, but not the entry's erasure or a
    // restart.
    e = {t.GetHandle(), t.Version(), generation_, cell};
    ++packed;
    return &e.cell;
}

}  // namespace engine
