/*
 * Turns JSON scene descriptions into scene objects and stored templates in two passes. BuildObject
 * first creates the object trees and attaches their components, noting each component beside its
 * JSON node; LoadSceneJson then runs a Binder over the noted ones to fill in their fields, so
 * references can be looked up among finished objects. Both passes put their complaints into one
 * shared Context instead of stopping, and one complaint is enough for the load to be undone and
 * thrown as a SceneFileError. The file and folder loaders only read and check text before handing
 * it to that function. A component type must be registered before a scene that names it is loaded.
 */
#include "platform/core/scene_file.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/json_depth.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace engine {
namespace {

using nlohmann::json;

// The map is built on the first call, so a registration made during static initialisation finds it
// ready whatever the order. std::less<> allows lookups by string_view without building a string.
std::map<std::string, ComponentTypes::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentTypes::Factory, std::less<>> factories;
    return factories;
}

std::string Readable(const char* mangled) {
    int status = 0;
    // The demangler returns memory from malloc, hence std::free as the deleter. If it fails, the
    // mangled name is used, so an error message still names something.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

std::string Escape(std::string_view key) {  // a JSON pointer token
    std::string out;
    // One pass over the input, so the '~' of an escape just written is not escaped again: "a/b~c"
    // becomes "a~1b~0c".
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

struct Context {
    Scene& scene;
    const AssetResolver& assets;
    std::vector<std::string> errors;

    // The empty pointer means the whole document and is printed as "/", so that a message does not
    // begin with a bare colon.
    void Fail(const std::string& pointer, const std::string& message) {
        errors.push_back((pointer.empty() ? "/" : pointer) + ": " + message);
    }
};

// Takes JSON integers as well as fractions. On a mismatch `out` keeps its value.
bool ReadFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return true;
}

// `out` needs room for maxCount numbers. Entries beyond the array's length are left alone, so the
// caller's initial values act as the defaults. A bad element in the middle fails after earlier
// ones were written, which is why callers read into a local array first.
bool ReadVector(const json& v, float* out, size_t minCount, size_t maxCount) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) return false;
    for (size_t i = 0; i < v.size(); ++i)
        if (!ReadFloat(v[i], out[i])) return false;
    return true;
}

