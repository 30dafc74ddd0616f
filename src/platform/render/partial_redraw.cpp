#include "platform/render/partial_redraw.h"

#include <algorithm>
#include <cmath>

namespace engine {

// A key changes when the command, its clip or the command before it changes
// (so a change of order shows too).
void PartialRedraw::Describe(const CommandList& list) {
    const std::vector<DrawCommand>& commands = list.commands;
    const std::vector<SDL_Vertex>& vertices = list.vertices;
    bounds_.clear();
    keys_.clear();
    hidden_.clear();
    SDL_Rect clip{0, 0, 1 << 20, 1 << 20};
    uint64_t previous = 0;
    for (const DrawCommand& c : commands) {
        SDL_Rect b{0, 0, 0, 0};
        auto cover = [&b](float x0, float y0, float x1, float y1) {
            // A pixel of margin: rounding inside the renderer never strays further.
            const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
            b = {l, t, static_cast<int>(std::ceil(x1)) + 1 - l, static_cast<int>(std::ceil(y1)) + 1 - t};
        };
        switch (c.kind) {
            case DrawCommand::Kind::Clip:
                clip = c.clip;
                break;
            case DrawCommand::Kind::Copy:
            case DrawCommand::Kind::Fill:
                cover(c.dst.x, c.dst.y, c.dst.x + c.dst.w, c.dst.y + c.dst.h);
                break;
            case DrawCommand::Kind::CopyEx: {
                const float cx = c.dst.x + c.center.x, cy = c.dst.y + c.center.y;
                const float r = std::sqrt(
                    std::max(c.center.x, c.dst.w - c.center.x) * std::max(c.center.x, c.dst.w - c.center.x) +
                    std::max(c.center.y, c.dst.h - c.center.y) * std::max(c.center.y, c.dst.h - c.center.y));
                cover(cx - r, cy - r, cx + r, cy + r);
                break;
            }
            case DrawCommand::Kind::Geometry: {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (uint32_t v = c.first; v < c.first + c.count; ++v) {
                    x0 = std::min(x0, vertices[v].position.x), y0 = std::min(y0, vertices[v].position.y);
                    x1 = std::max(x1, vertices[v].position.x), y1 = std::max(y1, vertices[v].position.y);
                }
                if (c.count) cover(x0, y0, x1, y1);
                break;
            }
        }
        if (c.kind != DrawCommand::Kind::Clip && !SDL_IntersectRect(&b, &clip, &b)) b = {0, 0, 0, 0};
        Hasher h;  // what it draws, and the clip in force
        h.Add(list.Key(c));
        h.Add(clip.x), h.Add(clip.y), h.Add(clip.w), h.Add(clip.h);
        bounds_.push_back(b);
        keys_.push_back(h.h);
    }
    HideCovered(list);
    // Each key with the visible command before it (not the whole chain
    // before that), so a change of order shows too; hidden ones key 0.
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (hidden_[i]) {
            keys_[i] = 0;
            continue;
        }
        Hasher chained;
        chained.Add(previous);
        chained.Add(keys_[i]);
        previous = keys_[i];
        keys_[i] = chained.h;
    }
}

// What lies wholly under a later opaque copy or fill is neither drawn nor
// counted as a change (a bar filling behind a dialog's panel). Only the
// largest opaque rectangles are looked at: a few cover what matters.
void PartialRedraw::HideCovered(const CommandList& list) {
    const std::vector<DrawCommand>& commands = list.commands;
    constexpr size_t kCovers = 8;
    hidden_.assign(commands.size(), 0);
    std::vector<std::pair<SDL_Rect, size_t>> covers;  // rectangle, command index
    SDL_Rect clip{0, 0, 1 << 20, 1 << 20};
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        if (c.kind == DrawCommand::Kind::Clip) clip = c.clip;
        const bool opaque = (c.kind == DrawCommand::Kind::Copy && !c.blend) ||
                            (c.kind == DrawCommand::Kind::Fill && c.color.a == 255);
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
        if (commands[i].kind == DrawCommand::Kind::Clip || bounds_[i].w <= 0 || bounds_[i].h <= 0) continue;
        for (const auto& [r, by] : covers) {
            const SDL_Rect& b = bounds_[i];
            if (by > i && b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h) {
                hidden_[i] = 1;
                bounds_[i] = {0, 0, 0, 0};
                break;
            }
        }
    }
}

