/*
 * Turns a running scene into JSON: the clock, the stored preferences, advert counters if there are
 * any, and a flat list of the objects. Components describe themselves by visiting their fields
 * with a Writer, which nests a further Writer for each list element and group. Numbers and text
 * taken from the game pass through helpers that round, name non-finite values and repair broken
 * UTF-8, so that the result can be written as JSON and compared between runs.
 */
#include "platform/host/state_dump.h"

#include <cmath>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"
#include "platform/store/prefs.h"

namespace engine {
namespace {

OrderedJson Vector(Vec3 v) {
    return OrderedJson::array({DumpFloat(v.x), DumpFloat(v.y), DumpFloat(v.z)});
}
OrderedJson Vector(Vec2 v) {
    return OrderedJson::array({DumpFloat(v.x), DumpFloat(v.y)});
}

// An unset reference becomes JSON null, while a handle that was set but no longer resolves becomes
// "<destroyed>", so the two can be told apart in a dump.
OrderedJson RefText(Handle h) {
    if (h.IsNull()) return nullptr;
    Object* o = Registry::Resolve(h);
    return o ? OrderedJson(ValidUtf8(o->RefName())) : OrderedJson("<destroyed>");
}

// Writes fields into a JSON object (or, for list elements, a single value).
class Writer final : public FieldVisitor {
public:
    // The Writer keeps a reference, so the JSON value must outlive it and stay where it is while
    // fields are visited.
    explicit Writer(OrderedJson& out) : out_(out) {}

    void Bool(std::string_view n, bool& v) override { Put(n, v); }
    void Int(std::string_view n, int32_t& v) override { Put(n, v); }
    void Float(std::string_view n, float& v) override { Put(n, DumpFloat(v)); }
    void String(std::string_view n, std::string& v) override { Put(n, ValidUtf8(v)); }
    void Vector2(std::string_view n, Vec2& v) override { Put(n, Vector(v)); }
    void Vector3(std::string_view n, Vec3& v) override { Put(n, Vector(v)); }
    void Colour(std::string_view n, Color& v) override {
        Put(n, OrderedJson::array({DumpFloat(v.r), DumpFloat(v.g), DumpFloat(v.b), DumpFloat(v.a)}));
    }
    void Reference(std::string_view n, Handle& h, const RefType&) override { Put(n, RefText(h)); }
    void List(std::string_view n, ListAccess& list) override {
        OrderedJson items = OrderedJson::array();
        for (size_t i = 0; i < list.Size(); ++i) {
            // Starts as null and takes whatever shape the element gives it: a nameless value
            // replaces it, named fields turn it into an object.
            OrderedJson item;
            Writer element(item);
            list.Element(i, element);
            items.push_back(std::move(item));
        }
        Put(n, std::move(items));
    }
    void Group(std::string_view n, GroupAccess& g) override {
        OrderedJson inner = OrderedJson::object();
        Writer w(inner);
        g.Visit(w);
        Put(n, std::move(inner));
    }

private:
    // An empty name means the value is the whole output, as for a plain list element; a second
    // nameless value would replace the first. With a name it becomes a key of the object.
    void Put(std::string_view name, OrderedJson value) {
        if (name.empty())
            out_ = std::move(value);
        else
            out_[ValidUtf8(name)] = std::move(value);
    }
    OrderedJson& out_;
};

// Parents come before their children and siblings keep their order. Inactive objects are listed
// too, and the nesting shows only in each object's path.
void DumpTree(const SceneObject& o, OrderedJson& list) {
    list.push_back(DumpObject(o));
    for (size_t i = 0; i < o.ChildCount(); ++i) DumpTree(*o.Child(i), list);
}

const char* WaitName(RoutineInfo::Wait w) {
    switch (w) {
        case RoutineInfo::Wait::Seconds:
            return "seconds";
        case RoutineInfo::Wait::EndOfFrame:
            return "end of frame";
        case RoutineInfo::Wait::Running:
            break;
    }
    return "running";
}

}  // namespace

// Keeps non-finite values visible as strings, because JSON has no number for them. DumpNumber
// would turn them into 0, so the test must come first.
OrderedJson DumpFloat(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return DumpNumber(value);
}

// Copies well-formed sequences unchanged and replaces each byte that cannot start one with U+FFFD.
// For example, C3 28 gives U+FFFD and then "(": C3 wants a second byte from 80 to BF, and 28 gets
// its own turn as plain ASCII.
std::string ValidUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        // Length of the sequence and the range its second byte must be in
        // (which rules out overlong forms, surrogates and code points past U+10FFFF).
        size_t n = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b < 0x80)
            n = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            n = 2;
        else if (b == 0xE0)
            n = 3, lo = 0xA0;
        else if (b == 0xED)
            n = 3, hi = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF)
            n = 3;
        else if (b == 0xF0)
            n = 4, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3)
            n = 4;
        else if (b == 0xF4)
            n = 4, hi = 0x8F;
        // n is still 0 for a stray continuation byte, C0, C1 and F5 upwards. The length test also
        // catches a sequence cut off by the end of the text, and keeps the loop below from reading
        // past it.
        bool valid = n > 0 && i + n <= in.size();
        for (size_t k = 1; valid && k < n; ++k) {
            const auto c = static_cast<unsigned char>(in[i + k]);
            // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
            valid = k == 1 ? c >= lo && c <= hi : c >= 0x80 && c <= 0xBF;
        }
        if (valid) {
            out.append(in.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for the first byte; the rest is looked at again
            ++i;
        }
    }
    return out;
}