bool ReadColor(const json& v, Color& out) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        float channels[4] = {1, 1, 1, 1};
        // "#FF8000" has 7 characters, so i runs from 0 to 2 and gives 1, 128/255 and 0, while
        // alpha keeps its initial 1. With 9 characters a fourth round reads alpha.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            char* end = nullptr;
            const std::string byte = s.substr(1 + i * 2, 2);
            const long n = std::strtol(byte.c_str(), &end, 16);
            // strtol stops at the first character it cannot use: for "1G" `end` is one character
            // in, not two, and the colour is refused.
            if (end != byte.c_str() + 2) return false;
            channels[i] = static_cast<float>(n) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    // Alpha starts at 1, not at out.a, so a colour of three numbers is opaque even where the
    // field's default was not.
    float c[4] = {out.r, out.g, out.b, 1.0f};
    if (!ReadVector(v, c, 3, 4)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Binds one component's fields (or one nested group, or one list element).
class Binder final : public FieldVisitor {
public:
    // With `whole` the node is the value itself and field names are ignored; otherwise it is an
    // object whose keys are the names. The context and the node are held by reference and must
    // outlive the binder.
    Binder(Context& ctx, const json& node, std::string pointer, bool whole)
        : ctx_(ctx), node_(node), pointer_(std::move(pointer)), whole_(whole) {}

    // The names the fields asked for, present in the node or not. A key with a value of the wrong
    // type is in here too, so it is reported once, not again as unknown.
    std::set<std::string, std::less<>> visited;

    // The pattern of the simple fields: a missing key leaves the value the component was made
    // with, and a wrong type is reported and changes nothing.
    void Bool(std::string_view n, bool& v) override {
        if (const json* j = Take(n)) {
            if (j->is_boolean())
                v = j->get<bool>();
            else
                Bad(n, "expected true or false");
        }
    }
    void Int(std::string_view n, int32_t& v) override {
        if (const json* j = Take(n)) {
            // 1.0 is refused, as the parser keeps it as a floating-point number.
            if (j->is_number_integer() && j->get<int64_t>() >= INT32_MIN && j->get<int64_t>() <= INT32_MAX)
                v = j->get<int32_t>();
            else
                Bad(n, "expected a 32-bit integer");
        }
    }
    void Float(std::string_view n, float& v) override {
        if (const json* j = Take(n))
            if (!ReadFloat(*j, v)) Bad(n, "expected a number");
    }
    void String(std::string_view n, std::string& v) override {
        if (const json* j = Take(n)) {
            if (j->is_string())
                v = j->get<std::string>();
            else
                Bad(n, "expected a string");
        }
    }
    void Vector2(std::string_view n, Vec2& v) override {
        if (const json* j = Take(n)) {
            float c[2];
            if (ReadVector(*j, c, 2, 2))
                v = {c[0], c[1]};
            else
                Bad(n, "expected [x, y]");
        }
    }
    void Vector3(std::string_view n, Vec3& v) override {
        if (const json* j = Take(n)) {
            // With two numbers z becomes 0, not the field's previous z.
            float c[3] = {0, 0, 0};
            if (ReadVector(*j, c, 2, 3))
                v = {c[0], c[1], c[2]};
            else
                Bad(n, "expected [x, y] or [x, y, z]");
        }
    }
    void Colour(std::string_view n, Color& v) override {
        if (const json* j = Take(n))
            if (!ReadColor(*j, v)) Bad(n, "expected [r, g, b(, a)] or \"#RRGGBB(AA)\"");
    }
    void Reference(std::string_view n, Handle& h, const RefType& type) override {
        const json* j = Take(n);
        if (!j) return;
        // An explicit null clears the reference, whereas a missing key keeps the one already
        // there.
        if (j->is_null()) {
            h = {};
            return;
        }
        if (!j->is_string()) return Bad(n, "expected a reference (a path string) or null");
        std::string error;
        if (Object* o = Resolve(j->get<std::string>(), type, error))
            h = o->GetHandle();
        else
            Bad(n, error);
    }
    void List(std::string_view n, ListAccess& list) override {
        const json* j = Take(n);
        if (!j) return;
        if (!j->is_array()) return Bad(n, "expected a list");
        // The list takes the length of the JSON array before its elements are read, so an empty
        // array empties it and defaults do not linger beyond the end.
        list.Resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            Binder element(ctx_, (*j)[i], PointerOf(n) + "/" + std::to_string(i), true);
            list.Element(i, element);
        }
    }
    void Group(std::string_view n, GroupAccess& group) override {
        const json* j = Take(n);
        if (!j) return;
        if (!j->is_object()) return Bad(n, "expected an object");
        // The inner binder has its own visited names, so equal names inside and outside do not
        // hide each other's typing mistakes. For a group that is a list element, Take returns the
        // element itself, and its unknown keys are caught here too.
        Binder inner(ctx_, *j, PointerOf(n), false);
        group.Visit(inner);
        inner.RejectUnknown({});
    }

    // Keys of the node that no field took are typing mistakes.
    void RejectUnknown(const std::set<std::string, std::less<>>& reserved) {
        // Call this only after the fields were visited; before that every unreserved key would
        // count as unknown.
        for (const auto& [key, value] : node_.items()) {
            if (!visited.count(key) && !reserved.count(key))
                ctx_.Fail(pointer_ + "/" + Escape(key), "no such field");
        }
    }

private:
    const json* Take(std::string_view name) {
        if (whole_) return &node_;
        // Noted before the search, so the record does not depend on what the node holds.
        visited.emplace(name);
        auto it = node_.find(name);
        return it == node_.end() ? nullptr : &*it;
    }
    std::string PointerOf(std::string_view name) const {
        // For a list element the pointer already ends in its index, and there is no key to add.
        return whole_ ? pointer_ : pointer_ + "/" + Escape(name);
    }
    void Bad(std::string_view name, const std::string& message) { ctx_.Fail(PointerOf(name), message); }

    Object* Resolve(const std::string& text, const RefType& type, std::string& error) {
        const size_t colon = text.find(':');
        // A colon marks an asset only if it comes before any slash: "kind:a/b" is an asset,
        // "a/b:c" an object path. With no slash at all, find gives npos, which is greater than any
        // colon's position.
        if (colon != std::string::npos && text[0] != '@' && text.find('/') > colon) {
            const std::string kind = text.substr(0, colon);
            Object* asset =
                ctx_.assets ? ctx_.assets(kind, std::string_view(text).substr(colon + 1)) : nullptr;
            if (!asset)
                error = "no " + kind + " named \"" + text.substr(colon + 1) + "\"";
            else if (!type.accepts(asset))
                error = "\"" + text + "\" is not a " + Readable(type.name);
            // Success is judged by `error` being empty, so the caller must pass in an empty
            // string.
            return error.empty() ? asset : nullptr;
        }
        const size_t hash = text.find('#');
        const std::string path = text.substr(0, hash);
        SceneObject* object = nullptr;
        if (!path.empty() && path[0] == '@') {
            const size_t slash = path.find('/');
            // For "@Enemy/Arm" the slash is at 6, so substr(1, 5) gives "Enemy" and the child path
            // is "Arm". Without a slash the count is huge and substr stops at the end of the text.
            object = ctx_.scene.Template(std::string_view(path).substr(1, slash - 1));
            if (object && slash != std::string::npos) object = object->FindChild(path.substr(slash + 1));
        } else {
            object = ctx_.scene.FindPath(path);
        }
        if (!object) {
            error = "no object at \"" + path + "\"";
            return nullptr;
        }
        if (hash != std::string::npos) {
            const std::string_view typeName = std::string_view(text).substr(hash + 1);
            // The type named after '#' must match exactly and also fit the field; the first
            // component that does both is taken.
            for (const auto& c : object->Components())
                if (c->TypeName() == typeName && type.accepts(c.get())) return c.get();
            error =
                "\"" + path + "\" has no " + std::string(typeName) + " that fits a " + Readable(type.name);
            return nullptr;
        }
        // Without '#' the object itself is preferred, then its first component that fits. The
        // order of its components therefore decides between several candidates.
        if (type.accepts(object)) return object;
        for (const auto& c : object->Components())
            if (type.accepts(c.get())) return c.get();
        error = "\"" + path + "\" has no component that fits a " + Readable(type.name);
        return nullptr;
    }

    Context& ctx_;
    const json& node_;
    std::string pointer_;
    bool whole_;  // the node is the value itself (a list element)
};

