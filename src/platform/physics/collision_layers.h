// Named collision layers and which of them meet. Every collider sits on one
// layer; two colliders touch (collide or trigger) only when their layers meet.
// Layer 0, "Default", meets every layer, so a collider that names no layer (or
// one the table does not know) keeps touching everything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CollisionLayers {
public:
    static constexpr int kMaxLayers = 16;  // Box2D's category bits
    static constexpr int kDefault = 0;

    CollisionLayers();

    // Adds a layer that meets only Default until Meet() says otherwise; a
    // known name returns its index. -1 when the table is full.
    int Add(std::string_view name);
    // Both layers are added if new.
    void Meet(std::string_view a, std::string_view b);
    // The layer's triggers live in the engine's trigger grid even on a
    // dynamic body: for a big crowd that flies about (loot drawn to the
    // player) and that only a few colliders look for, where Box2D's broad
    // phase would pair every one of them with its neighbours only to turn
    // the pairs away. The layer is added if new.
    void KeepTriggersInGrid(std::string_view name);
    bool KeepsTriggersInGrid(int layer) const { return (inGrid_ >> layer) & 1u; }

    int Count() const { return static_cast<int>(names_.size()); }
    const std::string& Name(int layer) const { return names_[static_cast<size_t>(layer)]; }
    // -1 for a name the table does not know.
    int Find(std::string_view name) const;
    bool Meets(int a, int b) const { return (masks_[static_cast<size_t>(a)] >> b) & 1u; }
    // The layers that layer meets, one bit each.
    uint16_t Mask(int layer) const { return masks_[static_cast<size_t>(layer)]; }

private:
    std::vector<std::string> names_;
    std::vector<uint16_t> masks_;
    uint16_t inGrid_ = 0;  // one bit a layer
};

}  // namespace engine
