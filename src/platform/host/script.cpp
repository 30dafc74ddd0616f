/*
 * Plays a text script, one command per line, against a scene, to drive a game and check its state
 * without a player. RunScriptFile loads the text, ParseScript turns the whole of it into checked
 * commands, and only then does ScriptRunner execute them in order, up to the first failure. Input
 * commands go out through the hooks and run few or no frames themselves; frames and wait move the
 * game on. Expectations read the JSON state dump, while set writes into a component through a
 * visitor. A failure travels up as a message, to which the script's line number is added.
 */
#include "platform/host/script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/echo_text.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/host/runner.h"
#include "platform/host/state_dump.h"

namespace engine {
namespace {

// The count is exact, not a minimum: ParseScript refuses a command with fewer or more arguments.
// The two-word names are matched after ParseScript has joined the words with one blank.
struct Shape {
    const char* name;
    size_t args;
};
// Commands and how many arguments each takes.
const Shape kShapes[] = {{"frames", 1},       {"wait", 1},         {"dt", 1},         {"click", 1},
                         {"pointer down", 2}, {"pointer move", 2}, {"pointer up", 0}, {"key down", 1},
                         {"key up", 1},       {"screenshot", 1},   {"dump", 1},       {"expect", 3},
                         {"set", 2},          {"stick", 2},        {"blur", 0},       {"tap2", 1}};

// The longest run one command may ask for: about 190 days of frames at 60 a
// second, or 115 days of game time. Beyond it a typo, not a plan.
constexpr double kMaxFrames = 1e9;
constexpr double kMaxWaitSeconds = 1e7;

// Input echoed in a message: quoted, control bytes escaped, cut short.
std::string Quoted(std::string_view text) {
    return "\"" + EchoText(text) + "\"";
}

// Splits a line at blanks; "double quotes" keep blanks inside a word.
std::optional<std::string> Tokenize(std::string_view line, std::vector<std::string>& out) {
    // A quote switches the mode and is itself dropped, also in the middle of a word: "My
    // Door".Light.on becomes the one word My Door.Light.on. An empty pair of quotes gives an empty
    // word, which is how a script passes an empty text.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // Without this, blanks at the end of a line would add an empty word and upset the argument
        // count.
        if (i >= line.size()) break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
            ++i;
        }
        if (quoted) return "unterminated quote";
        out.push_back(std::move(word));
    }
    return std::nullopt;
}

