// One place that lists a component's fields. Each component visits its
// scene-bound fields in declaration order; the engine derives scene binding,
// cloning (with reference remapping), state dumps and error messages from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {

class FieldVisitor;

// What a reference field may point at: the field's static type.
struct RefType {
    const char* name;          // the type's name, for messages
    bool (*accepts)(Object*);  // whether an object can be stored in the field
};

template <class T>
const RefType& RefTypeOf() {
    static const RefType type{typeid(T).name(), [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }};
    return type;
}

// Access to a list field without knowing its element type.
class ListAccess {
public:
    virtual ~ListAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    // Visits element i as a field with an empty name.
    virtual void Element(size_t i, FieldVisitor& v) = 0;
};

// A nested group of fields (a plain struct with its own Fields method).
class GroupAccess {
public:
    virtual ~GroupAccess() = default;
    virtual void Visit(FieldVisitor& v) = 0;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Bool(std::string_view name, bool& v) = 0;
    virtual void Int(std::string_view name, int32_t& v) = 0;
    virtual void Float(std::string_view name, float& v) = 0;
    virtual void String(std::string_view name, std::string& v) = 0;
    virtual void Vector2(std::string_view name, Vec2& v) = 0;
    virtual void Vector3(std::string_view name, Vec3& v) = 0;
    virtual void Colour(std::string_view name, Color& v) = 0;
    virtual void Reference(std::string_view name, Handle& h, const RefType& type) = 0;
    virtual void List(std::string_view name, ListAccess& list) = 0;
    virtual void Group(std::string_view name, GroupAccess& group) = 0;

    void operator()(std::string_view n, bool& v) { Bool(n, v); }
    void operator()(std::string_view n, int32_t& v) { Int(n, v); }
    void operator()(std::string_view n, float& v) { Float(n, v); }
    void operator()(std::string_view n, std::string& v) { String(n, v); }
    void operator()(std::string_view n, Vec2& v) { Vector2(n, v); }
    void operator()(std::string_view n, Vec3& v) { Vector3(n, v); }
    void operator()(std::string_view n, Color& v) { Colour(n, v); }

    template <class T>
    void operator()(std::string_view n, Ref<T>& r) {
        Reference(n, r.HandleSlot(), RefTypeOf<T>());
    }

    template <class E>
    requires std::is_enum_v<E>
    void operator()(std::string_view n, E& e) {
        auto v = static_cast<int32_t>(e);
        Int(n, v);
        e = static_cast<E>(v);
    }

    template <class T>
    requires requires(T& t, FieldVisitor& f) { t.Fields(f); }
    void operator()(std::string_view n, T& group) {
        struct Access final : GroupAccess {
            T& g;
            explicit Access(T& g_) : g(g_) {}
            void Visit(FieldVisitor& v) override { g.Fields(v); }
        } access(group);
        Group(n, access);
    }

    template <class T>
    void operator()(std::string_view n, std::vector<T>& list) {
        struct Access final : ListAccess {
            std::vector<T>& l;
            explicit Access(std::vector<T>& l_) : l(l_) {}
            size_t Size() const override { return l.size(); }
            void Resize(size_t size) override { l.resize(size); }
            void Element(size_t i, FieldVisitor& v) override {
                if constexpr (std::is_same_v<T, bool>) {
                    bool b = l[i];
                    v(std::string_view{}, b);
                    l[i] = b;
                } else {
                    v(std::string_view{}, l[i]);
                }
            }
        } access(list);
        List(n, access);
    }
};

// A visitor that ignores every field; derive from it to handle a few kinds.
class IgnoringVisitor : public FieldVisitor {
public:
    void Bool(std::string_view, bool&) override {}
    void Int(std::string_view, int32_t&) override {}
    void Float(std::string_view, float&) override {}
    void String(std::string_view, std::string&) override {}
    void Vector2(std::string_view, Vec2&) override {}
    void Vector3(std::string_view, Vec3&) override {}
    void Colour(std::string_view, Color&) override {}
    void Reference(std::string_view, Handle&, const RefType&) override {}
    void List(std::string_view, ListAccess&) override {}
    void Group(std::string_view, GroupAccess&) override {}
};

}  // namespace engine
