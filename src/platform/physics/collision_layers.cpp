/*
 * Keeps the layer table: a layer's index is its place in both names_ and masks_, which grow
 * together, and bit b of masks_[a] says whether a meets b.
 */
#include "platform/physics/collision_layers.h"

namespace engine {

// All 16 bits are set up front, so Default already meets layers added later.
CollisionLayers::CollisionLayers() : names_{"Default"}, masks_{0xFFFF} {}

int CollisionLayers::Find(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

int CollisionLayers::Add(std::string_view name) {
    if (const int known = Find(name); known >= 0) return known;
    if (Count() == kMaxLayers) return -1;
    const int layer = Count();
    names_.emplace_back(name);
    masks_.push_back(1u << kDefault);
    return layer;
}

void CollisionLayers::Meet(std::string_view a, std::string_view b) {
    const int la = Add(a);
    const int lb = Add(b);
    if (la < 0 || lb < 0) return;
    // Set on both sides to keep the table symmetric: fresh layers 1 and 2 go from mask 0b001 each
    // to 0b101 and 0b011.
    masks_[static_cast<size_t>(la)] |= static_cast<uint16_t>(1u << lb);
    masks_[static_cast<size_t>(lb)] |= static_cast<uint16_t>(1u << la);
}

void CollisionLayers::KeepTriggersInGrid(std::string_view name) {
    const int layer = Add(name);
    if (layer >= 0) inGrid_ = static_cast<uint16_t>(inGrid_ | (1u << layer));
}

}  // namespace engine