// The whole text must be a number: strtod stops at the x of "12x", so the end test refuses it.
// Infinity and nan are refused too, as is "1e999", which overflows to infinity.
std::optional<double> ParseNumber(const std::string& s) {
    char* end = nullptr;
    const double d = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Runs at parse time, after the argument count is known to be right, so the indexing here is in
// range. Execute relies on it: it dereferences ParseNumber's result for frames, wait, dt, stick
// and the pointer commands without testing it again. A new numeric command needs its check here as
// well.
std::optional<std::string> CheckArgs(const ScriptCommand& c) {
    auto number = [&](size_t i, double min, const char* what) -> std::optional<std::string> {
        const auto v = ParseNumber(c.args[i]);
        if (!v) return "bad number " + Quoted(c.args[i]) + " for " + what;
        if (*v < min) return std::string(what) + " must be at least " + std::to_string(min).substr(0, 4);
        return std::nullopt;
    };
    if (c.name == "frames") {
        const auto v = ParseNumber(c.args[0]);
        // Zero is a valid count and runs no frame; "2.5" is refused, not rounded.
        if (!v || *v < 0 || std::floor(*v) != *v) return "bad frame count " + Quoted(c.args[0]);
        if (*v > kMaxFrames) return "frame count " + Quoted(c.args[0]) + " is more than 1000000000";
    } else if (c.name == "wait") {
        if (auto e = number(0, 0.0, "seconds")) return e;
        // The number parsed a moment ago in the check above, so the result can be dereferenced.
        if (*ParseNumber(c.args[0]) > kMaxWaitSeconds)
            return "wait " + Quoted(c.args[0]) + " is more than 10000000 seconds";
    } else if (c.name == "dt") {
        const auto v = ParseNumber(c.args[0]);
        // Zero is shut out because frames of no length would not bring a wait any closer to its
        // end.
        if (!v || *v <= 0.0 || *v > 1.0) return "bad frame time " + Quoted(c.args[0]) + " (0 < dt <= 1)";
    } else if (c.name == "stick") {
        if (auto e = number(0, -1.0, "x")) return e;
        if (auto e = number(1, -1.0, "y")) return e;
        if (*ParseNumber(c.args[0]) > 1.0 || *ParseNumber(c.args[1]) > 1.0)
            return "stick axes go from -1 to 1";
    } else if (c.name == "pointer down" || c.name == "pointer move") {
        if (auto e = number(0, -1e9, "x")) return e;
        if (auto e = number(1, -1e9, "y")) return e;
    } else if (c.name == "expect") {
        static const char* kOps[] = {"==", "!=", "<", "<=", ">", ">="};
        bool known = false;
        for (const char* op : kOps) known |= c.args[1] == op;
        // Expect leans on this list: its chain of comparisons takes whatever is left at the end as
        // >=.
        if (!known) return "unknown comparison " + Quoted(c.args[1]) + " (==, !=, <, <=, >, >=)";
    }
    return std::nullopt;
}

// A string comes out bare, without JSON quotes, so a script writes == Door and not == "\"Door\"".
// Other values come out as JSON text, such as true or [1,2].
std::string Show(const OrderedJson& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// An element of a vector or colour: x y z (r g b a) or its index, 0 1 2 ...
std::optional<size_t> ElementIndex(const std::string& k) {
    // The fourth row has an empty first name, as only "a" stands for index 3; without this test an
    // empty key would match it.
    if (k.empty()) return std::nullopt;
    static const char* const kNames[][2] = {{"x", "r"}, {"y", "g"}, {"z", "b"}, {"", "a"}};
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (k == kNames[i][0] || k == kNames[i][1]) return i;
    size_t index = 0;
    // Digits alone pass: "2" gives 2, while "2x" leaves an unread rest and "-1" does not parse as
    // unsigned. The caller compares the index with the array's size.
    const auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), index);
    if (ec != std::errc() || end != k.data() + k.size()) return std::nullopt;
    return index;
}

// Sets one plain field (a number, a flag or a text) of a component by name.
class Setter final : public IgnoringVisitor {
public:
    // Both the name and the value are kept by reference, so the strings passed in must outlive the
    // Setter. One Setter serves one assignment, because found is not reset.
    Setter(std::string_view name, const std::string& value) : name_(name), value_(value) {}
    // Read together with error: found without an error means the field was set; found with an
    // error means the field exists but the value did not fit, and the field keeps its old value.
    bool found = false;
    std::string error;

