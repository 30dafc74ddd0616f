// Software output keeps its pixels between frames, so only what changed
// needs drawing. Each frame's commands are described (what each may touch,
// and a key for what it draws) and compared with the last frame's: the
// bounds of commands that are new or gone are the rectangles to redraw.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/render/render_commands.h"

namespace engine {

class PartialRedraw {
public:
    // What each command may touch, in output pixels, clipped; and its key,
    // chained with the visible command before it so a change of order shows.
    void Describe(const CommandList& list);
    // The rectangles that differ from the last frame, merged into a few;
    // nullopt when redrawing everything is simpler. After Describe.
    std::optional<std::vector<SDL_Rect>> Changes(int width, int height);
    // This frame becomes the one the next is compared with.
    void Remember();
    // Forgets the last frame: the next one is drawn whole.
    void Reset() { haveLast = false; }

    bool Hidden(size_t i) const { return i < hidden_.size() && hidden_[i]; }
    const SDL_Rect* Bounds(size_t i) const { return i < bounds_.size() ? &bounds_[i] : nullptr; }
    void ClearHidden() { hidden_.clear(); }
    // The keys of commands [begin, end) of the frame described, as one hash
    // (what is hidden under opaque ones does not count).
    uint64_t KeysHash(size_t begin, size_t end) const {
        Hasher h;
        for (size_t i = begin; i < end && i < keys_.size(); ++i) h.Add(keys_[i]);
        return h.h;
    }

    bool haveLast = false;

private:
    void HideCovered(const CommandList& list);

    std::vector<SDL_Rect> bounds_, lastBounds_;
    std::vector<uint64_t> keys_, lastKeys_;
    std::vector<uint8_t> hidden_;  // commands wholly under a later opaque one
    std::vector<std::pair<uint64_t, uint32_t>> sortedNow_,
        sortedBefore_;  // Changes' scratch: keys with their index
    std::vector<uint32_t> newIndices_, goneIndices_;
};

}  // namespace engine
