// Each frame is first recorded as a list of drawing commands (world sprites,
// then UI), then played to SDL. The list also tells what changed: a window
// whose frame did not change is neither redrawn nor presented, and software
// output (which keeps its pixels) redraws only the rectangles that changed.
//
// Software output (headless, or a window without a real GPU) is where the
// CPU goes, so there sprites are drawn from copies pre-scaled (and, when
// turned, pre-turned) to the size they are drawn at, trimmed of transparent
// margins and RLE-encoded, then blitted 1:1: SDL blends unscaled copies many
// times faster than scaled or rotated ones.
#include "platform/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <unordered_map>

#include "platform/asset_media.h"
#include "platform/camera.h"
#include "platform/gl_probe.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/sprite.h"
#include "platform/window.h"

namespace engine {

namespace {

constexpr uint64_t kTextKeepFrames = 300;  // unused label textures go after this many frames
constexpr int kMaxTiles = 4096;            // repeat limit for one uv-tiled draw
constexpr uint64_t kScaledKeepFrames = 120;  // software: unused pre-scaled copies go after this
constexpr int kMaxSizesPerSource = 12;     // more sizes than this (a pulsing sprite): scale on the fly
constexpr int kTurnStep = 2;               // software: turned copies are made every 2 degrees...
constexpr int kMaxTurnsPerSource = 360;    // ...a full turn at two sizes...
constexpr uint64_t kTurnedKeepFrames = 600;  // ...and kept long enough for a slow spin to come round
constexpr size_t kTrimAfterBytes = size_t{16} << 20;  // freed pixels past this go back to the system

// Pixel buffers are large and come and go with the screens; the allocator
// keeps freed ones in its heap unless asked to give them back.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    template <class T>
    void Add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
};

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

bool IsOpaque(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// The point on the edge of a rectangle (centre c, half size h) in the
// direction `angle` (radians, y down), measured as if the rectangle were square.
SDL_FPoint EdgePoint(SDL_FPoint c, SDL_FPoint h, double angle) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    const double m = std::max(std::abs(dx), std::abs(dy));
    return {static_cast<float>(c.x + dx / m * h.x), static_cast<float>(c.y + dy / m * h.y)};
}

}  // namespace

struct Renderer::Impl {
    struct Command {
        enum class Kind : uint8_t { Copy, CopyEx, Fill, Geometry, Clip };
        Kind kind = Kind::Copy;
        SDL_Texture* texture = nullptr;
        SDL_Rect src{};
        SDL_FRect dst{};
        float angle = 0.0f;       // clockwise, SDL's way
        SDL_FPoint center{};      // relative to dst
        SDL_Color color{255, 255, 255, 255};
        bool blend = true;        // false for opaque pixels at full alpha: a plain copy
        uint32_t first = 0;       // geometry: vertices
        uint32_t count = 0;
        SDL_Rect clip{};          // clip: the rectangle, in output pixels
    };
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
    struct Layer {
        int id = 0;
        int order = 0;
        UiLayer* layer = nullptr;
        std::function<void(Painter&)> draw;
    };

