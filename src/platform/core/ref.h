// Handles to engine objects. Scene objects, components and assets live in
// the engine's storage; everything else holds a Ref<T>: a slot index plus a
// generation. A Ref to a destroyed object reads as empty instead of dangling.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

struct Handle {
    uint32_t index = 0;  // 0 is the empty handle
    uint32_t generation = 0;

    constexpr bool IsNull() const { return index == 0; }
    constexpr bool operator==(const Handle&) const = default;
};

// Base of everything a Ref can point at. Registers itself in the process-wide
// slot table on construction and leaves it on destruction.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Handle GetHandle() const { return handle_; }
    // How the object is named in dumps, scene files and fault messages.
    virtual std::string RefName() const = 0;

private:
    Handle handle_;
};

class Registry {
public:
    // Inline: every Ref access goes through here, thousands of times a frame.
    static Object* Resolve(Handle h) {
        const SlotTable& t = Table();
        const uint32_t at = h.index - 1;  // the empty handle (index 0) wraps round and misses
        if (at >= t.slots.size()) return nullptr;
        const Slot& s = t.slots[at];
        return s.generation == h.generation ? s.object : nullptr;
    }
    static Handle Register(Object* o);
    static void Unregister(Handle h);
    static size_t LiveCount() { return Table().live; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // One thread runs the engine, so a plain table is enough. Handle index i
    // lives in slots[i - 1]. Made on first use, so objects made during static
    // initialisation elsewhere find it ready, and it outlives them.
    struct SlotTable {
        std::vector<Slot> slots;
        std::vector<uint32_t> free;
        size_t live = 0;
    };
    static SlotTable& Table() {
        static SlotTable table;
        return table;
    }
};

// Thrown when code reaches through an empty or stale Ref: a configuration fault.
[[noreturn]] void RefFault(const std::type_info& type, Handle h);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}                                                             // NOLINT
    Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}  // NOLINT
    Ref(T& p) : Ref(&p) {}                                                             // NOLINT

    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other)
        : Ref(other.Get()) {}  // NOLINT

    T* Get() const { return static_cast<T*>(Registry::Resolve(handle_)); }
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* p = Get();
        if (!p) RefFault(typeid(T), handle_);
        return *p;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    Handle GetHandle() const { return handle_; }
    Handle& HandleSlot() { return handle_; }  // for field visitors

    static Ref FromHandle(Handle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

private:
    Handle handle_;
};

// A Ref<Base> narrowed to a derived type; empty when the object is of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& r) {
    return Ref<To>(dynamic_cast<To*>(r.Get()));
}

}  // namespace engine