double DumpNumber(float value) {
    return DumpNumber(static_cast<double>(value));
}

double DumpNumber(double value) {
    if (!std::isfinite(value)) return 0.0;  // JSON has no inf or NaN; dumps of such a state read 0
    // Six decimals hide the noise of a float widened to double: 0.1f arrives as 0.10000000149 and
    // leaves as 0.1.
    const double r = std::round(value * 1e6) / 1e6;
    // Negative zero compares equal to 0.0 and is replaced by plain zero; otherwise -0.0000001,
    // which rounds to -0.0, would be written differently from 0.
    return r == 0.0 ? 0.0 : r;
}

// The component is not const because Fields hands out mutable references, the same visit that can
// serve a loader; Writer only reads through them.
OrderedJson DumpFields(Component& component) {
    OrderedJson fields = OrderedJson::object();
    Writer w(fields);
    component.Fields(w);
    return fields;
}

OrderedJson DumpObject(const SceneObject& o) {
    OrderedJson j = OrderedJson::object();
    j["path"] = ValidUtf8(o.Path());
    j["name"] = ValidUtf8(o.Name());
    j["tag"] = ValidUtf8(o.Tag());
    j["active"] = o.ActiveSelf();
    j["activeInHierarchy"] = o.ActiveInHierarchy();
    j["position"] = Vector(o.Position());
    // DumpFloat, not DumpNumber, so that a rotation gone NaN shows up in the dump.
    j["rotation"] = DumpFloat(o.Rotation());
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
        // Left out when the component reports no runtime state, so a missing "state" means nothing
        // was visited.
        if (!runtime.empty()) cj["state"] = std::move(runtime);
        if (!c->Routines().empty()) {
            OrderedJson routines = OrderedJson::array();
            Scheduler& s = o.GetScene().Routines();
            for (RoutineId id : c->Routines()) {
                const RoutineInfo info = s.Info(id);
                OrderedJson r = OrderedJson::object();
                r["name"] = std::string(info.name);
                r["wait"] = WaitName(info.wait);
                // Only a timed wait has a wake time worth showing; for the other waits the key is
                // absent.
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
    for (const auto& [key, value] : scene.Store().All()) {
        OrderedJson e = OrderedJson::object();
        e["key"] = ValidUtf8(key);
        // The type is written beside the value, since an int 1 and a float 1.0 could otherwise
        // look alike to a reader.
        switch (value.type) {
            case Prefs::Value::Type::Int:
                e["type"] = "int", e["value"] = value.i;
                break;
            case Prefs::Value::Type::Float:
                e["type"] = "float", e["value"] = DumpFloat(value.f);
                break;
            case Prefs::Value::Type::String:
                e["type"] = "string", e["value"] = ValidUtf8(value.s);
                break;
        }
        store.push_back(std::move(e));
    }
    j["store"] = std::move(store);
    // Without adverts in the scene the key is missing altogether, which differs from counters that
    // stand at 0.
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
