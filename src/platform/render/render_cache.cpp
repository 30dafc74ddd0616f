// Software output is where the CPU goes, so there sprites are drawn from
// copies pre-scaled (and, when turned, pre-turned) to the size they are
// drawn at, trimmed of transparent margins and kept as runs (span_image.h), then blitted
// 1:1: SDL blends unscaled copies many times faster than scaled or rotated ones.
#include "platform/render/render_cache.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/core/log.h"
#include "platform/render/asset_media.h"
#include "platform/render/pixel_loops.h"
#include "platform/render/renderer.h"

namespace engine {

namespace {

constexpr uint64_t kTextKeepFrames = 300;    // unused label textures go after this many frames
constexpr uint64_t kScaledKeepFrames = 120;  // software: unused pre-scaled copies go after this
constexpr int kMaxSizesPerSource = 12;       // more sizes than this (a pulsing sprite): scale on the fly
constexpr int kMaxTurnsPerSource = 360;      // turned copies: a full turn at two sizes...
constexpr uint64_t kTurnedKeepFrames = 600;  // ...kept long enough for a slow spin to come round
constexpr uint64_t kScaledSweepFrames = 30;  // how often unused copies are looked for
constexpr size_t kTrimAfterBytes = size_t{16} << 20;  // freed pixels past this go back to the system

SDL_Surface* Flipped(SDL_Surface* src, bool flipX, bool flipY) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, src->w, src->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (int y = 0; y < src->h; ++y) {
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                           (flipY ? src->h - 1 - y : y) * src->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < src->w; ++x) to[x] = from[flipX ? src->w - 1 - x : x];
    }
    return out;
}

}  // namespace

RenderCache::~RenderCache() {
    for (auto& [k, t] : scaled)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : sourcePixels) SDL_FreeSurface(t);
    for (auto& [k, t] : turnSources) SDL_FreeSurface(t.pixels);
    for (auto& [k, t] : textures) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : text)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

const RenderCache::CachedTexture* RenderCache::Upload(const Texture& t, bool flipX, bool flipY) {
    if (t.Owed() && assets) assets->Realise(t);
    if (!AssetMedia::Pixels(t)) return nullptr;
    const uint64_t key = static_cast<uint64_t>(t.GetHandle().index) * 4 + (flipX ? 1 : 0) + (flipY ? 2 : 0);
    CachedTexture& c = textures[key];
    if (c.texture && c.owner == t.GetHandle() && c.version == t.Version()) {
        c.lastUsed = frames;
        return &c;
    }
    if (c.texture) {
        freedBytes += c.bytes;
        Forget(c.texture);
    }
    c = {};
    SDL_Surface* pixels = AssetMedia::Pixels(t);
    SDL_Surface* flipped = flipX || flipY ? Flipped(pixels, flipX, flipY) : nullptr;
    c.texture = SDL_CreateTextureFromSurface(sdl, flipped ? flipped : pixels);
    const size_t bytes = static_cast<size_t>(pixels->w) * static_cast<size_t>(pixels->h) * 4;
    c.bytes = bytes;
    if (c.texture && software) {
        // Unflipped, the texture's own pixels are shared, not copied: a
        // new raster frees the old one once the renderer lets go too.
        if (!flipped) ++pixels->refcount;
        sourcePixels[c.texture] = flipped ? flipped : pixels;
        if (flipped) c.bytes += bytes;
        flipped = nullptr;
    }
    SDL_FreeSurface(flipped);
    if (!c.texture) {
        Log::Warning("Texture " + t.Name() + " cannot be uploaded: " + SDL_GetError());
        textures.erase(key);
        return nullptr;
    }
    c.owner = t.GetHandle();
    c.opaque = IsOpaque(*pixels);
    c.version = t.Version();
    c.width = pixels->w;
    c.height = pixels->h;
    c.lastUsed = frames;
    ++textureGeneration;
    return &c;
}

