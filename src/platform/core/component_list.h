// Components in creation order, each with its creation serial and its object
// beside it, so the frame loop walks dense arrays (and asks for a component's
// object ahead of time without reading the component), and the dead are found
// by binary search on the serials instead of by visiting every component.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

class Component;
class SceneObject;

class ComponentList {
public:
    // Serials only grow, so appending keeps the list sorted.
    void Add(Component* c, SceneObject* owner, uint64_t serial, bool idle) {
        items_.push_back(c);
        owners_.push_back(owner);
        serials_.push_back(serial);
        state_.push_back(idle ? kIdle : kRunning);
        wakeAt_.push_back(0.0);
    }
    // Idle entries stay in place (order is kept) but are passed by without
    // touching the component: the flag sits in a dense array of its own.
    void SetIdle(uint64_t serial, bool idle) {
        const size_t i = Find(serial);
        if (i < items_.size() && state_[i] != kGone) state_[i] = idle ? kIdle : kRunning;
    }
    // Asleep: passed by until the frame clock reaches `clock`, then running
    // again by itself. Only a running entry falls asleep (idle stays idle).
    void SetAsleep(uint64_t serial, double clock) {
        const size_t i = Find(serial);
        if (i < items_.size()) SleepAt(i, clock);
    }
    void SleepAt(size_t i, double clock) {
        if (state_[i] != kRunning) return;
        state_[i] = kAsleep;
        wakeAt_[i] = clock;
    }
    // An asleep entry runs again now; an idle or running one is left alone.
    void Wake(uint64_t serial) {
        const size_t i = Find(serial);
        if (i < items_.size() && state_[i] == kAsleep) state_[i] = kRunning;
    }
    // Whether the frame loop will call entry i at this frame clock: running,
    // or asleep with its time come (what the walk prefetches ahead).
    bool WillRun(size_t i, double clock) const {
        const uint8_t state = state_[i];
        return state == kRunning || (state == kAsleep && clock >= wakeAt_[i]);
    }
    // Whether the frame loop passes entry i by at this frame clock: idle,
    // gone, or asleep with its time still to come (an entry whose time has
    // come is running from here on).
    bool Skips(size_t i, double clock) {
        const uint8_t state = state_[i];
        if (state == kRunning) return false;
        if (state != kAsleep || clock < wakeAt_[i]) return true;
        state_[i] = kRunning;
        return false;
    }

    // Drops the components with these serials (sorted ascending); others stay
    // in order. Their entries become holes, closed up once a quarter of the
    // list is holes: a horde losing a few dozen of its thousands a frame
    // costs a few dozen searches, not a pass over the whole list each time.
    void Remove(const std::vector<uint64_t>& sortedSerials) {
        auto from = serials_.begin();
        for (uint64_t s : sortedSerials) {
            from = std::lower_bound(from, serials_.end(), s);
            if (from == serials_.end()) break;
            if (*from != s) continue;
            const auto i = static_cast<size_t>(from - serials_.begin());
            if (state_[i] == kGone) continue;
            items_[i] = nullptr;
            owners_[i] = nullptr;
            state_[i] = kGone;
            ++holes_;
        }
        if (holes_ * 4 > items_.size()) CloseUp();
    }
    // The live components, holes closed up first.
    const std::vector<Component*>& Items() {
        if (holes_ > 0) CloseUp();
        return items_;
    }
    // Walking by position: an entry may be a hole (WillRun says no).
    const std::vector<Component*>& Entries() const { return items_; }
    // The object of each entry, beside Entries() (null for a hole).
    const std::vector<SceneObject*>& Owners() const { return owners_; }

private:
    static constexpr uint8_t kRunning = 0, kIdle = 1, kGone = 2, kAsleep = 3;

    // The entry of `serial`, or the list's size when it has none.
    size_t Find(uint64_t serial) const {
        const auto at = std::lower_bound(serials_.begin(), serials_.end(), serial);
        return at == serials_.end() || *at != serial ? items_.size()
                                                     : static_cast<size_t>(at - serials_.begin());
    }

    void CloseUp() {
        size_t kept = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (state_[i] == kGone) continue;
            items_[kept] = items_[i];
            owners_[kept] = owners_[i];
            serials_[kept] = serials_[i];
            state_[kept] = state_[i];
            wakeAt_[kept] = wakeAt_[i];
            ++kept;
        }
        items_.resize(kept);
        owners_.resize(kept);
        serials_.resize(kept);
        state_.resize(kept);
        wakeAt_.resize(kept);
        holes_ = 0;
    }

    std::vector<Component*> items_;
    std::vector<SceneObject*> owners_;
    std::vector<uint64_t> serials_;
    std::vector<uint8_t> state_;
    std::vector<double> wakeAt_;  // frame clock at which an asleep entry runs again
    size_t holes_ = 0;
};

}  // namespace engine
