/*
 * Turns a running scene into ordered JSON. DumpState writes the clock, the store and the advert
 * counters, then walks the object tree from each root and appends one entry per object to a flat
 * list. Component fields, runtime state, groups and list elements go through the same visitor,
 * which nests by running a fresh writer on an inner JSON value. Floats pass through DumpNumber on
 * the way, so equal states print alike.
 */
#include "platform/state_dump.h"

#include <cmath>

#include "platform/adverts.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace engine {
namespace {

OrderedJson Vector(Vec3 v) { return OrderedJson::array({DumpNumber(v.x), DumpNumber(v.y), DumpNumber(v.z)}); }
OrderedJson Vector(Vec2 v) { return OrderedJson::array({DumpNumber(v.x), DumpNumber(v.y)}); }

// A handle that was never set gives JSON null, while one whose object is gone gives "<destroyed>",
// so a reader can tell the two apart.
OrderedJson RefText(Handle h) {
    if (h.IsNull()) return nullptr;
    Object* o = Registry::Resolve(h);
    return o ? OrderedJson(o->RefName()) : OrderedJson("<destroyed>");
}

// Writes fields into a JSON object (or, for list elements, a single value).
class Writer final : public FieldVisitor {
public:
    explicit Writer(OrderedJson& out) : out_(out) {}

    void Bool(std::string_view n, bool& v) override { Put(n, v); }
    void Int(std::string_view n, int32_t& v) override { Put(n, v); }
    void Float(std::string_view n, float& v) override { Put(n, DumpNumber(v)); }
    void String(std::string_view n, std::string& v) override { Put(n, v); }
    void Vector2(std::string_view n, Vec2& v) override { Put(n, Vector(v)); }
    void Vector3(std::string_view n, Vec3& v) override { Put(n, Vector(v)); }
    void Colour(std::string_view n, Color& v) override {
        Put(n, OrderedJson::array({DumpNumber(v.r), DumpNumber(v.g), DumpNumber(v.b), DumpNumber(v.a)}));
    }
    void Reference(std::string_view n, Handle& h, const RefType&) override { Put(n, RefText(h)); }
    void List(std::string_view n, ListAccess& list) override {
        OrderedJson items = OrderedJson::array();
        for (size_t i = 0; i < list.Size(); ++i) {
            // Starts as JSON null, not an object: an element visited under an empty name replaces
            // it with a plain value, and named fields turn it into an object.
            OrderedJson item;
            Writer element(item);
            list.Element(i, element);
            items.push_back(std::move(item));
        }
        Put(n, std::move(items));
    }
    void Group(std::string_view n, GroupAccess& g) override {
        // Made an object up front so that a group without fields dumps as {} and not null.
        OrderedJson inner = OrderedJson::object();
        Writer w(inner);
        g.Visit(w);
        Put(n, std::move(inner));
    }

private:
    // Put("", 5) makes the whole output 5; Put("hp", 5) gives {"hp": 5}. A repeated name
    // overwrites the value but keeps its first position. A named Put needs out_ to be null or an
    // object, or nlohmann throws.
    void Put(std::string_view name, OrderedJson value) {
        if (name.empty()) out_ = std::move(value);
        else out_[std::string(name)] = std::move(value);
    }
    OrderedJson& out_;
};

// Parents come before their children, so childCount is enough to rebuild the nesting from the flat
// list.
void DumpTree(const SceneObject& o, OrderedJson& list) {
    list.push_back(DumpObject(o));
    for (size_t i = 0; i < o.ChildCount(); ++i) DumpTree(*o.Child(i), list);
}

const char* WaitName(RoutineInfo::Wait w) {
    switch (w) {
        case RoutineInfo::Wait::Seconds: return "seconds";
        case RoutineInfo::Wait::EndOfFrame: return "end of frame";
        case RoutineInfo::Wait::Running: break;
    }
    return "running";
}

}  // namespace

// Widens before rounding: 0.1f is about 0.1000000015 as a double and comes out as 0.1.
double DumpNumber(float value) { return DumpNumber(static_cast<double>(value)); }