std::vector<Handle> RenderCache::EvictUploads() {
    std::vector<Handle> dropped;
    for (auto it = textures.begin(); it != textures.end();) {
        if (frames - it->second.lastUsed > Renderer::kUploadKeepFrames) {
            dropped.push_back(it->second.owner);
            freedBytes += it->second.bytes;
            Forget(it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(dropped, [this](Handle h) {
        return std::any_of(textures.begin(), textures.end(),
                           [h](const auto& e) { return e.second.owner == h; });
    });
    return dropped;
}

RowPixels RenderCache::PixelsOf(SDL_Texture* texture) const {
    if (auto it = sourcePixels.find(texture); it != sourcePixels.end()) {
        const SDL_Surface* s = it->second;
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return {};
        return {s->pixels, s->pitch, s->w, s->h};
    }
    if (auto it = opaqueCopies.find(texture); it != opaqueCopies.end()) {
        // A streaming texture of the software renderer: locking it hands
        // out its own pixels, copying nothing.
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return {};
        SDL_UnlockTexture(texture);
        return {pixels, pitch, it->second.x, it->second.y};
    }
    return {};
}

// An opaque copy as a streaming texture, whose pixels the row copies read
// where it is drawn (copy_rows.h).
SDL_Texture* RenderCache::StreamedCopy(const SDL_Surface& part) {
    SDL_Texture* t =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, part.w, part.h);
    if (!t) return SDL_CreateTextureFromSurface(sdl, const_cast<SDL_Surface*>(&part));
    if (SDL_UpdateTexture(t, nullptr, part.pixels, part.pitch) != 0) {
        SDL_DestroyTexture(t);
        return SDL_CreateTextureFromSurface(sdl, const_cast<SDL_Surface*>(&part));
    }
    opaqueCopies[t] = {part.w, part.h};
    return t;
}

void RenderCache::DestroyScaled(SDL_Texture* t) {
    if (!t) return;
    runs.erase(t);
    opaqueCopies.erase(t);
    SDL_DestroyTexture(t);
}

void RenderCache::Forget(SDL_Texture* texture) {
    if (last.key.source == texture) last = {};
    for (auto it = scaled.begin(); it != scaled.end();) {
        if (it->first.source == texture) {
            DestroyScaled(it->second.texture);
            scaledBytes -= it->second.bytes;
            ++scaledDrops;
            it = scaled.erase(it);
        } else {
            ++it;
        }
    }
    sizesOf.erase(texture);
    turnedCount.erase(texture);
    bigAsks.erase(texture);
    fullSince.erase(texture);
    if (auto it = turnSources.find(texture); it != turnSources.end()) {
        SDL_FreeSurface(it->second.pixels);
        turnSources.erase(it);
    }
    if (auto it = sourcePixels.find(texture); it != sourcePixels.end()) {
        SDL_FreeSurface(it->second);
        sourcePixels.erase(it);
    }
    SDL_DestroyTexture(texture);
}

const RenderCache::Scaled* RenderCache::PreScaled(SDL_Texture* texture, const SDL_Rect& src, int w, int h,
                                                  int angle, bool opaque) {
    // Opaque art up to a whole map's ground at window size: scaling that on
    // every frame would cost more than all the horde's sprites together.
    if (w <= 0 || h <= 0 || w * h > (opaque ? kMaxOpaqueCopyPixels : kMaxCopyPixels)) return nullptr;
    const ScaledKey key{texture, src, w, h, angle};
    // A horde draws the same copy many times over in a row.
    if (last.copy && last.key == key && last.copy->lastUsed == frames) return last.copy;
    const size_t ask = asked.Next(frames);
    if (const Asked* before = asked.At(ask, scaledDrops); before && before->copy && before->key == key) {
        before->copy->lastUsed = frames;
        last = {key, before->copy};
        return before->copy;
    }
    const auto remember = [&](Scaled* copy) {
        if (Asked* keep = asked.Keep(ask)) *keep = {key, copy, scaledDrops};
    };
    if (auto it = scaled.find(key); it != scaled.end()) {
        it->second.lastUsed = frames;
        last = {key, &it->second};
        remember(&it->second);
        return &it->second;
    }
    auto pixels = sourcePixels.find(texture);
    if (pixels == sourcePixels.end()) return nullptr;
    if (w * h > kMaxCopyPixels && !SteadyBigSize(key)) return nullptr;
    if (angle == 0 ? SizesOf(texture) >= kMaxSizesPerSource && !MakeRoomPastLimit(key)
                   : turnedCount[texture] >= kMaxTurnsPerSource)
        return nullptr;
    SDL_Surface* out = angle == 0 ? Stretched(pixels->second, src, w, h) : Turned(texture, src, w, h, angle);
    if (!out) return nullptr;
    w = out->w;
    h = out->h;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    }
    Scaled made;
    made.lastUsed = frames;
    if (x1 >= 0) {
        made.part = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        // The trimmed part, seen in place (no copy of its pixels).
        SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(
            static_cast<Uint8*>(out->pixels) + y0 * out->pitch + x0 * 4, made.part.w, made.part.h, 32,
            out->pitch, SDL_PIXELFORMAT_ARGB8888);
        if (part) {
            made.opaque = IsOpaque(*part);
            made.texture =
                software && made.opaque ? StreamedCopy(*part) : SDL_CreateTextureFromSurface(sdl, part);
            made.bytes = static_cast<size_t>(made.part.w) * static_cast<size_t>(made.part.h) * 4;
            // Opaque copies blit as fast without a twin (row copies) and
            // are the big ones (grounds): they keep to one set of pixels.
            if (made.texture && software && !made.opaque) {
                made.bytes *= 2;  // and the run-length twin
                runs.try_emplace(made.texture, *part);
            }
            SDL_FreeSurface(part);
        }
        if (!made.texture) {
            SDL_FreeSurface(out);
            return nullptr;
        }
    }
    SDL_FreeSurface(out);
    if (angle == 0)
        sizesOf[texture].push_back(key);
    else
        ++turnedCount[texture];
    ++textureGeneration;
    scaledBytes += made.bytes;
    Scaled* result = &scaled.emplace(key, made).first->second;
    TrimScaled();
    last = {key, result};
    remember(result);
    return result;
}

// A copy of megabytes (a map's ground) is worth making at a size that
// holds: while the camera zooms, every frame asks another, and scaling the
// part in view on the fly costs a fraction of scaling the whole. It is made
// when the same size was asked on the frame before too, or when frames are
// not drawn one after the other (a script's screenshots): nothing says the
// size is changing then.
bool RenderCache::SteadyBigSize(const ScaledKey& key) {
    auto [last, first] = bigAsks.try_emplace(key.source, BigAsk{key, frames});
    const bool steady = first || last->second.frame + 1 != frames || last->second.key == key;
    last->second = {key, frames};
    return steady;
}

// A source at its limit of sizes still gets a copy at a new size when one
// of its sizes has not been drawn for two frames: a horde while the camera
// zooms asks for a new size every frame, and one copy blitted by thousands
// costs far less than scaling each of them on the fly. Sizes drawn this
// frame or the last (a sprite pulsing through many of them) keep their place.
bool RenderCache::MakeRoomPastLimit(const ScaledKey& key) {
    // A look through a source's sizes finds none to spare at most once a frame.
    uint64_t& fullAt = fullSince[key.source];
    if (fullAt == frames) return false;
    // Ties go by size and place, not by where the map happens to keep them:
    // the same run picks the same copy.
    const auto older = [](const auto& a, const auto& b) {
        return std::tie(a.second.lastUsed, a.first.w, a.first.h, a.first.src.x, a.first.src.y, a.first.src.w,
                        a.first.src.h) < std::tie(b.second.lastUsed, b.first.w, b.first.h, b.first.src.x,
                                                  b.first.src.y, b.first.src.w, b.first.src.h);
    };
    auto oldest = scaled.end();
    for (const ScaledKey& size : sizesOf[key.source])
        if (auto it = scaled.find(size); it != scaled.end() && it->second.lastUsed + 1 < frames &&
                                         (oldest == scaled.end() || older(*it, *oldest)))
            oldest = it;
    if (oldest == scaled.end()) {
        fullAt = frames;
        return false;
    }
    DropScaled(oldest);
    return true;
}

// Over the budget, the least recently used copies go, never one drawn
// this frame (a frame's commands still point at those).
void RenderCache::TrimScaled() {
    if (scaledBytes <= Renderer::kCopyBudgetBytes) return;
    std::vector<std::pair<uint64_t, ScaledKey>> old;
    for (const auto& [k, v] : scaled)
        if (v.lastUsed < frames) old.emplace_back(v.lastUsed, k);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, k] : old) {
        if (scaledBytes <= Renderer::kCopyBudgetBytes) break;
        auto it = scaled.find(k);
        DropScaled(it);
    }
}

