/*
 * Keeps composed rows of tiles as render-target textures, at most kMaxStrips of them. Find looks a
 * strip up and refreshes its frame stamp; on a miss Make draws the tiles into a new one, and
 * registers a run image in the render cache when some pixels are transparent. Evict compares the
 * stamps, and both it and Clear go through Drop, which takes back the cache entry, the byte count
 * and the texture.
 */
#include "platform/render/tiled_strips.h"

#include "platform/render/pixel_loops.h"

#include <algorithm>

namespace engine {

const TiledStrips::Strip* TiledStrips::Find(const Key& key, uint64_t frame) {
    for (Strip& s : strips_)
        if (s.key == key) {
            s.lastUsed = frame;
            return &s;
        }
    return nullptr;
}

const TiledStrips::Strip* TiledStrips::Make(const Key& key, int width, const std::vector<DrawCommand>& tiles,
                                            SDL_Renderer* sdl, RenderCache& cache) {
    if (width <= 0 || key.height <= 0 || strips_.size() >= kMaxStrips) return nullptr;
    cache_ = &cache;
    SDL_Texture* target =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, key.height);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, width, key.height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* was = SDL_GetRenderTarget(sdl);
    bool ok = target && pixels && SDL_SetRenderTarget(sdl, target) == 0;
    if (ok) {
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderClear(sdl);
        // The tiles do not overlap: each is copied as it is, alpha and all,
        // so the strip holds exactly the pixels the single copies would blend.
        for (const DrawCommand& c : tiles) {
            if (c.kind != DrawCommand::Kind::Copy) continue;
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(c.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(c.texture, 255);
            SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
        }
        ok = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels, pixels->pitch) == 0;
    }
    // The former target is put back on failure too, before the new texture is destroyed.
    SDL_SetRenderTarget(sdl, was);
    if (!ok) {
        if (target) SDL_DestroyTexture(target);
        SDL_FreeSurface(pixels);
        return nullptr;
    }
    const bool opaque = IsOpaque(*pixels);
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(key.height) * 4;
    if (opaque) {
        SDL_FreeSurface(pixels);
    } else {
        // Blitted straight onto the output, the transparent runs skipped.
        cache.runs.try_emplace(target, *pixels);
        SDL_FreeSurface(pixels);
        // The run image is counted as large as the texture: 600 x 40 pixels make 96000 bytes when
        // opaque, 192000 otherwise. Drop subtracts by the same rule.
        bytes *= 2;
    }
    ++cache.textureGeneration;
    bytes_ += bytes;
    strips_.push_back({key, target, width, opaque, cache.frames});
    // Valid only until strips_ next grows or loses an entry.
    return &strips_.back();
}

void TiledStrips::Drop(Strip& s) {
    if (cache_) {
        // Runs are keyed by texture address, so the entry goes before that address can be taken
        // again.
        cache_->runs.erase(s.texture);
        ++cache_->textureGeneration;
    }
    const size_t bytes = static_cast<size_t>(s.width) * static_cast<size_t>(s.key.height) * 4;
    bytes_ -= std::min(bytes_, s.opaque ? bytes : bytes * 2);
    SDL_DestroyTexture(s.texture);
    s.texture = nullptr;
}

void TiledStrips::Evict(uint64_t frame) {
    std::erase_if(strips_, [&](Strip& s) {
        // Last used in frame 100, a strip stays through frame 400 and goes in 401.
        if (frame - s.lastUsed <= kKeepFrames) return false;
        Drop(s);
        return true;
    });
}

void TiledStrips::Clear() {
    for (Strip& s : strips_) Drop(s);
    strips_.clear();
}

}  // namespace engine