// `node` points into the JSON document, which must stay alive and unchanged until the fields are
// bound. The component belongs to its object.
struct PendingComponent {
    Component* component;
    const json* node;
    std::string pointer;
};

// Deeper trees than this are no scene anyone built; each level costs stack.
constexpr int kMaxObjectDepth = 64;

// Returns null when no object was made; its children are then not looked at. Other mistakes are
// noted and the building goes on, so one load can report many. A root has depth 1, so level 64 is
// accepted and level 65 refused.
SceneObject* BuildObject(Context& ctx, const json& node, const std::string& pointer, SceneObject* parent,
                         bool asTemplate, std::vector<PendingComponent>& pending, int depth = 1) {
    static const std::set<std::string, std::less<>> kKeys = {"name",     "tag",   "active",     "position",
                                                             "rotation", "scale", "components", "children"};
    if (!node.is_object()) {
        ctx.Fail(pointer, "expected an object");
        return nullptr;
    }
    if (depth > kMaxObjectDepth) {
        ctx.Fail(pointer, "objects nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
        return nullptr;
    }
    auto name = node.find("name");
    if (name == node.end() || !name->is_string()) {
        ctx.Fail(pointer + "/name", "every object needs a name");
        return nullptr;
    }
    for (const auto& [key, value] : node.items())
        if (!kKeys.count(key)) ctx.Fail(pointer + "/" + Escape(key), "no such object key");

    Scene& scene = ctx.scene;
    SceneObject& o = parent ? scene.Create(name->get<std::string>(), parent)
                            : (asTemplate ? scene.CreateTemplate(name->get<std::string>())
                                          : scene.Create(name->get<std::string>()));
    if (auto tag = node.find("tag"); tag != node.end()) {
        if (tag->is_string())
            o.SetTag(tag->get<std::string>());
        else
            ctx.Fail(pointer + "/tag", "expected a string");
    }
    if (auto active = node.find("active"); active != node.end()) {
        if (active->is_boolean())
            o.SetActive(active->get<bool>());
        else
            ctx.Fail(pointer + "/active", "expected true or false");
    }
    if (auto p = node.find("position"); p != node.end()) {
        float c[3] = {0, 0, 0};
        if (ReadVector(*p, c, 2, 3))
            o.SetLocalPosition({c[0], c[1], c[2]});
        else
            ctx.Fail(pointer + "/position", "expected [x, y] or [x, y, z]");
    }
    if (auto r = node.find("rotation"); r != node.end()) {
        float deg = 0;
        if (ReadFloat(*r, deg))
            o.SetLocalRotation(deg);
        else
            ctx.Fail(pointer + "/rotation", "expected a number of degrees");
    }
    if (auto s = node.find("scale"); s != node.end()) {
        // Starts at ones, so [2, 3] leaves z at 1; a zero would flatten the object.
        float c[3] = {1, 1, 1};
        if (ReadVector(*s, c, 2, 3))
            o.SetLocalScale({c[0], c[1], c[2]});
        else
            ctx.Fail(pointer + "/scale", "expected [x, y] or [x, y, z]");
    }
    if (auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) ctx.Fail(pointer + "/components", "expected a list");
        // If it is not an array, the loop runs no rounds, so the mistake gives a single message.
        for (size_t i = 0; comps->is_array() && i < comps->size(); ++i) {
            const json& c = (*comps)[i];
            const std::string at = pointer + "/components/" + std::to_string(i);
            auto type = c.is_object() ? c.find("component") : c.end();
            if (!c.is_object() || type == c.end() || !type->is_string()) {
                ctx.Fail(at, "a component needs \"component\": \"<type>\"");
                continue;
            }
            std::unique_ptr<Component> made = ComponentTypes::Create(type->get<std::string>());
            if (!made) {
                ctx.Fail(at + "/component", "unknown component type \"" + type->get<std::string>() + "\"");
                continue;
            }
            if (auto en = c.find("enabled"); en != c.end()) {
                if (en->is_boolean())
                    made->SetEnabled(en->get<bool>());
                else
                    ctx.Fail(at + "/enabled", "expected true or false");
            }
            // Attach takes ownership; the reference it returns is kept for the second pass.
            Component& added = o.Attach(std::move(made));
            pending.push_back({&added, &c, at});
        }
    }
    if (auto kids = node.find("children"); kids != node.end()) {
        if (!kids->is_array()) ctx.Fail(pointer + "/children", "expected a list");
        // The result can be ignored: a refused child has already noted its error, and that fails
        // the whole load.
        for (size_t i = 0; kids->is_array() && i < kids->size(); ++i)
            BuildObject(ctx, (*kids)[i], pointer + "/children/" + std::to_string(i), &o, asTemplate, pending,
                        depth + 1);
    }
    return &o;
}

}  // namespace