RenderCache::ScaledMap::iterator RenderCache::DropScaled(ScaledMap::iterator it) {
    if (last.copy == &it->second) last = {};
    DestroyScaled(it->second.texture);
    scaledBytes -= it->second.bytes;
    freedBytes += it->second.bytes;
    if (it->first.angle == 0) {
        std::vector<ScaledKey>& sizes = sizesOf[it->first.source];
        std::erase(sizes, it->first);
        if (sizes.empty()) sizesOf.erase(it->first.source);
    } else if (--turnedCount[it->first.source] <= 0) {
        turnedCount.erase(it->first.source);
    }
    ++scaledDrops;
    return scaled.erase(it);
}

SDL_Surface* RenderCache::Stretched(SDL_Surface* from, SDL_Rect src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Rect to{0, 0, w, h};
    if (SDL_SoftStretchLinear(from, &src, out, &to) != 0) SDL_SoftStretch(from, &src, out, &to);
    return out;
}

// `region` of `texture`'s pixels scaled to w x h and turned by `angle`
// degrees clockwise, on a transparent bounding box.
SDL_Surface* RenderCache::Turned(SDL_Texture* texture, SDL_Rect region, int w, int h, int angle) {
    // Scaled first (edges stay sharp), then turned at 1:1 (edges blur by a
    // pixel at most). A sprite that turns asks for many angles at one size
    // in a row (a volley of bolts): the scaled pixels are kept for the next.
    TurnSource& from = turnSources[texture];
    if (!from.pixels || !SDL_RectEquals(&from.region, &region) || from.w != w || from.h != h) {
        SDL_FreeSurface(from.pixels);
        from = {region, w, h, Stretched(sourcePixels.at(texture), region, w, h)};
        if (!from.pixels) {
            turnSources.erase(texture);
            return nullptr;
        }
    }
    return TurnedOneToOne(from.pixels, {0, 0, w, h}, w, h, angle);
}

