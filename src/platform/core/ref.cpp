/*
 * Keeps the slot table behind every Ref: constructing an Object claims a slot, destroying it frees
 * the slot and raises its generation. A freed slot can then be reused while older handles to it no
 * longer match.
 */
#include "platform/core/ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// Falls back to the raw name when demangling fails. The demangler allocates its result with
// malloc, hence free as the deleter.
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

Object::Object() : handle_(Registry::Register(this)) {}
Object::~Object() {
    Registry::Unregister(handle_);
}

Handle Registry::Register(Object* o) {
    SlotTable& t = Table();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        t.slots.emplace_back();
        // Taken after the append, so the first slot gets index 1 and 0 stays the empty handle.
        index = static_cast<uint32_t>(t.slots.size());
    }
    Slot& s = t.slots[index - 1];
    s.object = o;
    ++t.live;
    return {index, s.generation};
}

void Registry::Unregister(Handle h) {
    SlotTable& t = Table();
    if (h.index == 0 || h.index > t.slots.size()) return;
    Slot& s = t.slots[h.index - 1];
    // A stale handle must not free the slot again, or two objects could later share it.
    if (s.generation != h.generation) return;
    s.object = nullptr;
    ++s.generation;  // every Ref to the old occupant now reads as empty
    t.free.push_back(h.index);
    --t.live;
}

void RefFault(const std::type_info& type, Handle h) {
    const std::string what = h.IsNull() ? "an empty reference" : "a reference to a destroyed object";
    throw std::logic_error("Access through " + what + " of type " + Demangle(type.name()) + " (slot " +
                           std::to_string(h.index) + ")");
}

}  // namespace engine
