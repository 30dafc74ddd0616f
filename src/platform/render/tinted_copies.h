// Software output: SDL blends a tinted copy through its generic blitter,
// which reads and writes every pixel, transparent ones too, several times
// slower than the run-image blits of plain copies. A tinted image drawn frame after
// frame (the menu's faint skull, tinted labels) is baked once with its tint
// (premultiplied colour and alpha per pixel, and where each row's visible
// pixels lie) and blended straight onto the output with the arithmetic of
// SDL's own blitter, so the picture is the same to the last bit.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/render_cache.h"
#include "platform/render/render_commands.h"

namespace engine {

class TintedCopies {
public:
    // Bytes of baked pixels kept at most; past it nothing more is baked.
    static constexpr size_t kBudgetBytes = size_t{16} << 20;
    // Smaller copies cost SDL little: baking them would not pay. (An idle
    // menu draws a dozen small tinted icons and button pieces at every
    // redraw: past this size SDL's per-pixel blitter costs more than a bake.)
    static constexpr int kMinPixels = 16 * 16;

    // After recording a frame: bakes the tinted copies among commands
    // [from, end) of `list` (the UI's) that were drawn in an earlier frame
    // too (a label that changes every frame is never baked), and forgets
    // those not drawn for a while.
    void Prepare(const CommandList& list, size_t from, RenderCache& cache, SDL_Renderer* sdl);
    // Whether `c` was baked this frame and can be blended onto `out`.
    bool Ready(const DrawCommand& c, const SDL_Surface* out) const;
    // Blends `c` onto `out` inside `clip`; false when it is not Ready.
    bool Blit(const DrawCommand& c, SDL_Surface* out, const SDL_Rect& clip) const;

    // Whether SDL's software renderer draws `c` as a tinted copy, 1:1:
    // blended, or opaque (a tinted colour without alpha, copied over).
    static bool Tinted(const DrawCommand& c);
    size_t Bytes() const { return bytes_; }
    size_t Count() const {
        return static_cast<size_t>(
            std::count_if(baked_.begin(), baked_.end(), [](const auto& e) { return e.second.ready; }));
    }

private:
    struct Key {
        SDL_Texture* texture = nullptr;
        uint32_t colour = 0;
        bool blend = true;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            Hasher h;
            h.Add(k.texture), h.Add(k.colour), h.Add(k.blend);
            return static_cast<size_t>(h.h);
        }
    };
    struct Baked {
        uint64_t identity = 0;  // which texture lives at that address
        uint64_t seen = 0;      // the frame it was last drawn in
        bool ready = false;     // baked (else seen once so far)
        bool blend = true;      // blended over the output, else copied over it
        int width = 0, height = 0;
        std::vector<uint32_t> colour;  // 0x00RRGGBB, premultiplied when blended
        std::vector<uint8_t> alpha;    // after the tint
        std::vector<int> first, last;  // per row: the visible pixels' span, first > last when none
    };
    bool Bake(Baked& b, SDL_Texture* texture, SDL_Color tint, bool blend, SDL_Renderer* sdl);
    const Baked* Find(const DrawCommand& c, const SDL_Surface* out) const;
    static size_t BytesOf(const Baked& b) { return b.colour.size() * 5; }

    std::unordered_map<Key, Baked, KeyHash> baked_;
    std::unordered_map<SDL_Texture*, uint64_t> identities_;  // the uploads'
    uint64_t uploadsGeneration_ = 0;                         // when identities_ was made
    bool haveUploads_ = false;
    uint64_t frame_ = 0;
    size_t bytes_ = 0;
};

}  // namespace engine