SDL_Surface* RenderCache::TurnedOneToOne(SDL_Surface* from, SDL_Rect src, int w, int h, int angle) {
    const double a = angle * 3.14159265358979323846 / 180.0, cs = std::cos(a), sn = std::sin(a);
    const int bw = static_cast<int>(std::ceil(std::abs(w * cs) + std::abs(h * sn))) + 2;
    const int bh = static_cast<int>(std::ceil(std::abs(w * sn) + std::abs(h * cs))) + 2;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const double sx = static_cast<double>(src.w) / w, sy = static_cast<double>(src.h) / h;
    const auto* pixels = static_cast<const Uint8*>(from->pixels);
    auto at = [&](int x, int y) -> Uint32 {
        if (x < 0 || y < 0 || x >= src.w || y >= src.h) return 0;
        return reinterpret_cast<const Uint32*>(pixels + (src.y + y) * from->pitch)[src.x + x];
    };
    // Where along a row the turned rectangle can be: ux and uy are straight
    // lines in x, so each bound is met at one x. A margin of two pixels
    // keeps rounding from ever cutting a pixel the test below would take;
    // everything outside stays transparent (a new surface is zeroed).
    const auto span = [&](double at0, double slope, double lo, double hi, int& from, int& to) {
        if (std::abs(slope) < 1e-9) return;  // flat: the per-pixel test decides
        double a = (lo - at0) / slope, b = (hi - at0) / slope;
        if (a > b) std::swap(a, b);
        from = std::max(from, static_cast<int>(std::floor(std::max(a, -4.0))) - 2);
        to = std::min(to, static_cast<int>(std::ceil(std::min(b, bw + 4.0))) + 2);
    };
    for (int y = 0; y < bh; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        const double dy0 = y + 0.5 - bh * 0.5, dx0 = 0.5 - bw * 0.5;
        int first = 0, last = bw - 1;
        span((dx0 * cs + dy0 * sn + w * 0.5) * sx - 0.5, cs * sx, -1.0, src.w, first, last);
        span((-dx0 * sn + dy0 * cs + h * 0.5) * sy - 0.5, -sn * sy, -1.0, src.h, first, last);
        first = std::max(first, 0), last = std::min(last, bw - 1);
        for (int x = first; x <= last; ++x) {
            // Back from the box to the unturned rectangle, then into the source.
            const double dx = x + 0.5 - bw * 0.5, dy = y + 0.5 - bh * 0.5;
            const double ux = (dx * cs + dy * sn + w * 0.5) * sx - 0.5;
            const double uy = (-dx * sn + dy * cs + h * 0.5) * sy - 0.5;
            if (ux < -1 || uy < -1 || ux > src.w || uy > src.h) {
                row[x] = 0;
                continue;
            }
            const int x0 = static_cast<int>(std::floor(ux)), y0 = static_cast<int>(std::floor(uy));
            const double fx = ux - x0, fy = uy - y0;
            const Uint32 p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
            if (((p[0] | p[1] | p[2] | p[3]) >> 24) == 0) {  // all four clear: so is this one
                row[x] = 0;
                continue;
            }
            const double wgt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            // Weighted by alpha, so transparent neighbours do not darken the edge.
            double alpha = 0, r = 0, g = 0, b = 0;
            for (int i = 0; i < 4; ++i) {
                const double pa = (p[i] >> 24) * wgt[i];
                alpha += pa;
                r += ((p[i] >> 16) & 0xFF) * pa, g += ((p[i] >> 8) & 0xFF) * pa, b += (p[i] & 0xFF) * pa;
            }
            if (alpha < 0.5) {
                row[x] = 0;
                continue;
            }
            const auto byte = [](double v) { return static_cast<Uint32>(std::clamp(v, 0.0, 255.0) + 0.5); };
            row[x] = (byte(alpha) << 24) | (byte(r / alpha) << 16) | (byte(g / alpha) << 8) | byte(b / alpha);
        }
    }
    return out;
}