    void Bool(std::string_view n, bool& v) override {
        if (!Mine(n)) return;
        if (value_ == "true" || value_ == "false")
            v = value_ == "true";
        else
            error = "expected true or false, got " + Quoted(value_);
    }
    void Int(std::string_view n, int32_t& v) override {
        if (!Mine(n)) return;
        const auto d = ParseNumber(value_);
        // The range is tested before the cast, since casting a double outside int32_t's range is
        // undefined. Whole numbers in other spellings pass: "3.0" gives 3 and "1e3" gives 1000.
        if (d && std::floor(*d) == *d && *d >= INT32_MIN && *d <= INT32_MAX)
            v = static_cast<int32_t>(*d);
        else
            error = "expected a whole number, got " + Quoted(value_);
    }
    void Float(std::string_view n, float& v) override {
        if (!Mine(n)) return;
        if (const auto d = ParseNumber(value_))
            v = static_cast<float>(*d);
        else
            error = "expected a number, got " + Quoted(value_);
    }
    void String(std::string_view n, std::string& v) override {
        if (Mine(n)) v = value_;
    }
    // "x,y" or "x,y,z"; a missing z stays as it is
    void Vector2(std::string_view n, Vec2& v) override {
        if (!Mine(n)) return;
        float c[3] = {v.x, v.y, 0.0f};
        if (ParseVector(c, 2)) v = {c[0], c[1]};
    }
    void Vector3(std::string_view n, Vec3& v) override {
        if (!Mine(n)) return;
        // Starts from the present value, so "1,2" on a field holding 5,6,7 gives 1,2,7.
        float c[3] = {v.x, v.y, v.z};
        if (ParseVector(c, 3)) v = {c[0], c[1], c[2]};
    }
    // "#RRGGBB" or "#RRGGBBAA", as in scene files
    void Colour(std::string_view n, Color& v) override {
        if (!Mine(n)) return;
        // The digits are checked here because std::stoi below throws on a pair with no hex digit
        // and stops quietly after the first digit of a half-good one.
        const bool shaped = (value_.size() == 7 || value_.size() == 9) && value_[0] == '#' &&
                            value_.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shaped) {
            error = "expected a colour #RRGGBB(AA), got \"" + value_ + "\"";
            return;
        }
        // Alpha starts at 1, so a six-digit colour is opaque. For "#FF8000" the loop reads pairs
        // at 1, 3 and 5, giving 1, 128/255 and 0; a nine-character text adds the pair at 7 as
        // alpha.
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; 1 + i * 2 < value_.size(); ++i)
            channels[i] = static_cast<float>(std::stoi(value_.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
        v = {channels[0], channels[1], channels[2], channels[3]};
    }

private:
    // Splits at commas, keeping empty parts so that ParseNumber refuses "1,,2". On a bad later
    // part the earlier ones are already in out; the callers therefore pass a scratch array and
    // copy it to the field only on true.
    bool ParseVector(float* out, size_t most) {
        std::vector<std::string> parts(1);
        for (char ch : value_)
            if (ch == ',')
                parts.emplace_back();
            else
                parts.back() += ch;
        bool ok = parts.size() >= 2 && parts.size() <= most;
        for (size_t i = 0; ok && i < parts.size(); ++i) {
            const auto d = ParseNumber(parts[i]);
            ok = d.has_value();
            if (ok) out[i] = static_cast<float>(*d);
        }
        if (!ok)
            error =
                std::string("expected ") + (most == 2 ? "x,y" : "x,y or x,y,z") + ", got \"" + value_ + "\"";
        return ok;
    }
    // The first field of that name claims the value; a later one with the same name is left alone.
    bool Mine(std::string_view n) {
        if (n != name_ || found) return false;
        found = true;
        return true;
    }
    std::string_view name_;
    const std::string& value_;
};

}  // namespace

