/*
 * Copies one component's fields into another by running the same visit twice. The first pass
 * flattens the source's values into a list; the second walks the target and takes them back one by
 * one. Values are matched by position and type alone, so both components must visit their fields
 * in the same order. Handles pass through the caller's remap function on the way in.
 */
#include "platform/core/field_copy.h"

#include <stdexcept>
#include <variant>
#include <vector>

namespace engine {
namespace {

using Value = std::variant<bool, int32_t, float, std::string, Vec2, Vec3, Color, Handle, size_t>;

// Reads every field in visiting order into a flat list.
class Reader final : public FieldVisitor {
public:
    std::vector<Value> values;

    void Bool(std::string_view, bool& v) override { values.emplace_back(v); }
    void Int(std::string_view, int32_t& v) override { values.emplace_back(v); }
    void Float(std::string_view, float& v) override { values.emplace_back(v); }
    void String(std::string_view, std::string& v) override { values.emplace_back(v); }
    void Vector2(std::string_view, Vec2& v) override { values.emplace_back(v); }
    void Vector3(std::string_view, Vec3& v) override { values.emplace_back(v); }
    void Colour(std::string_view, Color& v) override { values.emplace_back(v); }
    void Reference(std::string_view, Handle& h, const RefType&) override { values.emplace_back(h); }
    void List(std::string_view, ListAccess& list) override {
        // The count goes ahead of the elements: a list of the ints 7 and 9 is stored as 2, 7, 9.
        values.emplace_back(list.Size());
        for (size_t i = 0; i < list.Size(); ++i) list.Element(i, *this);
    }
    void Group(std::string_view, GroupAccess& g) override { g.Visit(*this); }
};

// Writes the list back in the same order into a component of the same type.
class Writer final : public FieldVisitor {
public:
    Writer(const std::vector<Value>& values, const RemapFn& remap) : values_(values), remap_(remap) {}

    void Bool(std::string_view n, bool& v) override { v = Next<bool>(n); }
    void Int(std::string_view n, int32_t& v) override { v = Next<int32_t>(n); }
    void Float(std::string_view n, float& v) override { v = Next<float>(n); }
    void String(std::string_view n, std::string& v) override { v = Next<std::string>(n); }
    void Vector2(std::string_view n, Vec2& v) override { v = Next<Vec2>(n); }
    void Vector3(std::string_view n, Vec3& v) override { v = Next<Vec3>(n); }
    void Colour(std::string_view n, Color& v) override { v = Next<Color>(n); }
    void Reference(std::string_view n, Handle& h, const RefType&) override { h = remap_(Next<Handle>(n)); }
    void List(std::string_view n, ListAccess& list) override {
        // Resized before the loop, so that the target visits as many elements as the source
        // stored; otherwise every later value would shift.
        list.Resize(Next<size_t>(n));
        for (size_t i = 0; i < list.Size(); ++i) list.Element(i, *this);
    }
    void Group(std::string_view, GroupAccess& g) override { g.Visit(*this); }

private:
    template <class T>
    const T& Next(std::string_view name) {
        // A mismatch in type or a list that runs out stops the copy here; fields visited earlier
        // have already been overwritten. The name serves only the message.
        if (at_ >= values_.size() || !std::holds_alternative<T>(values_[at_]))
            throw std::logic_error("Fields visited differently on copy, at field \"" + std::string(name) +
                                   "\"");
        return std::get<T>(values_[at_++]);
    }

    const std::vector<Value>& values_;
    const RemapFn& remap_;
    size_t at_ = 0;
};

}  // namespace

void CopyFields(Component& from, Component& to, const RemapFn& remap) {
    // One reader for every copy: its list keeps its room between clones
    // (copies do not nest: visiting fields clones nothing).
    static Reader reader;
    // Clearing drops the previous copy's values, which the writer would otherwise read first,
    // since it starts at position 0.
    reader.values.clear();
    from.Fields(reader);
    Writer writer(reader.values, remap);
    to.Fields(writer);
}

}  // namespace engine