void RenderCache::EvictScaled() {
    // A horde keeps thousands of copies: they are looked over every so
    // often, not on every frame (a copy may outlive its time by that much).
    if (frames - lastScaledSweep < kScaledSweepFrames) return;
    lastScaledSweep = frames;
    for (auto it = scaled.begin(); it != scaled.end();) {
        if (frames - it->second.lastUsed > (it->first.angle ? kTurnedKeepFrames : kScaledKeepFrames)) {
            it = DropScaled(it);
        } else {
            ++it;
        }
    }
}

void RenderCache::EvictText() {
    for (auto it = text.begin(); it != text.end();) {
        if (frames - it->second.lastUsed > kTextKeepFrames) {
            it = DropText(it);
        } else {
            ++it;
        }
    }
    if (textBytes <= Renderer::kLabelBudgetBytes) return;
    // Labels that change every frame (a clock, a counter) would otherwise
    // pile up for kTextKeepFrames: the least recently drawn go first.
    std::vector<std::pair<uint64_t, const std::string*>> old;
    for (const auto& [k, v] : text)
        if (v.lastUsed < frames) old.emplace_back(v.lastUsed, &k);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> victims;
    size_t bytes = textBytes;
    for (const auto& [used, k] : old) {
        if (bytes <= Renderer::kLabelBudgetBytes) break;
        bytes -= text.find(*k)->second.bytes;
        victims.push_back(*k);
    }
    for (const std::string& k : victims) DropText(text.find(k));
}

std::unordered_map<std::string, RenderCache::CachedText>::iterator RenderCache::DropText(
    std::unordered_map<std::string, CachedText>::iterator it) {
    DestroyScaled(it->second.texture);  // with its software twin
    textBytes -= it->second.bytes;
    ++textDrops;
    freedBytes += it->second.bytes;
    return text.erase(it);
}

// Pixel buffers are large and come and go with the screens; the allocator
// keeps freed ones in its heap unless asked to give them back.
void RenderCache::ReturnFreedMemoryPastThreshold() {
    if (freedBytes < kTrimAfterBytes) return;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    freedBytes = 0;
}

}  // namespace engine
