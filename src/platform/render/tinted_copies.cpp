/*
 * Bakes tinted 1:1 copies into premultiplied pixels and blends them onto a 32-bit surface on the
 * CPU. Prepare must run for a frame before Ready or Blit are asked about it: it notes each tinted
 * copy it can identify, bakes those already noted in an earlier frame, and stamps them with the
 * frame number. Find accepts only entries carrying the current stamp, so a bake whose copy was not
 * in the last prepared list is never used. The entries are keyed by texture address, tint and
 * blending, with an identity beside them to tell when an address has a new owner.
 */
#include "platform/render/tinted_copies.h"

#include "platform/render/baked_rows.h"
#include "platform/render/pixel_loops.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {
constexpr uint64_t kKeepFrames = 120;  // baked copies not drawn for this long go

// One byte per channel, so two different tints never share a key: (255, 128, 0, 64) gives
// 0xFF800040.
uint32_t Pack(SDL_Color c) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
           static_cast<uint32_t>(c.b) << 8 | c.a;
}
// 12.0 survives the trip through int, 12.5 does not. Blit relies on this when it casts the
// destination corner to int.
bool Whole(float v) {
    return v == static_cast<float>(static_cast<int>(v));
}
}  // namespace

// Size and position must match pixel for pixel, because Blit indexes the baked pixels directly and
// has no scaling. The area counts, not the sides: 8 x 32 is just large enough, 16 x 15 is not.
bool TintedCopies::Tinted(const DrawCommand& c) {
    const bool white = c.color.r == 255 && c.color.g == 255 && c.color.b == 255 && c.color.a == 255;
    // Copied over (no blend), SDL tints the colour only; with a faded
    // alpha it would carry that alpha into output that keeps one.
    return c.kind == DrawCommand::Kind::Copy && c.texture && (c.blend || c.color.a == 255) && !white &&
           c.src.w * c.src.h >= kMinPixels && c.dst.w == static_cast<float>(c.src.w) &&
           c.dst.h == static_cast<float>(c.src.h) && Whole(c.dst.x) && Whole(c.dst.y);
}

void TintedCopies::Prepare(const CommandList& list, size_t from, RenderCache& cache, SDL_Renderer* sdl) {
    frame_ = cache.frames;
    // What lives at each texture's address this frame, so that an address
    // freed and taken again by another texture does not find the old one's
    // bake: the serial of a run-length twin (labels, pre-scaled copies), or
    // an upload's art and version.
    // The uploads' part changes only when an upload is made.
    bool uploadsKnown = uploadsGeneration_ == cache.textureGeneration && haveUploads_;
    for (size_t i = from; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        if (!Tinted(c)) continue;
        uint64_t identity = 0;
        if (const SpanImage* twin = cache.RunsOf(c.texture)) {
            // Twins get odd identities and uploads even ones, so the two kinds cannot be mistaken
            // for each other: serial 5 becomes 11.
            identity = twin->Serial() << 1 | 1;
        } else {
            if (!uploadsKnown) {
                identities_.clear();
                uploadsGeneration_ = cache.textureGeneration;
                haveUploads_ = true;
                for (const auto& [key, t] : cache.textures) {
                    Hasher h;
                    h.Add(key), h.Add(t.owner.index), h.Add(t.owner.generation), h.Add(t.version);
                    identities_[t.texture] = h.h << 1;
                }
                uploadsKnown = true;
            }
            const auto id = identities_.find(c.texture);
            // Neither a twin nor a known upload: without an identity nothing is noted, and Find
            // will refuse the copy.
            if (id == identities_.end()) continue;
            identity = id->second;
        }
        Baked& b = baked_[{c.texture, Pack(c.color), c.blend}];
        if (b.identity != identity) {
            // A new entry, or an address with a new owner: the old bake's bytes are given back and
            // only the identity is noted. Baking waits for a later frame.
            bytes_ -= std::min(bytes_, BytesOf(b));
            b = {};
            // The `seen` test keeps two equal copies within one frame from counting as two frames.
            // The budget is checked before the bake, so the last one may go past it. A failed bake
            // leaves `ready` false and is tried again in a later frame.
            b.identity = identity;
        } else if (!b.ready && b.seen != frame_ && bytes_ < kBudgetBytes &&
                   Bake(b, c.texture, c.color, c.blend, sdl)) {
            b.ready = true;
            bytes_ += BytesOf(b);
        }
        b.seen = frame_;
    }
    std::erase_if(baked_, [&](const auto& e) {
        // Seen last in frame 1000, an entry stays through frame 1120 and goes in 1121.
        if (frame_ - e.second.seen <= kKeepFrames) return false;
        bytes_ -= std::min(bytes_, BytesOf(e.second));
        return true;
    });
}