double DumpNumber(double value) {
    if (!std::isfinite(value)) return 0.0;  // JSON has no inf or NaN; dumps of such a state read 0
    const double r = std::round(value * 1e6) / 1e6;
    // -0.0000001 rounds to -0.0, which equals 0.0 and is replaced by the positive zero; otherwise
    // it would print with a minus sign.
    return r == 0.0 ? 0.0 : r;
}

// Takes a mutable component because visitors receive fields by non-const reference; Writer itself
// only reads them.
OrderedJson DumpFields(Component& component) {
    OrderedJson fields = OrderedJson::object();
    Writer w(fields);
    component.Fields(w);
    return fields;
}

OrderedJson DumpObject(const SceneObject& o) {
    OrderedJson j = OrderedJson::object();
    j["path"] = o.Path();
    j["name"] = o.Name();
    j["tag"] = o.Tag();
    j["active"] = o.ActiveSelf();
    j["activeInHierarchy"] = o.ActiveInHierarchy();
    j["position"] = Vector(o.Position());
    j["rotation"] = DumpNumber(o.Rotation());
    j["scale"] = Vector(o.LocalScale());
    j["childCount"] = o.ChildCount();
    OrderedJson comps = OrderedJson::array();
    for (const auto& c : o.Components()) {
        OrderedJson cj = OrderedJson::object();
        cj["type"] = std::string(c->TypeName());
        cj["enabled"] = c->Enabled();
        cj["fields"] = DumpFields(*c);
        OrderedJson runtime = OrderedJson::object();
        Writer state(runtime);
        c->RuntimeState(state);
        // The key is left out when the component reports no runtime state.
        if (!runtime.empty()) cj["state"] = std::move(runtime);
        if (!c->Routines().empty()) {
            OrderedJson routines = OrderedJson::array();
            Scheduler& s = o.GetScene().Routines();
            for (RoutineId id : c->Routines()) {
                const RoutineInfo info = s.Info(id);
                OrderedJson r = OrderedJson::object();
                r["name"] = std::string(info.name);
                r["wait"] = WaitName(info.wait);
                // Only a timed wait has a wake time to show, so "until" is missing for the others.
                if (info.wait == RoutineInfo::Wait::Seconds) r["until"] = DumpNumber(info.wakeTime);
                routines.push_back(std::move(r));
            }
            cj["routines"] = std::move(routines);
        }
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    return j;
}

OrderedJson DumpState(Scene& scene) {
    OrderedJson j = OrderedJson::object();
    j["frame"] = scene.Time().frame;
    j["time"] = DumpNumber(scene.Time().time);
    OrderedJson store = OrderedJson::array();
    // All returns a copy sorted by key, so the order in which keys were set does not show. It
    // reads the values in memory, including changes not yet committed.
    for (const auto& [key, value] : scene.Store().All()) {
        OrderedJson e = OrderedJson::object();
        e["key"] = key;
        switch (value.type) {
            case Prefs::Value::Type::Int: e["type"] = "int", e["value"] = value.i; break;
            // A stored NaN or -0.0 shows as 0 here, though the store keeps its exact bits.
            case Prefs::Value::Type::Float: e["type"] = "float", e["value"] = DumpNumber(value.f); break;
            case Prefs::Value::Type::String: e["type"] = "string", e["value"] = value.s; break;
        }
        store.push_back(std::move(e));
    }
    j["store"] = std::move(store);
    if (const Adverts* ads = Adverts::Of(scene)) {
        OrderedJson a = OrderedJson::object();
        a["initialised"] = ads->Initialised();
        a["interstitials"] = ads->InterstitialsRequested();
        a["rewarded"] = ads->RewardedRequested();
        j["adverts"] = std::move(a);
    }
    OrderedJson objects = OrderedJson::array();
    for (const SceneObject* root : scene.Roots()) DumpTree(*root, objects);
    j["objects"] = std::move(objects);
    return j;
}

}  // namespace engine
