// Live objects by name or by tag, each key's objects in creation order.
// A horde adds and removes hundreds of same-tagged objects a frame, so a
// removal leaves a hole (found by binary search on the creation serial) and
// a key's list is closed up only once half of it is holes. Each entry keeps
// its object's handle and active flag beside it (the object tells the index
// when the flag changes), so a lookup of thousands reads no object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/scene_object.h"

namespace engine {

class ObjectIndex {
public:
    void Add(const std::string& key, SceneObject* o, uint64_t serial) {
        List& list = lists_[key];
        // New objects come last; renamed ones slot in by their serial.
        auto at = std::lower_bound(list.entries.begin(), list.entries.end(), serial,
                                   [](const Entry& e, uint64_t s) { return e.serial < s; });
        const auto index = static_cast<size_t>(at - list.entries.begin());
        list.entries.insert(at, {serial, o, o->GetHandle(), o->ActiveInHierarchy()});
        if (index <= list.firstLive) list.firstLive = index;
    }

    // The object's active flag changed.
    void SetActive(const std::string& key, const SceneObject* o, uint64_t serial, bool active) {
        if (Entry* e = Lookup(key, o, serial)) e->active = active;
    }

    void Remove(const std::string& key, SceneObject* o, uint64_t serial) {
        auto found = lists_.find(key);
        if (found == lists_.end()) return;
        List& list = found->second;
        Entry* at = Lookup(list, o, serial);
        if (!at) return;
        at->object = nullptr;
        at->active = false;
        if (++list.holes == list.entries.size()) {
            lists_.erase(found);
        } else if (list.holes * 2 > list.entries.size()) {
            std::erase_if(list.entries, [](const Entry& e) { return e.object == nullptr; });
            list.holes = 0;
            list.firstLive = 0;
        } else {
            while (list.firstLive < list.entries.size() && !list.entries[list.firstLive].object)
                ++list.firstLive;
        }
    }

    SceneObject* FirstActive(std::string_view key) const {
        auto found = lists_.find(key);
        if (found == lists_.end()) return nullptr;
        const std::vector<Entry>& entries = found->second.entries;
        for (size_t i = found->second.firstLive; i < entries.size(); ++i)
            if (entries[i].active) return entries[i].object;
        return nullptr;
    }

    std::vector<SceneObject*> AllActive(std::string_view key) const {
        std::vector<SceneObject*> out;
        auto found = lists_.find(key);
        if (found == lists_.end()) return out;
        out.reserve(found->second.entries.size() - found->second.holes);
        for (const Entry& e : found->second.entries)
            if (e.active) out.push_back(e.object);
        return out;
    }
    // The same as handles, into `out` (cleared first): its storage is kept
    // from one call to the next.
    void AllActive(std::string_view key, std::vector<Ref<SceneObject>>& out) const {
        out.clear();
        auto found = lists_.find(key);
        if (found == lists_.end()) return;
        out.reserve(found->second.entries.size() - found->second.holes);
        for (const Entry& e : found->second.entries)
            if (e.active) out.push_back(Ref<SceneObject>::FromHandle(e.handle));
    }

private:
    struct Entry {
        uint64_t serial;
        SceneObject* object;  // null: removed, closed up later
        Handle handle;
        bool active;  // the object's ActiveInHierarchy (false once removed)
    };
    struct List;
    static Entry* Lookup(List& list, const SceneObject* o, uint64_t serial) {
        auto at = std::lower_bound(list.entries.begin(), list.entries.end(), serial,
                                   [](const Entry& e, uint64_t s) { return e.serial < s; });
        return at == list.entries.end() || at->object != o ? nullptr : &*at;
    }
    Entry* Lookup(std::string_view key, const SceneObject* o, uint64_t serial) {
        auto found = lists_.find(key);
        return found == lists_.end() ? nullptr : Lookup(found->second, o, serial);
    }
    struct List {
        std::vector<Entry> entries;
        size_t holes = 0;
        // Every entry before this one is a hole. A horde's oldest enemies die
        // first, so the holes gather at the front, where the first active
        // enemy is looked for (by every bolt, every frame).
        size_t firstLive = 0;
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, List, StringHash, std::equal_to<>> lists_;
};

}  // namespace engine
