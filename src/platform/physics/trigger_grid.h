// A uniform grid over axis-aligned boxes, rebuilt from scratch for every
// physics step: the broad phase of the triggers that game code moves. Building
// is a counting sort of the boxes into hashed cells, so after the first steps
// it allocates nothing; a query visits each box that overlaps it exactly once.
// Boxes that would cover many cells (a zone, a wide kick area) are kept aside
// and tested against every query instead.
#pragma once

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class TriggerGrid {
public:
    static constexpr int kMaxSpan = 4;  // cells a side; wider boxes are kept aside

    // The grid refers to `boxes` until the next Build.
    void Build(const std::vector<b2AABB>& boxes);
    // No cells at all: every query tests every box. For a crowd that only a
    // few queries look into, sorting it into cells would cost more than the
    // queries it saves.
    void BuildFlat(const std::vector<b2AABB>& boxes);

    // visit(i) for every box i that overlaps `box`, each once, in no set order;
    // the wide boxes only when asked.
    template <class Visit>
    void Query(const b2AABB& box, Visit&& visit, bool wideToo = true) const;

    float CellSize() const { return cell_; }
    // Boxes kept aside as too wide for the cells.
    const std::vector<uint32_t>& WideBoxes() const { return wide_; }
    bool IsWide(uint32_t box) const { return isWide_[box] != 0; }

private:
    struct Cell {
        int32_t x, y;
        bool operator==(const Cell&) const = default;
    };
    Cell CellOf(b2Vec2 p) const;
    uint32_t Bucket(Cell c) const;
    bool Wide(Cell lo, Cell hi) const { return hi.x - lo.x >= kMaxSpan || hi.y - lo.y >= kMaxSpan; }

    const std::vector<b2AABB>* boxes_ = nullptr;
    bool flat_ = false;
    float cell_ = 1.0f;
    uint32_t mask_ = 0;
    std::vector<uint32_t> start_;  // per bucket, into items_; one more at the end
    std::vector<uint32_t> items_;  // box indices, bucket by bucket
    std::vector<uint32_t> wide_;
    std::vector<uint8_t> isWide_;        // per box
    std::vector<Cell> lowCell_;          // per box: the cell of its lower corner
    std::vector<uint32_t> entryBucket_;  // scratch: (bucket, box) pairs of the sort
    std::vector<uint32_t> entryBox_;
};

// b2TestOverlap for two circles, without its general distance search: for
// two single points that search takes one step, and this is that step, the
// same sums in the same order, so it gives the same answer to the last bit.
// The same test from the two centres already in world space (b2Mul of the
// circle's centre by its pose, as Box2D computes it).
inline bool CirclesOverlapAt(b2Vec2 pa, float ra, b2Vec2 pb, float rb) {
    const float d = b2Distance(pa, pb);
    if (d < b2_epsilon) return true;  // too close to measure: Box2D counts it as touching
    return b2Max(0.0f, d - ra - rb) < 10.0f * b2_epsilon;
}
inline bool CirclesOverlap(const b2CircleShape& a, const b2Transform& xa, const b2CircleShape& b,
                           const b2Transform& xb) {
    return CirclesOverlapAt(b2Mul(xa, a.m_p), a.m_radius, b2Mul(xb, b.m_p), b.m_radius);
}

inline bool Overlap(const b2AABB& a, const b2AABB& b) {
    return a.lowerBound.x <= b.upperBound.x && b.lowerBound.x <= a.upperBound.x &&
           a.lowerBound.y <= b.upperBound.y && b.lowerBound.y <= a.upperBound.y;
}

template <class Visit>
void TriggerGrid::Query(const b2AABB& box, Visit&& visit, bool wideToo) const {
    if (!boxes_) return;
    const std::vector<b2AABB>& boxes = *boxes_;
    if (flat_) {
        for (uint32_t i = 0; i < boxes.size(); ++i)
            if (Overlap(box, boxes[i])) visit(i);
        return;
    }
    if (wideToo)
        for (uint32_t i : wide_)
            if (Overlap(box, boxes[i])) visit(i);
    if (items_.empty()) return;
    const Cell lo = CellOf(box.lowerBound);
    const Cell hi = CellOf(box.upperBound);
    // A box wider than the grid's span would walk many empty cells: test it
    // against every box instead (there are few such queries).
    if (static_cast<int64_t>(hi.x) - lo.x >= 2 * kMaxSpan ||
        static_cast<int64_t>(hi.y) - lo.y >= 2 * kMaxSpan) {
        for (uint32_t i = 0; i < boxes.size(); ++i)
            if (!isWide_[i] && Overlap(box, boxes[i])) visit(i);
        return;
    }
    for (int32_t y = lo.y; y <= hi.y; ++y) {
        for (int32_t x = lo.x; x <= hi.x; ++x) {
            const uint32_t b = Bucket({x, y});
            for (uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
                const uint32_t i = items_[k];
                const b2AABB& other = boxes[i];
                if (!Overlap(box, other)) continue;
                // Each pair is seen in one cell only: the one holding the lower
                // corner of the two boxes' intersection (cells grow with the
                // coordinates, so that is the larger of the two lower cells).
                const Cell& low = lowCell_[i];
                if (std::max(lo.x, low.x) == x && std::max(lo.y, low.y) == y) visit(i);
            }
        }
    }
}

}  // namespace engine