bool TintedCopies::Bake(Baked& b, SDL_Texture* texture, SDL_Color tint, bool blend, SDL_Renderer* sdl) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // The texture's own pixels, copied as they are into a target and read back.
    SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_Texture* was = SDL_GetRenderTarget(sdl);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    Uint8 r = 255, g = 255, bl = 255, a = 255;
    // The texture is also drawn elsewhere with its own modulation, so its state is saved here and
    // put back after the copy, whether that worked or not.
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_GetTextureColorMod(texture, &r, &g, &bl);
    SDL_GetTextureAlphaMod(texture, &a);
    bool ok = SDL_SetRenderTarget(sdl, target) == 0;
    if (ok) {
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        ok = SDL_RenderCopy(sdl, texture, nullptr, nullptr) == 0 &&
             SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    }
    SDL_SetRenderTarget(sdl, was);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureColorMod(texture, r, g, bl);
    SDL_SetTextureAlphaMod(texture, a);
    SDL_DestroyTexture(target);
    if (!ok) return false;
    b.blend = blend;
    b.width = w;
    b.height = h;
    b.colour.resize(pixels.size());
    b.alpha.resize(pixels.size());
    // An empty span to start with: any visible pixel pulls `first` down and `last` up, while a row
    // without one keeps first = w and last = -1.
    b.first.assign(static_cast<size_t>(h), w);
    b.last.assign(static_cast<size_t>(h), -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            const uint32_t p = pixels[i];
            // SDL's modulate-and-blend, the parts that depend on the source only.
            uint32_t sa = (p >> 24) * tint.a / 255;
            uint32_t sr = ((p >> 16) & 0xFF) * tint.r / 255, sg = ((p >> 8) & 0xFF) * tint.g / 255,
                     sb = (p & 0xFF) * tint.b / 255;
            // Alpha 200 under a tint alpha of 128 gives sa = 200 * 128 / 255 = 100, and a full red
            // of 255 then becomes 255 * 100 / 255 = 100. The divisions round down at each step, so
            // merging them would change the result.
            if (blend && sa < 255) sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
            b.colour[i] = sr << 16 | sg << 8 | sb;
            b.alpha[i] = static_cast<uint8_t>(sa);
            if (sa || !blend) {  // copied over, a clear pixel is written too
                b.first[static_cast<size_t>(y)] = std::min(b.first[static_cast<size_t>(y)], x);
                b.last[static_cast<size_t>(y)] = x;
            }
        }
    return true;
}

const TintedCopies::Baked* TintedCopies::Find(const DrawCommand& c, const SDL_Surface* out) const {
    if (!out || !IsRgb32(*out->format)) return nullptr;
    const auto it = baked_.find({c.texture, Pack(c.color), c.blend});
    if (it == baked_.end() || !it->second.ready || it->second.seen != frame_) return nullptr;
    const Baked& b = it->second;
    // Blit reads rows and columns of `src` without further checks, so the whole rectangle has to
    // lie inside the baked image.
    if (c.src.x < 0 || c.src.y < 0 || c.src.x + c.src.w > b.width || c.src.y + c.src.h > b.height)
        return nullptr;
    return &b;
}

bool TintedCopies::Ready(const DrawCommand& c, const SDL_Surface* out) const {
    return Tinted(c) && Find(c, out);
}

bool TintedCopies::Blit(const DrawCommand& c, SDL_Surface* out, const SDL_Rect& clip) const {
    const Baked* found = Tinted(c) ? Find(c, out) : nullptr;
    if (!found) return false;
    const Baked& b = *found;
    const SDL_Rect whole{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), c.src.w, c.src.h};
    SDL_Rect area{0, 0, out->w, out->h}, d;
    // Nothing of the copy is visible, which still counts as drawn: false would tell the caller
    // that no bake was found.
    if (!SDL_IntersectRect(&area, &clip, &area) || !SDL_IntersectRect(&whole, &area, &d)) return true;
    const bool alphaOut = out->format->Amask == 0xFF000000u;
    if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
    for (int y = d.y; y < d.y + d.h; ++y) {
        const int sy = c.src.y + (y - whole.y);
        // Baked columns are moved to output columns, then cut to the visible area. With whole.x =
        // 100, src.x = 10 and a row span of 15 to 30, the pixels go to 105 to 120; if d.x is 110,
        // x0 becomes 110.
        const int x0 = std::max(d.x, whole.x + b.first[static_cast<size_t>(sy)] - c.src.x);
        const int x1 = std::min(d.x + d.w - 1, whole.x + b.last[static_cast<size_t>(sy)] - c.src.x);
        // Also skips rows without visible pixels, whose last = -1 puts x1 left of the area.
        if (x1 < x0) continue;
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        // Index of the baked pixel that lands on x0. In the example above it is column 10 + (110 -
        // 100) = 20 of row sy.
        const size_t i = static_cast<size_t>(sy) * static_cast<size_t>(b.width) +
                         static_cast<size_t>(c.src.x + (x0 - whole.x));
        if (b.blend) {
            // x1 is inclusive, hence the + 1 in the count.
            BlendBakedRow(row + x0, b.colour.data() + i, b.alpha.data() + i, x1 - x0 + 1, alphaOut);
            continue;
        }
        // SDL's tinted copy: the tinted colour, with the source's alpha on
        // output that keeps one.
        for (int x = x0; x <= x1; ++x) {
            const size_t at = i + static_cast<size_t>(x - x0);
            row[x] = b.colour[at] | (alphaOut ? static_cast<uint32_t>(b.alpha[at]) << 24 : 0u);
        }
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    return true;
}

}  // namespace engine