// Stops at the first bad line and returns its number, counted from 1 with blank and comment lines
// included. Commands before it are already appended to out, so a caller should not run them when a
// failure comes back.
std::optional<ScriptFailure> ParseScript(std::string_view text, std::vector<ScriptCommand>& out) {
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline cuts at the line feed only, so a file with Windows line ends leaves a carriage
        // return that would stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words;
        if (auto e = Tokenize(line, words)) return ScriptFailure{number, *e};
        // Only the first word makes a comment; a # further on is part of an argument, as in a
        // colour #FF8000.
        if (words.empty() || words[0].rfind('#', 0) == 0) continue;

        ScriptCommand c;
        c.line = number;
        size_t first = 1;
        // "pointer down 540 1500" becomes the name "pointer down" with two arguments. A lone
        // "pointer" keeps its one word and is then refused as an unknown command.
        if ((words[0] == "pointer" || words[0] == "key") && words.size() > 1) {
            c.name = words[0] + " " + words[1];
            first = 2;
        } else {
            c.name = words[0];
        }
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (c.name == s.name) shape = &s;
        if (!shape) return ScriptFailure{number, "unknown command " + Quoted(c.name)};
        c.args.assign(words.begin() + static_cast<long>(first), words.end());
        // Must come before CheckArgs, which indexes the arguments without looking at their number.
        if (c.args.size() != shape->args)
            return ScriptFailure{number, c.name + " takes " + std::to_string(shape->args) + " argument" +
                                             (shape->args == 1 ? "" : "s") + ", got " +
                                             std::to_string(c.args.size())};
        if (auto e = CheckArgs(c)) return ScriptFailure{number, *e};
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

bool ScriptRunner::Frame() {
    // SIGINT or SIGTERM: the frame before was the last, and it is committed.
    if (Runner::QuitRequested()) {
        // Tells Run to skip the commands that are left. A stop counts as no failure, so the script
        // ends as if it were through.
        stopped_ = true;
        return false;
    }
    scene_.RunFrame(dt_);
    return true;
}

// A name counts only when exactly one active object bears it; several are an error instead of a
// silent pick of the first. The error is written only when null is returned.
SceneObject* ScriptRunner::FindObject(const std::string& nameOrPath, std::string& error) const {
    const std::vector<SceneObject*> named = scene_.FindAll(nameOrPath);
    if (named.size() == 1) return named[0];
    if (named.size() > 1) {
        error = "ambiguous: " + std::to_string(named.size()) + " active objects named " + Quoted(nameOrPath) +
                "; use its path";
        return nullptr;
    }
    if (SceneObject* o = scene_.FindPath(nameOrPath)) return o;  // a path, or an inactive object
    error = "no object " + Quoted(nameOrPath);
    return nullptr;
}

std::optional<ScriptFailure> ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
        if (auto e = Execute(c)) return ScriptFailure{c.line, *e};
        // Without this, an expect after an interrupted wait would check a state the script had not
        // yet reached and report a false failure.
        if (stopped_) break;
    }
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::Execute(const ScriptCommand& c) {
    const auto& a = c.args;
    if (c.name == "frames") {
        // The limit of 1000000000 set in CheckArgs keeps this cast in range even where long has 32
        // bits.
        const auto n = static_cast<long>(*ParseNumber(a[0]));
        for (long i = 0; i < n && Frame(); ++i) {
        }
    } else if (c.name == "wait") {
        // Counts game time, not real time, and runs at least one frame, even for "wait 0". The
        // slack absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999 in doubles, which
        // would otherwise cost an eleventh frame.
        const double until = scene_.Time().time + *ParseNumber(a[0]);
        do {
            if (!Frame()) break;
        } while (scene_.Time().time + 1e-7 < until);  // same slack as the routines' deadlines
    } else if (c.name == "dt") {
        // Holds for the frames of all later commands, until the next dt.
        dt_ = *ParseNumber(a[0]);
    } else if (c.name == "click") {
        std::string error;
        SceneObject* o = FindObject(a[0], error);
        if (!o) return error;
        // FindObject can return an inactive object through its path, so this is tested separately.
        if (!o->ActiveInHierarchy()) return "cannot click " + Quoted(a[0]) + ": it is not active";
        if (!hooks_.pressAt || !hooks_.pointerUp) return "click needs the user interface";
        if (auto e = hooks_.pressAt(*o)) return "cannot click " + Quoted(a[0]) + ": " + *e;
        // The press gets a frame of its own before the release, so a click takes two frames. When
        // a quit comes in between, the release is left out and Run ends the script.
        if (!Frame()) return std::nullopt;
        hooks_.pointerUp();
        Frame();
    } else if (c.name == "tap2") {
        std::string error;
        SceneObject* o = FindObject(a[0], error);
        if (!o) return error;
        if (!o->ActiveInHierarchy()) return "cannot tap \"" + a[0] + "\": it is not active";
        if (!hooks_.secondTapAt) return "tap2 needs the user interface";
        if (auto e = hooks_.secondTapAt(*o)) return "cannot tap \"" + a[0] + "\": " + *e;
        Frame();
    } else if (c.name == "pointer down" || c.name == "pointer move") {
        // No frame runs here, nor for the key, stick and blur commands: several of them in a row
        // come before the same next frame.
        auto& hook = c.name == "pointer down" ? hooks_.pointerDown : hooks_.pointerMove;
        if (!hook) return c.name + " needs the user interface";
        hook({static_cast<float>(*ParseNumber(a[0])), static_cast<float>(*ParseNumber(a[1]))});
    } else if (c.name == "pointer up") {
        if (!hooks_.pointerUp) return "pointer up needs the user interface";
        hooks_.pointerUp();
    } else if (c.name == "key down" || c.name == "key up") {
        if (!hooks_.key) return c.name + " needs the input system";
        if (auto e = hooks_.key(a[0], c.name == "key down")) return e;
    } else if (c.name == "stick") {
        if (!hooks_.stick) return "stick needs the input system";
        hooks_.stick({static_cast<float>(*ParseNumber(a[0])), static_cast<float>(*ParseNumber(a[1]))});
    } else if (c.name == "blur") {
        if (!hooks_.focusLost) return "blur needs the input system";
        hooks_.focusLost();
    } else if (c.name == "screenshot") {
        if (!hooks_.screenshot) return "screenshot needs the renderer";
        if (auto e = hooks_.screenshot(a[0])) return e;
    } else if (c.name == "dump") {
        std::ofstream out(a[0], std::ios::binary | std::ios::trunc);
        // A failed open leaves the stream in a failed state and turns the write into nothing, so
        // the one test below covers opening too.
        out << DumpState(scene_).dump(2) << "\n";
        if (!out) return "cannot write " + Quoted(a[0]);
    } else if (c.name == "expect") {
        return Expect(c);
    } else if (c.name == "set") {
        return Set(c);
    }
    return std::nullopt;
}