// The rectangles that differ from the last frame: the bounds of every
// command that is new, and of every command that is gone. Merged into a
// few rectangles; nullopt when redrawing everything is simpler.
std::optional<std::vector<SDL_Rect>> PartialRedraw::Changes(int width, int height) {
    // A key that is here n times and was there m times: past the first m
    // of this frame (in drawing order) they are new, past the first n of
    // the last frame they are gone. Commands that touch nothing take no part.
    // Most of a frame is the last one's at the same places (a menu whose
    // rain moves): the common head and tail pair off at once, and only the
    // commands between them are sorted. Equal keys draw the same in the same
    // place, so which of them pair off changes nothing.
    const size_t shorter = std::min(keys_.size(), lastKeys_.size());
    size_t head = 0, tail = 0;
    while (head < shorter && keys_[head] == lastKeys_[head]) ++head;
    while (tail < shorter - head && keys_[keys_.size() - 1 - tail] == lastKeys_[lastKeys_.size() - 1 - tail])
        ++tail;
    const auto sortedKeys = [head, tail](const std::vector<uint64_t>& from,
                                         std::vector<std::pair<uint64_t, uint32_t>>& out) {
        out.clear();
        for (size_t i = head; i + tail < from.size(); ++i)
            out.emplace_back(from[i], static_cast<uint32_t>(i));
        std::sort(out.begin(), out.end());
    };
    sortedKeys(keys_, sortedNow_);
    sortedKeys(lastKeys_, sortedBefore_);
    newIndices_.clear();
    goneIndices_.clear();
    const auto unmatched = [](const auto& group, size_t from, size_t to, size_t matches,
                              const std::vector<SDL_Rect>& rects, std::vector<uint32_t>& out) {
        for (size_t i = from; i < to; ++i) {
            const SDL_Rect& r = rects[group[i].second];
            if (r.w <= 0 || r.h <= 0) continue;
            if (matches > 0)
                --matches;
            else
                out.push_back(group[i].second);
        }
    };
    for (size_t a = 0, b = 0; a < sortedNow_.size() || b < sortedBefore_.size();) {
        const uint64_t key = b == sortedBefore_.size() ||
                                     (a < sortedNow_.size() && sortedNow_[a].first < sortedBefore_[b].first)
                                 ? sortedNow_[a].first
                                 : sortedBefore_[b].first;
        size_t aEnd = a, bEnd = b;
        while (aEnd < sortedNow_.size() && sortedNow_[aEnd].first == key) ++aEnd;
        while (bEnd < sortedBefore_.size() && sortedBefore_[bEnd].first == key) ++bEnd;
        unmatched(sortedNow_, a, aEnd, bEnd - b, bounds_, newIndices_);
        unmatched(sortedBefore_, b, bEnd, aEnd - a, lastBounds_, goneIndices_);
        a = aEnd, b = bEnd;
    }
    std::sort(newIndices_.begin(), newIndices_.end());
    std::sort(goneIndices_.begin(), goneIndices_.end());
    std::vector<SDL_Rect> dirty;
    for (uint32_t i : newIndices_) dirty.push_back(bounds_[i]);
    for (uint32_t i : goneIndices_) dirty.push_back(lastBounds_[i]);
    // Merge overlapping or near rectangles, then fold the list down to a handful.
    constexpr int kNear = 8;
    constexpr size_t kMaxRects = 8;
    std::vector<SDL_Rect> merged;
    for (SDL_Rect r : dirty) {
        bool grew = true;
        while (grew) {
            grew = false;
            for (size_t j = 0; j < merged.size(); ++j) {
                const SDL_Rect a{merged[j].x - kNear, merged[j].y - kNear, merged[j].w + 2 * kNear,
                                 merged[j].h + 2 * kNear};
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
                const long long waste =
                    1LL * u.w * u.h - 1LL * merged[i].w * merged[i].h - 1LL * merged[j].w * merged[j].h;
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

void PartialRedraw::Remember() {
    lastKeys_.swap(keys_);
    lastBounds_.swap(bounds_);
}

}  // namespace engine