    // Software renderers blend unscaled copies with SIMD but scaled ones
    // pixel by pixel, several times slower: sprites drawn at a steady size
    // get a copy pre-scaled (with filtering) to that size.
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
            h.Add(k.source), h.Add(k.src.x), h.Add(k.src.y), h.Add(k.src.w), h.Add(k.src.h), h.Add(k.w), h.Add(k.h);
            h.Add(k.angle);
            return static_cast<size_t>(h.h);
        }
    };
    struct Scaled {
        SDL_Texture* texture = nullptr;  // null: fully transparent
        SDL_Rect part{};                 // where the copy's pixels sit in the w x h box
        bool opaque = false;             // every pixel of the part at full alpha
        uint64_t lastUsed = 0;
        size_t bytes = 0;
    };

    SDL_Renderer* sdl = nullptr;
    SDL_Surface* target = nullptr;  // headless: what the software renderer draws into
    SDL_Surface* direct = nullptr;  // software: the pixels being drawn, for blits past the renderer
    bool vsync = false;
    bool software = false;
    Assets* assets = nullptr;  // makes the pixels that art is owed before it is uploaded
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled;
    std::unordered_map<SDL_Texture*, int> scaledSizes;  // per source: how many sizes are cached
    std::unordered_map<SDL_Texture*, int> turnedCount;  // per source: how many turned copies
    std::unordered_map<SDL_Texture*, SDL_Surface*> sourcePixels;  // per uploaded texture, for scaling
    // Headless: RLE-encoded twins of the pre-scaled copies, blitted straight
    // onto the target (opaque runs are copied, transparent ones skipped).
    std::unordered_map<SDL_Texture*, SDL_Surface*> rle;

    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<Rect> clips;  // canvas pixels, already intersected
    std::unordered_map<uint64_t, CachedTexture> textures;  // key: handle index * 4 + flips
    std::unordered_map<std::string, CachedText> text;
    size_t textBytes = 0;    // of all labels in `text`
    size_t scaledBytes = 0;  // of all copies in `scaled`
    size_t freedBytes = 0;   // since memory was last handed back
    std::string textKey;
    uint64_t textureGeneration = 0;  // bumped whenever an uploaded texture changes
    uint64_t frames = 0;      // the caches' clock: game frames, counted at each drawn one
    uint64_t lastSceneFrame = 0;
    uint64_t lastFingerprint = 0;
    bool haveFingerprint = false;

    std::vector<Layer> layers;
    int nextLayerId = 1;

    bool partial = false;  // redraw only what changed (software windows)
    bool haveLast = false;
    int lastWidth = 0, lastHeight = 0;
    std::vector<SDL_Rect> bounds, lastBounds;
    std::vector<uint64_t> keys, lastKeys;
    std::vector<uint8_t> hidden;  // software: commands wholly under a later opaque one
    std::vector<std::pair<uint64_t, uint32_t>> sortedNow, sortedBefore;  // Changes' scratch: keys with their index
    std::vector<uint32_t> newIndices, goneIndices;

    std::vector<const SpriteRenderer*> sprites;
    std::unordered_map<const Texture*, float> wanted;  // SVGs drawn this frame: output pixels per art pixel

    std::optional<std::filesystem::path> screenshotNext;
    std::vector<std::pair<uint64_t, std::filesystem::path>> screenshotAt;

    ~Impl() {
        for (auto& [k, t] : scaled)
            if (t.texture) SDL_DestroyTexture(t.texture);
        for (auto& [k, t] : sourcePixels) SDL_FreeSurface(t);
        for (auto& [k, t] : rle) SDL_FreeSurface(t);
        for (auto& [k, t] : textures) SDL_DestroyTexture(t.texture);
        for (auto& [k, t] : text)
            if (t.texture) SDL_DestroyTexture(t.texture);
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(target);
    }

    const CachedTexture* Upload(const Texture& t, bool flipX, bool flipY) {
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
        c.opaque = IsOpaque(pixels);
        c.version = t.Version();
        c.width = pixels->w;
        c.height = pixels->h;
        c.lastUsed = frames;
        ++textureGeneration;
        return &c;
    }

    // Drops uploads not drawn for a while; returns the textures that lost
    // their last one.
    std::vector<Handle> EvictUploads() {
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
            return std::any_of(textures.begin(), textures.end(), [h](const auto& e) { return e.second.owner == h; });
        });
        return dropped;
    }

    void DestroyScaled(SDL_Texture* t) {
        if (!t) return;
        if (auto it = rle.find(t); it != rle.end()) {
            SDL_FreeSurface(it->second);
            rle.erase(it);
        }
        SDL_DestroyTexture(t);
    }

    void Forget(SDL_Texture* texture) {
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (it->first.source == texture) {
                DestroyScaled(it->second.texture);
                scaledBytes -= it->second.bytes;
                it = scaled.erase(it);
            } else {
                ++it;
            }
        }
        scaledSizes.erase(texture);
        turnedCount.erase(texture);
        if (auto it = sourcePixels.find(texture); it != sourcePixels.end()) {
            SDL_FreeSurface(it->second);
            sourcePixels.erase(it);
        }
        SDL_DestroyTexture(texture);
    }

    // A copy of `src` of `texture` at w x h pixels, made once, trimmed of
    // its transparent margins (fewer pixels to blend); null when not worth it.
    // With an angle, the copy is turned about its centre (clockwise, y down)
    // and `part` is relative to the turned bounding box, which is centred
    // where the unturned rectangle's centre was.
    const Scaled* PreScaled(SDL_Texture* texture, const SDL_Rect& src, int w, int h, int angle = 0) {
        if (w <= 0 || h <= 0 || w * h > 1024 * 1024) return nullptr;
        const ScaledKey key{texture, src, w, h, angle};
        if (auto it = scaled.find(key); it != scaled.end()) {
            it->second.lastUsed = frames;
            return &it->second;
        }
        auto pixels = sourcePixels.find(texture);
        if (pixels == sourcePixels.end()) return nullptr;
        if (angle == 0 ? scaledSizes[texture] >= kMaxSizesPerSource : turnedCount[texture] >= kMaxTurnsPerSource)
            return nullptr;
        SDL_Surface* out = angle == 0 ? Stretched(pixels->second, src, w, h) : Turned(pixels->second, src, w, h, angle);
        if (!out) return nullptr;
        w = out->w;
        h = out->h;
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(out->pixels) + y * out->pitch);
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
            SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, made.part.w, made.part.h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (part) {
                SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(out, &made.part, part, nullptr);
                made.texture = SDL_CreateTextureFromSurface(sdl, part);
                made.opaque = IsOpaque(part);
                made.bytes = static_cast<size_t>(made.part.w) * static_cast<size_t>(made.part.h) * 4;
                if (made.texture && software) {
                    made.bytes *= 2;  // and the RLE twin
                    SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_BLEND);
                    SDL_SetSurfaceRLE(part, 1);
                    rle[made.texture] = part;
                } else {
                    SDL_FreeSurface(part);
                }
            }
            if (!made.texture) {
                SDL_FreeSurface(out);
                return nullptr;
            }
        }
        SDL_FreeSurface(out);
        ++(angle == 0 ? scaledSizes : turnedCount)[texture];
        ++textureGeneration;
        scaledBytes += made.bytes;
        const Scaled* result = &scaled.emplace(key, made).first->second;
        TrimScaled();
        return result;
    }

    // Over the budget, the least recently used copies go, never one drawn
    // this frame (a frame's commands still point at those).
    void TrimScaled() {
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

    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash>::iterator DropScaled(
        std::unordered_map<ScaledKey, Scaled, ScaledKeyHash>::iterator it) {
        DestroyScaled(it->second.texture);
        scaledBytes -= it->second.bytes;
        freedBytes += it->second.bytes;
        auto& count = it->first.angle == 0 ? scaledSizes : turnedCount;
        if (--count[it->first.source] <= 0) count.erase(it->first.source);
        return scaled.erase(it);
    }

    static SDL_Surface* Stretched(SDL_Surface* from, SDL_Rect src, int w, int h) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out) return nullptr;
        SDL_Rect to{0, 0, w, h};
        if (SDL_SoftStretchLinear(from, &src, out, &to) != 0) SDL_SoftStretch(from, &src, out, &to);
        return out;
    }

    // `src` of `from` scaled to w x h and turned by `angle` degrees clockwise,
    // sampled bilinearly in one pass, on a transparent bounding box.
    static SDL_Surface* Turned(SDL_Surface* source, SDL_Rect region, int w, int h, int angle) {
        // Scaled first (edges stay sharp), then turned at 1:1 (edges blur by a pixel at most).
        SDL_Surface* from = Stretched(source, region, w, h);
        if (!from) return nullptr;
        const SDL_Rect src{0, 0, w, h};
        SDL_Surface* out = TurnedOneToOne(from, src, w, h, angle);
        SDL_FreeSurface(from);
        return out;
    }

    static SDL_Surface* TurnedOneToOne(SDL_Surface* from, SDL_Rect src, int w, int h, int angle) {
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
        for (int y = 0; y < bh; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < bw; ++x) {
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

    void EvictScaled() {
        for (auto it = scaled.begin(); it != scaled.end();) {
            if (frames - it->second.lastUsed > (it->first.angle ? kTurnedKeepFrames : kScaledKeepFrames)) {
                it = DropScaled(it);
            } else {
                ++it;
            }
        }
    }

    // `src` in art pixels of `t`, unflipped; `dst` in output pixels.
    void Copy(const Texture& t, Rect src, SDL_FRect dst, Color tint, bool flipX, bool flipY, float angleCw,
              SDL_FPoint center) {
        if (tint.a <= 0.0f || dst.w == 0.0f || dst.h == 0.0f) return;
        if (t.IsVector() && src.width > 0.0f && src.height > 0.0f) {
            float& want = wanted[&t];
            want = std::max({want, std::abs(dst.w) / src.width, std::abs(dst.h) / src.height});
        }
        const CachedTexture* c = Upload(t, flipX, flipY);
        if (!c) return;
        const float k = t.RasterScale();
        SDL_Rect s{static_cast<int>(std::lround(src.x * k)), static_cast<int>(std::lround(src.y * k)),
                   static_cast<int>(std::lround(src.width * k)), static_cast<int>(std::lround(src.height * k))};
        s.w = std::max(1, std::min(s.w, c->width - s.x));
        s.h = std::max(1, std::min(s.h, c->height - s.y));
        if (flipX) s.x = c->width - s.x - s.w;
        if (flipY) s.y = c->height - s.y - s.h;
        Command cmd;
        cmd.kind = angleCw == 0.0f ? Command::Kind::Copy : Command::Kind::CopyEx;
        cmd.texture = c->texture;
        cmd.src = s;
        cmd.dst = dst;
        cmd.angle = angleCw;
        cmd.center = center;
        cmd.color = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
        cmd.blend = !c->opaque || cmd.color.a != 255;
        if (software && cmd.kind == Command::Kind::CopyEx) {
            // Turned copies: made once per step of angle, then plain blits.
            const int angle = ((static_cast<int>(std::lround(angleCw / kTurnStep)) * kTurnStep % 360) + 360) % 360;
            const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
            if (const Scaled* pre = angle == 0 ? nullptr : PreScaled(c->texture, s, w, h, angle)) {
                if (!pre->texture) return;
                // Where the rectangle's centre goes when turned about `center`.
                const double a = angle * 3.14159265358979323846 / 180.0;
                const double px = dst.x + center.x, py = dst.y + center.y;
                const double mx = dst.x + dst.w * 0.5 - px, my = dst.y + dst.h * 0.5 - py;
                const double cx = px + mx * std::cos(a) - my * std::sin(a), cy = py + mx * std::sin(a) + my * std::cos(a);
                const double bw = std::ceil(std::abs(w * std::cos(a)) + std::abs(h * std::sin(a))) + 2;
                const double bh = std::ceil(std::abs(w * std::sin(a)) + std::abs(h * std::cos(a))) + 2;
                const float left = static_cast<float>(std::lround(cx - bw * 0.5)), top = static_cast<float>(std::lround(cy - bh * 0.5));
                cmd.kind = Command::Kind::Copy;
                cmd.texture = pre->texture;
                cmd.src = {0, 0, pre->part.w, pre->part.h};
                cmd.dst = {left + static_cast<float>(pre->part.x), top + static_cast<float>(pre->part.y),
                           static_cast<float>(pre->part.w), static_cast<float>(pre->part.h)};
                cmd.angle = 0.0f;
                cmd.center = {};
                cmd.blend = true;
                commands.push_back(cmd);
                return;
            }
            if (angle == 0) cmd.kind = Command::Kind::Copy, cmd.angle = 0.0f;
        }
        if (software && cmd.kind == Command::Kind::Copy) {
            // Whole pixels with rounded edges, so neighbours meet exactly (the
            // software renderer would truncate) and pre-scaled copies land 1:1.
            const float x0 = std::round(dst.x), y0 = std::round(dst.y);
            const int w = static_cast<int>(std::round(dst.x + dst.w) - x0);
            const int h = static_cast<int>(std::round(dst.y + dst.h) - y0);
            if (w <= 0 || h <= 0) return;
            cmd.dst = {x0, y0, static_cast<float>(w), static_cast<float>(h)};
            if (w != s.w || h != s.h) {
                if (const Scaled* pre = PreScaled(c->texture, s, w, h)) {
                    if (!pre->texture) return;  // nothing to see
                    cmd.blend = !pre->opaque || cmd.color.a != 255;
                    cmd.texture = pre->texture;
                    cmd.src = {0, 0, pre->part.w, pre->part.h};
                    cmd.dst = {x0 + static_cast<float>(pre->part.x), y0 + static_cast<float>(pre->part.y),
                               static_cast<float>(pre->part.w), static_cast<float>(pre->part.h)};
                }
            }
        }
        commands.push_back(cmd);
    }

    void Fill(SDL_FRect r, Color color) {
        if (color.a <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return;
        Command cmd;
        cmd.kind = Command::Kind::Fill;
        cmd.dst = r;
        cmd.color = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
        commands.push_back(cmd);
    }

    void Clip(SDL_Rect r) {
        Command cmd;
        cmd.kind = Command::Kind::Clip;
        cmd.clip = r;
        commands.push_back(cmd);
    }

    uint64_t Fingerprint(const CanvasMapping& m) const {
        Hasher h;
        h.Add(m.scale);
        h.Add(m.target.x);
        h.Add(m.target.y);
        h.Add(textureGeneration);
        for (const Command& c : commands) {
            h.Add(c.kind);
            h.Add(c.texture);
            h.Add(c.src.x), h.Add(c.src.y), h.Add(c.src.w), h.Add(c.src.h);
            h.Add(c.dst.x), h.Add(c.dst.y), h.Add(c.dst.w), h.Add(c.dst.h);
            h.Add(c.angle), h.Add(c.center.x), h.Add(c.center.y);
            h.Add(c.color.r), h.Add(c.color.g), h.Add(c.color.b), h.Add(c.color.a);
            h.Add(c.blend);
            h.Add(c.first), h.Add(c.count);
            h.Add(c.clip.x), h.Add(c.clip.y), h.Add(c.clip.w), h.Add(c.clip.h);
        }
        for (const SDL_Vertex& v : vertices) {
            h.Add(v.position.x), h.Add(v.position.y), h.Add(v.tex_coord.x), h.Add(v.tex_coord.y);
            h.Add(v.color.r), h.Add(v.color.g), h.Add(v.color.b), h.Add(v.color.a);
        }
        return h.h;
    }

    // Plays the commands; with a region, only what touches it, clipped to it
    // (the rest of the picture is kept from the last frame).
    void Play(const SDL_Rect* region = nullptr) {
        SDL_Rect clip{0, 0, direct ? direct->w : 0, direct ? direct->h : 0};
        if (region) SDL_IntersectRect(&clip, region, &clip) || (clip = {0, 0, 0, 0}, true);
        for (size_t i = 0; i < commands.size(); ++i) {
            const Command& c = commands[i];
            if (c.kind == Command::Kind::Clip) {
                clip = c.clip;
                if (region && !SDL_IntersectRect(&c.clip, region, &clip)) clip = {0, 0, 0, 0};
                if (clip.w > 0 && clip.h > 0) {
                    SDL_RenderSetClipRect(sdl, &clip);
                } else {
                    // An empty clip would mean "no clip" to SDL: draw nothing instead.
                    const SDL_Rect none{-2, -2, 1, 1};
                    SDL_RenderSetClipRect(sdl, &none);
                }
                continue;
            }
            if (i < hidden.size() && hidden[i]) continue;
            if (region && i < bounds.size() && !SDL_HasIntersection(&bounds[i], region)) continue;
            if (c.kind == Command::Kind::Copy && direct && c.color.r == 255 && c.color.g == 255 && c.color.b == 255 &&
                c.color.a == 255) {
                if (auto it = rle.find(c.texture); it != rle.end()) {
                    SDL_RenderFlush(sdl);  // what was queued goes first
                    SDL_SetClipRect(direct, &clip);
                    SDL_Rect d{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), c.src.w, c.src.h};
                    SDL_BlitSurface(it->second, &c.src, direct, &d);
                    continue;
                }
            }
            switch (c.kind) {
                case Command::Kind::Copy:
                case Command::Kind::CopyEx:
                    SDL_SetTextureBlendMode(c.texture, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                    SDL_SetTextureAlphaMod(c.texture, c.color.a);
                    if (c.kind == Command::Kind::Copy)
                        SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
                    else
                        SDL_RenderCopyExF(sdl, c.texture, &c.src, &c.dst, c.angle, &c.center, SDL_FLIP_NONE);
                    break;
                case Command::Kind::Fill:
                    SDL_SetRenderDrawBlendMode(sdl, c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
                    SDL_RenderFillRectF(sdl, &c.dst);
                    break;
                case Command::Kind::Geometry:
                    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                    SDL_RenderGeometry(sdl, c.texture, vertices.data() + c.first, static_cast<int>(c.count), nullptr, 0);
                    break;
                case Command::Kind::Clip: break;
            }
        }
    }

    // ---- partial redraws (software output, whose pixels persist)

    // What each command may touch, in output pixels, clipped; and a key that
    // changes when the command, its clip or the command before it changes
    // (so a change of order shows too).
    void Describe() {
        bounds.clear();
        keys.clear();
        hidden.clear();
        SDL_Rect clip{0, 0, 1 << 20, 1 << 20};
        uint64_t previous = 0;
        for (const Command& c : commands) {
            SDL_Rect b{0, 0, 0, 0};
            auto cover = [&b](float x0, float y0, float x1, float y1) {
                // A pixel of margin: rounding inside the renderer never strays further.
                const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
                b = {l, t, static_cast<int>(std::ceil(x1)) + 1 - l, static_cast<int>(std::ceil(y1)) + 1 - t};
            };
            switch (c.kind) {
                case Command::Kind::Clip: clip = c.clip; break;
                case Command::Kind::Copy:
                case Command::Kind::Fill: cover(c.dst.x, c.dst.y, c.dst.x + c.dst.w, c.dst.y + c.dst.h); break;
                case Command::Kind::CopyEx: {
                    const float cx = c.dst.x + c.center.x, cy = c.dst.y + c.center.y;
                    const float r = std::sqrt(std::max(c.center.x, c.dst.w - c.center.x) * std::max(c.center.x, c.dst.w - c.center.x) +
                                              std::max(c.center.y, c.dst.h - c.center.y) * std::max(c.center.y, c.dst.h - c.center.y));
                    cover(cx - r, cy - r, cx + r, cy + r);
                    break;
                }
                case Command::Kind::Geometry: {
                    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                    for (uint32_t v = c.first; v < c.first + c.count; ++v) {
                        x0 = std::min(x0, vertices[v].position.x), y0 = std::min(y0, vertices[v].position.y);
                        x1 = std::max(x1, vertices[v].position.x), y1 = std::max(y1, vertices[v].position.y);
                    }
                    if (c.count) cover(x0, y0, x1, y1);
                    break;
                }
            }
            if (c.kind != Command::Kind::Clip && !SDL_IntersectRect(&b, &clip, &b)) b = {0, 0, 0, 0};
            Hasher h;
            h.Add(c.kind), h.Add(c.texture);
            h.Add(c.src.x), h.Add(c.src.y), h.Add(c.src.w), h.Add(c.src.h);
            h.Add(c.dst.x), h.Add(c.dst.y), h.Add(c.dst.w), h.Add(c.dst.h);
            h.Add(c.angle), h.Add(c.center.x), h.Add(c.center.y);
            h.Add(c.color.r), h.Add(c.color.g), h.Add(c.color.b), h.Add(c.color.a), h.Add(c.blend);
            h.Add(clip.x), h.Add(clip.y), h.Add(clip.w), h.Add(clip.h);
            for (uint32_t v = c.first; v < c.first + c.count; ++v) {
                h.Add(vertices[v].position.x), h.Add(vertices[v].position.y);
                h.Add(vertices[v].tex_coord.x), h.Add(vertices[v].tex_coord.y);
                h.Add(vertices[v].color.r), h.Add(vertices[v].color.g), h.Add(vertices[v].color.b), h.Add(vertices[v].color.a);
            }
            bounds.push_back(b);
            keys.push_back(h.h);
        }
        HideCovered();
        // Each key with the visible command before it (not the whole chain
        // before that), so a change of order shows too; hidden ones key 0.
        for (size_t i = 0; i < keys.size(); ++i) {
            if (hidden[i]) {
                keys[i] = 0;
                continue;
            }
            Hasher chained;
            chained.Add(previous);
            chained.Add(keys[i]);
            previous = keys[i];
            keys[i] = chained.h;
        }
    }

    // What lies wholly under a later opaque copy or fill is neither drawn nor
    // counted as a change (a bar filling behind a dialog's panel). Only the
    // largest opaque rectangles are looked at: a few cover what matters.
    void HideCovered() {
        constexpr size_t kCovers = 8;
        hidden.assign(commands.size(), 0);
        std::vector<std::pair<SDL_Rect, size_t>> covers;  // rectangle, command index
        SDL_Rect clip{0, 0, 1 << 20, 1 << 20};
        for (size_t i = 0; i < commands.size(); ++i) {
            const Command& c = commands[i];
            if (c.kind == Command::Kind::Clip) clip = c.clip;
            const bool opaque = (c.kind == Command::Kind::Copy && !c.blend) ||
                                (c.kind == Command::Kind::Fill && c.color.a == 255);
            if (!opaque) continue;
            // Whole output pixels, as the software renderer fills them.
            SDL_Rect r{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                       static_cast<int>(c.dst.h)};
            if (c.dst.x != static_cast<float>(r.x) || c.dst.y != static_cast<float>(r.y) ||
                c.dst.w != static_cast<float>(r.w) || c.dst.h != static_cast<float>(r.h))
                continue;  // not on whole pixels: its edges are not sure
            if (!SDL_IntersectRect(&r, &clip, &r)) continue;
            covers.emplace_back(r, i);
        }
        if (covers.empty()) return;
        std::sort(covers.begin(), covers.end(), [](const auto& a, const auto& b) {
            return 1LL * a.first.w * a.first.h > 1LL * b.first.w * b.first.h;
        });
        if (covers.size() > kCovers) covers.resize(kCovers);
        for (size_t i = 0; i < commands.size(); ++i) {
            if (commands[i].kind == Command::Kind::Clip || bounds[i].w <= 0 || bounds[i].h <= 0) continue;
            for (const auto& [r, by] : covers) {
                const SDL_Rect& b = bounds[i];
                if (by > i && b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h) {
                    hidden[i] = 1;
                    bounds[i] = {0, 0, 0, 0};
                    break;
                }
            }
        }
    }

    // The rectangles that differ from the last frame: the bounds of every
    // command that is new, and of every command that is gone. Merged into a
    // few rectangles; nullopt when redrawing everything is simpler.
    std::optional<std::vector<SDL_Rect>> Changes(int width, int height) {
        // A key that is here n times and was there m times: past the first m
        // of this frame (in drawing order) they are new, past the first n of
        // the last frame they are gone. Commands that touch nothing take no part.
        const auto sortedKeys = [](const std::vector<uint64_t>& from, std::vector<std::pair<uint64_t, uint32_t>>& out) {
            out.clear();
            for (size_t i = 0; i < from.size(); ++i) out.emplace_back(from[i], static_cast<uint32_t>(i));
            std::sort(out.begin(), out.end());
        };
        sortedKeys(keys, sortedNow);
        sortedKeys(lastKeys, sortedBefore);
        newIndices.clear();
        goneIndices.clear();
        const auto unmatched = [](const auto& group, size_t from, size_t to, size_t matches,
                                  const std::vector<SDL_Rect>& rects, std::vector<uint32_t>& out) {
            for (size_t i = from; i < to; ++i) {
                const SDL_Rect& r = rects[group[i].second];
                if (r.w <= 0 || r.h <= 0) continue;
                if (matches > 0) --matches;
                else out.push_back(group[i].second);
            }
        };
        for (size_t a = 0, b = 0; a < sortedNow.size() || b < sortedBefore.size();) {
            const uint64_t key = b == sortedBefore.size() || (a < sortedNow.size() && sortedNow[a].first < sortedBefore[b].first)
                                     ? sortedNow[a].first
                                     : sortedBefore[b].first;
            size_t aEnd = a, bEnd = b;
            while (aEnd < sortedNow.size() && sortedNow[aEnd].first == key) ++aEnd;
            while (bEnd < sortedBefore.size() && sortedBefore[bEnd].first == key) ++bEnd;
            unmatched(sortedNow, a, aEnd, bEnd - b, bounds, newIndices);
            unmatched(sortedBefore, b, bEnd, aEnd - a, lastBounds, goneIndices);
            a = aEnd, b = bEnd;
        }
        std::sort(newIndices.begin(), newIndices.end());
        std::sort(goneIndices.begin(), goneIndices.end());
        std::vector<SDL_Rect> dirty;
        for (uint32_t i : newIndices) dirty.push_back(bounds[i]);
        for (uint32_t i : goneIndices) dirty.push_back(lastBounds[i]);
        // Merge overlapping or near rectangles, then fold the list down to a handful.
        constexpr int kNear = 8;
        constexpr size_t kMaxRects = 8;
        std::vector<SDL_Rect> merged;
        for (SDL_Rect r : dirty) {
            bool grew = true;
            while (grew) {
                grew = false;
                for (size_t j = 0; j < merged.size(); ++j) {
                    const SDL_Rect a{merged[j].x - kNear, merged[j].y - kNear, merged[j].w + 2 * kNear, merged[j].h + 2 * kNear};
                    if (SDL_HasIntersection(&a, &r)) {
                        SDL_UnionRect(&merged[j], &r, &r);
                        merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(j));
                        grew = true;
                        break;
                    }
                }
            }
            merged.push_back(r);
        }
        while (merged.size() > kMaxRects) {
            size_t bi = 0, bj = 1;
            long long best = -1;
            for (size_t i = 0; i < merged.size(); ++i)
                for (size_t j = i + 1; j < merged.size(); ++j) {
                    SDL_Rect u;
                    SDL_UnionRect(&merged[i], &merged[j], &u);
                    const long long waste = 1LL * u.w * u.h - 1LL * merged[i].w * merged[i].h - 1LL * merged[j].w * merged[j].h;
                    if (best < 0 || waste < best) best = waste, bi = i, bj = j;
                }
            SDL_UnionRect(&merged[bi], &merged[bj], &merged[bi]);
            merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(bj));
        }
        const SDL_Rect screen{0, 0, width, height};
        long long area = 0;
        for (SDL_Rect& r : merged) {
            if (!SDL_IntersectRect(&r, &screen, &r)) r = {0, 0, 0, 0};
            area += 1LL * r.w * r.h;
        }
        std::erase_if(merged, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
        if (area * 10 > 1LL * width * height * 6) return std::nullopt;  // most of it: one full redraw
        return merged;
    }

    void Remember() {
        lastKeys.swap(keys);
        lastBounds.swap(bounds);
    }

    void EvictText() {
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

    std::unordered_map<std::string, CachedText>::iterator DropText(std::unordered_map<std::string, CachedText>::iterator it) {
        DestroyScaled(it->second.texture);  // with its software twin
        textBytes -= it->second.bytes;
        freedBytes += it->second.bytes;
        return text.erase(it);
    }
};

// ---------------------------------------------------------------- construction

Renderer::Renderer(Assets& assets, Window* window, SDL_Renderer* sdl, SDL_Surface* target)
    : impl_(std::make_unique<Impl>()), assets_(assets), window_(window) {
    impl_->assets = &assets_;
    impl_->sdl = sdl;
    impl_->target = target;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    impl_->software = target != nullptr || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    impl_->partial = window != nullptr && impl_->software;  // headless frames are always drawn whole
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    mapping_ = CanvasMapping::Fill({static_cast<float>(w), static_cast<float>(h)});
    SetCanvasSize(mapping_.canvas);
    assets_.SetRasterScale(mapping_.scale);
}

Renderer::~Renderer() { SetCanvasSize(kCanvasSize); }

namespace {
// An "accelerated" renderer on a GL that rasterises on the CPU (Mesa's
// llvmpipe, as on machines without a GPU or under Xvfb) costs several times
// more CPU than SDL's own software renderer.
bool OnSoftwareGl(SDL_Renderer* sdl) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    const std::string name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!gl) return false;
    const std::string what = reinterpret_cast<const char*>(gl);
    Log::Debug("GL renderer: " + what);
    return IsSoftwareGl(what);
}
}  // namespace

std::unique_ptr<Renderer> Renderer::ForWindow(Window& window, Assets& assets, bool software) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // A software renderer presents straight to the window (X shared memory),
    // not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* sdl = software ? nullptr
                                 : SDL_CreateRenderer(window.Native(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdl && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && OnSoftwareGl(sdl)) {
        Log::Info("The GL renders on the CPU; SDL's software renderer is cheaper");
        SDL_DestroyRenderer(sdl);
        sdl = SDL_CreateRenderer(window.Native(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        if (!software) Log::Info(std::string("No accelerated renderer (") + SDL_GetError() + "), drawing in software");
        sdl = SDL_CreateRenderer(window.Native(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        Log::Error(std::string("The window cannot be drawn into: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    auto r = std::unique_ptr<Renderer>(new Renderer(assets, &window, sdl, nullptr));
    r->impl_->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Log::Info(std::string("Renderer: ") + info.name + (r->impl_->vsync ? ", vsync" : ", no vsync (frames capped by the runner)"));
    return r;
}

std::unique_ptr<Renderer> Renderer::Headless(Assets& assets, int width, int height) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!sdl) {
        Log::Error(std::string("The headless renderer cannot start: ") + SDL_GetError());
        SDL_FreeSurface(target);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(assets, nullptr, sdl, target));
}

// ---------------------------------------------------------------- layers

void Renderer::AddLayer(UiLayer& layer, int order) {
    impl_->layers.push_back({impl_->nextLayerId++, order, &layer, {}});
}

void Renderer::RemoveLayer(UiLayer& layer) {
    std::erase_if(impl_->layers, [&](const Impl::Layer& l) { return l.layer == &layer; });
}

int Renderer::AddOverlay(std::function<void(Painter&)> draw, int order) {
    const int id = impl_->nextLayerId++;
    impl_->layers.push_back({id, order, nullptr, std::move(draw)});
    return id;
}

void Renderer::RemoveOverlay(int id) {
    std::erase_if(impl_->layers, [&](const Impl::Layer& l) { return l.id == id; });
}

// ---------------------------------------------------------------- the frame

void Renderer::Render(Scene& scene) {
    Impl& im = *impl_;
    // Caches age by the game's frames, also when not every frame is drawn
    // (a soak draws one in 30): "unused for 300 frames" means five seconds.
    const uint64_t sceneFrame = scene.Time().frame;
    im.frames += sceneFrame > im.lastSceneFrame ? sceneFrame - im.lastSceneFrame : 1;
    im.lastSceneFrame = sceneFrame;
    stats_ = {};
    bool capture = im.screenshotNext.has_value();
    for (const auto& [frame, path] : im.screenshotAt) capture |= frame == sceneFrame;
    if (window_ && window_->IsMinimized() && !capture) {
        // Nobody can see it: nothing is recorded or drawn (the window is
        // redrawn whole when it shows again).
        stats_.skipped = true;
        return;
    }

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(im.sdl, &w, &h);
    // The canvas takes the output's shape (a resized window, a turned phone);
    // the game lays out the next frame on it.
    const CanvasMapping fit = CanvasMapping::Fill({static_cast<float>(w), static_cast<float>(h)});
    if (fit.scale != mapping_.scale) assets_.SetRasterScale(fit.scale);
    mapping_ = fit;
    SetCanvasSize(mapping_.canvas);

    im.commands.clear();
    im.hidden.clear();
    im.vertices.clear();
    im.clips.clear();

    const Rect view = mapping_.Viewport();
    const SDL_Rect viewPx{static_cast<int>(std::lround(view.x)), static_cast<int>(std::lround(view.y)),
                          static_cast<int>(std::lround(view.width)), static_cast<int>(std::lround(view.height))};
    im.Clip(viewPx);

    // ---- world
    const Camera* camera = Camera::Main(scene);
    im.Fill({view.x, view.y, view.width, view.height}, camera ? camera->background : Color::Black());
    if (camera) {
        im.sprites.clear();
        // By type name, not a cast per component: a whole game's components are looked at every frame.
        for (const Component* c : scene.Components())
            if (c->TypeName() == SpriteRenderer::kTypeName)
                if (auto* sr = static_cast<const SpriteRenderer*>(c); sr->sprite && sr->IsActiveAndEnabled())
                    im.sprites.push_back(sr);
        SortForDrawing(im.sprites);

        const float unit = camera->PixelsPerUnit() * mapping_.scale;  // output pixels per world unit
        for (const SpriteRenderer* sr : im.sprites) {
            const Sprite& s = *sr->sprite;
            const SceneObject& o = sr->Owner();
            const Vec3 scale = o.LossyScale();
            const Vec2 size = s.WorldSize();
            const float sx = size.x * scale.x * (sr->flipX ? -1.0f : 1.0f);
            const float sy = size.y * scale.y * (sr->flipY ? -1.0f : 1.0f);
            const float rotation = o.Rotation();
            const Vec2 centre = o.Position().xy() +
                                Rotate({(0.5f - s.Pivot().x) * sx, (0.5f - s.Pivot().y) * sy}, rotation);
            const Vec2 out = mapping_.ToWindow(camera->WorldToCanvas(centre));
            const float ow = std::abs(sx) * unit, oh = std::abs(sy) * unit;
            const float reach = rotation == 0.0f ? 0.0f : 0.5f * std::sqrt(ow * ow + oh * oh);
            const float rx = rotation == 0.0f ? ow * 0.5f : reach, ry = rotation == 0.0f ? oh * 0.5f : reach;
            if (out.x + rx < view.x || out.x - rx > view.Right() || out.y + ry < view.y || out.y - ry > view.Bottom() ||
                ow <= 0.0f || oh <= 0.0f) {
                ++stats_.spritesCulled;
                continue;
            }
            ++stats_.spritesDrawn;
            im.Copy(s.GetTexture(), s.SourceRect(), {out.x - ow * 0.5f, out.y - oh * 0.5f, ow, oh}, sr->color, sx < 0.0f,
                    sy < 0.0f, -rotation, {ow * 0.5f, oh * 0.5f});
        }
    }

    // ---- UI
    std::stable_sort(im.layers.begin(), im.layers.end(),
                     [](const Impl::Layer& a, const Impl::Layer& b) { return a.order < b.order; });
    const std::vector<Impl::Layer> layers = im.layers;  // a layer may remove itself while drawing
    Painter painter(*this);
    for (const Impl::Layer& l : layers) {
        im.clips.clear();
        im.Clip(viewPx);
        if (l.layer)
            l.layer->Draw(painter);
        else if (l.draw)
            l.draw(painter);
    }

    im.EvictText();
    im.EvictScaled();
    const std::vector<Handle> dropped = im.EvictUploads();
    for (Handle h : dropped)
        if (auto* texture = dynamic_cast<Texture*>(Registry::Resolve(h))) {
            const size_t before = AssetMedia::Pixels(*texture) ? static_cast<size_t>(AssetMedia::Pixels(*texture)->pitch) * AssetMedia::Pixels(*texture)->h : 0;
            assets_.ReleaseRasterScale(*texture);
            const size_t after = AssetMedia::Pixels(*texture) ? static_cast<size_t>(AssetMedia::Pixels(*texture)->pitch) * AssetMedia::Pixels(*texture)->h : 0;
            if (after < before) im.freedBytes += before - after;
        }
    // Art drawn larger than its raster gets a finer one from the next frame on.
    for (const auto& [texture, scale] : im.wanted)
        if (scale > texture->RasterScale() * 1.15f) assets_.EnsureRasterScale(*texture, scale);
    im.wanted.clear();
    if (im.freedBytes >= kTrimAfterBytes) {
        ReturnFreedMemory();
        im.freedBytes = 0;
    }

    // ---- output
    const bool forced = (window_ && window_->TakeDirty()) || w != im.lastWidth || h != im.lastHeight;
    im.lastWidth = w;
    im.lastHeight = h;
    const bool partial = im.partial && im.software;
    if (window_ && !partial) {
        const uint64_t fingerprint = im.Fingerprint(mapping_);
        if (skipUnchanged_ && !forced && !capture && im.haveFingerprint && fingerprint == im.lastFingerprint) {
            stats_.skipped = true;
            return;
        }
        im.lastFingerprint = fingerprint;
        im.haveFingerprint = true;
    }
    SDL_RenderSetClipRect(im.sdl, nullptr);
    SDL_SetRenderDrawColor(im.sdl, 0, 0, 0, 255);
    im.direct = im.target;
    if (!im.direct && im.software && window_) im.direct = SDL_GetWindowSurface(window_->Native());
    std::optional<std::vector<SDL_Rect>> regions;  // none: the whole frame
    if (partial) {
        im.Describe();
        if (im.haveLast && !forced) regions = im.Changes(w, h);
        if (regions && regions->empty() && (!skipUnchanged_ || capture)) regions.reset();
        if (regions && regions->empty()) {
            im.Remember();
            stats_.skipped = true;
            return;
        }
    }
    if (regions) {
        stats_.regions = static_cast<int>(regions->size());
        SDL_SetRenderDrawBlendMode(im.sdl, SDL_BLENDMODE_NONE);
        // An opaque background over the whole view paints every pixel of it
        // first: only what reaches into the letterbox bars needs black.
        const bool painted = im.commands.size() > 1 && im.commands[1].kind == Impl::Command::Kind::Fill &&
                             im.commands[1].color.a == 255 && im.commands[1].dst.x == static_cast<float>(viewPx.x) &&
                             im.commands[1].dst.y == static_cast<float>(viewPx.y) &&
                             im.commands[1].dst.w == static_cast<float>(viewPx.w) &&
                             im.commands[1].dst.h == static_cast<float>(viewPx.h);
        for (const SDL_Rect& r : *regions) {
            SDL_RenderSetClipRect(im.sdl, &r);
            SDL_Rect inside;
            const bool covered = painted && SDL_IntersectRect(&r, &viewPx, &inside) && SDL_RectEquals(&inside, &r);
            if (!covered) SDL_RenderFillRect(im.sdl, &r);  // letterbox black under whatever is drawn there
            im.Play(&r);
        }
    } else if (im.software) {
        // Software pixels persist: only the letterbox bars need clearing, the
        // background fill covers the rest.
        const SDL_Rect bars[4] = {{0, 0, w, viewPx.y},
                                  {0, viewPx.y + viewPx.h, w, h - viewPx.y - viewPx.h},
                                  {0, viewPx.y, viewPx.x, viewPx.h},
                                  {viewPx.x + viewPx.w, viewPx.y, w - viewPx.x - viewPx.w, viewPx.h}};
        SDL_SetRenderDrawBlendMode(im.sdl, SDL_BLENDMODE_NONE);
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_RenderFillRect(im.sdl, &b);
        im.Play();
    } else {
        SDL_RenderClear(im.sdl);
        im.Play();
    }
    SDL_RenderSetClipRect(im.sdl, nullptr);
    SDL_RenderFlush(im.sdl);
    if (partial) {
        im.Remember();
        im.haveLast = true;
    }

    auto save = [this](const std::filesystem::path& path) {
        SDL_Surface* shot = nullptr;
        if (impl_->target) {
            shot = impl_->target;
        } else {
            const int ow = static_cast<int>(mapping_.target.x), oh = static_cast<int>(mapping_.target.y);
            shot = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
            if (shot && SDL_RenderReadPixels(impl_->sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
                SDL_FreeSurface(shot);
                shot = nullptr;
            }
        }
        const bool ok = shot && IMG_SavePNG(shot, path.string().c_str()) == 0;
        if (ok) {
            ++screenshotsWritten_;
            Log::Info("Screenshot written to " + path.string());
        } else {
            ++screenshotsFailed_;
            Log::Error("Screenshot " + path.string() + " cannot be written: " + IMG_GetError());
        }
        if (shot && shot != impl_->target) SDL_FreeSurface(shot);
        return ok;
    };
    if (im.screenshotNext) {
        save(*im.screenshotNext);
        im.screenshotNext.reset();
    }
    for (auto it = im.screenshotAt.begin(); it != im.screenshotAt.end();) {
        if (it->first == scene.Time().frame) {
            save(it->second);
            it = im.screenshotAt.erase(it);
        } else {
            ++it;
        }
    }
    if (window_ && regions && !regions->empty() && im.direct)
        SDL_UpdateWindowSurfaceRects(window_->Native(), regions->data(), static_cast<int>(regions->size()));
    else if (window_)
        SDL_RenderPresent(im.sdl);
}

void Renderer::SetPartialRedraw(bool partial) {
    impl_->partial = partial;
    impl_->haveLast = false;
}

RenderCacheStats Renderer::CacheStats() const {
    RenderCacheStats s;
    s.uploads = impl_->textures.size();
    for (const auto& [k, c] : impl_->textures) s.uploadBytes += c.bytes;
    s.labels = impl_->text.size();
    s.labelBytes = impl_->textBytes;
    s.copies = impl_->scaled.size();
    s.copyBytes = impl_->scaledBytes;
    return s;
}

PixelImage Renderer::ReadPixels() const {
    PixelImage img;
    SDL_Surface* target = impl_->target;
    if (!target) return img;
    img.width = target->w;
    img.height = target->h;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
    for (int y = 0; y < img.height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target->pixels) + y * target->pitch);
        for (int x = 0; x < img.width; ++x) {
            const Uint32 p = row[x];
            img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] = {
                static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                static_cast<uint8_t>(p >> 24)};
        }
    }
    return img;
}

bool Renderer::Screenshot(const std::filesystem::path& png) {
    if (!impl_->target) {
        impl_->screenshotNext = png;
        impl_->haveFingerprint = false;
        return true;
    }
    if (IMG_SavePNG(impl_->target, png.string().c_str()) != 0) {
        ++screenshotsFailed_;
        Log::Error("Screenshot " + png.string() + " cannot be written: " + IMG_GetError());
        return false;
    }
    ++screenshotsWritten_;
    Log::Info("Screenshot written to " + png.string());
    return true;
}

void Renderer::ScreenshotAtFrame(uint64_t frame, std::filesystem::path png) {
    impl_->screenshotAt.emplace_back(frame, std::move(png));
}

// ---------------------------------------------------------------- painter

const CanvasMapping& Painter::Mapping() const { return renderer_.mapping_; }
Assets& Painter::GetAssets() const { return renderer_.assets_; }

namespace {
SDL_FRect ToOut(const CanvasMapping& m, const Rect& r) {
    const Rect o = m.ToWindow(r);
    return {o.x, o.y, o.width, o.height};
}
}  // namespace

void Painter::FillRect(const Rect& r, Color color) { renderer_.impl_->Fill(ToOut(Mapping(), r), color); }

void Painter::DrawRectOutline(const Rect& r, Color color, float t) {
    t = std::min({t, r.width * 0.5f, r.height * 0.5f});
    if (t <= 0.0f) return;
    FillRect({r.x, r.y, r.width, t}, color);
    FillRect({r.x, r.Bottom() - t, r.width, t}, color);
    FillRect({r.x, r.y + t, t, r.height - 2 * t}, color);
    FillRect({r.Right() - t, r.y + t, t, r.height - 2 * t}, color);
}

void Painter::DrawSprite(const Sprite& sprite, const Rect& dst, Color tint, const SpriteDrawOptions& o) {
    const SDL_FRect out = ToOut(Mapping(), dst);
    renderer_.impl_->Copy(sprite.GetTexture(), sprite.SourceRect(), out, tint, o.flipX, o.flipY, -o.rotation,
                          {o.pivot.x * out.w, o.pivot.y * out.h});
}

void Painter::DrawSliced(const Sprite& sprite, const Rect& dst, Color tint, float borderScale) {
    const SpriteBorder& b = sprite.Border();
    if (b.IsZero()) return DrawSprite(sprite, dst, tint);
    const Rect src = sprite.SourceRect();
    float l = b.left * borderScale, r = b.right * borderScale, t = b.top * borderScale, bo = b.bottom * borderScale;
    // Borders shrink together when the rectangle is smaller than they are.
    if (l + r > dst.width && l + r > 0) {
        const float k = dst.width / (l + r);
        l *= k, r *= k;
    }
    if (t + bo > dst.height && t + bo > 0) {
        const float k = dst.height / (t + bo);
        t *= k, bo *= k;
    }
    const float sx[4] = {src.x, src.x + b.left, src.Right() - b.right, src.Right()};
    const float sy[4] = {src.y, src.y + b.top, src.Bottom() - b.bottom, src.Bottom()};
    const float dx[4] = {dst.x, dst.x + l, dst.Right() - r, dst.Right()};
    const float dy[4] = {dst.y, dst.y + t, dst.Bottom() - bo, dst.Bottom()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect s = Rect::FromEdges(sx[i], sy[j], sx[i + 1], sy[j + 1]);
            const Rect d = Rect::FromEdges(dx[i], dy[j], dx[i + 1], dy[j + 1]);
            if (s.Empty() || d.Empty()) continue;
            renderer_.impl_->Copy(sprite.GetTexture(), s, ToOut(Mapping(), d), tint, false, false, 0.0f, {});
        }
}

namespace {
// Draws `area` (art pixels of the texture) over `dst`, with uv repeating.
// The tiles sit on a grid snapped to output pixels as one piece: a scrolling
// pattern moves all at once, a whole pixel at a time, so its picture (and
// the redraw it costs) changes only when a pixel does.
template <class Im>  // Renderer::Impl, which only the painter may name
void TiledCopy(Im& im, const CanvasMapping& m, const Texture& tex, const Rect& area, const Rect& dst, const Rect& uv,
               Color tint) {
    if (uv.width == 0.0f || uv.height == 0.0f || dst.Empty()) return;
    const float u0 = std::min(uv.x, uv.x + uv.width), u1 = std::max(uv.x, uv.x + uv.width);
    const float v0 = std::min(uv.y, uv.y + uv.height), v1 = std::max(uv.y, uv.y + uv.height);
    const int i0 = static_cast<int>(std::floor(u0)), i1 = static_cast<int>(std::ceil(u1));
    const int j0 = static_cast<int>(std::floor(v0)), j1 = static_cast<int>(std::ceil(v1));
    if (static_cast<long long>(i1 - i0) * (j1 - j0) > kMaxTiles) return;
    const SDL_FRect out = ToOut(m, dst);
    // A tile in output pixels, and the snapped corner of the top-left one (uv has y up).
    const double tw = out.w / (static_cast<double>(u1) - u0), th = out.h / (static_cast<double>(v1) - v0);
    const double left = std::round(out.x - (u0 - i0) * tw), top = std::round(out.y - (j1 - v1) * th);
    const double x0 = std::round(out.x), y0 = std::round(out.y);
    const double x1 = std::round(out.x + out.w), y1 = std::round(out.y + out.h);
    for (int row = 0; row < j1 - j0; ++row)
        for (int column = 0; column < i1 - i0; ++column) {
            // The whole tile on the grid, cut to the drawing; the cut's share
            // of the tile picks its part of `area` (rows of art go down).
            const double tx0 = left + std::round(column * tw), tx1 = left + std::round((column + 1) * tw);
            const double ty0 = top + std::round(row * th), ty1 = top + std::round((row + 1) * th);
            const double cx0 = std::max(tx0, x0), cx1 = std::min(tx1, x1);
            const double cy0 = std::max(ty0, y0), cy1 = std::min(ty1, y1);
            if (cx1 <= cx0 || cy1 <= cy0) continue;
            const auto share = [](double from, double to, double t0, double t1) {
                return std::pair{static_cast<float>((from - t0) / (t1 - t0)), static_cast<float>((to - t0) / (t1 - t0))};
            };
            const auto [sx0, sx1] = share(cx0, cx1, tx0, tx1);
            const auto [sy0, sy1] = share(cy0, cy1, ty0, ty1);
            const Rect s = Rect::FromEdges(area.x + sx0 * area.width, area.y + sy0 * area.height,
                                           area.x + sx1 * area.width, area.y + sy1 * area.height);
            im.Copy(tex, s, {static_cast<float>(cx0), static_cast<float>(cy0), static_cast<float>(cx1 - cx0),
                             static_cast<float>(cy1 - cy0)}, tint, false, false, 0.0f, {});
        }
}
}  // namespace

void Painter::DrawSpriteUv(const Sprite& sprite, const Rect& dst, const Rect& uv, Color tint) {
    TiledCopy(*renderer_.impl_, Mapping(), sprite.GetTexture(), sprite.SourceRect(), dst, uv, tint);
}

void Painter::DrawTexture(const Texture& texture, const Rect& dst, const Rect& uv, Color tint) {
    TiledCopy(*renderer_.impl_, Mapping(), texture, {0, 0, texture.Size().x, texture.Size().y}, dst, uv, tint);
}

void Painter::DrawFilled(const Sprite& sprite, const Rect& dst, Color tint, FillMethod method, FillOrigin origin,
                         float amount, bool clockwise) {
    amount = Clamp01(amount);
    if (amount <= 0.0f) return;
    if (amount >= 1.0f) return DrawSprite(sprite, dst, tint);
    const Rect src = sprite.SourceRect();
    Renderer::Impl& im = *renderer_.impl_;
    if (method == FillMethod::Horizontal) {
        const bool fromRight = origin == FillOrigin::Right;
        const Rect s{fromRight ? src.Right() - src.width * amount : src.x, src.y, src.width * amount, src.height};
        const Rect d{fromRight ? dst.Right() - dst.width * amount : dst.x, dst.y, dst.width * amount, dst.height};
        im.Copy(sprite.GetTexture(), s, ToOut(Mapping(), d), tint, false, false, 0.0f, {});
        return;
    }
    if (method == FillMethod::Vertical) {
        const bool fromTop = origin == FillOrigin::Top;
        const Rect s{src.x, fromTop ? src.y : src.Bottom() - src.height * amount, src.width, src.height * amount};
        const Rect d{dst.x, fromTop ? dst.y : dst.Bottom() - dst.height * amount, dst.width, dst.height * amount};
        im.Copy(sprite.GetTexture(), s, ToOut(Mapping(), d), tint, false, false, 0.0f, {});
        return;
    }
    // Radial: a fan from the centre, through the corners the sweep passes.
    const Texture& tex = sprite.GetTexture();
    const Renderer::Impl::CachedTexture* c = im.Upload(tex, false, false);
    if (!c || tint.a <= 0.0f) return;
    const SDL_FRect out = ToOut(Mapping(), dst);
    const SDL_FPoint centre{out.x + out.w * 0.5f, out.y + out.h * 0.5f}, half{out.w * 0.5f, out.h * 0.5f};
    constexpr double kPi = 3.14159265358979323846;
    double start = origin == FillOrigin::Bottom ? kPi / 2 : origin == FillOrigin::Right ? 0.0
                   : origin == FillOrigin::Top  ? -kPi / 2
                                                : kPi;
    const double dir = clockwise ? 1.0 : -1.0;  // y down: growing angles turn clockwise on screen
    const double sweep = amount * 2.0 * kPi;
    std::vector<double> angles{start};
    // Corners sit at odd multiples of 45 degrees.
    const double firstCorner = std::floor((start * dir - kPi / 4) / (kPi / 2)) * (kPi / 2) + kPi / 4;
    for (double a = firstCorner; a < start * dir + sweep; a += kPi / 2)
        if (a > start * dir) angles.push_back(a * dir);
    angles.push_back(start + dir * sweep);
    const SDL_Color colour{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    const float k = tex.RasterScale();
    auto vertex = [&](SDL_FPoint p) {
        const float fx = (p.x - out.x) / out.w, fy = (p.y - out.y) / out.h;
        return SDL_Vertex{p, colour,
                          {(src.x + fx * src.width) * k / static_cast<float>(c->width),
                           (src.y + fy * src.height) * k / static_cast<float>(c->height)}};
    };
    Renderer::Impl::Command cmd;
    cmd.kind = Renderer::Impl::Command::Kind::Geometry;
    cmd.texture = c->texture;
    cmd.first = static_cast<uint32_t>(im.vertices.size());
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        im.vertices.push_back(vertex(centre));
        im.vertices.push_back(vertex(EdgePoint(centre, half, angles[i])));
        im.vertices.push_back(vertex(EdgePoint(centre, half, angles[i + 1])));
    }
    cmd.count = static_cast<uint32_t>(im.vertices.size()) - cmd.first;
    im.commands.push_back(cmd);
}

TextMetrics Painter::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    const Font& font = style.font ? *style.font : *GetAssets().GetFont();
    return font.Measure(text, style.size, style.bold, style.wrap ? wrapWidth : 0.0f, style.lineSpacing);
}

void Painter::DrawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0.0f || style.size <= 0.0f) return;
    Renderer::Impl& im = *renderer_.impl_;
    const Font& font = style.font ? *style.font : *GetAssets().GetFont();
    const CanvasMapping& m = Mapping();
    // Lines break at canvas size, so layout never depends on the window;
    // the pixels are drawn at output size, so text stays sharp.
    const std::vector<std::string> lines =
        font.BreakLines(text, style.size, style.bold, style.wrap ? rect.width : 0.0f);
    const int px = std::max(1, static_cast<int>(std::lround(style.size * m.scale)));
    TTF_Font* face = AssetMedia::Face(font, px, style.bold);
    if (!face) return;
    const int align = static_cast<int>(style.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int skip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(face) * style.lineSpacing)));

    std::string& key = im.textKey;
    key.clear();
    key += font.Name();
    key += '\x1f';
    key += std::to_string(px) + (style.bold ? "b" : "r") + std::to_string(align) + ":" + std::to_string(skip);
    // Software: the colour is baked in, so the label blits without modulation.
    const SDL_Color ink{ToByte(style.color.r), ToByte(style.color.g), ToByte(style.color.b), 255};
    if (im.software) key += "#" + std::to_string((ink.r << 16) | (ink.g << 8) | ink.b);
    for (const std::string& l : lines) {
        key += '\x1e';
        key += l;
    }
    auto [it, fresh] = im.text.try_emplace(key);
    Renderer::Impl::CachedText& entry = it->second;
    entry.lastUsed = im.frames;
    if (fresh) {
        ++renderer_.stats_.textRendered;
        std::vector<SDL_Surface*> rendered;
        int width = 0;
        for (const std::string& l : lines) {
            SDL_Surface* s = l.empty() ? nullptr : TTF_RenderUTF8_Blended(face, l.c_str(), SDL_Color{255, 255, 255, 255});
            if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(s);
                s = conv;
            }
            rendered.push_back(s);
            if (s) width = std::max(width, s->w);
        }
        const int height = (static_cast<int>(lines.size()) - 1) * skip + TTF_FontHeight(face);
        SDL_Surface* block = width > 0 && height > 0
                                 ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)
                                 : nullptr;
        if (block) {
            const Uint32 rgb = im.software ? (Uint32(ink.r) << 16) | (Uint32(ink.g) << 8) | ink.b : 0x00FFFFFFu;
            SDL_FillRect(block, nullptr, rgb);
            // White glyphs, so lines merge by taking the larger coverage (lines may overlap).
            for (size_t i = 0; i < rendered.size(); ++i) {
                SDL_Surface* s = rendered[i];
                if (!s) continue;
                const int x0 = align == 0 ? 0 : align == 1 ? (width - s->w) / 2 : width - s->w;
                const int y0 = static_cast<int>(i) * skip;
                for (int y = 0; y < s->h && y0 + y < height; ++y) {
                    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
                    auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(block->pixels) + (y0 + y) * block->pitch);
                    for (int x = 0; x < s->w; ++x) {
                        const Uint32 a = std::max(from[x] >> 24, to[x0 + x] >> 24);
                        to[x0 + x] = (a << 24) | rgb;
                    }
                }
            }
            entry.texture = SDL_CreateTextureFromSurface(im.sdl, block);
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            entry.width = width;
            entry.height = height;
            if (entry.texture) {
                entry.bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 * (im.software ? 2 : 1);
                im.textBytes += entry.bytes;
            }
            if (entry.texture && im.software) {
                SDL_SetSurfaceBlendMode(block, SDL_BLENDMODE_BLEND);
                SDL_SetSurfaceRLE(block, 1);
                im.rle[entry.texture] = block;
            } else {
                SDL_FreeSurface(block);
            }
        }
        for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
    } else {
        ++renderer_.stats_.textCached;
    }
    if (!entry.texture) return;

    const Rect out = m.ToWindow(rect);
    const float w = static_cast<float>(entry.width), h = static_cast<float>(entry.height);
    const int vertical = static_cast<int>(style.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    float x = align == 0 ? out.x : align == 1 ? out.x + (out.width - w) * 0.5f : out.Right() - w;
    float y = vertical == 0 ? out.y : vertical == 1 ? out.y + (out.height - h) * 0.5f : out.Bottom() - h;
    Renderer::Impl::Command cmd;
    cmd.texture = entry.texture;
    cmd.src = {0, 0, entry.width, entry.height};
    cmd.dst = {std::round(x), std::round(y), w, h};  // whole pixels: no resampling blur
    cmd.color = {ToByte(style.color.r), ToByte(style.color.g), ToByte(style.color.b), ToByte(style.color.a)};
    if (im.software) cmd.color.r = cmd.color.g = cmd.color.b = 255;
    im.commands.push_back(cmd);
}

void Painter::PushClip(const Rect& r) {
    Renderer::Impl& im = *renderer_.impl_;
    const Rect clipped = im.clips.empty() ? r : im.clips.back().Intersect(r);
    im.clips.push_back(clipped);
    const Rect o = Mapping().ToWindow(clipped).Intersect(Mapping().Viewport());
    const int x0 = static_cast<int>(std::floor(o.x)), y0 = static_cast<int>(std::floor(o.y));
    const int x1 = static_cast<int>(std::ceil(o.Right())), y1 = static_cast<int>(std::ceil(o.Bottom()));
    im.Clip({x0, y0, o.Empty() ? 0 : x1 - x0, o.Empty() ? 0 : y1 - y0});
}

void Painter::PopClip() {
    Renderer::Impl& im = *renderer_.impl_;
    if (im.clips.empty()) return;
    im.clips.pop_back();
    if (im.clips.empty()) {
        const Rect v = Mapping().Viewport();
        im.Clip({static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                 static_cast<int>(std::lround(v.width)), static_cast<int>(std::lround(v.height))});
        return;
    }
    const Rect top = im.clips.back();
    im.clips.pop_back();
    PushClip(top);
}

}  // namespace engine