// set OBJECT.Component.field VALUE: a plain field of one of the object's components.
std::optional<std::string> ScriptRunner::Set(const ScriptCommand& c) {
    // Split from the right: "Menu/Play.Button.label" gives the object "Menu/Play", the type
    // "Button" and the field "label". An object's name may therefore hold dots itself.
    const std::string& target = c.args[0];
    const size_t fieldDot = target.rfind('.');
    const size_t slash = target.rfind('/');
    // A dot in first place has nothing before it to search; fieldDot - 1 would wrap round and make
    // the search start at the end again.
    const size_t typeDot =
        fieldDot == std::string::npos || fieldDot == 0 ? std::string::npos : target.rfind('.', fieldDot - 1);
    // A dot before the last slash belongs to a parent's name: in "a.b/Door.on" it cannot mark the
    // component, so the target is refused.
    if (typeDot == std::string::npos || (slash != std::string::npos && typeDot < slash))
        return "set needs OBJECT.Component.field, got " + Quoted(target);
    std::string error;
    SceneObject* o = FindObject(target.substr(0, typeDot), error);
    if (!o) return error;
    const std::string type = target.substr(typeDot + 1, fieldDot - typeDot - 1);
    const std::string field = target.substr(fieldDot + 1);
    for (const auto& comp : o->Components()) {
        // The first component of the type decides, found or not; a second one of the same type on
        // the object is out of reach.
        if (comp->TypeName() != type) continue;
        Setter setter(field, c.args[1]);
        comp->Fields(setter);
        if (!setter.found) return "no plain field " + Quoted(field) + " in " + EchoText(type);
        if (!setter.error.empty()) return "cannot set " + EchoText(target) + ": " + setter.error;
        return std::nullopt;
    }
    return Quoted(target.substr(0, typeDot)) + " has no " + EchoText(type);
}