void ComponentTypes::Register(std::string_view name, Factory factory) {
    // Registering a name again replaces its factory.
    Factories().insert_or_assign(std::string(name), std::move(factory));
}

std::unique_ptr<Component> ComponentTypes::Create(std::string_view name) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

bool ComponentTypes::Has(std::string_view name) {
    return Factories().count(name) > 0;
}

LoadedScene LoadSceneJson(Scene& scene, const json& document, const std::string& source,
                          const AssetResolver& assets) {
    Context ctx{scene, assets, {}};
    LoadedScene loaded;
    std::vector<PendingComponent> pending;
    if (!document.is_object()) ctx.Fail("", "expected an object with \"templates\" and/or \"objects\"");

    // Stands in for a document that is no object, whose error is noted above. Both arms of the
    // conditional below are lvalues, so the document is not copied and the pending node pointers
    // stay valid.
    static const json kNothing = json::object();
    // No hook may run until the matching EndConstruction, or components would wake with their
    // fields still unset. Both ways out below must make that call.
    scene.BeginConstruction();
    // This json type keeps keys sorted, so "objects" is built before "templates" whatever the
    // file's order. That does no harm, as references are resolved later.
    for (const auto& [key, value] : (document.is_object() ? document : kNothing).items()) {
        if (key != "templates" && key != "objects") {
            std::string at = "/";
            at += Escape(key);
            ctx.Fail(at, "no such key (expected \"templates\" or \"objects\")");
            continue;
        }
        if (!value.is_array()) {
            ctx.Fail("/" + key, "expected a list");
            continue;
        }
        const bool templates = key == "templates";
        for (size_t i = 0; i < value.size(); ++i) {
            SceneObject* o =
                BuildObject(ctx, value[i], "/" + key + "/" + std::to_string(i), nullptr, templates, pending);
            if (o) (templates ? loaded.templates : loaded.objects).push_back(o);
        }
    }
    // Fields last: references may point at any object of the file.
    for (const PendingComponent& p : pending) {
        Binder binder(ctx, *p.node, p.pointer, false);
        p.component->Fields(binder);
        // These two keys were already used by BuildObject, so they are not fields.
        binder.RejectUnknown({"component", "enabled"});
    }

    if (!ctx.errors.empty()) {
        // All or nothing: the scene keeps what it had before this file.
        for (SceneObject* o : loaded.objects) scene.Destroy(o);
        for (SceneObject* o : loaded.templates) scene.Destroy(o);
        // Destroyed while construction is still open, so the discarded objects never wake; the
        // empty list below then closes it with nothing to wake.
        scene.FlushDestroyed();
        scene.EndConstruction({});
        std::string message = source + ": " + ctx.errors.front();
        // At most ten errors are written out: with 14, ten lines and "(4 more)".
        for (size_t i = 1; i < ctx.errors.size() && i < 10; ++i)
            message += "\n" + source + ": " + ctx.errors[i];
        if (ctx.errors.size() > 10) message += "\n(" + std::to_string(ctx.errors.size() - 10) + " more)";
        throw SceneFileError(message);
    }
    // Only the live roots are woken; templates never run.
    scene.EndConstruction(loaded.objects);
    return loaded;
}

