#include "platform/physics/trigger_grid.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kMinCell = 0.25f;
constexpr float kMaxCell = 16.0f;
constexpr float kCellLimit = 1e6f;  // cells are counted in int32: keep far-off boxes in range

int32_t CellIndex(float v, float cell) {
    return static_cast<int32_t>(std::floor(std::clamp(v / cell, -kCellLimit, kCellLimit)));
}

}  // namespace

TriggerGrid::Cell TriggerGrid::CellOf(b2Vec2 p) const {
    return {CellIndex(p.x, cell_), CellIndex(p.y, cell_)};
}

uint32_t TriggerGrid::Bucket(Cell c) const {
    return ((static_cast<uint32_t>(c.x) * 73856093u) ^ (static_cast<uint32_t>(c.y) * 19349663u)) & mask_;
}

void TriggerGrid::BuildFlat(const std::vector<b2AABB>& boxes) {
    boxes_ = &boxes;
    flat_ = true;
    wide_.clear();
    isWide_.assign(boxes.size(), 0);
    items_.clear();
}

void TriggerGrid::Build(const std::vector<b2AABB>& boxes) {
    boxes_ = &boxes;
    flat_ = false;
    wide_.clear();
    isWide_.assign(boxes.size(), 0);
    lowCell_.resize(boxes.size());
    items_.clear();
    entryBucket_.clear();
    entryBox_.clear();

    // Cells about as big as a typical box: most boxes then cover one to four.
    double extent = 0.0;
    for (const b2AABB& b : boxes)
        extent += std::max(b.upperBound.x - b.lowerBound.x, b.upperBound.y - b.lowerBound.y);
    const float mean = boxes.empty() ? 1.0f : static_cast<float>(extent / static_cast<double>(boxes.size()));
    cell_ = std::clamp(std::isfinite(mean) ? mean : 1.0f, kMinCell, kMaxCell);

    uint32_t buckets = 64;
    while (buckets < 2 * boxes.size()) buckets *= 2;
    mask_ = buckets - 1;
    start_.assign(buckets + 1, 0);

    // A narrow box covers at most kMaxSpan² cells: with room for that, a
    // crowd no bigger than one seen before never makes the buffers grow.
    const size_t most = boxes.size() * kMaxSpan * kMaxSpan;
    entryBucket_.reserve(most);
    entryBox_.reserve(most);
    items_.reserve(most);

    // The entries (bucket, box) of every cell each box covers; a box covering
    // two cells of one bucket goes in once.
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const b2AABB& box = boxes[i];
        const Cell lo = CellOf(box.lowerBound);
        const Cell hi = CellOf(box.upperBound);
        lowCell_[i] = lo;
        if (Wide(lo, hi)) {
            wide_.push_back(i);
            isWide_[i] = 1;
            continue;
        }
        const size_t first = entryBucket_.size();
        for (int32_t y = lo.y; y <= hi.y; ++y) {
            for (int32_t x = lo.x; x <= hi.x; ++x) {
                const uint32_t b = Bucket({x, y});
                if (std::find(entryBucket_.begin() + static_cast<std::ptrdiff_t>(first), entryBucket_.end(),
                              b) != entryBucket_.end())
                    continue;
                entryBucket_.push_back(b);
                entryBox_.push_back(i);
                ++start_[b + 1];
            }
        }
    }
    // Counting sort: bucket starts, then each entry into its place.
    for (uint32_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    items_.resize(entryBucket_.size());
    for (size_t e = 0; e < entryBucket_.size(); ++e) items_[start_[entryBucket_[e]]++] = entryBox_[e];
    // The placing moved each start to the next bucket's: move them back.
    for (uint32_t b = buckets; b > 0; --b) start_[b] = start_[b - 1];
    start_[0] = 0;
}

}  // namespace engine