// TARGET: "store.KEY", "adverts.COUNT", or OBJECT.FIELD where OBJECT is a path or a unique name
// and FIELD is a key of the object's dump ("active", "position.x") or
// "<Component>.<field>[.<sub>...]" / "<Component>.enabled".
std::optional<std::string> ScriptRunner::Expect(const ScriptCommand& c) {
    const std::string& target = c.args[0];
    const std::string& op = c.args[1];
    const std::string& wanted = c.args[2];

    OrderedJson actual;
    // The two prefixes go before objects, so "store.x" means a store key even when an object is
    // called store. The rest is one key, dots included: "store.level.best" looks up "level.best".
    if (target.rfind("store.", 0) == 0) {
        const std::string key = target.substr(6);
        const OrderedJson state = DumpState(scene_);
        for (const auto& e : state["store"])
            if (e["key"] == key) actual = e["value"];
        // A fresh OrderedJson is null, which serves as the sign for not found; a stored null
        // therefore reads as a missing key.
        if (actual.is_null()) return "no store key " + Quoted(key);
    } else if (target.rfind("adverts.", 0) == 0) {
        const std::string key = target.substr(8);
        const OrderedJson state = DumpState(scene_);
        if (state.contains("adverts") && state["adverts"].contains(key)) actual = state["adverts"][key];
        if (actual.is_null()) return "no advert count " + Quoted(key);
    } else {
        const size_t slash = target.rfind('/');
        // Unlike Set, this takes the first dot after the last slash, since any number of keys may
        // follow. "Menu/Play.position.x" gives the object "Menu/Play" and the keys "position" and
        // "x"; dots in a parent's name do no harm, but the object's own name cannot hold one.
        const size_t dot = target.find('.', slash == std::string::npos ? 0 : slash);
        if (dot == std::string::npos) return "expect needs OBJECT.FIELD, got " + Quoted(target);
        std::string error;
        SceneObject* o = FindObject(target.substr(0, dot), error);
        if (!o) return error;
        OrderedJson node = DumpObject(*o);
        std::vector<std::string> keys;
        std::stringstream rest(target.substr(dot + 1));
        for (std::string k; std::getline(rest, k, '.');) keys.push_back(k);
        // A component type first, if the first key names one.
        if (!keys.empty()) {
            for (const auto& comp : node["components"]) {
                if (comp["type"] != keys[0]) continue;
                // Fields, enabled and state are laid into one flat object, so the script need not
                // know which of them holds a value. Later writes win: a state entry hides a field
                // of the same name.
                OrderedJson flat = comp["fields"];
                flat["enabled"] = comp["enabled"];
                if (comp.contains("state"))
                    for (const auto& [key, value] : comp["state"].items()) flat[key] = value;
                // Replaces the JSON that the loop is walking and that comp refers to, so the break
                // must follow without another look at either. The flat copy is independent of it.
                node = flat;
                keys.erase(keys.begin());
                break;
            }
        }
        for (const std::string& k : keys) {
            if (node.is_array()) {
                const std::optional<size_t> index = ElementIndex(k);
                if (!index || *index >= node.size()) return "no " + Quoted(k) + " in " + EchoText(target);
                // The element is copied out before the assignment, which destroys the array it
                // sits in.
                node = OrderedJson(node[*index]);
            } else if (node.is_object() && node.contains(k)) {
                node = OrderedJson(node[k]);
            } else {
                return "no field " + Quoted(k) + " in " + EchoText(target);
            }
        }
        actual = node;
    }

    bool holds = false;
    if (actual.is_number()) {
        const auto w = ParseNumber(wanted);
        if (!w) return "expected a number to compare " + EchoText(target) + " with, got " + Quoted(wanted);
        const double x = actual.get<double>();
        // The tolerance serves == and != alone; the other four compare exactly. So 0.3000001
        // passes == 0.3 but fails <= 0.3.
        const bool eq = std::fabs(x - *w) <= 1e-6;
        holds = op == "=="   ? eq
                : op == "!=" ? !eq
                : op == "<"  ? x < *w
                : op == "<=" ? x <= *w
                : op == ">"  ? x > *w
                             : x >= *w;
    } else if (op == "==" || op == "!=") {
        // Values other than numbers are compared as text, which is how "== true" works for a flag.
        const bool eq = Show(actual) == wanted;
        holds = op == "==" ? eq : !eq;
    } else {
        return "cannot order " + EchoText(Show(actual)) + " with " + op;
    }
    if (!holds)
        return "expect failed: " + EchoText(target) + " is " + EchoText(Show(actual)) + ", expected " + op +
               " " + EchoText(wanted);
    return std::nullopt;
}

int RunScriptFile(const std::filesystem::path& file, Scene& scene, double dt, ScriptHooks hooks) {
    const std::string name = EchoText(file.string(), 200);
    std::error_code ec;
    // On Linux a folder can be opened like a file and fails only on reading, so it is caught
    // first. A missing file makes this false and fails at the open below.
    if (std::filesystem::is_directory(file, ec)) {
        std::fprintf(stderr, "%s:0: cannot read the script: it is a folder\n", name.c_str());
        return 1;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    // Tests the file's stream, not text: an empty file sets the fail bit on text, yet it is a
    // valid script that does nothing.
    if (!in || in.bad()) {
        std::fprintf(stderr, "%s:0: cannot read the script\n", name.c_str());
        return 1;
    }
    std::vector<ScriptCommand> commands;
    // The whole script is parsed before the first command runs, so a typo in the last line shows
    // at once and not after a long run.
    std::optional<ScriptFailure> failure = ParseScript(text.str(), commands);
    if (!failure) {
        ScriptRunner runner(scene, dt, std::move(hooks));
        failure = runner.Run(commands);
    }
    if (failure) {
        // Messages quote what they echo short already; the whole line once
        // more, so nothing from the file reaches the terminal raw.
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), failure->line,
                     EchoText(failure->message, 1000).c_str());
        return 1;
    }
    return 0;
}

}  // namespace engine