LoadedScene LoadSceneFile(Scene& scene, const std::filesystem::path& path, const AssetResolver& assets) {
    // Binary, so that the byte positions in the messages below match the file on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneFileError(path.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    // Checked on the raw text, so a file nested too deeply is refused before the parser builds
    // anything from it.
    if (const auto at = FirstTooDeep(bytes)) {
        throw SceneFileError(path.string() + ": nested more than " + std::to_string(kMaxJsonDepth) +
                             " levels deep (byte " + std::to_string(*at) + ")");
    }
    json document;
    try {
        document = json::parse(bytes);
    } catch (const json::parse_error& e) {
        throw SceneFileError(path.string() + ": not valid JSON (byte " + std::to_string(e.byte) + ")");
    }
    return LoadSceneJson(scene, document, path.string(), assets);
}

LoadedScene LoadSceneFolder(Scene& scene, const std::filesystem::path& folder, const AssetResolver& assets) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Given `ec`, opening a folder that cannot be read yields an empty range instead of throwing;
    // the check after the loop reports it. Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) throw SceneFileError(folder.string() + ": cannot be read (" + ec.message() + ")");
    if (files.empty()) throw SceneFileError(folder.string() + ": holds no scene files");
    // Directory order is unspecified. Sorting fixes the load order, and it matters: a file can
    // refer to objects of files loaded before it, not after. Names sort as text, so "10.json"
    // comes before "2.json".
    std::sort(files.begin(), files.end());
    LoadedScene all;
    for (const auto& file : files) {
        // Each file is a load of its own. If a later one throws, what the earlier ones added stays
        // in the scene.
        LoadedScene one = LoadSceneFile(scene, file, assets);
        all.templates.insert(all.templates.end(), one.templates.begin(), one.templates.end());
        all.objects.insert(all.objects.end(), one.objects.begin(), one.objects.end());
    }
    return all;
}

}  // namespace engine
