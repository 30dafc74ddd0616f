// Components in creation order, each with its creation serial beside it, so
// the frame loop walks a dense array and the dead are found by binary search
// on the serials instead of by visiting every component.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

class ComponentList {
public:
    // Serials only grow, so appending keeps the list sorted.
    void Add(Component* c, uint64_t serial, bool idle) {
        items_.push_back(c);
        serials_.push_back(serial);
        idle_.push_back(idle);
    }
    // Idle entries stay in place (order is kept) but are passed by without
    // touching the component: the flag sits in a dense array of its own.
    void SetIdle(uint64_t serial, bool idle) {
        const auto at = std::lower_bound(serials_.begin(), serials_.end(), serial);
        if (at != serials_.end() && *at == serial) idle_[static_cast<size_t>(at - serials_.begin())] = idle;
    }
    bool IsIdle(size_t i) const { return idle_[i] != 0; }
    // Drops the components with these serials (sorted ascending); others stay in order.
    void Remove(const std::vector<uint64_t>& sortedSerials) {
        bool found = false;
        auto from = serials_.begin();
        for (uint64_t s : sortedSerials) {
            from = std::lower_bound(from, serials_.end(), s);
            if (from == serials_.end()) break;
            if (*from != s) continue;
            items_[static_cast<size_t>(from - serials_.begin())] = nullptr;
            found = true;
        }
        if (!found) return;
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            items_[kept] = items_[i];
            serials_[kept] = serials_[i];
            idle_[kept] = idle_[i];
            ++kept;
        }
        items_.resize(kept);
        serials_.resize(kept);
        idle_.resize(kept);
    }
    const std::vector<Component*>& Items() const { return items_; }

private:
    std::vector<Component*> items_;
    std::vector<uint64_t> serials_;
    std::vector<uint8_t> idle_;
};

}  // namespace engine
